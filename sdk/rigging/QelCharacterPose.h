// QelCharacterPose: a reference pose of a character, kept as a small scene of its own (made in the
// pose's manager without container, owned by the pose) holding one character "PoseCharacter" and
// the nodes it links to, placed in the pose. The pose answers for the pose character: a link's
// offsets, and the local and global transforms of the node linked to a node id.
// A pose made by Copy has no scene until a scene clone is given to it; every query then answers
// false or null.
#pragma once

#include "sdk/rigging/QelCreateOfClass.h"
#include "sdk/object/QelObject.h"

#include <cstdint>

class QelAffineMatrix;
class QelCharacter;
class QelNode;
struct QelVector4;

// The user-data key under which a pose scene names the pose that owns it.
inline constexpr int64_t kQelPoseSceneOwnerKey = 0x51656C506F736553; // "QelPoseS"

class QelCharacterPose : public QelObject {
public:
    static QelClassId ClassId;

    static QelCharacterPose* Create(QelManager* manager, const char* name)
    {
        return QelCreateOfClass<QelCharacterPose>(manager, name);
    }
    // Null for a null container or one without manager.
    static QelCharacterPose* CreateInContainer(QelObject* container, const char* name)
    {
        return QelCreateOfClassInContainer<QelCharacterPose>(container, name);
    }
    static QelCharacterPose* Create(QelObject* container, const char* name)
    {
        return CreateInContainer(container, name);
    }
    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source);

    // Virtual operations.
    QelClassId GetClassId() const override { return ClassId; }
    // Names and values; this pose's scene (with its character) goes and is not replaced.
    QelObject& Copy(const QelObject& other) override;
    // Type 0: a copy in the container holding a clone of this pose's scene. Others as the base.
    QelObject* Clone(int cloneType, QelObject* container = nullptr, QelCloneMap* cloneMap = nullptr) const override;
    // The object part, then a new scene holding a new "PoseCharacter".
    void Construct(const QelObject* source) override;
    // Unless a bulk teardown runs (the manager destroys the scene itself then), the scene's
    // members and the scene go.
    void Destruct(bool recursive) override;

    QelScene* GetPoseScene() const { return mPoseScene; }
    QelNode* GetRootNode() const;
    // The scene's first character; null when none.
    QelCharacter* GetCharacter() const;
    // The scene emptied, with a new "PoseCharacter".
    void Reset();
    // True when the pose character has a set link for the id: the matrix of its offsets.
    bool GetOffset(int nodeId, QelAffineMatrix& offset) const;
    // True when the link of the id has a node: that node's local values or global transform at
    // the infinite time.
    bool GetLocalPosition(int nodeId, QelVector4& translation, QelVector4& rotation, QelVector4& scaling) const;
    bool GetGlobalPosition(int nodeId, QelAffineMatrix& transform) const;
    // This pose's scene becomes a clone of the other pose's (its own, if any, goes first).
    void SetPoseSceneClone(const QelCharacterPose& other);
    // Told by the pose scene while it goes (the manager's teardown may destroy it first): the pose
    // must not reach for it again.
    void ForgetPoseScene(const QelScene* scene);

protected:
    QelCharacterPose(QelManager* manager, const char* name) : QelObject(manager, name) {}
    ~QelCharacterPose() override = default;

private:
    // The linked node of the pose character's link for the id; null when there is none.
    QelNode* LinkedNode(int nodeId) const;
    void DestroyPoseScene();
    // Takes the scene as its own and tells it so.
    void AdoptPoseScene(QelScene* scene);

    QelScene* mPoseScene = nullptr;
};
