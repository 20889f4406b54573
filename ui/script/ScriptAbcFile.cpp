#include "ui/script/ScriptAbcFile.h"

#include "ui/script/AbcScriptGlobal.h"
#include "ui/script/AbcScriptTraits.h"

#include "ui/kernel/StringBuffer.h"
#include "ui/player/ASStringManager.h"
#include "ui/script/AbcFile.h"
#include "ui/script/AbcInstanceInfo.h"
#include "ui/script/AbcReader.h"
#include "ui/script/ActivationTraits.h"
#include "ui/script/CallFrame.h"
#include "ui/script/CallFrameStack.h"
#include "ui/script/ScriptAppDomain.h"
#include "ui/script/ScriptBytecodeTraits.h"
#include "ui/script/ScriptClassTraits.h"
#include "ui/script/ScriptNamedTraits.h"
#include "ui/script/ScriptCycleCollector.h"
#include "ui/script/ScriptError.h"
#include "ui/script/ScriptNamespaceSet.h"
#include "ui/script/ScriptValue.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/MethodTracer.h"
#include "ui/script/TracedMethod.h"
#include "ui/script/classes/MethodFunctionTraits.h"
#include "ui/script/classes/Namespace.h"
#include "ui/script/classes/NamespacePoolHandle.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace Vantorium::Wqo {

namespace {

// The package prefix of the middleware's own native classes, which files never register.
constexpr const char NativePackage[] = "vantorium.wqo";

bool IsNativePackage(const instance::Namespace* ns)
{
    const size_t n = sizeof(NativePackage) - 1;
    return ns && ns->GetUri().GetSize() >= n && std::memcmp(ns->GetUri().ToCStr(), NativePackage, n) == 0;
}

// A validated block holds each number of a set in at most five bytes.
bool ReadSetNumber(const uint8_t*& pos, uint32_t& value) { return ReadU30(pos, pos + 5, value); }

} // namespace

ScriptAbcFile::ScriptAbcFile(ScriptVM& vm, AbcFile* data, ScriptAppDomain* domain)
    : ScriptCollectable(&vm.GetCollector()), pVM(&vm), Domain(domain), Data(data), NamespaceCache(vm.GetHeap()), TraitsCache(vm.GetHeap()),
      ActivationCache(vm.GetHeap()), FunctionCache(vm.GetHeap()),
      NamespaceSets(vm.GetHeap()), TypeCache(vm.GetHeap()), Strings(vm.GetHeap(), 340), Classes(vm.GetHeap())
{
    Header |= HasFinaliser;
    vm.AddFile(this);
}

const TracedMethod* ScriptAbcFile::GetTracedCode(int64_t bodyIndex, const CallFrame* frame)
{
    const size_t bodies = Data->MethodBodies.GetSize();
    if (bodyIndex < 0 || uint64_t(bodyIndex) >= bodies) {
        pVM->ThrowVerifyError(ScriptError(MethodTracer::BadMethodOrClass, *pVM));
        return nullptr;
    }
    if (Traced.GetSize() != bodies) {
        if (!Traced.Resize(bodies)) return nullptr;
        for (size_t i = 0; i < bodies; ++i) Traced[i] = nullptr;
    }
    TracedMethod*& entry = Traced[size_t(bodyIndex)];
    if (!entry && !(entry = new (std::nothrow) TracedMethod)) return nullptr;
    if (entry->Code.GetSize()) return entry;
    if (pVM->IsExceptionPending()) return nullptr;
    ScriptTraits* origin = frame ? frame->pOrigin : nullptr;
    return MethodTracer::Trace(*this, uint32_t(bodyIndex), origin, *entry, true) ? entry : nullptr;
}

