#include "sdk/object/QelClassRegistry.h"

#include "sdk/core/QelArray.h"

#include <atomic>
#include <cstdint>
#include <cstring>

namespace {

using NameSet = QelRedBlackTree<QelClassId, void, QelClassNameLess>;

// Program exit empties the set (its nodes only), whether or not a manager is still alive.
NameSet gClassNames;
// Run-time records whose name was taken; the set cannot own them, so this list does.
QelArray<QelClassIdInfo*> gAdopted;

int CompareBytes(const char* a, const char* b) { return std::strcmp(a ? a : "", b ? b : ""); }

// The last classes found by name: code asks for the same few names over and over (a node for
// its materials on every material query), and one compare answers where the tree takes several.
// Kept per thread, as the lookups of managers on several threads only read the set; any change
// of the set starts a new generation, which empties them all.
struct RecentClasses {
    static constexpr int kCount = 4;
    QelClassId ids[kCount];
    int next = 0;
    uint64_t generation = 0;
};
std::atomic<uint64_t> gClassGeneration{1};
thread_local RecentClasses tRecentClasses;

void ForgetRecentClasses() { gClassGeneration.fetch_add(1, std::memory_order_relaxed); }

RecentClasses& RecentClassesNow()
{
    RecentClasses& recent = tRecentClasses;
    const uint64_t generation = gClassGeneration.load(std::memory_order_relaxed);
    if (recent.generation != generation) {
        for (QelClassId& id : recent.ids) id = QelClassId();
        recent.generation = generation;
    }
    return recent;
}

} // namespace

bool QelClassNameLess::operator()(const QelClassId& a, const QelClassId& b) const
{
    // strcmp compares as unsigned char, which is the order the readers rely on.
    return CompareBytes(a.GetName(), b.GetName()) < 0;
}

bool QelClassFileTypeLess::operator()(const QelClassId& a, const QelClassId& b) const
{
    const int type = CompareBytes(a.GetFileTypeName(false), b.GetFileTypeName(false));
    if (type != 0) return type < 0;
    return CompareBytes(a.GetFileSubTypeName(), b.GetFileSubTypeName()) < 0;
}

bool QelClassRegistry::Insert(const QelClassId& id)
{
    if (!id.IsValid()) return false;
    ForgetRecentClasses();
    return gClassNames.Insert(id).inserted;
}

bool QelClassRegistry::Remove(const QelClassId& id)
{
    if (!id.IsValid()) return false;
    NameSet::Node* node = gClassNames.Find(id);
    // Removing by name alone would take out another record that happens to share the name.
    if (!node || node->key != id) return false;
    ForgetRecentClasses();
    return gClassNames.RemoveKey(id);
}

QelClassId QelClassRegistry::Find(const char* name)
{
    RecentClasses& recent = RecentClassesNow();
    for (const QelClassId& id : recent.ids)
        if (id.IsValid() && CompareBytes(id.GetName(), name) == 0) return id;
    // Compared in place: a key record would copy the name on every lookup.
    const NameSet::Node* node =
        gClassNames.FindBy([name](const QelClassId& id) { return CompareBytes(id.GetName(), name); });
    if (!node) return QelClassId();
    recent.ids[recent.next] = node->key;
    recent.next = (recent.next + 1) % RecentClasses::kCount;
    return node->key;
}

bool QelClassRegistry::Contains(const QelClassId& id)
{
    if (!id.IsValid()) return false;
    const NameSet::Node* node = gClassNames.Find(id);
    return node && node->key == id;
}

int QelClassRegistry::GetCount() { return gClassNames.GetCount(); }

QelClassId QelClassRegistry::GetNext(const QelClassId& id)
{
    if (!id.IsValid()) {
        const NameSet::Node* first = gClassNames.First();
        return first ? first->key : QelClassId();
    }
    const NameSet::Node* node = gClassNames.Find(id);
    if (!node || node->key != id) return QelClassId();
    const NameSet::Node* next = NameSet::Next(node);
    return next ? next->key : QelClassId();
}

bool QelClassRegistry::Adopt(const QelClassId& id)
{
    return id.IsValid() && gAdopted.Add(id.GetInfo()) >= 0;
}

bool QelClassRegistry::Release(const QelClassId& id)
{
    const int index = gAdopted.Find(id.GetInfo());
    if (!id.IsValid() || index < 0) return false;
    gAdopted.RemoveAt(index);
    return true;
}

void QelClassRegistry::DestroyAll()
{
    ForgetRecentClasses();
    // Smallest name first, one node at a time, as the set empties.
    while (const NameSet::Node* first = gClassNames.First()) {
        QelClassId id = first->key;
        gClassNames.RemoveKey(id);
        id.Destroy();
    }
    for (int i = 0; i < gAdopted.GetCount(); ++i) {
        QelClassId id(gAdopted[i]);
        id.Destroy();
    }
    gAdopted.Clear();
}

bool QelClassFileTypeSet::Insert(const QelClassId& id)
{
    if (!id.IsValid()) return false;
    return mTree.Insert(id).inserted;
}

bool QelClassFileTypeSet::Remove(const QelClassId& id)
{
    if (!id.IsValid()) return false;
    auto* node = mTree.Find(id);
    if (!node || node->key != id) return false;
    return mTree.RemoveKey(id);
}

QelClassId QelClassFileTypeSet::Find(const char* fileTypeName, const char* fileSubTypeName) const
{
    QelClassIdInfo key;
    key.fileTypeName = fileTypeName;
    key.fileSubTypeName = fileSubTypeName;
    if ((key.fileTypeName.IsEmpty() && !QelString::IsEmpty(fileTypeName)) ||
        (key.fileSubTypeName.IsEmpty() && !QelString::IsEmpty(fileSubTypeName)))
        return QelClassId();
    const auto* node = mTree.Find(QelClassId(&key));
    return node ? node->key : QelClassId();
}
