// QelSceneNameConverter: renames the objects of a scene in place for a format with other naming
// rules than the SDK's. Convert(mode) walks the named classes (QelNameStrategy::GetNamedClass) with
// a QelSceneRenamingStrategy set up from the mode's row of the conversion table, then resolves or
// removes name-space clash marks as the row says. Unknown modes do nothing. Writers build one on
// the stack over the scene they are about to write; the names stay changed afterwards.
#pragma once

class QelScene;
class QelSceneRenamingStrategy;

class QelSceneNameConverter {
public:
    explicit QelSceneNameConverter(QelScene* scene);
    virtual ~QelSceneNameConverter();
    QelSceneNameConverter(const QelSceneNameConverter&) = delete;
    QelSceneNameConverter& operator=(const QelSceneNameConverter&) = delete;

    void Convert(int mode);

    QelScene* GetScene() const { return mScene; }

private:
    // Set only while Convert runs.
    QelSceneRenamingStrategy* mStrategy = nullptr;
    QelScene* mScene;
};