namespace {

// The one plain kind a type holds without conversion, as the VM's own test tells it.
uint8_t OwnKindOf(const ScriptClassTraits* type)
{
    ScriptValue probe;
    probe.SetBool(false);
    if (ScriptVM::HoldsOwnKind(type, probe)) return ScriptValue::Kind_Boolean;
    probe.SetInt32(0);
    if (ScriptVM::HoldsOwnKind(type, probe)) return ScriptValue::Kind_Int;
    probe.SetUInt32(0);
    if (ScriptVM::HoldsOwnKind(type, probe)) return ScriptValue::Kind_UInt;
    probe.SetNumber(0);
    if (ScriptVM::HoldsOwnKind(type, probe)) return ScriptValue::Kind_Number;
    return MethodCallPlan::NoOwnKind;
}

} // namespace

void ScriptAbcFile::MakeCallPlan(int64_t methodIndex)
{
    const size_t methods = Data->Methods.GetSize();
    if (methodIndex < 0 || uint64_t(methodIndex) >= methods) return;
    if (Plans.GetSize() != methods && !Plans.Resize(methods)) return;
    const AbcMethodInfo& method = *Data->Methods[size_t(methodIndex)];
    const size_t params = method.ParamTypes.GetSize();
    if (params > MethodCallPlan::MaxParams ||
        (method.Flags & (AbcMethodInfo::Flag_NeedRest | AbcMethodInfo::Flag_NeedArguments)))
        return;
    const AbcMethodBody& body = *Data->MethodBodies[size_t(method.BodyIndex)];
    MethodCallPlan plan;
    plan.BodyIndex = method.BodyIndex;
    plan.OperandSlots = uint32_t(body.MaxStack) + 1;
    plan.LocalCount = uint16_t(method.GetFrameRegisterCount(body.LocalCount));
    plan.ParamCount = uint8_t(params);
    for (size_t i = 0; i < params; ++i) {
        if (method.ParamTypes[i] == 0) {
            plan.ParamOwnKinds[i] = MethodCallPlan::NoOwnKind;
            continue;
        }
        ScriptClassTraits* type = ResolveType(method.ParamTypes[i]);
        if (!type) return;
        plan.ParamTypes[i] = type;
        plan.ParamOwnKinds[i] = OwnKindOf(type);
    }
    // The any type's conversion gives every value back as it is.
    plan.ReturnAny = method.ReturnType == 0;
    if (!plan.ReturnAny) {
        plan.ReturnType = ResolveType(method.ReturnType);
        if (!plan.ReturnType) return;
        plan.ReturnOwnKind = OwnKindOf(plan.ReturnType);
    }
    plan.Ready = true;
    Plans[size_t(methodIndex)] = plan;
}

ScriptAbcFile::~ScriptAbcFile()
{
    // A file that outlives its VM has nothing to leave.
    if (ScriptVM* vm = GetCollector()->GetVM()) vm->RemoveFile(this);
    for (size_t i = 0; i < Traced.GetSize(); ++i) delete Traced[i];
    Traced.Clear();
    Classes.Destroy();
    ScriptGlobals.Destroy();
    TraitsCache.Clear();
    TypeCache.Destroy();
    ActivationCache.Clear();
    FunctionCache.Clear();
    NamespaceCache.Clear();
    for (size_t i = Strings.GetSize(); i-- > 0;)
        if (Strings[i]) Strings[i]->Release();
    Strings.Clear();
    NamespaceSets.Destroy();
}

