// ScriptAppDomain: an application domain, the table in which classes are registered by qualified
// name. Domains form a tree under the VM's system domain; a lookup asks the root first and walks
// down to this domain, so a class of an outer domain can never be shadowed by an inner one. The
// walk is a loop over a bounded parent chain (parents are fixed when a child is added and a domain
// can never become its own ancestor), never native recursion.
#pragma once

#include "ui/player/ASString.h"
#include "ui/script/ScriptCollectable.h"
#include "ui/script/ScriptHashTable.h"
#include "ui/script/ScriptPtr.h"
#include "ui/script/ScriptPtrArray.h"

namespace Vantorium {
class MemoryHeap;
}

namespace Vantorium::Wqo {

class Multiname;
class ScriptClassTraits;
namespace instance {
class Namespace;
}

class ScriptAppDomain : public ScriptCollectable {
public:
    struct ClassKey {
        ASString Name;
        ScriptPtr<instance::Namespace> Ns;
    };
    // Same interned name, same interned URI and the same kind.
    struct ClassKeyOps {
        static uint64_t Hash(const ClassKey& key);
        static bool Equal(const ClassKey& a, const ClassKey& b);
    };
    using ClassTable = ScriptHashTable<ClassKey, ScriptPtr<ScriptClassTraits>, ClassKeyOps>;

    // Memory from AllocObject.
    ScriptAppDomain(ScriptCycleCollector* collector, MemoryHeap* heap);
    ~ScriptAppDomain() override;

    // Child domains, then the namespaces and traits of the class table.
    void ForEachChild(ScriptCycleCollector* collector, Visitor visitor) override;

    ScriptAppDomain* GetParent() const { return pParent; }
    // Appends a counted reference; false when the child already has a parent, is this domain or
    // one of its ancestors, or memory ran out.
    bool AddChild(ScriptAppDomain* child);
    // Removes the first occurrence in the subtree, depth first; false when absent.
    bool RemoveChild(ScriptAppDomain* child);
    // Takes this domain out of its parent's list of children (an unloaded movie's empty domain)
    // while its lookups still reach the parent's classes: it holds the parent from now on, as
    // scripts may still load into it. False when it has no parent or is not listed there.
    bool LeaveParent();
    size_t GetChildCount() const { return Children.GetSize(); }
    bool IsEmpty() const { return Classes.GetSize() == 0 && Children.GetSize() == 0; }

    // The first entry found from the root down to this domain; null when none. The answer may hold
    // a null pointer (an entry kept for a class that is being registered).
    ScriptPtr<ScriptClassTraits>* FindClassTraits(const ASString& name, const instance::Namespace* ns) const;
    // The same for a multiname: each namespace of a namespace set in order, domain by domain. A
    // name that is not a String finds nothing.
    ScriptPtr<ScriptClassTraits>* FindClassTraits(const Multiname& name) const;
    // This domain's table alone.
    ScriptPtr<ScriptClassTraits>* FindOwnClassTraits(const ASString& name, const instance::Namespace* ns) const;
    bool AddClassTraits(const ASString& name, instance::Namespace* ns, ScriptClassTraits* traits);
    bool RemoveClassTraits(const ASString& name, instance::Namespace* ns);
    size_t GetClassCount() const { return Classes.GetSize(); }

private:
    // Takes entry index out of the children, closing the list up.
    void DropChildAt(size_t index);

    ScriptAppDomain* pParent = nullptr;
    // Set once the domain has left its parent's list: the parent no longer holds it, it holds the
    // parent.
    ScriptPtr<ScriptAppDomain> HeldParent;
    ClassTable Classes;
    ScriptPtrArray<ScriptAppDomain> Children;
};

} // namespace Vantorium::Wqo
