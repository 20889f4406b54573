#include "ui/script/ScriptAppDomain.h"

#include "ui/script/Multiname.h"
#include "ui/script/ScriptClassTraits.h"
#include "ui/script/ScriptNamespaceSet.h"
#include "ui/script/classes/Namespace.h"

#include <vector>

namespace Vantorium::Wqo {

uint64_t ScriptAppDomain::ClassKeyOps::Hash(const ClassKey& key)
{
    const uint64_t name = key.Name.GetHash() & 0xFFFFFF;
    const uint64_t uri = key.Ns ? (key.Ns->GetUri().GetHash() & 0xFFFFFF) : 0;
    const int64_t kind = key.Ns ? SignedKind(key.Ns->GetKind()) : 0;
    return name ^ (uri << 2) ^ uint64_t(kind);
}

bool ScriptAppDomain::ClassKeyOps::Equal(const ClassKey& a, const ClassKey& b)
{
    if (a.Name.GetNode() != b.Name.GetNode()) return false;
    const instance::Namespace* x = a.Ns.Get();
    const instance::Namespace* y = b.Ns.Get();
    if (x == y) return true;
    return x && y && x->GetKind() == y->GetKind() && x->GetUri().GetNode() == y->GetUri().GetNode();
}

ScriptAppDomain::ScriptAppDomain(ScriptCycleCollector* collector, MemoryHeap* heap)
    : ScriptCollectable(collector), Classes(heap), Children(heap)
{
}

ScriptAppDomain::~ScriptAppDomain()
{
    // The collector frees a garbage parent and child in any order: whichever goes first unlinks
    // itself from the other, so neither touches the other after it is gone.
    if (pParent && !HeldParent.Get()) {
        ScriptPtrArray<ScriptAppDomain>& siblings = pParent->Children;
        for (size_t i = 0; i < siblings.GetSize(); ++i)
            if (siblings[i].Get() == this) *siblings[i].GetWordAddress() = 0;
    }
    for (size_t i = 0; i < Children.GetSize(); ++i)
        if (Children[i]) Children[i]->pParent = nullptr;
    Children.Destroy();
    Classes.Clear();
    HeldParent.Reset();
}

void ScriptAppDomain::ForEachChild(ScriptCycleCollector* collector, Visitor visitor)
{
    for (size_t i = 0; i < Children.GetSize(); ++i)
        if (Children[i].Get())
            visitor(collector, reinterpret_cast<ScriptCollectable**>(Children[i].GetWordAddress()));
    if (HeldParent.Get()) visitor(collector, reinterpret_cast<ScriptCollectable**>(HeldParent.GetWordAddress()));
    // The class table too: a file holds its domain and its classes hold the file, so a domain and
    // the files loaded into it form cycles the collector must be able to see whole.
    Classes.ForEachMutable([&](ClassKey& key, ScriptPtr<ScriptClassTraits>& traits) {
        if (key.Ns.Get()) visitor(collector, reinterpret_cast<ScriptCollectable**>(key.Ns.GetWordAddress()));
        if (traits.Get()) visitor(collector, reinterpret_cast<ScriptCollectable**>(traits.GetWordAddress()));
    });
}

bool ScriptAppDomain::AddChild(ScriptAppDomain* child)
{
    if (!child || child->pParent) return false;
    for (const ScriptAppDomain* d = this; d; d = d->pParent)
        if (d == child) return false;
    if (!Children.PushBack(child)) return false;
    child->pParent = this;
    return true;
}

bool ScriptAppDomain::RemoveChild(ScriptAppDomain* child)
{
    // Depth first with an explicit stack of domains still to search.
    std::vector<ScriptAppDomain*> pending{this};
    while (!pending.empty()) {
        ScriptAppDomain* domain = pending.back();
        pending.pop_back();
        const size_t count = domain->Children.GetSize();
        for (size_t i = 0; i < count; ++i) {
            if (domain->Children[i].Get() != child) continue;
            child->pParent = nullptr;
            domain->DropChildAt(i);
            return true;
        }
        for (size_t i = count; i-- > 0;) pending.push_back(domain->Children[i].Get());
    }
    return false;
}

void ScriptAppDomain::DropChildAt(size_t index)
{
    // The child may be held by nothing else: it stays until the list has closed up.
    ScriptPtr<ScriptAppDomain> keep(Children[index].Get());
    const size_t count = Children.GetSize();
    for (size_t j = index + 1; j < count; ++j) Children[j - 1] = Children[j];
    Children.Resize(count - 1);
}

bool ScriptAppDomain::LeaveParent()
{
    ScriptAppDomain* parent = pParent;
    if (!parent || HeldParent.Get()) return false;
    const size_t count = parent->Children.GetSize();
    for (size_t i = 0; i < count; ++i) {
        if (parent->Children[i].Get() != this) continue;
        HeldParent.SetPtr(parent);
        parent->DropChildAt(i);
        return true;
    }
    return false;
}

ScriptPtr<ScriptClassTraits>* ScriptAppDomain::FindOwnClassTraits(const ASString& name,
                                                                  const instance::Namespace* ns) const
{
    if (Classes.GetSize() == 0) return nullptr;
    ClassKey key{name, ScriptPtr<instance::Namespace>(const_cast<instance::Namespace*>(ns))};
    return Classes.Find(key);
}

namespace {

// The domain `level` steps above start (level 0: start itself).
const ScriptAppDomain* Ancestor(const ScriptAppDomain* start, size_t level)
{
    while (level-- > 0) start = start->GetParent();
    return start;
}

size_t ChainDepth(const ScriptAppDomain* start)
{
    size_t depth = 0;
    for (; start; start = start->GetParent()) ++depth;
    return depth;
}

} // namespace

ScriptPtr<ScriptClassTraits>* ScriptAppDomain::FindClassTraits(const ASString& name,
                                                               const instance::Namespace* ns) const
{
    for (size_t level = ChainDepth(this); level-- > 0;)
        if (auto* found = Ancestor(this, level)->FindOwnClassTraits(name, ns)) return found;
    return nullptr;
}

ScriptPtr<ScriptClassTraits>* ScriptAppDomain::FindClassTraits(const Multiname& name) const
{
    if (name.GetName().GetKind() != ScriptValue::Kind_String) return nullptr;
    const ASString text(name.GetName().GetStringNode());
    const bool isSet = (name.GetFlags() & Multiname::FormMask) == Multiname::Form_NamespaceSet;
    for (size_t level = ChainDepth(this); level-- > 0;) {
        const ScriptAppDomain* domain = Ancestor(this, level);
        if (isSet) {
            const ScriptNamespaceSet* set = name.GetNamespaceSet();
            for (size_t i = 0; set && i < set->GetCount(); ++i)
                if (auto* found = domain->FindOwnClassTraits(text, set->Get(i))) return found;
        } else if (const instance::Namespace* ns = name.GetNamespace()) {
            if (auto* found = domain->FindOwnClassTraits(text, ns)) return found;
        }
    }
    return nullptr;
}

bool ScriptAppDomain::AddClassTraits(const ASString& name, instance::Namespace* ns, ScriptClassTraits* traits)
{
    ClassKey key{name, ScriptPtr<instance::Namespace>(ns)};
    return Classes.Set(key, ScriptPtr<ScriptClassTraits>(traits));
}

bool ScriptAppDomain::RemoveClassTraits(const ASString& name, instance::Namespace* ns)
{
    ClassKey key{name, ScriptPtr<instance::Namespace>(ns)};
    return Classes.Remove(key);
}

} // namespace Vantorium::Wqo