void ScriptAbcFile::ForEachChild(ScriptCycleCollector* collector, Visitor visitor)
{
    if (Domain) visitor(collector, reinterpret_cast<ScriptCollectable**>(Domain.GetWordAddress()));
    for (size_t i = 0; i < ScriptGlobals.GetSize(); ++i)
        if (ScriptGlobals[i].Get())
            visitor(collector, reinterpret_cast<ScriptCollectable**>(ScriptGlobals[i].GetWordAddress()));
    for (size_t i = 0; i < NamespaceSets.GetSize(); ++i)
        if (NamespaceSets[i].Get())
            visitor(collector, reinterpret_cast<ScriptCollectable**>(NamespaceSets[i].GetWordAddress()));
    NamespaceCache.ForEachMutable([&](uint64_t, ScriptPtr<instance::Namespace>& ns) {
        if (ns.Get()) visitor(collector, reinterpret_cast<ScriptCollectable**>(ns.GetWordAddress()));
    });
    TraitsCache.ForEachMutable([&](uint32_t, ScriptPtr<ScriptClassTraits>& traits) {
        if (traits.Get()) visitor(collector, reinterpret_cast<ScriptCollectable**>(traits.GetWordAddress()));
    });
    ActivationCache.ForEachMutable([&](uint32_t, ScriptPtr<ActivationTraits>& traits) {
        if (traits.Get()) visitor(collector, reinterpret_cast<ScriptCollectable**>(traits.GetWordAddress()));
    });
    FunctionCache.ForEachMutable([&](uint32_t, ScriptPtr<MethodFunctionTraits>& traits) {
        if (traits.Get()) visitor(collector, reinterpret_cast<ScriptCollectable**>(traits.GetWordAddress()));
    });
    for (size_t i = 0; i < TypeCache.GetSize(); ++i)
        if (TypeCache[i].Get()) visitor(collector, reinterpret_cast<ScriptCollectable**>(TypeCache[i].GetWordAddress()));
    for (size_t i = 0; i < Classes.GetSize(); ++i)
        if (Classes[i].Get()) visitor(collector, reinterpret_cast<ScriptCollectable**>(Classes[i].GetWordAddress()));
}

const AbcMultiname* ScriptAbcFile::GetMultinameRecord(int64_t index) const
{
    const auto& pool = Data->ConstPool.Multinames;
    return index >= 0 && uint64_t(index) < pool.GetSize() ? &pool[size_t(index)] : nullptr;
}

ASStringNode* ScriptAbcFile::GetString(int64_t index)
{
    const auto& pool = Data->ConstPool.Strings;
    if (index < 0 || uint64_t(index) >= pool.GetSize()) return nullptr;
    if (size_t(index) >= Strings.GetSize()) {
        const size_t old = Strings.GetSize();
        if (!Strings.Resize(size_t(index) + 1)) return nullptr;
        for (size_t i = old; i < Strings.GetSize(); ++i) Strings[i] = nullptr;
    }
    ASStringNode*& slot = Strings[size_t(index)];
    if (!slot) {
        ASStringManager& manager = pVM->GetStringManager();
        if (index == 0 || !pool[size_t(index)]) {
            slot = manager.GetEmptyStringNode();
            slot->AddRef();
        } else {
            const AbcSlice text = AbcConstPool::GetString(pool[size_t(index)]);
            // Interning answers the node with a reference, which the cache keeps.
            slot = manager.CreateStringNode(text.pData, text.Length);
        }
    }
    return slot;
}

instance::Namespace* ScriptAbcFile::GetNamespace(int64_t index) { return GetNamespaceOfPair(index, -1); }

instance::Namespace* ScriptAbcFile::GetNamespaceOfPair(int64_t index, int64_t second)
{
    const auto& pool = Data->ConstPool.Namespaces;
    if (index < 0 || uint64_t(index) >= pool.GetSize()) return nullptr;
    if (second >= 0 && uint64_t(second) >= pool.GetSize()) return nullptr;
    const uint64_t key = (uint64_t(index) << 32) | uint32_t(second < 0 ? 0xFFFFFFFFu : uint32_t(second));
    if (ScriptPtr<instance::Namespace>* cached = NamespaceCache.Find(key)) return cached->Get();
    ScriptPtr<instance::Namespace> made;
    made.Pick(MakeNamespacePair(index, second));
    if (!made || !NamespaceCache.Insert(key, made)) return nullptr;
    return made.Get();
}

