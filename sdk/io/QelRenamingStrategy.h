// QelRenamingStrategy: the base of the strategies that rename one object-name record at a time
// (the scene renaming strategy of the name converter, the name uniquifier of the text formats).
// It holds nothing.
#pragma once

class QelObjectName;

class QelRenamingStrategy {
public:
    QelRenamingStrategy() = default;
    virtual ~QelRenamingStrategy();
    QelRenamingStrategy(const QelRenamingStrategy&) = delete;
    QelRenamingStrategy& operator=(const QelRenamingStrategy&) = delete;

    // Forgets what the strategy has recorded.
    virtual void Reset() = 0;
    // Renames the record's current name; true when a name clash was resolved or undone.
    virtual bool Rename(QelObjectName& name) = 0;
    // A new, empty strategy of the same kind (QelNew'ed, the caller QelDeletes it), or null.
    virtual QelRenamingStrategy* Clone() = 0;
};
