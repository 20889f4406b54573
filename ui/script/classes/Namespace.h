// instance::Namespace: the object a Namespace value points at: a kind, an interned URI and an
// optional prefix. Namespaces made through the pool carry its handle and leave the pool when they
// die; the VM's fixed namespaces (made at start-up) have none. Namespaces of equal kind and URI are
// one object when both came from the pool.
#pragma once

#include "ui/kernel/RefCount.h"
#include "ui/player/ASString.h"
#include "ui/script/ScriptCollectable.h"
#include "ui/script/ScriptValue.h"
#include "ui/script/classes/NamespaceKind.h"

namespace Vantorium::Wqo {

class NamespacePoolHandle;
class ScriptVM;

namespace instance {

class Namespace : public ScriptCollectable {
public:
    // A fixed namespace of the VM: no pool handle, prefix undefined. Memory from AllocObject.
    Namespace(ScriptVM& vm, NamespaceKind kind, const ASString& uri);
    // A pooled namespace.
    Namespace(ScriptVM& vm, NamespaceKind kind, const ASString& uri, const ScriptValue& prefix,
              NamespacePoolHandle* handle);
    ~Namespace() override;

    // The prefix, when it holds a counted object.
    void ForEachChild(ScriptCycleCollector* collector, Visitor visitor) override;

    NamespaceKind GetKind() const { return Kind; }
    ScriptVM& GetVM() const { return *pVM; }
    const ASString& GetUri() const { return Uri; }
    const ScriptValue& GetPrefix() const { return Prefix; }
    NamespacePoolHandle* GetPoolHandle() const { return PoolHandle.Get(); }
    void SetPrefix(const ScriptValue& prefix) { Prefix.Assign(prefix); }

    // Script construction on a new public namespace of empty URI and undefined prefix: no
    // argument gives the empty prefix; one takes a Namespace's parts, a QName's URI ("*" for any
    // namespace) or a value's string form (the empty string also as prefix); two or more take
    // prefix and URI, refusing a non-empty prefix with an empty URI (TypeError 1098). Stops with
    // the VM's pending exception when a conversion raised one.
    void Construct(unsigned count, const ScriptValue* args);
    // Copies kind, URI, prefix and pool handle.
    void Assign(const Namespace& other);
    // A QName's URI ("*" without a namespace), otherwise the string form; false with an
    // exception pending.
    bool SetUriFromValue(const ScriptValue& value);

    // Enumeration of a Namespace value (for-in and for-each-in): "uri" at 1 and "prefix" at 2,
    // then 0 for the end.
    static uint32_t GetNextNameIndex(uint32_t index) { return index < 2 ? index + 1 : 0; }
    void GetNextName(ScriptValue& out, uint32_t index) const;
    void GetNextValue(ScriptValue& out, uint32_t index) const;

private:
    NamespaceKind Kind;
    ScriptVM* pVM;
    ASString Uri;
    Ptr<NamespacePoolHandle> PoolHandle;
    ScriptValue Prefix;
};

} // namespace instance
} // namespace Vantorium::Wqo