instance::Namespace* ScriptAbcFile::MakeNamespacePair(int64_t index, int64_t second)
{
    const auto& pool = Data->ConstPool.Namespaces;
    const AbcNamespace& record = index == 0 ? Data->ConstPool.DefaultNamespace : pool[size_t(index)];
    const int kind = record.Kind & 0xF;
    if (NamespaceKind(kind) == NamespaceKind::Private) {
        // Each private namespace of the file is its own: two with one URI (a compiler may give
        // several the same, even the empty one) never meet, so a class's private members neither
        // override nor clash with its base's. The file caches it by index, so its uses share it.
        NamespacePoolHandle* pool = pVM->GetNamespacePool();
        ASStringNode* node = pVM->GetStringManager().CreateStringNode(record.Name.pData, record.Name.Length);
        if (!pool || !node) return nullptr;
        ASString uri(pVM->GetStringManager());
        uri.AssignNode(node);
        return pool->GetPool().MakeNamespace(NamespaceKind::Private, uri, ScriptValue());
    }
    if (second < 0) return pVM->MakeNamespace(NamespaceKind(kind), record.Name.pData, record.Name.Length);
    StringBuffer uri;
    uri.AppendString(record.Name.pData, intptr_t(record.Name.Length));
    uri.AppendString("$");
    const AbcNamespace& other = pool[size_t(second)];
    uri.AppendString(other.Name.pData, intptr_t(other.Name.Length));
    return pVM->MakeNamespace(NamespaceKind(kind), uri.ToCStr(), uri.GetSize());
}

ScriptNamespaceSet* ScriptAbcFile::GetNamespaceSet(int64_t index)
{
    const auto& pool = Data->ConstPool.NamespaceSets;
    if (index <= 0 || uint64_t(index) >= pool.GetSize() || !pool[size_t(index)]) return nullptr;
    if (size_t(index) >= NamespaceSets.GetSize() && !NamespaceSets.Resize(size_t(index) + 1)) return nullptr;
    if (ScriptNamespaceSet* cached = NamespaceSets[size_t(index)].Get()) return cached;
    void* block = AllocObject(&pVM->GetCollector(), sizeof(ScriptNamespaceSet));
    if (!block) return nullptr;
    ScriptPtr<ScriptNamespaceSet> set;
    set.Pick(new (block) ScriptNamespaceSet(&pVM->GetCollector()));
    const uint8_t* pos = pool[size_t(index)];
    uint32_t count = 0;
    if (!ReadSetNumber(pos, count)) return nullptr;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t member = 0;
        if (!ReadSetNumber(pos, member)) return nullptr;
        instance::Namespace* ns = GetNamespace(member);
        if (!ns || !set->Add(ns)) return nullptr;
    }
    NamespaceSets[size_t(index)].SetPtr(set.Get());
    return set.Get();
}

void ScriptAbcFile::GetConstant(ScriptValue& out, int64_t index, uint32_t kind)
{
    out.SetUndefined();
    if (index <= 0) return;
    const AbcConstPool& pool = Data->ConstPool;
    switch (kind) {
    case 0x01: {
        ASStringNode* node = GetString(index);
        if (node) out.AssignStringNode(node);
        else out.SetNull();
        return;
    }
    case 0x03:
        if (uint64_t(index) < pool.Ints.GetSize()) out.SetInt32(pool.Ints[size_t(index)]);
        return;
    case 0x04:
        if (uint64_t(index) < pool.UInts.GetSize()) out.SetUInt32(pool.UInts[size_t(index)]);
        return;
    case 0x06:
        if (uint64_t(index) < pool.DoubleCount) out.SetNumber(pool.GetDouble(uint32_t(index)));
        return;
    case 0x05:
    case 0x08:
    case 0x16:
    case 0x17:
    case 0x18:
    case 0x19:
    case 0x1A:
        if (instance::Namespace* ns = GetNamespace(index)) out = ScriptValue(ns);
        return;
    case 0x0A: out.SetBool(false); return;
    case 0x0B: out.SetBool(true); return;
    case 0x0C: out.SetNull(); return;
    default: return;
    }
}

