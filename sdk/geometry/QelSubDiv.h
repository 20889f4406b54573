// QelSubDiv: a subdivision surface held as one mesh per level (level 0 the base), with a current
// level, two level settings and a smoothness. The meshes are separate objects of the scene: the
// list only points at them and never creates, copies or destroys one.
// Invariants: the list's count equals its capacity and the level count (InitSubdivLevel sizes
// all three, at most kMaxLevels). A mesh that is destroyed while listed leaves null behind in
// every entry that held it, and in the base and finest pointers; this is learnt through a watch
// handler on the mesh's emitter, which the mesh's end destroys (no property or connection is
// added, so nothing about the meshes changes in what writers store). The subdivision surface
// takes its watches off the meshes when it goes first.
#pragma once

#include "sdk/core/QelArray.h"
#include "sdk/geometry/QelGeometry.h"

class QelMesh;
class QelSubDivMeshWatch;

class QelSubDiv : public QelGeometry {
public:
    static QelClassId ClassId;
    // Level counts above this are refused: no subdivision scheme is run anywhere near that deep,
    // and a count from a file must not size the list unchecked.
    static constexpr int kMaxLevels = 64;

    static QelSubDiv* Create(QelManager* manager, const char* name);
    // Null for a null container or one without manager.
    static QelSubDiv* CreateInContainer(QelObject* container, const char* name);
    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source);

    QelClassId GetClassId() const override { return ClassId; }
    QelAttributeType GetAttributeType() const override { return QelAttributeType::SubDiv; }

    // Stores the three and resizes the list to exactly levelCount entries (kept entries stay,
    // new ones null; 0 frees it); base = entry 0, finest = entry levelCount - 1. False, with
    // nothing changed, for a count outside 0..kMaxLevels or when the list cannot be sized.
    bool InitSubdivLevel(int levelCount, int settingA, int settingB);
    // Entry 0 = mesh when the list has one; base = entry 0. False when the mesh cannot be
    // watched (out of memory): nothing is stored then.
    bool SetBaseMesh(QelMesh* mesh);
    // Entry levelCount - 1 = mesh when the list has it; finest = that entry (null for an empty
    // list). False as SetBaseMesh.
    bool SetFinestMesh(QelMesh* mesh);
    // Nothing at all for level >= level count. Otherwise entry level = mesh when the level lies
    // in the list, and the current level becomes level either way.
    void SetMesh(int level, QelMesh* mesh);
    // Entry level for 0 < level < count; null otherwise, level 0 included.
    QelMesh* GetMesh(int level) const;
    QelMesh* GetBaseMesh() const;
    QelMesh* GetFinestMesh() const;
    // Null for an empty list; the last entry once a finest mesh was taken, else entry 0.
    QelMesh* GetFinestOrBaseMesh() const;

    int GetLevelCount() const { return mLevelCount; }
    int GetCurrentLevel() const { return mCurrentLevel; }
    void SetCurrentLevel(int level) { mCurrentLevel = level; }
    int GetLevelSettingA() const { return mLevelSettingA; }
    void SetLevelSettingA(int value) { mLevelSettingA = value; }
    int GetLevelSettingB() const { return mLevelSettingB; }
    void SetLevelSettingB(int value) { mLevelSettingB = value; }
    int GetSmoothness() const { return mSmoothness; }
    void SetSmoothness(int value) { mSmoothness = value; }

protected:
    QelSubDiv(QelManager* manager, const char* name) : QelGeometry(manager, name) {}
    // Takes the watches off the meshes and frees the list (not the meshes).
    ~QelSubDiv() override;

private:
    friend class QelSubDivMeshWatch;

    // Entry index = mesh, watching a new mesh first; false (nothing stored) when it cannot be.
    bool StoreEntry(int index, QelMesh* mesh);
    // Drops the watches of meshes no entry holds any more.
    void ReleaseUnusedWatches();
    // Called by a watch while its mesh is going away.
    void ForgetMesh(QelSubDivMeshWatch* watch, const QelMesh* mesh);

    QelArray<QelMesh*> mMeshes;
    QelMesh* mBaseMesh = nullptr;
    QelMesh* mFinestMesh = nullptr;
    int mCurrentLevel = 0;
    int mLevelCount = 0;
    int mLevelSettingA = 0;
    int mLevelSettingB = 0;
    int mSmoothness = 0;
    // One watch per distinct listed mesh.
    QelArray<QelSubDivMeshWatch*> mWatches;
};
