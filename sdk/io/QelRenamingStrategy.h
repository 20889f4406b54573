// QelRenamingStrategy: what every renaming strategy offers the code that names objects (readers,
// writers, the scene name converter): forget what was collected, make one name unique, and make
// an empty strategy of the same kind. No fields.
#pragma once

class QelObjectName;

class QelRenamingStrategy {
public:
    QelRenamingStrategy() = default;
    QelRenamingStrategy(const QelRenamingStrategy&) = delete;
    QelRenamingStrategy& operator=(const QelRenamingStrategy&) = delete;
    virtual ~QelRenamingStrategy() = default;

    virtual void Clear() = 0;
    // True when the name was changed.
    virtual bool MakeUnique(QelObjectName& name) = 0;
    // A new, empty strategy of the same class (QelNew; release with QelDelete).
    virtual QelRenamingStrategy* CreateNew() = 0;
};
