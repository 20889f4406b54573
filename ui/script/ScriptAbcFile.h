// ScriptAbcFile: an ABC block as loaded into an application domain. While the block's code runs,
// the VM turns its constant-pool indexes into VM objects through this file's caches, each index
// once: strings, namespaces (plain, or of a namespace and a versioned second one), namespace sets
// and constants. The file registers its classes in its domain and lists itself in the VM while it
// lives; every index is checked against its pool, so a bad one answers null, never reads out of
// the block.
#pragma once

#include "ui/kernel/ArrayData.h"
#include "ui/kernel/RefCount.h"
#include "ui/script/ScriptCollectable.h"
#include "ui/script/ScriptHashTable.h"
#include "ui/script/ScriptPtr.h"
#include "ui/script/ScriptPtrArray.h"

#include <cstdint>

namespace Vantorium::Wqo {

class AbcFile;
class AbcScriptGlobal;
class ActivationTraits;
class MethodFunctionTraits;
class ASStringNode;
class ScriptAppDomain;
class ScriptClassTraits;
class ScriptNamedTraits;
class ScriptNamespaceSet;
class ScriptTraits;
struct TracedMethod;
class CallFrame;
class ScriptValue;
class ScriptValueArray;
class ScriptVM;
struct AbcMultiname;
namespace instance {
class Namespace;
}

// What every call of a bytecode method needs, found once on its first call: the body's areas,
// the types its parameters and result resolve to, and for each type the one value kind it takes
// without conversion. Only methods of at most MaxParams parameters, without a rest array or an
// arguments object, whose types all resolve, get one; the others set their frames up in full.
struct MethodCallPlan {
    static constexpr size_t MaxParams = 6;
    static constexpr uint8_t NoOwnKind = 0xFF;
    bool Ready = false;
    // The result's type is the any type: returned as it is.
    bool ReturnAny = false;
    uint8_t ParamCount = 0;
    uint8_t ReturnOwnKind = NoOwnKind;
    uint16_t LocalCount = 0;
    int32_t BodyIndex = -1;
    uint32_t OperandSlots = 0;
    ScriptClassTraits* ReturnType = nullptr;
    uint8_t ParamOwnKinds[MaxParams] = {};
    // Null for a parameter of the any type.
    ScriptClassTraits* ParamTypes[MaxParams] = {};
    // The body's traced code, kept by the first frame that starts it so later calls need no
    // lookup; cleared when the file lets its traced code go.
    mutable const TracedMethod* pCode = nullptr;
};

class ScriptAbcFile : public ScriptCollectable {
public:
    // Memory from AllocObject. Takes a reference to the block data and the domain, and adds
    // itself to the VM's file list.
    ScriptAbcFile(ScriptVM& vm, AbcFile* data, ScriptAppDomain* domain);
    ~ScriptAbcFile() override;

    void ForEachChild(ScriptCycleCollector* collector, Visitor visitor) override;

    ScriptVM& GetVM() const { return *pVM; }
    const AbcFile& GetData() const { return *Data; }
    ScriptAppDomain* GetDomain() const { return Domain.Get(); }