bool ScriptAbcFile::GetQualifiedName(int64_t index, instance::Namespace*& ns, ASStringNode*& name)
{
    const AbcMultiname* record = GetMultinameRecord(index);
    if (!record || index == 0 ||
        (record->Kind & (AbcMultiname::RuntimeNamespace | AbcMultiname::NamespaceSet | AbcMultiname::RuntimeName)))
        return false;
    ns = GetNamespace(record->NamespaceIndex);
    name = GetString(record->NameIndex);
    return ns && name;
}

ScriptClassTraits* ScriptAbcFile::GetClassTraits(int64_t index)
{
    if (index < 0 || uint64_t(index) >= Data->Instances.GetSize()) return nullptr;
    if (ScriptPtr<ScriptClassTraits>* cached = TraitsCache.Find(uint32_t(index))) return cached->Get();
    ScriptPtr<ScriptClassTraits> made;
    instance::Namespace* ns = nullptr;
    ASStringNode* name = nullptr;
    if (GetQualifiedName(Data->Instances[size_t(index)]->Name, ns, name) && IsNativePackage(ns))
        made.SetPtr(pVM->FindClassTraits(ASString(name), ns, Domain.Get()));
    else
        made.Pick(ScriptBytecodeTraits::MakeClass(*this, uint32_t(index)));
    if (!made || !TraitsCache.Insert(uint32_t(index), made)) return nullptr;
    return made.Get();
}

ScriptClassTraits* ScriptAbcFile::ResolveType(int64_t index)
{
    if (index <= 0 || uint64_t(index) >= Data->ConstPool.Multinames.GetSize()) return pVM->ResolveMultiname(*this, index);
    if (size_t(index) < TypeCache.GetSize())
        if (ScriptClassTraits* cached = TypeCache[size_t(index)].Get()) return cached;
    ScriptClassTraits* found = pVM->ResolveMultiname(*this, index);
    if (!found) return nullptr;
    // A table that cannot grow only costs the next call its lookup.
    if (size_t(index) < TypeCache.GetSize() || TypeCache.Resize(size_t(index) + 1)) TypeCache[size_t(index)].SetPtr(found);
    return found;
}

ScriptNamedTraits* ScriptAbcFile::GetFunction(int64_t methodIndex, const ScriptValueArray& scope)
{
    if (methodIndex < 0 || uint64_t(methodIndex) >= Data->Methods.GetSize()) return pVM->GetFunctionTraits();
    const uint32_t key = uint32_t(methodIndex);
    ScriptPtr<MethodFunctionTraits>* cached = FunctionCache.Find(key);
    if (cached && cached->Get() && (*cached)->HasScope(scope)) return cached->Get();
    ScriptPtr<MethodFunctionTraits> made;
    made.Pick(MethodFunctionTraits::Make(*this, key, scope));
    if (!made) return pVM->GetFunctionTraits();
    // A table that cannot take the entry only costs the next function its traits.
    if (cached) *cached = made;
    else FunctionCache.Insert(key, made);
    return made.Get();
}

ActivationTraits* ScriptAbcFile::GetActivationTraits(int64_t bodyIndex)
{
    if (bodyIndex < 0 || uint64_t(bodyIndex) >= Data->MethodBodies.GetSize()) return nullptr;
    if (ScriptPtr<ActivationTraits>* cached = ActivationCache.Find(uint32_t(bodyIndex))) return cached->Get();
    ScriptPtr<ActivationTraits> made;
    made.Pick(ActivationTraits::Make(*this, uint32_t(bodyIndex)));
    if (!made || !ActivationCache.Insert(uint32_t(bodyIndex), made)) return nullptr;
    return made.Get();
}

