#include "sdk/geometry/QelSubDiv.h"

#include "sdk/core/QelMemory.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/object/QelEmitter.h"
#include "sdk/object/QelManager.h"

#include <new>

// Sits in a listed mesh's emitter for as long as the subdivision surface lists that mesh. It
// listens to no event: its destruction is the message. The mesh's emitter destroys it when the
// mesh goes, and it then tells its owner; an owner that goes first clears the back pointer and
// takes it off the emitter.
class QelSubDivMeshWatch final : public QelEventHandler {
public:
    QelSubDivMeshWatch(QelSubDiv* owner, QelMesh* mesh) : mOwner(owner), mMesh(mesh) {}
    ~QelSubDivMeshWatch() override
    {
        if (mOwner) mOwner->ForgetMesh(this, mMesh);
    }
    int GetHandlerEventType() const override { return -1; }
    void FunctionCall(const QelEventBase&) override {}

    QelSubDiv* mOwner;
    QelMesh* mMesh;
};

namespace {

// Takes a watch off its mesh without telling the owner, which is the one letting go.
void SubDivDropWatch(QelSubDivMeshWatch* watch)
{
    watch->mOwner = nullptr;
    QelEmitter& emitter = watch->mMesh->GetEmitter();
    emitter.RemoveListener(*watch);
}

} // namespace

QelClassId QelSubDiv::ClassId;

QelSubDiv* QelSubDiv::Create(QelManager* manager, const char* name)
{
    return manager ? static_cast<QelSubDiv*>(manager->CreateObject(ClassId, name)) : nullptr;
}

QelSubDiv* QelSubDiv::CreateInContainer(QelObject* container, const char* name)
{
    if (!container || !container->GetManager()) return nullptr;
    return static_cast<QelSubDiv*>(container->GetManager()->CreateObject(ClassId, name, container));
}

QelObject* QelSubDiv::Allocate(QelManager* manager, const char* name, const QelObject* source)
{
    void* block = QelMalloc(sizeof(QelSubDiv));
    if (!block) return nullptr;
    return CompleteAllocation(new (block) QelSubDiv(manager, name), source);
}

QelSubDiv::~QelSubDiv()
{
    while (mWatches.GetCount() > 0) SubDivDropWatch(mWatches.RemoveLast());
    mWatches.Clear();
    mMeshes.Clear();
    mBaseMesh = mFinestMesh = nullptr;
}

// ---- the level list ----

bool QelSubDiv::InitSubdivLevel(int levelCount, int settingA, int settingB)
{
    if (levelCount < 0 || levelCount > kMaxLevels) return false;
    const int oldCount = mMeshes.GetCount();
    if (!mMeshes.Resize(levelCount)) return false;
    // Resize zero-fills only past the old capacity; the list keeps count == capacity, but new
    // entries are nulled here so that nothing else has to hold for them to be null.
    for (int i = oldCount; i < levelCount; ++i) mMeshes[i] = nullptr;
    mLevelCount = levelCount;
    mLevelSettingA = settingA;
    mLevelSettingB = settingB;
    mBaseMesh = levelCount > 0 ? mMeshes[0] : nullptr;
    mFinestMesh = levelCount > 0 ? mMeshes[levelCount - 1] : nullptr;
    ReleaseUnusedWatches();
    return true;
}

bool QelSubDiv::SetBaseMesh(QelMesh* mesh)
{
    if (mMeshes.GetCapacity() >= 1) {
        if (!StoreEntry(0, mesh)) return false;
        mBaseMesh = mMeshes[0];
    }
    ReleaseUnusedWatches();
    return true;
}

bool QelSubDiv::SetFinestMesh(QelMesh* mesh)
{
    const int last = mLevelCount - 1;
    if (last >= 0 && last < mMeshes.GetCapacity()) {
        if (!StoreEntry(last, mesh)) return false;
        mFinestMesh = mMeshes[last];
    } else if (last < 0) {
        mFinestMesh = nullptr;
    }
    ReleaseUnusedWatches();
    return true;
}

void QelSubDiv::SetMesh(int level, QelMesh* mesh)
{
    if (level >= mLevelCount) return;
    if (level >= 0 && level < mMeshes.GetCapacity()) {
        StoreEntry(level, mesh);
        ReleaseUnusedWatches();
    }
    mCurrentLevel = level;
}

QelMesh* QelSubDiv::GetMesh(int level) const
{
    return level > 0 && level < mMeshes.GetCount() ? mMeshes[level] : nullptr;
}

QelMesh* QelSubDiv::GetBaseMesh() const { return mMeshes.GetCount() > 0 ? mMeshes[0] : nullptr; }

QelMesh* QelSubDiv::GetFinestMesh() const
{
    const int last = mLevelCount - 1;
    return last >= 0 && last < mMeshes.GetCount() ? mMeshes[last] : nullptr;
}

QelMesh* QelSubDiv::GetFinestOrBaseMesh() const
{
    if (mMeshes.GetCount() == 0) return nullptr;
    return mFinestMesh ? GetFinestMesh() : mMeshes[0];
}

// ---- watches ----

bool QelSubDiv::StoreEntry(int index, QelMesh* mesh)
{
    bool watched = !mesh;
    for (int i = 0; !watched && i < mWatches.GetCount(); ++i) watched = mWatches[i]->mMesh == mesh;
    if (!watched) {
        QelSubDivMeshWatch* watch = QelNew<QelSubDivMeshWatch>(this, mesh);
        if (!watch) return false;
        mesh->GetEmitter().AddListener(*watch);
        if (!watch->IsListening()) {
            watch->mOwner = nullptr;
            QelDelete(watch);
            return false;
        }
        if (mWatches.Add(watch) < 0) {
            SubDivDropWatch(watch);
            return false;
        }
    }
    mMeshes[index] = mesh;
    return true;
}

void QelSubDiv::ReleaseUnusedWatches()
{
    for (int i = mWatches.GetCount() - 1; i >= 0; --i) {
        QelMesh* mesh = mWatches[i]->mMesh;
        if (mesh == mBaseMesh || mesh == mFinestMesh || mMeshes.Find(mesh) >= 0) continue;
        QelSubDivMeshWatch* watch = mWatches[i];
        mWatches.RemoveAt(i);
        SubDivDropWatch(watch);
    }
}

void QelSubDiv::ForgetMesh(QelSubDivMeshWatch* watch, const QelMesh* mesh)
{
    mWatches.RemoveAt(mWatches.Find(watch));
    for (int i = 0; i < mMeshes.GetCount(); ++i)
        if (mMeshes[i] == mesh) mMeshes[i] = nullptr;
    if (mBaseMesh == mesh) mBaseMesh = nullptr;
    if (mFinestMesh == mesh) mFinestMesh = nullptr;
}