    // The multiname record of an index, or null beyond the pool.
    const AbcMultiname* GetMultinameRecord(int64_t index) const;
    // The name and namespace of a qualified-name multiname (sets, run-time parts and the any name
    // cannot name a member or a class); false otherwise.
    bool GetQualifiedName(int64_t index, instance::Namespace*& ns, ASStringNode*& name);
    // The interned string of an index (index 0: ""); null beyond the pool or without memory. The
    // file keeps the reference.
    ASStringNode* GetString(int64_t index);
    // The namespace of an index (index 0: the block's default namespace); null beyond the pool.
    instance::Namespace* GetNamespace(int64_t index);
    // A namespace whose URI is followed by "$" and the URI of a second namespace (second < 0: the
    // plain namespace).
    instance::Namespace* GetNamespaceOfPair(int64_t index, int64_t second);
    ScriptNamespaceSet* GetNamespaceSet(int64_t index);
    // The value of a constant reference (an index and its kind): undefined for index 0 or below,
    // for kind 0 and kinds outside the list; null for a bad index of a string.
    void GetConstant(ScriptValue& out, int64_t index, uint32_t kind);
    // The class traits of a class record, made once (ScriptBytecodeTraits::MakeClass); null when
    // its names or its parent do not resolve. A record of the middleware's own package names a
    // native class: the class of that name in the domains or the registry, never made from the
    // record.
    ScriptClassTraits* GetClassTraits(int64_t index);
    // The class traits a type name of the file resolves to (ScriptVM::ResolveMultiname), kept
    // once found so calls do not look their parameter types up again; null when it does not
    // resolve (asked again next time).
    ScriptClassTraits* ResolveType(int64_t index);
    // The traits of the activation objects of a method body, made and bound once; null with the
    // VerifyError pending when its trait list is refused (the next call tries again).
    ActivationTraits* GetActivationTraits(int64_t bodyIndex);
    // The instance traits of the function objects newfunction makes of a method in a captured
    // scope chain: the cached traits of that method when they were made for the same chain,
    // otherwise new traits that take the method's one cache entry (closures made in a loop
    // capture fresh chains, so the cache never grows past one entry per method). When making
    // them raises, the VM's plain Function traits, with the error pending and nothing cached.
    ScriptNamedTraits* GetFunction(int64_t methodIndex, const ScriptValueArray& scope);
    // Registers the classes the file defines in its domain: a class the domains already know
    // (and the middleware's own vantorium.wqo classes) is left to them; a class listed before a
    // parent the file defines is made once that parent is. False when classes exist and none was
    // registered; false with every class of the file unregistered again when one of them cannot
    // be made (its parent does not resolve, or its members are refused with the error pending).
    bool RegisterClasses();
    // Makes the global object of every script, lists it in the VM, and runs the last one's
    // initialiser when asked (the others run when something they define is first looked up).
    bool InitScripts(bool runLastScript);
    // Takes the file out of its VM (a loaded movie's code leaving with its content): it leaves the
    // VM's file list, its classes their domain's table, its script globals the VM's list; the
    // traced code and per-method tables go when none of its methods is running (else they stay
    // until the file goes); an emptied domain other than the VM's own leaves its parent's
    // children. Objects and closures of the file that something still holds keep working. False,
    // changing nothing, while the VM unloads every file or when the file is not loaded (a second
    // call).
    bool Unload();
    size_t GetScriptCount() const { return ScriptGlobals.GetSize(); }
    AbcScriptGlobal* GetScriptGlobal(size_t index) const { return ScriptGlobals[index].Get(); }
    size_t GetRegisteredCount() const { return Classes.GetSize(); }
    // The traced form of a method body, traced on the first run of a frame of it: register 0 takes
    // the frame's origin traits (Object for a function object's frame, or without a frame). Null
    // with the VerifyError pending when the body is refused; the next call traces it again.
    const TracedMethod* GetTracedCode(int64_t bodyIndex, const CallFrame* frame);
    // The call plan of a method, null until MakeCallPlan made it.
    const MethodCallPlan* FindCallPlan(int64_t methodIndex) const
    {
        return uint64_t(methodIndex) < Plans.GetSize() && Plans[size_t(methodIndex)].Ready
                   ? &Plans[size_t(methodIndex)]
                   : nullptr;
    }
    // The traced code of a method body when it has been traced, else null (GetTracedCode traces).
    const TracedMethod* FindTracedCode(int64_t bodyIndex) const
    {
        return uint64_t(bodyIndex) < Traced.GetSize() ? Traced[size_t(bodyIndex)] : nullptr;
    }
    // Makes the plan of a method whose frame was just set up in full (its body and limits are
    // valid); nothing when the method does not qualify or a type does not resolve yet.
    void MakeCallPlan(int64_t methodIndex);

private:
    struct IndexKey {
        static uint64_t Hash(uint32_t key) { return uint64_t(key) * 0x9E3779B97F4A7C15ull >> 16; }
        static bool Equal(uint32_t a, uint32_t b) { return a == b; }
    };
    struct PairKey {
        static uint64_t Hash(uint64_t key) { return key * 0x9E3779B97F4A7C15ull >> 16; }
        static bool Equal(uint64_t a, uint64_t b) { return a == b; }
    };
    instance::Namespace* MakeNamespacePair(int64_t index, int64_t second);
    // Takes the file's classes out of its domain again (only entries that are still this file's);
    // false for the caller to answer.
    bool UnregisterClasses();
    // True while a frame on the VM's stack runs one of the file's methods.
    bool IsRunning() const;

    ScriptVM* pVM;
    ScriptPtr<ScriptAppDomain> Domain;
    Ptr<AbcFile> Data;
    ScriptHashTable<uint64_t, ScriptPtr<instance::Namespace>, PairKey> NamespaceCache;
    ScriptHashTable<uint32_t, ScriptPtr<ScriptClassTraits>, IndexKey> TraitsCache;
    ScriptHashTable<uint32_t, ScriptPtr<ActivationTraits>, IndexKey> ActivationCache;
    ScriptHashTable<uint32_t, ScriptPtr<MethodFunctionTraits>, IndexKey> FunctionCache;
    ScriptPtrArray<ScriptNamespaceSet> NamespaceSets;
    // Resolved type names by multiname index (null until resolved): every call and return asks.
    ScriptPtrArray<ScriptClassTraits> TypeCache;
    ArrayData<ASStringNode*> Strings;
    ScriptPtrArray<ScriptClassTraits> Classes;
    ScriptPtrArray<AbcScriptGlobal> ScriptGlobals;
    // One entry per method body, made on the first trace.
    ArrayData<TracedMethod*> Traced;
    // One entry per method, made on its first call (the types it points to stay in TypeCache).
    ArrayData<MethodCallPlan> Plans;
};

} // namespace Vantorium::Wqo