bool ScriptAbcFile::RegisterClasses()
{
    const auto& classes = Data->Instances;
    const size_t count = classes.GetSize();
    // The name of a record the file may define: null for the middleware's own package and for
    // records that do not name a class.
    const auto defined = [&](size_t i, instance::Namespace*& ns) -> ASStringNode* {
        ASStringNode* node = nullptr;
        if (!GetQualifiedName(classes[i]->Name, ns, node) || IsNativePackage(ns)) return nullptr;
        return node;
    };
    const auto outOfMemory = [this] {
        pVM->ThrowErrorInternal(ScriptError(ScriptError::OutOfMemory, *pVM), ScriptVM::ErrorClass::MemoryError);
        return UnregisterClasses();
    };
    // The file's records sorted by name, so each super name finds the record it names at once.
    struct Named {
        uintptr_t Ns;
        uintptr_t Name;
        size_t Index;
        bool operator<(const Named& other) const
        {
            return Ns != other.Ns ? Ns < other.Ns : Name != other.Name ? Name < other.Name : Index < other.Index;
        }
    };
    ArrayData<Named> names(nullptr, 338);
    ArrayData<int64_t> parents(nullptr, 338);
    ArrayData<uint8_t> state(nullptr, 338);
    ArrayData<size_t> path(nullptr, 338);
    if (!names.Reserve(count) || !parents.Resize(count) || !state.Resize(count)) return outOfMemory();
    for (size_t i = 0; i < count; ++i) {
        instance::Namespace* ns = nullptr;
        if (ASStringNode* node = defined(i, ns)) names.PushBack({uintptr_t(ns), uintptr_t(node), i});
        state[i] = 0;
    }
    std::sort(names.GetData(), names.GetData() + names.GetSize());
    for (size_t i = 0; i < count; ++i) {
        parents[i] = -1;
        instance::Namespace* ns = nullptr;
        ASStringNode* node = nullptr;
        if (classes[i]->SuperName <= 0 || !GetQualifiedName(classes[i]->SuperName, ns, node)) continue;
        const Named key{uintptr_t(ns), uintptr_t(node), 0};
        const Named* found = std::lower_bound(names.GetData(), names.GetData() + names.GetSize(), key);
        if (found != names.GetData() + names.GetSize() && found->Ns == key.Ns && found->Name == key.Name)
            parents[i] = int64_t(found->Index);
    }
    // Parents first: each record's chain of unmade parents of this file is walked in a loop, then
    // made from the top down. A chain that comes back to a record on it is refused.
    enum : uint8_t { Unvisited = 0, OnPath = 1, Done = 2 };
    size_t registered = 0;
    // Interfaces first: a class names the members of those it implements as it is made.
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = 0; i < count; ++i) {
            if (pass == 0 && !(classes[i]->Flags & AbcInstanceInfo::Flag_Interface)) continue;
            path.Clear();
            int64_t current = int64_t(i);
            while (current >= 0 && state[size_t(current)] == Unvisited) {
                state[size_t(current)] = OnPath;
                if (!path.PushBack(size_t(current))) return outOfMemory();
                current = parents[size_t(current)];
            }
            if (current >= 0 && state[size_t(current)] == OnPath) {
                pVM->ThrowVerifyError(ScriptError(ScriptError::ClassNotFound, *pVM));
                return UnregisterClasses();
            }
            for (size_t k = path.GetSize(); k-- > 0;) {
                const size_t index = path[k];
                state[index] = Done;
                instance::Namespace* ns = nullptr;
                ASStringNode* node = defined(index, ns);
                if (!node) continue;
                const ASString name(node);
                ScriptPtr<ScriptClassTraits>* entry = Domain ? Domain->FindClassTraits(name, ns) : nullptr;
                if (entry && entry->Get()) continue;
                ScriptClassTraits* made = GetClassTraits(int64_t(index));
                if (pVM->IsExceptionPending()) return UnregisterClasses();
                if (!made || !Domain || !Domain->AddClassTraits(name, ns, made)) continue;
                if (!Classes.PushBack(made)) {
                    Domain->RemoveClassTraits(name, ns);
                    return outOfMemory();
                }
                ++registered;
            }
        }
    }
    if (count != 0 && registered == 0) return false;
    // Every class the file defines must now stand in its domains, or none of them stays.
    for (size_t i = 0; i < names.GetSize(); ++i) {
        const Named& named = names[i];
        ScriptPtr<ScriptClassTraits>* entry =
            Domain ? Domain->FindClassTraits(ASString(reinterpret_cast<ASStringNode*>(named.Name)),
                                             reinterpret_cast<instance::Namespace*>(named.Ns))
                   : nullptr;
        if (!entry || !entry->Get()) return UnregisterClasses();
    }
    return true;
}

bool ScriptAbcFile::UnregisterClasses()
{
    for (size_t i = 0; i < Classes.GetSize(); ++i) {
        ScriptNamedTraits* traits = Classes[i].Get() ? Classes[i]->GetInstanceTraits() : nullptr;
        if (!traits || !Domain) continue;
        ASString name(pVM->GetStringManager());
        traits->GetName(name);
        const ScriptPtr<ScriptClassTraits>* entry = Domain->FindOwnClassTraits(name, traits->GetNamespace());
        if (entry && entry->Get() == Classes[i].Get()) Domain->RemoveClassTraits(name, traits->GetNamespace());
    }
    Classes.Destroy();
    return false;
}

bool ScriptAbcFile::IsRunning() const
{
    const CallFrameStack& frames = pVM->GetCallFrames();
    for (size_t n = frames.GetFrameCount(); n-- > 0;)
        if (frames.At(n).pFile == this) return true;
    return false;
}

bool ScriptAbcFile::Unload()
{
    if (pVM->IsUnloading() || !pVM->RemoveFile(this)) return false;
    // Nothing the file holds may go before the steps below are done with it.
    ScriptPtr<ScriptAbcFile> keep(this);
    UnregisterClasses();
    for (size_t i = 0; i < ScriptGlobals.GetSize(); ++i) pVM->RemoveListedEntry(ScriptGlobals[i].Get());
    // A running frame reads its traced code and what that code points into (the file's strings,
    // namespaces and traits), and a script's initialiser may be what runs, so all of it stays
    // while any method of the file runs.
    if (!IsRunning()) {
        ScriptGlobals.Destroy();
        for (size_t i = 0; i < Traced.GetSize(); ++i) delete Traced[i];
        Traced.Clear();
        for (size_t i = 0; i < Plans.GetSize(); ++i) Plans[i].pCode = nullptr;
        ActivationCache.Clear();
        FunctionCache.Clear();
    }
    // The VM's own domains stay whatever they hold.
    ScriptAppDomain* domain = Domain.Get();
    if (domain && domain->IsEmpty() && domain != pVM->GetDefaultDomain() && domain != pVM->GetSystemDomain())
        domain->LeaveParent();
    return true;
}

bool ScriptAbcFile::InitScripts(bool runLastScript)
{
    const auto& scripts = Data->Scripts;
    for (size_t i = 0; i < scripts.GetSize(); ++i) {
        ScriptPtr<AbcScriptGlobal> global;
        global.Pick(AbcScriptTraits::MakeGlobal(*this, uint32_t(i)));
        if (!global) return false;
        if (!ScriptGlobals.PushBack(global.Get()) || !pVM->AddGlobal(global.Get())) {
            pVM->ThrowErrorInternal(ScriptError(ScriptError::OutOfMemory, *pVM), ScriptVM::ErrorClass::MemoryError);
            return false;
        }
        global->SetListed();
    }
    if (runLastScript && ScriptGlobals.GetSize()) ScriptGlobals[ScriptGlobals.GetSize() - 1]->Invoke();
    return !pVM->IsExceptionPending();
}

} // namespace Vantorium::Wqo
