// The interpreter of ScriptVM: calls (Execute and the frames of bytecode methods), the run loop
// over traced code, the handler search, and the operations the loop hands out of line.
#include "ui/script/ScriptVM.h"

#include "ui/kernel/StringBuffer.h"
#include "ui/player/ASStringManager.h"
#include "ui/script/AbcClass.h"
#include "ui/script/AbcClassTraits.h"
#include "ui/script/AbcFile.h"
#include "ui/script/AbcInstanceInfo.h"
#include "ui/script/AbcMultiname.h"
#include "ui/script/AbcScriptGlobal.h"
#include "ui/script/ActivationTraits.h"
#include "ui/script/ArgumentBlock.h"
#include "ui/script/MovieHeapContext.h"
#include "ui/script/Multiname.h"
#include "ui/script/ScriptAbcFile.h"
#include "ui/script/ScriptBytecodeTraits.h"
#include "ui/script/ScriptClass.h"
#include "ui/script/ScriptClassTraits.h"
#include "ui/script/ScriptError.h"
#include "ui/script/ScriptInstance.h"
#include "ui/script/ScriptMovieRoot.h"
#include "ui/script/ScriptNamespaceSet.h"
#include "ui/script/ScriptNamedTraits.h"
#include "ui/script/ScriptObject.h"
#include "ui/script/ScriptSlotRecord.h"
#include "ui/script/ScriptVTable.h"
#include "ui/script/TraceOpcodeTable.h"
#include "ui/script/TracedMethod.h"
#include "ui/script/classes/Array.h"
#include "ui/script/classes/CatchScopeTraits.h"
#include "ui/script/classes/ClassRegistration.h"
#include "ui/script/classes/ErrorClass.h"
#include "ui/script/classes/Function.h"
#include "ui/script/classes/Namespace.h"
#include "ui/script/classes/PrimitiveMethodClosure.h"
#include "ui/script/classes/ScriptClosure.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <new>

namespace Vantorium::Wqo {

namespace {

// Error numbers the interpreter raises besides those ScriptError names.
enum : int32_t {
    ErrUndefinedReceiver = 1010,
    ErrNoBaseClass = 1035,
    ErrNotClassOrFunction = 1040,
    ErrNotAClass = 1041,
    ErrConstructTableMethod = 1064,
    ErrNoSuperMethod = 1070,
    ErrRuntimeQualified = 1078,
    ErrDeleteOfPrimitive = 1120,
    ErrNotXml = 1123,
    ErrSameRegisters = 1124,
    ErrApplyTypeOfNonClass = 1127,
    ErrScriptTimeout = 1502,
    ErrOuterScope = 2006,
};

inline bool IsNullish(const ScriptValue& v) { return v.IsUndefined() || v.IsNull(); }

inline ScriptObject* ObjectOf(const ScriptValue& v)
{
    return v.IsObjectKind() ? static_cast<ScriptObject*>(v.GetObject()) : nullptr;
}

inline const instance::Namespace* NamespaceOf(const ScriptValue& v)
{
    return v.GetKind() == ScriptValue::Kind_Namespace ? static_cast<const instance::Namespace*>(v.GetObject()) : nullptr;
}

// The receiver test's failure: TypeError 1010 for undefined, 1009 for null; false.
[[gnu::noinline]] bool RaiseNullishReceiver(ScriptVM& vm, const ScriptValue& v)
{
    if (v.IsUndefined()) vm.ThrowTypeError(ScriptError(ErrUndefinedReceiver, vm));
    else vm.ThrowTypeError(ScriptError(ScriptError::NullObjectReference, vm));
    return false;
}

// The receiver test (inline: most member instructions run it).
inline bool ReceiverOk(ScriptVM& vm, const ScriptValue& v) { return !IsNullish(v) || RaiseNullishReceiver(vm, v); }

bool IsPrimitiveKind(const ScriptValue& v)
{
    return v.GetKind() <= ScriptValue::Kind_Number || v.GetKind() == ScriptValue::Kind_String;
}

// The compile-time parts of a multiname of the file (the tracer checked the index).
Multiname MakeName(ScriptAbcFile& file, uint64_t index)
{
    const AbcMultiname* record = file.GetMultinameRecord(int64_t(index));
    const uint32_t flags = record ? uint32_t(record->Kind & 0x0F) : uint32_t(Multiname::Form_None);
    ScriptCollectable* ns = nullptr;
    ScriptValue name;
    if (record) {
        if (flags & AbcMultiname::NamespaceSet) ns = file.GetNamespaceSet(record->NamespaceIndex);
        else if (!(flags & AbcMultiname::RuntimeNamespace)) ns = file.GetNamespace(record->NamespaceIndex);
        if (!(flags & AbcMultiname::RuntimeName))
            if (ASStringNode* node = file.GetString(record->NameIndex)) name.AssignStringNode(node);
    }
    return Multiname(flags, ns, name);
}

bool IsRuntimeQualified(ScriptAbcFile& file, uint64_t index)
{
    const AbcMultiname* record = file.GetMultinameRecord(int64_t(index));
    return record && (record->Kind & (AbcMultiname::RuntimeNamespace | AbcMultiname::RuntimeName));
}

// The record of slot id of an object's traits: the trait that declared that id, walking up the
// parents; a slot without a declared id counts by its place among its table's own data slots.
ScriptNamedTraits* InstanceTraitsOfClassValue(const ScriptValue& v)
{
    auto* object = ObjectOf(v);
    if (v.GetKind() != ScriptValue::Kind_Class || !object) return nullptr;
    return static_cast<ScriptClass*>(object)->GetInstanceTraits();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// frames

bool ScriptVM::CheckDepth()
{
    const char probe = 0;
    const bool stackLeft = !NativeDepth || !pStackBase || pStackBase < &probe ||
                           size_t(pStackBase - &probe) <= NativeStackBudget;
    if (Frames.GetFrameCount() + NativeDepth < MaxFrameDepth && stackLeft) return true;
    ThrowError(ScriptError(ScriptError::StackOverflow, *this));
    return false;
}

void ScriptVM::RemoveListedEntry(ScriptObject* global)
{
    for (size_t i = Globals.GetSize(); i-- > 0;)
        if (Globals[i] == global) {
            Globals.RemoveAt(i);
            return;
        }
}

ScriptObject* ScriptVM::GetFrameGlobalObject() const
{
    const CallFrame* top = Frames.GetTop();
    if (!top) return nullptr;
    if (top->pSavedScope && top->pSavedScope->GetSize()) return ObjectOf((*top->pSavedScope)[0]);
    if (top->Owned) {
        const ScriptValue& self = *top->pRegisters;
        if (self.IsObjectKind()) return ObjectOf(self);
    }
    return nullptr;
}

namespace {

// Hands back the top frame's areas and pops it: ScriptVM::PopFrame, inline where a return pops.
[[gnu::always_inline]] inline void PopTopFrame(ScriptVM& vm, CallFrame& frame)
{
    if (frame.Owned) {
        OperandStack& operands = vm.GetOperandStack();
        operands.Release(frame.SavedOperandBase);
        if (frame.RegistersOnOperands) {
            // Its operands are gone: the registers go, and with them the caller's receiver and
            // arguments. What lies above the top holds nothing counted (every push writes all
            // four words), so a kind of 0 is all a released register needs.
            ScriptValue* const regs = frame.pRegisters;
            // The end is read once: the releases are calls, after which the count would be read again.
            for (ScriptValue *r = regs, *end = regs + frame.RegisterCount; r != end; ++r) {
                // Plain values (most registers) are told by their kind alone; a plain strong object
                // (the receiver, mostly) drops its count without a call.
                if (r->GetKind() > ScriptValue::Kind_ClassTraits) {
                    const uint64_t word = r->GetPrimaryBits();
                    if (r->GetFlags() == ScriptValue::Kind_Object && word && !(word & 1))
                        reinterpret_cast<ScriptCollectable*>(uintptr_t(word))->Release();
                    else
                        r->Release();
                }
                r->SetFlags(0);
            }
            operands.TopPointer() = regs - 1;
        } else {
            vm.GetRegisterStack().Release(frame.RegisterCount);
        }
        ScopeStack& scopes = vm.GetScopeStack();
        if (scopes.GetSize() > frame.ScopeBase) scopes.Pop(scopes.GetSize() - frame.ScopeBase);
    }
    vm.GetCallFrames().Pop();
}

} // namespace

void ScriptVM::PopFrame()
{
    if (CallFrame* frame = Frames.GetTop()) PopTopFrame(*this, *frame);
}

namespace {

// Register 0 and the parameters of a new frame (see PushMethodFrame).
bool SetupArguments(ScriptVM& vm, CallFrame& frame, const AbcMethodInfo& method, ScriptValue* regs,
                    const ScriptValue& thisValue, unsigned argc, const ScriptValue* argv)
{
    ScriptAbcFile& file = *frame.pFile;
    // The frame's registers are fresh: nothing in them to release.
    if (!IsNullish(thisValue)) {
        regs[0].AssignUnsafe(thisValue);
    } else if (frame.pSavedScope && frame.pSavedScope->GetSize()) {
        ScriptObject* global = ObjectOf((*frame.pSavedScope)[0]);
        if (global) regs[0].AssignObject(global);
        else regs[0].SetNull();
    } else {
        regs[0].SetNull();
    }
    const size_t params = method.ParamTypes.GetSize();
    const size_t optionals = (method.Flags & AbcMethodInfo::Flag_HasOptional) ? method.Optionals.GetSize() : 0;
    // Extra arguments are dropped (or collected by a rest array or arguments object); a missing
    // one takes its default, undefined when untyped, and is ArgumentError 1063 otherwise.
    for (size_t i = 0; i < params; ++i) {
        const int32_t typeIndex = method.ParamTypes[i];
        ScriptClassTraits* type = nullptr;
        if (typeIndex != 0) {
            type = file.ResolveType(typeIndex);
            if (!type) {
                if (!vm.IsExceptionPending()) vm.ThrowReferenceError(ScriptError(ScriptError::ClassNotFound, vm));
                return false;
            }
        }
        ScriptValue value;
        if (i < argc) {
            value.Assign(argv[i]);
        } else if (optionals && i >= params - optionals && i - (params - optionals) < optionals) {
            const AbcMethodInfo::OptionalValue& given = method.Optionals[i - (params - optionals)];
            file.GetConstant(value, given.Index, given.Kind);
        } else if (!type) {
            value.SetUndefined();
        } else {
            vm.ThrowArgumentError(ScriptError(ScriptError::WrongArgumentCount, vm));
            return false;
        }
        if (type && !ScriptVM::HoldsOwnKind(type, value)) {
            ScriptValue coerced;
            if (!type->Coerce(value, coerced)) {
                if (!vm.IsExceptionPending()) vm.ThrowTypeError(ScriptError(ScriptError::CheckTypeFailed, vm));
                return false;
            }
            regs[i + 1].Pick(coerced);
        } else {
            regs[i + 1].Pick(value);
        }
    }
    const bool rest = (method.Flags & AbcMethodInfo::Flag_NeedRest) != 0;
    const bool arguments = !rest && (method.Flags & AbcMethodInfo::Flag_NeedArguments);
    if (!rest && !arguments) return true;
    ScriptObject* made = vm.MakeArray();
    if (!made) {
        vm.ThrowErrorInternal(ScriptError(ScriptError::OutOfMemory, vm), ScriptVM::ErrorClass::MemoryError);
        return false;
    }
    auto* array = static_cast<instance::Array*>(made);
    regs[params + 1].PickObject(made);
    bool ok = true;
    if (rest) {
        for (size_t j = params; ok && j < argc; ++j) ok = array->Append(argv[j]);
    } else {
        for (size_t j = 0; ok && j < argc; ++j) ok = array->Append(j < params ? regs[j + 1] : argv[j]);
        ScriptValue callee;
        if (frame.Callee.GetKind() == ScriptValue::Kind_VTableIndex) {
            // A method reached through a table: a closure of it bound to this.
            ScriptTraits* owner = reinterpret_cast<ScriptTraits*>(uintptr_t(frame.Callee.GetSecondaryBits()));
            ScriptVTable* table = owner ? owner->GetVTable() : nullptr;
            if (table && ObjectOf(regs[0]))
                table->MakeClosure(callee, size_t(frame.Callee.GetPrimaryBits()), ObjectOf(regs[0]), false);
        } else {
            callee.Assign(frame.Callee);
        }
        ASString name(vm.GetStringManager());
        name.AssignNode(vm.GetStringManager().CreateConstStringNode("callee"));
        ok = ok && array->SetDynamicProperty(name, callee, ScriptObject::Mode_NotEnumerable);
    }
    if (!ok) vm.ThrowErrorInternal(ScriptError(ScriptError::OutOfMemory, vm), ScriptVM::ErrorClass::MemoryError);
    return ok;
}

inline void RaiseOutOfMemory(ScriptVM& vm)
{
    vm.ThrowErrorInternal(ScriptError(ScriptError::OutOfMemory, vm), ScriptVM::ErrorClass::MemoryError);
}

} // namespace

bool ScriptVM::PushMethodFrame(ScriptAbcFile& file, int64_t methodIndex, ScriptTraits* origin,
                               const ScriptValueArray* savedScope, const ScriptValue& thisValue,
                               const ScriptValue& callee, unsigned argc, const ScriptValue* argv, bool discard,
                               const ScriptValue* attached)
{
    // Reserves the body's operand and register areas and pushes its frame, filled but for the
    // registers; null, with the error raised, when memory runs out.
    const auto OpenFrame = [&](uint32_t operandSlots, uint16_t localCount, int32_t bodyIndex,
                               const MethodCallPlan* plan) -> CallFrame* {
        ScriptValue* entryTop = Operands.GetTop();
        ScriptValue* savedBase = Operands.GetBase();
        if (!Operands.Reserve(operandSlots)) {
            RaiseOutOfMemory(*this);
            return nullptr;
        }
        if (!Registers.Reserve(localCount)) {
            Operands.Release(savedBase);
            RaiseOutOfMemory(*this);
            return nullptr;
        }
        CallFrame* frame = Frames.Push(&file, int32_t(methodIndex), bodyIndex, plan, origin, savedScope, savedBase,
                                       entryTop, Registers.GetBase(), Scopes.GetSize(), localCount, discard);
        if (!frame) {
            Registers.Release(localCount);
            Operands.Release(savedBase);
            RaiseOutOfMemory(*this);
            return nullptr;
        }
        // A new frame holds nothing yet.
        frame->Callee.AssignUnsafe(callee);
        if (attached) frame->Attached.AssignUnsafe(*attached);
        return frame;
    };
    // A method without a plan (or called with fewer arguments than it declares): the body's limits
    // checked and each parameter's type resolved; the plan is made on success.
    const auto PushFrameInFull = [&]() -> bool {
        if (!CheckDepth()) return false;
        const char probe = 0;
        if (Frames.GetFrameCount() == 0 && NativeDepth == 0) pStackBase = &probe;
        const AbcFile& data = file.GetData();
        const auto verifyError = [this](int32_t number) {
            ThrowVerifyError(ScriptError(number, *this));
            return false;
        };
        if (methodIndex < 0 || uint64_t(methodIndex) >= data.Methods.GetSize()) return verifyError(1027);
        const AbcMethodInfo& method = *data.Methods[size_t(methodIndex)];
        // A signature without a body is a native method, which no bytecode file may bring.
        if (method.BodyIndex < 0 || size_t(method.BodyIndex) >= data.MethodBodies.GetSize())
            return verifyError(ScriptError::MethodNotImplemented);
        const AbcMethodBody& body = *data.MethodBodies[size_t(method.BodyIndex)];
        // The tracer checks the same limits; the areas are reserved before it runs.
        constexpr int32_t MaxArea = 65471;
        if (body.MaxStack < 0 || body.MaxStack > MaxArea) return verifyError(1023);
        const uint64_t registers = method.GetFrameRegisterCount(body.LocalCount);
        if (body.LocalCount < 0 || registers > MaxArea) return verifyError(1025);
        CallFrame* frame = OpenFrame(uint32_t(body.MaxStack) + 1, uint16_t(registers), method.BodyIndex, nullptr);
        if (!frame) return false;
        if (!SetupArguments(*this, *frame, method, Registers.GetBase(), thisValue, argc, argv)) {
            PopFrame();
            return false;
        }
        // Later calls take the planned path.
        file.MakeCallPlan(methodIndex);
        return true;
    };
    const MethodCallPlan* plan = file.FindCallPlan(methodIndex);
    if (!plan || argc < plan->ParamCount) return PushFrameInFull();
    // A planned method: its limits were checked and its types resolved on its first call.
    if (!CheckDepth()) return false;
    const char probe = 0;
    if (Frames.GetFrameCount() == 0 && NativeDepth == 0) pStackBase = &probe;
    CallFrame* frame = OpenFrame(plan->OperandSlots, plan->LocalCount, plan->BodyIndex, plan);
    if (!frame) return false;
    ScriptValue* regs = Registers.GetBase();
    // The same register 0 and parameters as SetupArguments gives when every argument is there.
    if (!IsNullish(thisValue)) {
        regs[0].AssignUnsafe(thisValue);
    } else if (savedScope && savedScope->GetSize()) {
        ScriptObject* global = ObjectOf((*savedScope)[0]);
        if (global) regs[0].AssignObject(global);
        else regs[0].SetNull();
    } else {
        regs[0].SetNull();
    }
    for (unsigned i = 0; i < plan->ParamCount; ++i) {
        const ScriptValue& given = argv[i];
        ScriptClassTraits* type = plan->ParamTypes[i];
        if (!type || given.GetKind() == plan->ParamOwnKinds[i]) {
            regs[i + 1].AssignUnsafe(given);
            continue;
        }
        ScriptValue coerced;
        if (!type->Coerce(given, coerced)) {
            if (!IsExceptionPending()) ThrowTypeError(ScriptError(ScriptError::CheckTypeFailed, *this));
            PopFrame();
            return false;
        }
        regs[i + 1].Pick(coerced);
    }
    return true;
}

void ScriptVM::PushPlannedFrame(ScriptAbcFile& file, int64_t methodIndex, const MethodCallPlan& plan,
                                ScriptTraits* origin, const ScriptValueArray* savedScope, uint64_t tableIndex,
                                ScriptTraits* tableOwner, unsigned argc, bool discard)
{
    ScriptValue*& top = Operands.TopPointer();
    ScriptValue* const given = top - argc;
    // Without native levels the stack budget is not in question: the frame count alone decides.
    if ((NativeDepth || Frames.GetFrameCount() >= MaxFrameDepth) && !CheckDepth()) {
        Operands.UnwindTo(given - 1);
        return;
    }
    const unsigned params = plan.ParamCount;
    const uint16_t localCount = plan.LocalCount;
    // The receiver and the parameters move into the first registers (a verified body has that
    // many), the rest of the arguments go.
    if (!Registers.Reserve(localCount, params + 1)) {
        RaiseOutOfMemory(*this);
        Operands.UnwindTo(given - 1);
        return;
    }
    ScriptValue* regs = Registers.GetBase();
    for (unsigned i = 0; i <= params; ++i) new (&regs[i]) ScriptValue(static_cast<ScriptValue&&>(given[i]));
    for (unsigned i = params; i < argc; ++i) given[i + 1].SetUndefined();
    top = given - 1;
    ScriptValue* savedBase = Operands.GetBase();
    if (!Operands.Reserve(plan.OperandSlots)) {
        Registers.Release(localCount);
        RaiseOutOfMemory(*this);
        return;
    }
    CallFrame* frame = Frames.Push(&file, int32_t(methodIndex), plan.BodyIndex, &plan, origin, savedScope, savedBase,
                                   given - 1, regs, Scopes.GetSize(), localCount, discard);
    if (!frame) {
        Operands.Release(savedBase);
        Registers.Release(localCount);
        RaiseOutOfMemory(*this);
        return;
    }
    frame->Callee.SetRaw(ScriptValue::Kind_VTableIndex, tableIndex, uint64_t(uintptr_t(tableOwner)));
    // The same conversions as the planned path of PushMethodFrame.
    for (unsigned i = 0; i < params; ++i) {
        ScriptClassTraits* type = plan.ParamTypes[i];
        if (!type || regs[i + 1].GetKind() == plan.ParamOwnKinds[i]) continue;
        ScriptValue coerced;
        if (!type->Coerce(regs[i + 1], coerced)) {
            if (!IsExceptionPending()) ThrowTypeError(ScriptError(ScriptError::CheckTypeFailed, *this));
            PopFrame();
            return;
        }
        regs[i + 1].Pick(coerced);
    }
}

void ScriptVM::Execute(const ScriptValue& callable, const ScriptValue& thisValue, ScriptValue& result, unsigned argc,
                       const ScriptValue* argv, bool push)
{
    // Native re-entry while script runs counts as a level of its own.
    const bool nested = !push && Frames.GetFrameCount() != 0;
    if (nested) {
        if (!CheckDepth()) return;
        ++NativeDepth;
    }
    const auto pushResult = [&] {
        if (!push || ExceptionPending) return;
        ScriptValue*& top = Operands.TopPointer();
        ++top;
        top->Pick(result);
    };
    // Every native row runs here: after its count check, and answering a failure it could not raise.
    const auto callThunk = [&](const MethodThunkEntry& row, const ScriptValue& self) {
        if (!row.AcceptsArgumentCount(argc)) {
            ThrowArgumentError(ScriptError(ScriptError::WrongArgumentCount, *this));
            return;
        }
        const uint64_t refusals = CountRefusals();
        row.Thunk(row, *this, self, result, argc, argv);
        EndNativeCall(refusals);
        pushResult();
    };
    // A bytecode method of a table entry: its frame (run here without push).
    const auto callEntry = [&](const ScriptValue& entry, ScriptTraits* tableOwner, size_t index,
                               const ScriptValue& self) {
        if (entry.GetKind() == ScriptValue::Kind_MethodInfo) {
            auto* owner = reinterpret_cast<ScriptTraits*>(uintptr_t(entry.GetSecondaryBits()));
            ScriptAbcFile* file = owner ? owner->GetScriptFile() : nullptr;
            if (!file) {
                ThrowTypeError(ScriptError(ScriptError::CallOfNonFunction, *this));
                return;
            }
            ScriptValue callee;
            callee.SetRaw(ScriptValue::Kind_VTableIndex, index, uint64_t(uintptr_t(tableOwner)));
            if (!PushMethodFrame(*file, int64_t(uint32_t(entry.GetPrimaryBits())), owner, owner->GetSavedScope(), self,
                                 callee, argc, argv, false))
                return;
            if (!push) {
                ScriptValue fresh;
                Interpret(1);
                if (!ExceptionPending) {
                    Operands.PopInto(fresh);
                    result.Pick(fresh);
                }
            }
            return;
        }
        if (entry.GetKind() == ScriptValue::Kind_Thunk) {
            callThunk(*reinterpret_cast<const MethodThunkEntry*>(uintptr_t(entry.GetPrimaryBits())), self);
            return;
        }
        ThrowTypeError(ScriptError(ScriptError::CallOfNonFunction, *this));
    };

    switch (callable.GetKind()) {
    case ScriptValue::Kind_Thunk:
    case ScriptValue::Kind_ThunkClosure: {
        const auto& row = *reinterpret_cast<const MethodThunkEntry*>(uintptr_t(callable.GetPrimaryBits()));
        if (callable.GetKind() == ScriptValue::Kind_Thunk) {
            callThunk(row, thisValue);
            break;
        }
        // The closure's bound object is this (a static method's, its class).
        auto* object = static_cast<ScriptObject*>(callable.GetCountedObject());
        ScriptValue bound(object);
        if (object) object->AssignTo(bound);
        callThunk(row, bound);
        break;
    }
    case ScriptValue::Kind_VTableIndex:
    case ScriptValue::Kind_VTableClosure: {
        ScriptTraits* traits = nullptr;
        const ScriptValue* entry = ScriptVTable::FindEntry(callable, traits);
        if (!entry) {
            ThrowTypeError(ScriptError(ScriptError::CallOfNonFunction, *this));
            break;
        }
        const size_t index = size_t(callable.GetPrimaryBits());
        if (callable.GetKind() == ScriptValue::Kind_VTableIndex) {
            callEntry(*entry, traits, index, thisValue);
            break;
        }
        // A static method's closure has its class as this.
        auto* object = static_cast<ScriptObject*>(callable.GetCountedObject());
        ScriptValue self(object);
        if (object) object->AssignTo(self);
        callEntry(*entry, traits, index, self);
        break;
    }
    case ScriptValue::Kind_Function:
        if (auto* closure = dynamic_cast<instance::ScriptClosure*>(ObjectOf(callable)); closure && push) {
            closure->PushFrame(thisValue, argc, argv, false, nullptr);
            break;
        }
        [[fallthrough]];
    case ScriptValue::Kind_Object:
    case ScriptValue::Kind_Class:
    case ScriptValue::Kind_ThunkFunction:
        if (auto* object = ObjectOf(callable)) {
            // Held for the call: the callee may drop the last other reference to itself.
            const ScriptValue held(callable);
            const uint64_t refusals = CountRefusals();
            object->Call(thisValue, result, argc, argv);
            EndNativeCall(refusals);
            pushResult();
            break;
        }
        ThrowTypeError(ScriptError(ScriptError::CallOfNonFunction, *this));
        break;
    default: ThrowTypeError(ScriptError(ScriptError::CallOfNonFunction, *this)); break;
    }
    if (nested) --NativeDepth;
}

void ScriptVM::RunToCompletion(ScriptValue& result)
{
    CallFrame* frame = Frames.GetTop();
    if (!frame) return;
    if (ExceptionPending) {
        Operands.UnwindTo(frame->pOperandTopAtEntry);
        PopFrame();
        return;
    }
    const bool discard = frame->DiscardResult;
    const bool nested = Frames.GetFrameCount() > 1;
    if (nested) ++NativeDepth;
    Interpret(1);
    if (nested) --NativeDepth;
    if (ExceptionPending || discard) return;
    ScriptValue fresh;
    Operands.PopInto(fresh);
    result.Pick(fresh);
}

void ScriptVM::RaiseSilentFailure()
{
    // A number's text that could not be interned, say: the script still sees its MemoryError,
    // rather than the frame unwinding as if it had returned.
    if (!ExceptionPending) ThrowErrorInternal(ScriptError(ScriptError::OutOfMemory, *this), ErrorClass::MemoryError);
}

uint64_t ScriptVM::CountRefusals() const
{
    // The VM's own context: a VM run without a movie root (scriptrun) has one too.
    const uint64_t budget = pHeapContext ? pHeapContext->GetLimitHandler().GetRefusals() : 0;
    return Strings.GetRefusalCount() + StringBuffer::GetRefusalCount() + budget;
}

void ScriptVM::EndNativeCall(uint64_t refusalsBefore)
{
    // A refusal that a MemoryError caught inside the call already answered (script called back
    // that caught it) is no failure of this native.
    const uint64_t refusals = CountRefusals();
    if (refusals != refusalsBefore && refusals != ReportedRefusals) RaiseSilentFailure();
}

int64_t ScriptVM::FindExceptionHandler(uint64_t position, CallFrame& frame)
{
    RaiseSilentFailure();
    // An exhausted budget ends the activation: nothing may catch it.
    if (!frame.pCode || InstructionBudget == 0 || TimedOut) return -1;
    const ArrayData<AbcExceptionInfo>& table = frame.pCode->Exceptions;
    for (size_t i = 0; i < table.GetSize(); ++i) {
        const AbcExceptionInfo& record = table[i];
        // The instruction that raised starts before position: a record covers it when it starts
        // at or after from and before to.
        if (!(uint64_t(uint32_t(record.From)) < position && position <= uint64_t(uint32_t(record.To)))) continue;
        if (record.ExceptionType != 0) {
            if (Exception.IsUndefined()) continue;
            ExceptionPending = false;
            ScriptClassTraits* type = ResolveMultiname(*frame.pFile, record.ExceptionType);
            const bool match = !ExceptionPending && type && IsOfType(Exception, type);
            ExceptionPending = true;
            if (!match) continue;
        }
        Operands.UnwindTo(frame.pOperandTopAtEntry);
        ScriptValue*& top = Operands.TopPointer();
        ++top;
        top->Pick(Exception);
        ExceptionPending = false;
        if (Scopes.GetSize() > frame.ScopeBase) Scopes.Pop(Scopes.GetSize() - frame.ScopeBase);
        // A catch is a jump: a loop that goes round through its handler spends the budget too.
        if (InstructionBudget > 0) --InstructionBudget;
        return record.Target;
    }
    return -1;
}

// ---------------------------------------------------------------------------------------------
// the out-of-line operations

namespace {

struct Ops {
    // ---- properties ----
    // A method slot read off a primitive gives the bare method; taken as a value it must stay
    // bound to the primitive, as a method read off an object does. (Calls skip this: they pass
    // the receiver themselves.) False when memory ran out.
    static bool BindPrimitiveMethod(ScriptVM& vm, const ScriptPropertyRef& ref, const ScriptValue& receiver,
                                    ScriptValue& method)
    {
        if (method.GetKind() != ScriptValue::Kind_Thunk || !ref.GetSlotRecord() ||
            !instance::PrimitiveMethodClosure::Binds(receiver))
            return true;
        const auto& row = *reinterpret_cast<const MethodThunkEntry*>(uintptr_t(method.GetPrimaryBits()));
        instance::PrimitiveMethodClosure::Make(vm, row, receiver, method);
        if (!method.IsNull()) return true;
        vm.ThrowErrorInternal(ScriptError(ScriptError::OutOfMemory, vm), ScriptVM::ErrorClass::MemoryError);
        return false;
    }

    static bool GetProperty(ScriptVM& vm, ScriptAbcFile& file, uint64_t index)
    {
        Multiname name = MakeName(file, index);
        OperandStack& stack = vm.GetOperandStack();
        if (!stack.ReadMultiname(vm, name)) return false;
        ScriptValue& receiver = stack.Top();
        if (!ReceiverOk(vm, receiver)) return false;
        ScriptValue out;
        if (ScriptObject* object = ObjectOf(receiver)) {
            const bool found = object->GetProperty(name, out);
            if (vm.IsExceptionPending()) return false;
            // A sealed instance has no default value for a name it lacks (class objects take
            // new statics, so they read undefined).
            if (!found && !object->IsDynamic() && !object->GetTraits()->IsClassTraits()) {
                vm.ThrowReferenceError(ScriptError(ScriptError::PropertyNotFound, vm));
                return false;
            }
        } else {
            const ScriptPropertyRef ref = vm.FindProperty(receiver, name, ScriptObject::Find_Read);
            if (vm.IsExceptionPending()) return false;
            if (!ref.IsFound() || !vm.GetPropertyValue(ref, out)) {
                if (!vm.IsExceptionPending()) vm.ThrowReferenceError(ScriptError(ScriptError::PropertyNotFound, vm));
                return false;
            }
            if (!BindPrimitiveMethod(vm, ref, receiver, out)) return false;
        }
        stack.Top().Pick(out);
        return true;
    }

    // ---- dynamic properties of plain objects, remembered per site ----
    // A site whose static name the fixed slots of a plain Object lack (the Object traits, by serial
    // and slot count, when the site last looked) finds it among the object's dynamic properties by
    // the interned node alone: the search's own answer, fixed slots first. Null sends the
    // instruction to its generic form, which goes on to the prototypes.
    // The plain Object a site remembered, when the receiver is one of the same traits: the name
    // is then only sought among its dynamic properties.
    static ScriptObject* SiteDynamicObject(const TracedMethod& code, uint64_t position, uint64_t index,
                                           const ScriptValue& receiver)
    {
        const TracedMethod::PropertySite& site = code.PropertySites[position % TracedMethod::PropertySiteCount];
        if (site.Position != position || site.NameIndex != index || receiver.GetKind() != ScriptValue::Kind_Object)
            return nullptr;
        ScriptObject* object = SiteObject(receiver);
        ScriptTraits* traits = object ? object->GetTraits() : nullptr;
        if (!traits || traits != site.pTraits || traits->GetSerial() != site.TraitsSerial ||
            traits->GetSlots().GetTotalCount() != site.SlotCount)
            return nullptr;
        return object;
    }

    static ScriptValue* SiteDynamicValue(const TracedMethod& code, uint64_t position, uint64_t index,
                                         const ScriptValue& receiver)
    {
        ScriptObject* object = SiteDynamicObject(code, position, index, receiver);
        const ScriptObject::PropertyTable* table = object ? object->GetDynamicProperties() : nullptr;
        if (!table) return nullptr;
        TracedMethod::PropertySite& site = code.PropertySites[position % TracedMethod::PropertySiteCount];
        const int64_t entry = table->FindPosition(ASString(site.pName));
        if (entry < 0) return nullptr;
        site.Entry = uint64_t(entry);
        return &table->At(uint64_t(entry)).Value.Value;
    }

    // The dynamic property the site found last, while that answer holds for this receiver: a
    // plain strong object of the site's traits whose table still has the site's name at the
    // remembered position (growth and removals move entries, so the key there is compared).
    // Null sends the instruction to the search above.
    [[gnu::always_inline]] static ScriptValue* SiteDynamicHit(const TracedMethod& code, uint64_t position,
                                                               const ScriptValue& receiver)
    {
        const TracedMethod::PropertySite& site = code.PropertySites[position % TracedMethod::PropertySiteCount];
        if (site.Position != position || receiver.GetFlags() != ScriptValue::Kind_Object) return nullptr;
        auto* object = static_cast<ScriptObject*>(receiver.GetObject());
        const ScriptTraits* traits = object ? object->GetTraits() : nullptr;
        if (!traits || traits->GetSerial() != site.TraitsSerial || traits->GetSlots().GetTotalCount() != site.SlotCount)
            return nullptr;
        const ScriptObject::PropertyTable* table = object->GetDynamicProperties();
        if (!table || !table->IsUsed(site.Entry)) return nullptr;
        ScriptObject::PropertyTable::Entry& entry = table->At(site.Entry);
        return entry.Key.GetNode() == site.pName ? &entry.Value.Value : nullptr;
    }

    static void RememberDynamicSite(ScriptVM& vm, ScriptAbcFile& file, const TracedMethod& code, uint64_t position,
                                    uint64_t index, const ScriptValue& receiver)
    {
        ScriptObject* object = receiver.GetKind() == ScriptValue::Kind_Object ? SiteObject(receiver) : nullptr;
        ScriptTraits* traits = object ? object->GetTraits() : nullptr;
        if (!traits || traits != vm.GetObjectTraits() || IsRuntimeQualified(file, index)) return;
        const Multiname name = MakeName(file, index);
        ASStringNode* node = name.GetName().GetKind() == ScriptValue::Kind_String ? name.GetName().GetStringNode() : nullptr;
        // Only a public name is one a write may add to the object's dynamic properties.
        if (!node || traits->FindSlotIndex(name, ASString(node)) >= 0 || !name.ContainsNamespace(vm.GetPublicNamespace()))
            return;
        code.PropertySites[position % TracedMethod::PropertySiteCount] = {
            position, index, traits, traits->GetSerial(), traits->GetSlots().GetTotalCount(), node};
    }

    static bool GetPropertyAt(ScriptVM& vm, ScriptAbcFile& file, uint64_t index, const TracedMethod& code,
                              uint64_t position)
    {
        ScriptValue& top = vm.GetOperandStack().Top();
        if (const ScriptValue* value = SiteDynamicValue(code, position, index, top)) {
            ScriptValue out;
            out.Assign(*value);
            top.Pick(out);
            return true;
        }
        RememberDynamicSite(vm, file, code, position, index, top);
        return GetProperty(vm, file, index);
    }

    static bool SetPropertyAt(ScriptVM& vm, ScriptAbcFile& file, uint64_t index, const TracedMethod& code,
                              uint64_t position)
    {
        OperandStack& stack = vm.GetOperandStack();
        const ScriptValue& receiver = stack.TopPointer()[-1];
        if (ScriptValue* slot = SiteDynamicValue(code, position, index, receiver)) {
            ScriptValue value;
            ScriptValue held;
            stack.PopInto(value);
            stack.PopInto(held);
            slot->Assign(value);
            return true;
        }
        if (ScriptObject* object = SiteDynamicObject(code, position, index, receiver)) {
            // A plain Object of the site's traits without the (public) name: added to its dynamic
            // properties, as the generic write would.
            ScriptValue value;
            ScriptValue held;
            stack.PopInto(value);
            stack.PopInto(held);
            const ASString name(code.PropertySites[position % TracedMethod::PropertySiteCount].pName);
            if (object->SetDynamicProperty(name, value, 0)) return true;
            vm.ThrowErrorInternal(ScriptError(ScriptError::OutOfMemory, vm), ScriptVM::ErrorClass::MemoryError);
            return false;
        }
        RememberDynamicSite(vm, file, code, position, index, receiver);
        return SetProperty(vm, file, index, false);
    }

    static bool SetProperty(ScriptVM& vm, ScriptAbcFile& file, uint64_t index, bool init)
    {
        OperandStack& stack = vm.GetOperandStack();
        ScriptValue value;
        stack.PopInto(value);
        Multiname name = MakeName(file, index);
        if (!stack.ReadMultiname(vm, name)) return false;
        ScriptValue receiver;
        stack.PopInto(receiver);
        if (!ReceiverOk(vm, receiver)) return false;
        if (init) vm.BeginDefaultWrites();
        const bool ok = vm.SetPropertyOfValue(receiver, name, value);
        if (init) vm.EndDefaultWrites();
        return ok && !vm.IsExceptionPending();
    }

    static bool DeleteProperty(ScriptVM& vm, ScriptAbcFile& file, uint64_t index)
    {
        Multiname name = MakeName(file, index);
        OperandStack& stack = vm.GetOperandStack();
        if (!stack.ReadMultiname(vm, name)) return false;
        ScriptValue& receiver = stack.Top();
        if (!ReceiverOk(vm, receiver)) return false;
        if (IsPrimitiveKind(receiver)) {
            vm.ThrowReferenceError(ScriptError(ErrDeleteOfPrimitive, vm));
            return false;
        }
        bool deleted = false;
        // A sealed object answers false, except a Proxy, whose handler decides.
        ScriptObject* object = ObjectOf(receiver);
        if (object && (object->IsDynamic() || vm.IsOfTypeName(receiver, "flash.utils.Proxy", nullptr))) {
            deleted = object->DeleteProperty(name);
            if (vm.IsExceptionPending()) return false;
        }
        receiver.SetBool(deleted);
        return true;
    }

    // The base of the running method's class: ReferenceError 1035 when there is none.
    static ScriptTraits* BaseTraits(ScriptVM& vm, const CallFrame& frame)
    {
        ScriptTraits* base = frame.pOrigin ? frame.pOrigin->GetParent() : nullptr;
        if (!base) vm.ThrowReferenceError(ScriptError(ErrNoBaseClass, vm));
        return base;
    }

    static ScriptSlotRecord* FindIn(ScriptVM& vm, ScriptTraits* traits, const Multiname& name, size_t& offset)
    {
        ASString text(vm.GetStringManager());
        if (!name.GetName().ToString(text)) return nullptr;
        const int64_t index = traits->FindSlotIndex(name, text);
        if (index < 0) return nullptr;
        ScriptSlotRecord* record = traits->GetSlots().GetRecord(index);
        offset = size_t(record->GetOffset());
        return record;
    }

    static bool GetSuper(ScriptVM& vm, const CallFrame& frame, uint64_t index)
    {
        Multiname name = MakeName(*frame.pFile, index);
        OperandStack& stack = vm.GetOperandStack();
        if (!stack.ReadMultiname(vm, name)) return false;
        ScriptValue& receiver = stack.Top();
        if (!ReceiverOk(vm, receiver)) return false;
        ScriptTraits* base = BaseTraits(vm, frame);
        if (!base) return false;
        size_t offset = 0;
        ScriptSlotRecord* record = FindIn(vm, base, name, offset);
        ScriptObject* object = ObjectOf(receiver);
        if (!record || !object) {
            if (!vm.IsExceptionPending()) vm.ThrowReferenceError(ScriptError(ScriptError::PropertyNotFound, vm));
            return false;
        }
        ScriptValue out;
        ScriptVTable* table = base->GetVTable();
        const size_t slot = size_t(record->GetOffset());
        if (record->GetKind() == ScriptSlotRecord::Kind_Method && table && slot < table->GetSize() &&
            table->GetEntry(slot).GetKind() == ScriptValue::Kind_MethodInfo) {
            // The base's own method, bound to the receiver: a table closure would resolve through
            // the receiver's class and reach the override again.
            const ScriptValue& entry = table->GetEntry(slot);
            auto* owner = reinterpret_cast<ScriptTraits*>(uintptr_t(entry.GetSecondaryBits()));
            if (owner) instance::ScriptClosure::MakeBound(vm, *owner, uint32_t(entry.GetPrimaryBits()), receiver, out);
            if (!owner || out.IsNull()) return OutOfMemory(vm);
        } else if (!record->GetValue(vm, *object, out, table)) {
            return false;
        }
        stack.Top().Pick(out);
        return true;
    }

    static bool SetSuper(ScriptVM& vm, const CallFrame& frame, uint64_t index)
    {
        OperandStack& stack = vm.GetOperandStack();
        ScriptValue value;
        stack.PopInto(value);
        Multiname name = MakeName(*frame.pFile, index);
        if (!stack.ReadMultiname(vm, name)) return false;
        ScriptValue receiver;
        stack.PopInto(receiver);
        if (!ReceiverOk(vm, receiver)) return false;
        ScriptTraits* base = BaseTraits(vm, frame);
        if (!base) return false;
        size_t offset = 0;
        ScriptSlotRecord* record = FindIn(vm, base, name, offset);
        ScriptObject* object = ObjectOf(receiver);
        if (!record || !object) {
            // A write through super never adds a property: the base declares none of that name.
            if (!vm.IsExceptionPending()) vm.ThrowReferenceError(ScriptError(ScriptError::CannotCreateProperty, vm));
            return false;
        }
        return record->SetValue(vm, *object, value, base->GetVTable()) && !vm.IsExceptionPending();
    }

    // Whether what a lookup found needs no initialiser run first: anything but a script global
    // whose script has not run yet.
    static bool HasRun(const ScriptValue& found)
    {
        ScriptObject* owner = ObjectOf(found);
        ScriptTraits* traits = owner ? owner->GetTraits() : nullptr;
        return !traits || !traits->IsGlobalObjectTraits() || !(traits->GetFlags() & ScriptTraits::Flag_ScriptDefined) ||
               static_cast<AbcScriptGlobal*>(owner)->IsInitialised();
    }

    // A script global found by a lookup runs its initialiser before its slot is read.
    static bool EnsureScriptRan(ScriptVM& vm, const ScriptValue& found)
    {
        ScriptObject* owner = ObjectOf(found);
        ScriptTraits* traits = owner ? owner->GetTraits() : nullptr;
        if (!traits || !traits->IsGlobalObjectTraits() || !(traits->GetFlags() & ScriptTraits::Flag_ScriptDefined))
            return true;
        auto* global = static_cast<AbcScriptGlobal*>(owner);
        return global->IsInitialised() || global->Invoke();
    }

    static ScriptPropertyRef Search(ScriptVM& vm, const CallFrame& frame, const Multiname& name)
    {
        return vm.FindPropertyInScopes(name, frame.pSavedScope, frame.pFile->GetDomain());
    }

    // ---- name lookups through the scope chain, remembered per site ----

    // The frame's own scope entries (none when the stack is below its base, as the search sees it).
    static size_t OwnScopeCount(ScriptVM& vm, const CallFrame& frame)
    {
        const size_t size = vm.GetScopeStack().GetSize();
        return size > frame.ScopeBase ? size - frame.ScopeBase : 0;
    }

    // The scope depth entries below the top of the frame's chain (its own scopes, then the ones
    // its method captured); null past the end.
    static const ScriptValue* ScopeAt(ScriptVM& vm, const CallFrame& frame, size_t stackCount, size_t depth)
    {
        ScopeStack& scopes = vm.GetScopeStack();
        if (depth < stackCount) return &scopes[scopes.GetSize() - 1 - depth];
        const size_t saved = frame.pSavedScope ? frame.pSavedScope->GetSize() : 0;
        depth -= stackCount;
        return depth < saved ? &(*frame.pSavedScope)[saved - 1 - depth] : nullptr;
    }

    // A scope whose search the site may stand for: a strong object, not a with-scope (those search
    // dynamic properties and prototypes), found by its traits alone.
    static ScriptTraits* SiteScopeTraits(const ScriptValue& scope)
    {
        if (scope.GetFlags() & ScriptVM::WithScopeFlag) return nullptr;
        ScriptObject* object = SiteObject(scope);
        return object ? object->GetTraits() : nullptr;
    }

    // A site that found its name in the frame's innermost own scope: the common case of a name of
    // the method's own script.
    static bool IsInnermostSite(const TracedMethod::NameSite& site) { return site.Depth == 0 && site.StackCount; }

    // CachedLookup for such a site.
    [[gnu::always_inline]] static const ScriptValue* InnermostSiteScope(ScriptVM& vm, const CallFrame& frame,
                                                                        const TracedMethod::NameSite& site,
                                                                        ScriptSlotRecord** record)
    {
        const size_t saved = frame.pSavedScope ? frame.pSavedScope->GetSize() : 0;
        if (OwnScopeCount(vm, frame) != site.StackCount || saved != site.SavedCount) return nullptr;
        ScopeStack& scopes = vm.GetScopeStack();
        const ScriptValue* scope = &scopes[scopes.GetSize() - 1];
        ScriptTraits* traits = SiteScopeTraits(*scope);
        if (!traits || traits->GetSerial() != site.Serials[0] || traits->GetSlots().GetTotalCount() != site.SlotCounts[0])
            return nullptr;
        if (record) *record = traits->GetSlots().GetRecord(site.Slot);
        return scope;
    }

    // The remembered answer of the site at position when the chain is still the one it was found
    // in: the scope that holds the name, and in record its fixed slot's record; null otherwise.
    static const ScriptValue* CachedLookup(ScriptVM& vm, const CallFrame& frame, uint64_t position,
                                           ScriptSlotRecord** record)
    {
        const TracedMethod::NameSite& site = frame.pCode->NameSites[position % TracedMethod::NameSiteCount];
        if (site.Position != position) return nullptr;
        if (IsInnermostSite(site)) return InnermostSiteScope(vm, frame, site, record);
        const size_t stackCount = OwnScopeCount(vm, frame);
        const size_t saved = frame.pSavedScope ? frame.pSavedScope->GetSize() : 0;
        if (stackCount != site.StackCount || saved != site.SavedCount) return nullptr;
        for (size_t depth = 0; depth <= site.Depth; ++depth) {
            const ScriptValue* scope = ScopeAt(vm, frame, stackCount, depth);
            ScriptTraits* traits = scope ? SiteScopeTraits(*scope) : nullptr;
            if (!traits || traits->GetSerial() != site.Serials[depth] ||
                traits->GetSlots().GetTotalCount() != site.SlotCounts[depth])
                return nullptr;
            if (depth == site.Depth) {
                if (record) *record = traits->GetSlots().GetRecord(site.Slot);
                return scope;
            }
        }
        return nullptr;
    }

    // Records where the generic search found a name, when only the traits of the scopes it passed
    // decided it: every scope up to the hit searched by its fixed slots alone (a global object's
    // search also reaches its dynamic properties, so the chain's first global that misses ends the
    // recording), and the hit itself in a fixed slot.
    static void RememberLookup(ScriptVM& vm, const CallFrame& frame, uint64_t position, const ScriptPropertyRef& ref)
    {
        ScriptObject* owner = SiteObject(ref.GetOwner());
        if (!owner || !ref.GetSlotRecord() || (ref.GetOwner().GetFlags() & ScriptVM::WithScopeFlag)) return;
        TracedMethod::NameSite site;
        site.Position = position;
        const size_t stackCount = OwnScopeCount(vm, frame);
        site.StackCount = uint32_t(stackCount);
        site.SavedCount = uint32_t(frame.pSavedScope ? frame.pSavedScope->GetSize() : 0);
        site.Slot = ref.GetSlotIndex();
        for (size_t depth = 0; depth < TracedMethod::NameSiteDepth; ++depth) {
            const ScriptValue* scope = ScopeAt(vm, frame, stackCount, depth);
            ScriptTraits* traits = scope ? SiteScopeTraits(*scope) : nullptr;
            if (!traits) return;
            site.Serials[depth] = traits->GetSerial();
            site.SlotCounts[depth] = traits->GetSlots().GetTotalCount();
            if (SiteObject(*scope) == owner) {
                if (traits->GetSlots().GetRecord(site.Slot) != ref.GetSlotRecord()) return;
                site.Depth = uint32_t(depth);
                frame.pCode->NameSites[position % TracedMethod::NameSiteCount] = site;
                return;
            }
            if (traits->IsGlobalObjectTraits()) return;
        }
    }

    // The generic search of a name of the file, remembered for the site when it can be.
    static ScriptPropertyRef LookUp(ScriptVM& vm, const CallFrame& frame, uint64_t index, uint64_t position,
                                    const Multiname& name)
    {
        ScriptPropertyRef ref = Search(vm, frame, name);
        if (!vm.IsExceptionPending() && ref.IsFound() && !IsRuntimeQualified(*frame.pFile, index))
            RememberLookup(vm, frame, position, ref);
        return ref;
    }

    // The site's remembered scope, when the chain still gives it and it needs no initialiser run
    // first, is pushed by a small function of its own; the whole operation runs only otherwise.
    // The scope a findproperty site found its name in, when it is the innermost own scope of the
    // same chain and needs no initialiser run: the run loop pushes it without a call. Null
    // otherwise (FindPropertyInFull decides).
    [[gnu::always_inline]] static const ScriptValue* FoundInnermostScope(ScriptVM& vm, const CallFrame& frame,
                                                                         uint64_t position)
    {
        const TracedMethod::NameSite& site = frame.pCode->NameSites[position % TracedMethod::NameSiteCount];
        if (site.Position != position || !IsInnermostSite(site)) return nullptr;
        const ScriptValue* scope = InnermostSiteScope(vm, frame, site, nullptr);
        return scope && HasRun(*scope) ? scope : nullptr;
    }

    [[gnu::noinline]] static bool FindPropertyInFull(ScriptVM& vm, const CallFrame& frame, uint64_t index,
                                                     bool strict, uint64_t position)
    {
        OperandStack& stack = vm.GetOperandStack();
        if (const ScriptValue* scope = CachedLookup(vm, frame, position, nullptr)) {
            ScriptValue*& top = stack.TopPointer();
            if (HasRun(*scope)) {
                // The slot above the top holds nothing counted.
                (++top)->AssignUnsafe(*scope);
                return true;
            }
            // A copy first: a script's initialiser run here may move the scope stack's entries.
            ScriptValue found(*scope);
            if (!EnsureScriptRan(vm, found)) return false;
            ++top;
            top->Pick(found);
            return true;
        }
        Multiname name = MakeName(*frame.pFile, index);
        if (!stack.ReadMultiname(vm, name)) return false;
        const ScriptPropertyRef ref = LookUp(vm, frame, index, position, name);
        if (vm.IsExceptionPending()) return false;
        ScriptValue found;
        if (ref.IsFound()) {
            if (!EnsureScriptRan(vm, ref.GetOwner())) return false;
            found.Assign(ref.GetOwner());
            found.SetFlags(found.GetFlags() & ~ScriptVM::WithScopeFlag);
        } else if (strict) {
            vm.ThrowReferenceError(ScriptError(ScriptError::DefinitionNotFound, vm));
            return false;
        } else if (ScriptObject* global = vm.GetFrameGlobalObject()) {
            found.AssignObject(global);
        } else {
            found.SetNull();
        }
        ScriptValue*& top = stack.TopPointer();
        ++top;
        top->Pick(found);
        return true;
    }

    // finddef: the script global that defines the name, its initialiser run first.
    static bool FindDef(ScriptVM& vm, const CallFrame& frame, uint64_t index)
    {
        const ScriptPropertyRef ref = vm.FindDefinition(MakeName(*frame.pFile, index), frame.pFile->GetDomain());
        if (vm.IsExceptionPending()) return false;
        if (!ref.IsFound()) {
            vm.ThrowReferenceError(ScriptError(ScriptError::DefinitionNotFound, vm));
            return false;
        }
        ScriptValue found(ref.GetOwner());
        if (!EnsureScriptRan(vm, found)) return false;
        found.SetFlags(found.GetFlags() & ~ScriptVM::WithScopeFlag);
        ScriptValue*& top = vm.GetOperandStack().TopPointer();
        ++top;
        top->Pick(found);
        return true;
    }

    static bool GetLex(ScriptVM& vm, const CallFrame& frame, uint64_t index, uint64_t position)
    {
        ScriptValue out;
        ScriptSlotRecord* record = nullptr;
        if (const ScriptValue* scope = CachedLookup(vm, frame, position, &record)) {
            // The frame's scopes hold the object while an initialiser run here moves their entries.
            ScriptObject* object = SiteObject(*scope);
            if (!EnsureScriptRan(vm, *scope)) return false;
            if (!record->GetValue(vm, *object, out)) {
                if (!vm.IsExceptionPending()) vm.ThrowReferenceError(ScriptError(ScriptError::PropertyNotFound, vm));
                return false;
            }
        } else {
            if (IsRuntimeQualified(*frame.pFile, index)) {
                vm.ThrowTypeError(ScriptError(ErrRuntimeQualified, vm));
                return false;
            }
            const ScriptPropertyRef ref = LookUp(vm, frame, index, position, MakeName(*frame.pFile, index));
            if (vm.IsExceptionPending()) return false;
            if (!ref.IsFound()) {
                // A name no scope defines, as findpropstrict finds it.
                vm.ThrowReferenceError(ScriptError(ScriptError::DefinitionNotFound, vm));
                return false;
            }
            if (!EnsureScriptRan(vm, ref.GetOwner())) return false;
            if (!vm.GetPropertyValue(ref, out)) {
                if (!vm.IsExceptionPending()) vm.ThrowReferenceError(ScriptError(ScriptError::PropertyNotFound, vm));
                return false;
            }
        }
        ScriptValue*& top = vm.GetOperandStack().TopPointer();
        ++top;
        top->Pick(out);
        return true;
    }

    // ---- slots ----
    static ScriptSlotRecord* SlotOf(ScriptVM& vm, const ScriptValue& object, uint64_t id)
    {
        ScriptObject* o = ObjectOf(object);
        ScriptSlotRecord* record = o && o->GetTraits() ? o->GetTraits()->FindSlotById(id) : nullptr;
        if (!record) vm.ThrowReferenceError(ScriptError(ScriptError::PropertyNotFound, vm));
        return record;
    }

    // SlotOf remembered per site: objects of the same traits (by serial and slot count) find the
    // same record. The site shares the call sites' table (an instruction has one position).
    static ScriptSlotRecord* SiteSlotOf(ScriptVM& vm, const ScriptValue& value, uint64_t id, const TracedMethod& code,
                                        uint64_t position)
    {
        ScriptObject* object = SiteObject(value);
        ScriptTraits* traits = object ? object->GetTraits() : nullptr;
        if (!traits) return SlotOf(vm, value, id);
        TracedMethod::CallSite& site = code.CallSites[position % TracedMethod::CallSiteCount];
        const ScriptSlotTable& slots = traits->GetSlots();
        if (site.Position == position && traits->GetSerial() == site.TraitsSerial &&
            slots.GetTotalCount() == site.SlotCount)
            return slots.GetRecord(site.Slot);
        // FindSlotById's walk, keeping the index the record has.
        for (const ScriptTraits* t = traits; t; t = t->GetParent()) {
            const int64_t index = t->FindSlotOfId(id);
            ScriptSlotRecord* record = index >= 0 ? t->GetSlots().GetRecord(index) : nullptr;
            if (!record || !ScriptSlotRecord::IsDataKind(record->GetKind())) continue;
            if (slots.GetRecord(index) == record) site = {position, traits->GetSerial(), slots.GetTotalCount(), index};
            return record;
        }
        vm.ThrowReferenceError(ScriptError(ScriptError::PropertyNotFound, vm));
        return nullptr;
    }

    // The data slot a slot site remembered, for a strong object of the traits it saw (object is
    // set then); null otherwise.
    [[gnu::always_inline]] static ScriptSlotRecord* SiteSlotHit(const TracedMethod& code, uint64_t position,
                                                                const ScriptValue& value, ScriptObject*& object)
    {
        const TracedMethod::CallSite& site = code.CallSites[position % TracedMethod::CallSiteCount];
        if (site.Position != position) return nullptr;
        object = SiteObject(value);
        ScriptTraits* traits = object ? object->GetTraits() : nullptr;
        if (!traits || traits->GetSerial() != site.TraitsSerial || traits->GetSlots().GetTotalCount() != site.SlotCount)
            return nullptr;
        return traits->GetSlots().GetRecord(site.Slot);
    }

    // A data slot whose stored value reads out as it is (no accessor, no string to make), copied
    // into to, which holds nothing counted. False for the other kinds: GetValue reads those.
    [[gnu::always_inline]] static bool ReadPlainSlot(const ScriptSlotRecord& record, ScriptObject& object,
                                                     ScriptValue& to)
    {
        const char* at = reinterpret_cast<const char*>(&object) + record.GetOffset();
        switch (record.GetKind()) {
        case ScriptSlotRecord::Kind_Value: to.AssignUnsafe(*reinterpret_cast<const ScriptValue*>(at)); return true;
        case ScriptSlotRecord::Kind_Int: to.SetInt32Unsafe(*reinterpret_cast<const int32_t*>(at)); return true;
        case ScriptSlotRecord::Kind_UInt: to.SetUInt32Unsafe(*reinterpret_cast<const uint32_t*>(at)); return true;
        case ScriptSlotRecord::Kind_Number: to.SetNumberUnsafe(*reinterpret_cast<const double*>(at)); return true;
        case ScriptSlotRecord::Kind_Boolean: to.SetBoolUnsafe(*reinterpret_cast<const uint8_t*>(at) != 0); return true;
        default: return false;
        }
    }

    // A write SetValue would store unconverted: a writable untyped slot takes any value (moved in,
    // value left holding nothing counted), a typed one a value of its own kind. False, nothing
    // done, for the rest.
    [[gnu::always_inline]] static bool WritePlainSlot(const ScriptSlotRecord& record, ScriptObject& object,
                                                      ScriptValue& value)
    {
        if (record.IsReadOnly()) return false;
        char* at = reinterpret_cast<char*>(&object) + record.GetOffset();
        const ScriptValue::Kind given = value.GetKind();
        switch (record.GetKind()) {
        case ScriptSlotRecord::Kind_Value:
            // The untyped coercion keeps every value as it is; a declared Function or class type
            // is checked by SetValue.
            if ((record.Info & ScriptSlotRecord::Info_Checked) && !record.PassedBefore(value)) return false;
            if ((record.Info & ScriptSlotRecord::Info_Typed) && given == ScriptValue::Kind_Undefined) return false;
            reinterpret_cast<ScriptValue*>(at)->Pick(value);
            return true;
        case ScriptSlotRecord::Kind_Int:
            if (given != ScriptValue::Kind_Int) return false;
            *reinterpret_cast<int32_t*>(at) = value.GetInt32();
            return true;
        case ScriptSlotRecord::Kind_UInt:
            if (given != ScriptValue::Kind_UInt) return false;
            *reinterpret_cast<uint32_t*>(at) = value.GetUInt32();
            return true;
        case ScriptSlotRecord::Kind_Number:
            if (given != ScriptValue::Kind_Number) return false;
            *reinterpret_cast<double*>(at) = value.GetNumber();
            return true;
        case ScriptSlotRecord::Kind_Boolean:
            if (given != ScriptValue::Kind_Boolean) return false;
            *reinterpret_cast<uint8_t*>(at) = value.GetBool() ? 1 : 0;
            return true;
        default: return false;
        }
    }

    static bool GetSlot(ScriptVM& vm, uint64_t id, const TracedMethod& code, uint64_t position)
    {
        ScriptValue& top = vm.GetOperandStack().Top();
        if (!ReceiverOk(vm, top)) return false;
        ScriptSlotRecord* record = SiteSlotOf(vm, top, id, code, position);
        if (!record) return false;
        ScriptValue out;
        if (!record->GetValue(vm, *ObjectOf(top), out)) return false;
        vm.GetOperandStack().Top().Pick(out);
        return true;
    }

    static bool SetSlot(ScriptVM& vm, uint64_t id, const TracedMethod& code, uint64_t position)
    {
        OperandStack& stack = vm.GetOperandStack();
        ScriptValue value;
        ScriptValue object;
        stack.PopInto(value);
        stack.PopInto(object);
        if (!ReceiverOk(vm, object)) return false;
        ScriptSlotRecord* record = SiteSlotOf(vm, object, id, code, position);
        return record && record->SetValue(vm, *ObjectOf(object), value) && !vm.IsExceptionPending();
    }

    // The frame's global scope where the frame's chain holds it (no copy: the chain outlives the
    // instruction), or null.
    static const ScriptValue& GlobalScopeOf(ScriptVM& vm, const CallFrame& frame)
    {
        if (frame.pSavedScope && frame.pSavedScope->GetSize()) return (*frame.pSavedScope)[0];
        ScopeStack& scopes = vm.GetScopeStack();
        if (scopes.GetSize() > frame.ScopeBase) return scopes[frame.ScopeBase];
        const ScriptValue& self = frame.pRegisters[0];
        return self.IsObjectKind() ? self : ScriptValue::GetNull();
    }

    // Entry index of the scope chain the method closed over, without its with mark.
    static bool GetOuterScope(ScriptVM& vm, const CallFrame& frame, uint64_t index)
    {
        if (!frame.pSavedScope || index >= frame.pSavedScope->GetSize()) {
            vm.ThrowReferenceError(ScriptError(ErrOuterScope, vm));
            return false;
        }
        ScriptValue*& top = vm.GetOperandStack().TopPointer();
        ++top;
        top->AssignOtherUnsafe((*frame.pSavedScope)[size_t(index)]);
        top->SetFlags(top->GetFlags() & ~ScriptVM::WithScopeFlag);
        return true;
    }

    static bool GetGlobalSlot(ScriptVM& vm, const CallFrame& frame, uint64_t id, uint64_t position)
    {
        const ScriptValue& global = GlobalScopeOf(vm, frame);
        if (!ReceiverOk(vm, global)) return false;
        ScriptSlotRecord* record = SiteSlotOf(vm, global, id, *frame.pCode, position);
        ScriptValue out;
        if (!record || !record->GetValue(vm, *ObjectOf(global), out)) return false;
        ScriptValue*& top = vm.GetOperandStack().TopPointer();
        ++top;
        top->Pick(out);
        return true;
    }

    static bool SetGlobalSlot(ScriptVM& vm, const CallFrame& frame, uint64_t id, uint64_t position)
    {
        ScriptValue value;
        vm.GetOperandStack().PopInto(value);
        const ScriptValue& global = GlobalScopeOf(vm, frame);
        if (!ReceiverOk(vm, global)) return false;
        ScriptSlotRecord* record = SiteSlotOf(vm, global, id, *frame.pCode, position);
        if (!record) return false;
        // The fused form of setslot: it writes constants as setslot does.
        vm.BeginDefaultWrites();
        const bool stored = record->SetValue(vm, *ObjectOf(global), value);
        vm.EndDefaultWrites();
        return stored && !vm.IsExceptionPending();
    }

    // ---- enumeration ----
    // A uint index is a position on the object itself: an array's elements reach past 2^31.
    static int64_t IndexOperand(const ScriptValue& v)
    {
        int32_t index = 0;
        if (v.GetKind() == ScriptValue::Kind_UInt) return v.GetUInt32();
        if (v.GetKind() == ScriptValue::Kind_Int) return v.GetInt32();
        if (v.GetKind() == ScriptValue::Kind_Number && !v.ToInt32(index)) return 0;
        return index;
    }

    // for-in walks the object, then the prototypes its lookups pass through. Past the object
    // itself the index register holds the negated level (bits 24-30) and index (bits 0-23), and
    // the object register keeps the object, so names a nearer level holds are listed once.
    static constexpr uint32_t MaxEnumLevels = 32;
    static constexpr uint32_t LevelShift = 24;
    static constexpr uint32_t InnerMask = (1u << LevelShift) - 1;

    static void DecodeEnumIndex(int64_t raw, uint32_t& level, uint32_t& inner)
    {
        if (raw >= 0) {
            level = 0;
            inner = uint32_t(raw);
            return;
        }
        const uint32_t packed = 0u - uint32_t(raw);
        level = packed >> LevelShift;
        inner = packed & InnerMask;
    }

    // The object at a level of the walk: 0 the object; then, for an object new made from a
    // function, that function's prototype (and so on while the prototype is such an object
    // itself); then each distinct prototype of the class chain of the last of these, nearest
    // first; null past the last.
    static ScriptObject* EnumLevelObject(ScriptObject* object, uint32_t level)
    {
        if (!object || level == 0) return object;
        ScriptTraits* own = object->GetTraits();
        if (!own || own->IsClassTraits()) return nullptr;
        ScriptObject* seen[MaxEnumLevels + 1] = {object};
        uint32_t at = 0;
        auto listed = [&](const ScriptObject* o) {
            for (uint32_t k = 0; k <= at; ++k)
                if (seen[k] == o) return true;
            return false;
        };
        ScriptObject* tail = object;
        while (at < MaxEnumLevels) {
            const auto* made = dynamic_cast<const instance::ConstructedObject*>(tail);
            ScriptObject* next = made ? made->Delegate.Get() : nullptr;
            if (!next || listed(next)) break;
            seen[++at] = tail = next;
            if (at == level) return tail;
        }
        for (ScriptTraits* t = tail->GetTraits(); t && at < MaxEnumLevels; t = t->GetParent()) {
            ScriptClass* owner = t->GetClass();
            ScriptObject* prototype = owner ? owner->GetPrototype() : nullptr;
            if (!prototype || listed(prototype)) continue;
            seen[++at] = prototype;
            if (at == level) return prototype;
        }
        return nullptr;
    }

    // Whether a level nearer than the given one holds the name at index of the level object.
    static bool EnumShadowed(ScriptVM& vm, ScriptObject* object, uint32_t level, ScriptObject* holder, uint32_t index)
    {
        ScriptValue name;
        holder->GetNextPropertyName(name, index);
        if (vm.IsExceptionPending()) return false;
        const Multiname multiname(vm.GetPublicNamespace(), name);
        for (uint32_t k = 0; k < level; ++k) {
            ScriptObject* nearer = EnumLevelObject(object, k);
            if (nearer && nearer->HasProperty(multiname, false)) return true;
            if (vm.IsExceptionPending()) return false;
        }
        return false;
    }

    static bool Enumerate(ScriptVM& vm, uint8_t opcode)
    {
        OperandStack& stack = vm.GetOperandStack();
        ScriptValue indexValue;
        stack.PopInto(indexValue);
        const int64_t raw = IndexOperand(indexValue);
        ScriptValue& top = stack.Top();
        uint32_t level = 0;
        uint32_t index = 0;
        DecodeEnumIndex(raw, level, index);
        ScriptValue out;
        // A Namespace value is no object but enumerates its uri and prefix.
        if (const instance::Namespace* ns = NamespaceOf(top)) {
            if (opcode == 31) out.SetUInt32(instance::Namespace::GetNextNameIndex(uint32_t(index)));
            else if (opcode == 30) ns->GetNextName(out, uint32_t(index));
            else ns->GetNextValue(out, uint32_t(index));
            top.Pick(out);
            return true;
        }
        ScriptObject* object = ObjectOf(top);
        if (opcode == 31) { // hasnext
            out.SetUInt32(object && level == 0 ? object->GetNextPropertyIndex(index) : 0);
        } else if (ScriptObject* holder = EnumLevelObject(object, level)) {
            if (opcode == 30) holder->GetNextPropertyName(out, index);
            else holder->GetNextPropertyValue(out, index);
        }
        if (vm.IsExceptionPending()) return false;
        top.Pick(out);
        return true;
    }

    static bool HasNext2(ScriptVM& vm, uint64_t objectReg, uint64_t indexReg)
    {
        if (objectReg == indexReg) {
            vm.ThrowTypeError(ScriptError(ErrSameRegisters, vm));
            return false;
        }
        ScriptValue* regs = vm.GetCallFrames().GetTop()->pRegisters;
        ScriptValue& objectValue = regs[objectReg];
        ScriptObject* object = ObjectOf(objectValue);
        uint32_t level = 0;
        uint32_t index = 0;
        DecodeEnumIndex(IndexOperand(regs[indexReg]), level, index);
        bool more = false;
        // A Namespace value is no object but enumerates its uri and prefix.
        if (NamespaceOf(objectValue)) {
            index = instance::Namespace::GetNextNameIndex(index);
            more = index != 0;
        }
        while (object && level <= MaxEnumLevels) {
            ScriptObject* holder = EnumLevelObject(object, level);
            if (!holder) break;
            const uint32_t next = holder->GetNextPropertyIndex(index);
            if (vm.IsExceptionPending()) return false;
            // A prototype too large for the packed index ends the walk there.
            if (next && (level == 0 || next <= InnerMask)) {
                index = next;
                if (level > 0) {
                    const bool shadowed = EnumShadowed(vm, object, level, holder, next);
                    if (vm.IsExceptionPending()) return false;
                    if (shadowed) continue;
                }
                more = true;
                break;
            }
            ++level;
            index = 0;
        }
        if (!more) objectValue.SetNull();
        if (more && level == 0 && index > uint32_t(INT32_MAX)) regs[indexReg].SetUInt32(index);
        else regs[indexReg].SetInt32(!more ? 0 : level == 0 ? int32_t(index) : -int32_t((level << LevelShift) | index));
        ScriptValue*& top = vm.GetOperandStack().TopPointer();
        ++top;
        top->SetBool(more);
        return true;
    }

    // ---- calls ----
    // After a call with push: a void form pops a native result, or makes a pushed frame discard.
    static void DropResult(ScriptVM& vm, size_t framesBefore)
    {
        if (vm.IsExceptionPending()) return;
        if (vm.GetCallFrames().GetFrameCount() > framesBefore) {
            vm.GetCallFrames().GetTop()->DiscardResult = true;
            return;
        }
        ScriptValue*& top = vm.GetOperandStack().TopPointer();
        top->SetUndefined();
        --top;
    }

    // Calls with push, dropping the result for the void forms; false when the call raised.
    static bool PushCall(ScriptVM& vm, const ScriptValue& callee, const ScriptValue& receiver, ArgumentBlock& args,
                         bool isVoid)
    {
        const size_t before = vm.GetCallFrames().GetFrameCount();
        ScriptValue result;
        vm.Execute(callee, receiver, result, args.GetCount(), args.GetValues(), true);
        if (isVoid) DropResult(vm, before);
        return !vm.IsExceptionPending();
    }

    static bool Call(ScriptVM& vm, uint64_t argc)
    {
        OperandStack& stack = vm.GetOperandStack();
        ArgumentBlock args(stack, unsigned(argc));
        ScriptValue receiver;
        ScriptValue function;
        stack.PopInto(receiver);
        stack.PopInto(function);
        if (!args.Valid()) return OutOfMemory(vm);
        if (!ReceiverOk(vm, function)) return false;
        ScriptValue result;
        vm.Execute(function, receiver, result, args.GetCount(), args.GetValues(), true);
        return !vm.IsExceptionPending();
    }

    static bool OutOfMemory(ScriptVM& vm)
    {
        vm.ThrowErrorInternal(ScriptError(ScriptError::OutOfMemory, vm), ScriptVM::ErrorClass::MemoryError);
        return false;
    }

    // Constructs a class, function or object value, leaving the object (or a frame that answers
    // with it) for the loop.
    static bool ConstructValue(ScriptVM& vm, const ScriptValue& callee, unsigned argc, const ScriptValue* argv)
    {
        const ScriptValue::Kind kind = callee.GetKind();
        if (kind == ScriptValue::Kind_VTableIndex || kind == ScriptValue::Kind_VTableClosure) {
            vm.ThrowTypeError(ScriptError(ErrConstructTableMethod, vm));
            return false;
        }
        ScriptObject* object = ObjectOf(callee);
        if (!callee.IsObjectKind()) {
            vm.ThrowTypeError(ScriptError(ScriptError::NotAConstructor, vm));
            return false;
        }
        if (!object) {
            vm.ThrowTypeError(ScriptError(ScriptError::NullObjectReference, vm));
            return false;
        }
        const ScriptValue held(callee);
        const size_t before = vm.GetCallFrames().GetFrameCount();
        ScriptValue result;
        const uint64_t refusals = vm.CountRefusals();
        if (kind == ScriptValue::Kind_Class || (object->GetTraits() && object->GetTraits()->IsClassTraits())) {
            static_cast<ScriptClass*>(object)->Construct(result, argc, argv, true);
        } else if (auto* instance = dynamic_cast<ScriptInstance*>(object)) {
            instance->Construct(result, argc, argv, true);
        } else {
            vm.ThrowTypeError(ScriptError(ScriptError::NotAConstructor, vm));
        }
        vm.EndNativeCall(refusals);
        if (vm.IsExceptionPending()) return false;
        if (vm.GetCallFrames().GetFrameCount() > before) return true;
        ScriptValue*& top = vm.GetOperandStack().TopPointer();
        ++top;
        top->Pick(result);
        return true;
    }

    static bool Construct(ScriptVM& vm, uint64_t argc)
    {
        OperandStack& stack = vm.GetOperandStack();
        ArgumentBlock args(stack, unsigned(argc));
        ScriptValue callee;
        stack.PopInto(callee);
        if (!args.Valid()) return OutOfMemory(vm);
        if (!ReceiverOk(vm, callee)) return false;
        return ConstructValue(vm, callee, args.GetCount(), args.GetValues());
    }

    static bool ConstructProp(ScriptVM& vm, ScriptAbcFile& file, uint64_t index, uint64_t argc)
    {
        OperandStack& stack = vm.GetOperandStack();
        ArgumentBlock args(stack, unsigned(argc));
        Multiname name = MakeName(file, index);
        if (!args.Valid()) return OutOfMemory(vm);
        if (!stack.ReadMultiname(vm, name)) return false;
        ScriptValue receiver;
        stack.PopInto(receiver);
        if (!ReceiverOk(vm, receiver)) return false;
        const ScriptPropertyRef ref = vm.FindProperty(receiver, name, ScriptObject::Find_Read);
        if (vm.IsExceptionPending()) return false;
        if (!ref.IsFound()) {
            // A primitive's properties are its prototype's, which is dynamic: the name reads as
            // undefined there, and undefined is no constructor.
            if (IsPrimitiveKind(receiver)) vm.ThrowTypeError(ScriptError(ScriptError::InstantiationOfNonConstructor, vm));
            else vm.ThrowReferenceError(ScriptError(ScriptError::PropertyNotFound, vm));
            return false;
        }
        if (!EnsureScriptRan(vm, ref.GetOwner())) return false;
        ScriptValue callee;
        if (!vm.GetPropertyValue(ref, callee)) {
            if (!vm.IsExceptionPending()) vm.ThrowReferenceError(ScriptError(ScriptError::PropertyNotFound, vm));
            return false;
        }
        if (callee.IsNull()) {
            vm.ThrowTypeError(ScriptError(ScriptError::NullObjectReference, vm));
            return false;
        }
        if (!callee.IsObjectKind() && callee.GetKind() != ScriptValue::Kind_VTableIndex &&
            callee.GetKind() != ScriptValue::Kind_VTableClosure) {
            vm.ThrowReferenceError(ScriptError(ScriptError::DefinitionNotFound, vm));
            return false;
        }
        return ConstructValue(vm, callee, args.GetCount(), args.GetValues());
    }

    // The object of a value whose own fixed slots a call site may remember: strong, not null.
    static ScriptObject* SiteObject(const ScriptValue& v)
    {
        return v.IsObjectKind() && !v.IsWeak() ? static_cast<ScriptObject*>(v.GetObject()) : nullptr;
    }

    // A bytecode method in the table of the object that holds it: its frame, bound to that object,
    // as calling the closure the slot reads as would push it, without making the closure. False
    // (nothing done) for any other property.
    static bool PushTableMethod(ScriptVM& vm, ScriptObject* self, const ScriptSlotRecord* record,
                                const ArgumentBlock& args, const ScriptValue* held = nullptr)
    {
        if (!record || record->GetKind() != ScriptSlotRecord::Kind_Method) return false;
        ScriptTraits* traits = self ? self->GetTraits() : nullptr;
        ScriptVTable* table = traits ? traits->GetVTable() : nullptr;
        const int32_t offset = record->GetOffset();
        if (!table || offset < 0 || size_t(offset) >= table->GetSize()) return false;
        const ScriptValue& entry = table->GetEntry(size_t(offset));
        if (entry.GetKind() != ScriptValue::Kind_MethodInfo) return false;
        auto* owner = reinterpret_cast<ScriptTraits*>(uintptr_t(entry.GetSecondaryBits()));
        ScriptAbcFile* file = owner ? owner->GetScriptFile() : nullptr;
        if (!file) return false;
        ScriptValue callee;
        callee.SetRaw(ScriptValue::Kind_VTableIndex, uint64_t(offset), uint64_t(uintptr_t(traits)));
        const int64_t method = int64_t(uint32_t(entry.GetPrimaryBits()));
        // The caller's plain value of the object serves as this as it is (no count of its own).
        if (held && held->GetFlags() == ScriptValue::Kind_Object && held->GetObject() == self) {
            vm.PushMethodFrame(*file, method, owner, owner->GetSavedScope(), *held, callee, args.GetCount(),
                               args.GetValues(), false);
            return true;
        }
        // A static method's this is its class: constructing it (new K() in K's own code reads
        // register 0) must find a class, not a plain object.
        ScriptValue bound;
        self->AssignTo(bound);
        vm.PushMethodFrame(*file, method, owner, owner->GetSavedScope(), bound, callee, args.GetCount(),
                           args.GetValues(), false);
        return true;
    }

    // PushTableMethod for a receiver that is the plain value of self with the arguments, both
    // still on the stack: they move into the frame of a planned method, and the site, when one is
    // given (keyed on self's traits), learns the method as its target. False (nothing done) when
    // that does not apply; true when the call was made or raised.
    static bool PushTableMethodDirect(ScriptVM& vm, ScriptObject* self, const ScriptSlotRecord* record,
                                      const ScriptValue& receiver, unsigned argc, bool isVoid,
                                      TracedMethod::CallSite* site)
    {
        if (!record || record->GetKind() != ScriptSlotRecord::Kind_Method ||
            receiver.GetFlags() != ScriptValue::Kind_Object || receiver.GetObject() != self)
            return false;
        ScriptTraits* traits = self->GetTraits();
        ScriptVTable* table = traits ? traits->GetVTable() : nullptr;
        const int32_t offset = record->GetOffset();
        if (!table || offset < 0 || size_t(offset) >= table->GetSize()) return false;
        const ScriptValue& entry = table->GetEntry(size_t(offset));
        if (entry.GetKind() != ScriptValue::Kind_MethodInfo) return false;
        auto* owner = reinterpret_cast<ScriptTraits*>(uintptr_t(entry.GetSecondaryBits()));
        ScriptAbcFile* file = owner ? owner->GetScriptFile() : nullptr;
        if (!file) return false;
        const int64_t method = int64_t(uint32_t(entry.GetPrimaryBits()));
        const MethodCallPlan* plan = file->FindCallPlan(method);
        if (!plan || argc < plan->ParamCount) return false;
        const ScriptValueArray* savedScope = owner->GetSavedScope();
        if (site) {
            site->pPlan = plan;
            site->EntryIndex = uint64_t(offset);
            site->EntryMethod = entry.GetPrimaryBits();
            site->pEntryOwner = owner;
            site->pFile = file;
            site->pSavedScope = savedScope;
        }
        vm.PushPlannedFrame(*file, method, *plan, owner, savedScope, uint64_t(offset), traits, argc, isVoid);
        return true;
    }

    // PushPlannedFrame for a site's target in the common case: script levels only, the declared
    // arguments each already of its parameter's own kind, and room on the current pages, so that
    // nothing can fail once the frame is made. The receiver and the arguments stay where they are
    // and become registers 0 to argc; the other registers and the frame's operands follow them on
    // the operand page. False (nothing done) otherwise.
    [[gnu::always_inline]] static bool PushSiteFrame(ScriptVM& vm, const TracedMethod::CallSite& site,
                                                     ScriptTraits* tableOwner, unsigned argc, bool discard)
    {
        const MethodCallPlan& plan = *site.pPlan;
        OperandStack& operands = vm.GetOperandStack();
        CallFrameStack& frames = vm.GetCallFrames();
        ScriptValue*& top = operands.TopPointer();
        ScriptValue* const regs = top - argc;
        const uint16_t localCount = plan.LocalCount;
        ScriptValue* const lastRegister = regs + localCount - 1;
        if (argc != plan.ParamCount || vm.GetNativeDepth() || frames.GetFrameCount() >= ScriptVM::MaxFrameDepth ||
            !frames.HasRoom() || !operands.HasRoomAbove(lastRegister, plan.OperandSlots))
            return false;
        for (unsigned i = 0; i < argc; ++i)
            if (plan.ParamTypes[i] && regs[i + 1].GetKind() != plan.ParamOwnKinds[i]) return false;
        // Slots above the top hold nothing counted.
        for (ScriptValue* r = top + 1; r <= lastRegister; ++r) new (r) ScriptValue();
        top = lastRegister;
        ScriptValue* savedBase = operands.GetBase();
        // Both rooms were checked above.
        operands.ReserveInRoom();
        CallFrame* frame = frames.PushInRoom(site.pFile, int32_t(uint32_t(site.EntryMethod)), plan.BodyIndex, &plan,
                                       site.pEntryOwner, site.pSavedScope, savedBase, lastRegister, regs,
                                       vm.GetScopeStack().GetSize(), localCount, discard, true);
        frame->Callee.SetRaw(ScriptValue::Kind_VTableIndex, site.EntryIndex, uint64_t(uintptr_t(tableOwner)));
        return true;
    }

    // A call from a site that knows its target: the receiver a plain strong object of the traits
    // the site was keyed on, whose method table still holds the entry the site read. The frame is
    // pushed as PushTableMethodDirect pushes it. False (nothing done) when that does not apply.
    // The run loop asks before anything else (out of the loop, which keeps its registers for the
    // instructions): most calls end here.
    [[gnu::noinline]] static bool CallKnownTarget(ScriptVM& vm, const TracedMethod::CallSite& site,
                                                       uint64_t position, uint64_t argc, bool isVoid)
    {
        if (site.Position != position || !site.pPlan || argc < site.pPlan->ParamCount) return false;
        const ScriptValue& receiver = vm.GetOperandStack().TopPointer()[-int64_t(argc)];
        if (receiver.GetFlags() != ScriptValue::Kind_Object) return false;
        auto* object = static_cast<ScriptObject*>(receiver.GetObject());
        ScriptTraits* traits = object ? object->GetTraits() : nullptr;
        if (!traits || traits->GetSerial() != site.TraitsSerial || traits->GetSlots().GetTotalCount() != site.SlotCount)
            return false;
        const ScriptVTable* table = traits->GetMadeVTable();
        if (!table || site.EntryIndex >= table->GetSize()) return false;
        const ScriptValue& entry = table->GetEntry(size_t(site.EntryIndex));
        if (entry.GetKind() != ScriptValue::Kind_MethodInfo || entry.GetPrimaryBits() != site.EntryMethod ||
            entry.GetSecondaryBits() != uint64_t(uintptr_t(site.pEntryOwner)))
            return false;
        if (!PushSiteFrame(vm, site, traits, unsigned(argc), isVoid))
            vm.PushPlannedFrame(*site.pFile, int64_t(uint32_t(site.EntryMethod)), *site.pPlan, site.pEntryOwner,
                                site.pSavedScope, site.EntryIndex, traits, unsigned(argc), isVoid);
        return true;
    }

    static bool CallProperty(ScriptVM& vm, ScriptAbcFile& file, uint8_t opcode, uint64_t index, uint64_t argc,
                             const TracedMethod& code, uint64_t position)
    {
        OperandStack& stack = vm.GetOperandStack();
        // The site's known target was asked for by the run loop.
        TracedMethod::CallSite& site = code.CallSites[position % TracedMethod::CallSiteCount];
        // A site whose name has no run-time parts, called again on an object of the same traits,
        // finds the same own fixed slot: every object class looks at those first, the same way.
        // Such a name leaves the receiver right below the arguments.
        ScriptObject* object = site.Position == position ? SiteObject(stack.TopPointer()[-int64_t(argc)]) : nullptr;
        ScriptTraits* traits = object ? object->GetTraits() : nullptr;
        ScriptSlotRecord* record = nullptr;
        if (traits && traits->GetSerial() == site.TraitsSerial && traits->GetSlots().GetTotalCount() == site.SlotCount)
            record = object->FilterSlot(traits->GetSlots().GetRecord(site.Slot));
        if (record && PushTableMethodDirect(vm, object, record, stack.TopPointer()[-int64_t(argc)], unsigned(argc),
                                            opcode == 79, &site))
            return !vm.IsExceptionPending();
        ArgumentBlock args(stack, unsigned(argc));
        if (!args.Valid()) return OutOfMemory(vm);
        ScriptValue receiver;
        ScriptPropertyRef ref;
        if (record) {
            stack.PopInto(receiver);
            const size_t before = vm.GetCallFrames().GetFrameCount();
            if (PushTableMethod(vm, object, record, args, &receiver)) {
                if (opcode == 79) DropResult(vm, before);
                return !vm.IsExceptionPending();
            }
            ref = ScriptPropertyRef(ScriptValue(object), record, site.Slot);
        } else {
            Multiname name = MakeName(file, index);
            if (!stack.ReadMultiname(vm, name)) return false;
            stack.PopInto(receiver);
            if (!ReceiverOk(vm, receiver)) return false;
            ref = vm.FindProperty(receiver, name, ScriptObject::Find_Call);
            if (vm.IsExceptionPending()) return false;
            if (!ref.IsFound() && receiver.IsObjectKind() && receiver.GetObject()) {
                // An object's own call operation decides what a name it does not hold means (a
                // Proxy calls its handler; the plain object raises the missing-property errors).
                ScriptValue result;
                static_cast<ScriptObject*>(receiver.GetObject())->CallProperty(name, result, args.GetCount(), args.GetValues());
                if (vm.IsExceptionPending()) return false;
                if (opcode != 79) stack.PushUnchecked(result);  // the receiver's slot is free
                return true;
            }
            object = SiteObject(receiver);
            traits = object ? object->GetTraits() : nullptr;
            if (traits && ref.GetSlotRecord() && SiteObject(ref.GetOwner()) == object && !IsRuntimeQualified(file, index))
                site = {position, traits->GetSerial(), traits->GetSlots().GetTotalCount(), ref.GetSlotIndex()};
        }
        if (!ref.IsFound()) {
            const ScriptTraits* traits = vm.GetValueTraits(receiver);
            if (IsPrimitiveKind(receiver) || (traits && traits->IsDynamic()))
                vm.ThrowTypeError(ScriptError(ScriptError::CallOfNonFunction, vm));
            else
                vm.ThrowReferenceError(ScriptError(ScriptError::PropertyNotFound, vm));
            return false;
        }
        const size_t before = vm.GetCallFrames().GetFrameCount();
        if (PushTableMethod(vm, SiteObject(ref.GetOwner()), ref.GetSlotRecord(), args)) {
            if (opcode == 79) DropResult(vm, before);
            return !vm.IsExceptionPending();
        }
        ScriptValue callee;
        if (!vm.GetPropertyValue(ref, callee)) {
            if (!vm.IsExceptionPending()) vm.ThrowTypeError(ScriptError(ScriptError::CallOfNonFunction, vm));
            return false;
        }
        if (IsNullish(callee)) {
            vm.ThrowTypeError(ScriptError(ScriptError::CallOfNonFunction, vm));
            return false;
        }
        ScriptValue result;
        vm.Execute(callee, opcode == 76 ? ScriptValue::GetUndefined() : receiver, result, args.GetCount(),
                   args.GetValues(), true);
        if (opcode == 79) DropResult(vm, before);
        return !vm.IsExceptionPending();
    }

    static bool CallSuper(ScriptVM& vm, const CallFrame& frame, bool isVoid, uint64_t index, uint64_t argc)
    {
        OperandStack& stack = vm.GetOperandStack();
        ArgumentBlock args(stack, unsigned(argc));
        Multiname name = MakeName(*frame.pFile, index);
        if (!args.Valid()) return OutOfMemory(vm);
        if (!stack.ReadMultiname(vm, name)) return false;
        ScriptValue receiver;
        stack.PopInto(receiver);
        if (!ReceiverOk(vm, receiver)) return false;
        ScriptTraits* base = BaseTraits(vm, frame);
        if (!base) return false;
        size_t offset = 0;
        ScriptSlotRecord* record = FindIn(vm, base, name, offset);
        ScriptVTable* table = base->GetVTable();
        ScriptValue callee;
        if (record && record->GetKind() == ScriptSlotRecord::Kind_Method && table && offset < table->GetSize()) {
            table->GetMethod(callee, offset);
        } else if (record && ObjectOf(receiver)) {
            if (!record->GetValue(vm, *ObjectOf(receiver), callee, table)) return false;
        } else {
            if (!vm.IsExceptionPending()) vm.ThrowReferenceError(ScriptError(ErrNoSuperMethod, vm));
            return false;
        }
        return PushCall(vm, callee, receiver, args, isVoid);
    }

    static bool ConstructSuper(ScriptVM& vm, const CallFrame& frame, uint64_t argc)
    {
        OperandStack& stack = vm.GetOperandStack();
        ArgumentBlock args(stack, unsigned(argc));
        ScriptValue receiver;
        stack.PopInto(receiver);
        if (!args.Valid()) return OutOfMemory(vm);
        if (!ReceiverOk(vm, receiver)) return false;
        ScriptTraits* base = frame.pOrigin ? frame.pOrigin->GetParent() : nullptr;
        if (!base) return true;
        ScriptClass* baseClass = base->GetClass();
        if (!baseClass) return true;
        if (base->GetFlags() & ScriptTraits::Flag_ScriptDefined) {
            static_cast<AbcClass*>(baseClass)->CallInitialiser(receiver, args.GetCount(), args.GetValues(), true);
        } else {
            baseClass->Initialize(receiver, args.GetCount(), args.GetValues());
        }
        return !vm.IsExceptionPending();
    }

    static bool ApplyType(ScriptVM& vm, uint64_t argc)
    {
        OperandStack& stack = vm.GetOperandStack();
        ArgumentBlock args(stack, unsigned(argc));
        ScriptValue& base = stack.Top();
        if (!args.Valid()) return OutOfMemory(vm);
        if (!ReceiverOk(vm, base)) return false;
        if (base.GetKind() != ScriptValue::Kind_Class) {
            vm.ThrowTypeError(ScriptError(ErrApplyTypeOfNonClass, vm));
            return false;
        }
        // The class applies its own type arguments: Vector.<T> gives the typed vector class of T.
        ScriptClass* made = static_cast<ScriptClass*>(ObjectOf(base))->ApplyTypeArgs(unsigned(argc), args.GetValues());
        if (vm.IsExceptionPending()) return false;
        base.AssignClass(made);
        return true;
    }

    // ---- creation ----
    static bool NewObject(ScriptVM& vm, uint64_t pairs)
    {
        ScriptValue*& top = vm.GetOperandStack().TopPointer();
        ScriptObject* made = vm.MakeObject();
        if (!made) return OutOfMemory(vm);
        ScriptValue object;
        object.PickObject(made);
        ScriptValue* first = top - 2 * pairs + 1;
        bool ok = true;
        for (uint64_t i = 0; ok && i < pairs; ++i) {
            ok = made->AddDynamicProperty(first[2 * i], first[2 * i + 1], 0);
            if (vm.IsExceptionPending()) ok = false;
        }
        for (uint64_t i = 0; i < 2 * pairs; ++i) {
            top->SetUndefined();
            --top;
        }
        if (!ok) return vm.IsExceptionPending() ? false : OutOfMemory(vm);
        ++top;
        top->Pick(object);
        return true;
    }

    static bool NewArray(ScriptVM& vm, uint64_t count)
    {
        ScriptValue*& top = vm.GetOperandStack().TopPointer();
        ScriptObject* made = vm.MakeArray();
        if (!made) return OutOfMemory(vm);
        ScriptValue array;
        array.PickObject(made);
        ScriptValue* first = top - count + 1;
        bool ok = true;
        for (uint64_t i = 0; ok && i < count; ++i) ok = static_cast<instance::Array*>(made)->Append(first[i]);
        for (uint64_t i = 0; i < count; ++i) {
            top->SetUndefined();
            --top;
        }
        if (!ok) return OutOfMemory(vm);
        ++top;
        top->Pick(array);
        return true;
    }

    static bool PushNew(ScriptVM& vm, ScriptValue& value)
    {
        if (!value.IsObjectKind() || !value.GetObject()) return vm.IsExceptionPending() ? false : OutOfMemory(vm);
        ScriptValue*& top = vm.GetOperandStack().TopPointer();
        ++top;
        top->Pick(value);
        return true;
    }

    static bool NewActivation(ScriptVM& vm, const CallFrame& frame)
    {
        ActivationTraits* traits = frame.pFile->GetActivationTraits(frame.BodyIndex);
        if (!traits) return vm.IsExceptionPending() ? false : OutOfMemory(vm);
        ScriptValue made;
        traits->MakeObject(made);
        return PushNew(vm, made);
    }

    static bool NewFunction(ScriptVM& vm, const CallFrame& frame, uint64_t method)
    {
        ScriptValue made;
        instance::ScriptClosure::Make(vm, *frame.pFile, uint32_t(method), frame.pSavedScope, frame.ScopeBase, made);
        return PushNew(vm, made);
    }

    static bool NewCatch(ScriptVM& vm, const CallFrame& frame, uint64_t index)
    {
        const AbcExceptionInfo& record = frame.pCode->Exceptions[size_t(index)];
        ScriptAbcFile& file = *frame.pFile;
        ASString variable(vm.GetStringManager());
        instance::Namespace* ns = nullptr;
        ASStringNode* node = nullptr;
        if (record.VariableName > 0 && file.GetQualifiedName(record.VariableName, ns, node)) variable = ASString(node);
        ScriptTraits* type = nullptr;
        if (record.ExceptionType > 0)
            if (ScriptClassTraits* found = vm.ResolveMultiname(file, record.ExceptionType))
                type = found->GetInstanceTraits();
        ScriptPtr<CatchScopeTraits> traits;
        if (void* block = ScriptCollectable::AllocObject(&vm.GetCollector(), sizeof(CatchScopeTraits)))
            traits.Pick(new (block) CatchScopeTraits(vm, variable, type, ns));
        if (!traits || !traits->IsBound()) return vm.IsExceptionPending() ? false : OutOfMemory(vm);
        ScriptValue made;
        traits->MakeObject(made);
        return PushNew(vm, made);
    }

    static bool NewClass(ScriptVM& vm, const CallFrame& frame, uint64_t index)
    {
        ScriptValue base;
        vm.GetOperandStack().PopInto(base);
        ScriptAbcFile& file = *frame.pFile;
        ScriptClassTraits* found = file.GetClassTraits(int64_t(index));
        if (!found) {
            if (!vm.IsExceptionPending()) vm.ThrowVerifyError(ScriptError(ScriptError::ClassNotFound, vm));
            return false;
        }
        if (!(found->GetFlags() & ScriptTraits::Flag_ScriptDefined)) {
            // One of the middleware's own classes: the native class stands for the record, and
            // nothing of the record's initialisers runs.
            ScriptNamedTraits* native = found->GetInstanceTraits();
            ScriptClass* classObject = native ? native->GetClass() : nullptr;
            if (!classObject) {
                if (!vm.IsExceptionPending()) vm.ThrowVerifyError(ScriptError(ScriptError::ClassNotFound, vm));
                return false;
            }
            ScriptValue*& top = vm.GetOperandStack().TopPointer();
            ++top;
            top->AssignClass(classObject);
            return true;
        }
        auto* classTraits = static_cast<AbcClassTraits*>(found);
        auto* instanceTraits = static_cast<ScriptBytecodeTraits*>(classTraits->GetInstanceTraits());
        ScriptClass* classObject = instanceTraits ? instanceTraits->GetClass() : nullptr;
        if (!classObject) return OutOfMemory(vm);
        ScriptValue classValue;
        classValue.AssignClass(classObject);
        if (!classTraits->IsDefined()) {
            classTraits->SetDefined();
            // The scopes where the class is defined become the outer scope of its methods.
            const ScriptValueArray& scopes = vm.GetScopeStack().GetEntries();
            ScriptValueArray& statics = classTraits->GetSavedScopeArray();
            ScriptValueArray& instances = instanceTraits->GetSavedScopeArray();
            bool ok = (!frame.pSavedScope || ScriptVM::AppendValues(statics, 0, *frame.pSavedScope)) &&
                      ScriptVM::AppendValues(statics, frame.ScopeBase, scopes);
            ok = ok && ScriptVM::AppendValues(instances, 0, statics);
            for (size_t i = 0; ok && i < statics.GetSize(); ++i)
                statics[i].SetFlags(statics[i].GetFlags() & ~ScriptVM::WithScopeFlag);
            for (size_t i = 0; ok && i < instances.GetSize(); ++i)
                instances[i].SetFlags(instances[i].GetFlags() & ~ScriptVM::WithScopeFlag);
            ok = ok && statics.PushBack(classValue) && instances.PushBack(classValue);
            if (!ok) return OutOfMemory(vm);
            if (!classTraits->InitSlots(*classObject)) return false;
        }
        ScriptValue*& top = vm.GetOperandStack().TopPointer();
        ++top;
        top->Assign(classValue);
        const int64_t init = file.GetData().Instances[size_t(index)]->ClassInit;
        ScriptValue callee;
        return vm.PushMethodFrame(file, init, classTraits, &classTraits->GetSavedScopeArray(), classValue, callee, 0,
                                  nullptr, true);
    }

    // ---- scopes ----
    static bool PushScope(ScriptVM& vm, bool with)
    {
        ScriptValue value;
        vm.GetOperandStack().PopInto(value);
        if (!ReceiverOk(vm, value)) return false;
        if (with) value.SetFlags(value.GetFlags() | ScriptVM::WithScopeFlag);
        if (!vm.GetScopeStack().Push(value)) return OutOfMemory(vm);
        return true;
    }

    // ---- types ----
    static ScriptClassTraits* TypeOperand(ScriptVM& vm, ScriptAbcFile& file, uint64_t index, int32_t missing,
                                          bool reference)
    {
        if (IsRuntimeQualified(file, index)) {
            vm.ThrowTypeError(ScriptError(ErrRuntimeQualified, vm));
            return nullptr;
        }
        ScriptClassTraits* type = file.ResolveType(int64_t(index));
        if (!type && !vm.IsExceptionPending()) {
            if (reference) vm.ThrowReferenceError(ScriptError(missing, vm));
            else vm.ThrowTypeError(ScriptError(missing, vm));
        }
        return type;
    }

    static bool Coerce(ScriptVM& vm, ScriptAbcFile& file, uint64_t index)
    {
        ScriptClassTraits* type = TypeOperand(vm, file, index, ScriptError::PropertyNotFound, true);
        if (!type) return false;
        ScriptValue& top = vm.GetOperandStack().Top();
        ScriptValue out;
        if (!type->Coerce(top, out)) {
            if (!vm.IsExceptionPending()) vm.ThrowTypeError(ScriptError(ScriptError::CheckTypeFailed, vm));
            return false;
        }
        top.Pick(out);
        return true;
    }

    static bool AsType(ScriptVM& vm, ScriptAbcFile& file, uint64_t index, bool test)
    {
        ScriptClassTraits* type = TypeOperand(vm, file, index, ScriptError::ClassNotFound, false);
        if (!type) return false;
        ScriptValue& top = vm.GetOperandStack().Top();
        const bool is = vm.IsOfType(top, type);
        if (test) top.SetBool(is);
        else if (!is) top.SetNull();
        return true;
    }

    static bool TypeLate(ScriptVM& vm, bool test)
    {
        OperandStack& stack = vm.GetOperandStack();
        ScriptValue type;
        stack.PopInto(type);
        if (!test && !ReceiverOk(vm, type)) return false;
        ScriptNamedTraits* instanceTraits = InstanceTraitsOfClassValue(type);
        if (!instanceTraits) {
            vm.ThrowTypeError(ScriptError(ErrNotAClass, vm));
            return false;
        }
        ScriptClassTraits* classTraits = static_cast<ScriptClass*>(ObjectOf(type))->GetClassTraits();
        ScriptValue& top = stack.Top();
        const bool is = vm.IsOfType(top, classTraits);
        if (test) top.SetBool(is);
        else if (!is) top.SetNull();
        return true;
    }

    static bool InstanceOf(ScriptVM& vm)
    {
        OperandStack& stack = vm.GetOperandStack();
        ScriptValue right;
        stack.PopInto(right);
        ScriptValue& left = stack.Top();
        if ((right.GetKind() != ScriptValue::Kind_Class && right.GetKind() != ScriptValue::Kind_Function) ||
            !ObjectOf(right)) {
            vm.ThrowTypeError(ScriptError(ErrNotClassOrFunction, vm));
            return false;
        }
        bool result = false;
        // int, uint and Number values are one kind of number to scripts: each has Number's
        // prototype chain, whatever the value is stored as.
        const ScriptValue::Kind kind = left.GetKind();
        const bool number =
            kind == ScriptValue::Kind_Int || kind == ScriptValue::Kind_UInt || kind == ScriptValue::Kind_Number;
        if (!IsNullish(left) && right.GetKind() == ScriptValue::Kind_Class) {
            ScriptClassTraits* type = static_cast<ScriptClass*>(ObjectOf(right))->GetClassTraits();
            // Classes, not interfaces, are on an object's prototype chain; a class object's chain
            // is Class's, then Object's.
            ScriptTraits* start =
                number ? vm.GetBuiltinClassTraits(ScriptVM::Builtin::Number) : vm.GetValueClassTraits(left);
            if (const ScriptObject* object = ObjectOf(left); object && object->GetTraits() &&
                                                             object->GetTraits()->IsClassTraits())
                start = vm.GetBuiltinClassTraits(ScriptVM::Builtin::Class);
            for (ScriptTraits* c = start; c && !result; c = c->GetParent()) result = c == type;
        } else if (!IsNullish(left)) {
            // A function: its prototype object against the prototypes the left side's lookups see.
            const auto* function = dynamic_cast<const instance::Function*>(ObjectOf(right));
            ScriptObject* wanted = function ? function->GetPrototypeObject() : nullptr;
            ScriptObject* self = ObjectOf(left);
            // An object new made from a function looks at that function's prototype first.
            for (ScriptObject* o = self; o && wanted && !result;) {
                const auto* made = dynamic_cast<const instance::ConstructedObject*>(o);
                o = made ? made->Delegate.Get() : nullptr;
                result = o && o == wanted;
            }
            ScriptTraits* traits = number ? vm.GetBuiltinTraits(ScriptVM::Builtin::Number) : vm.GetValueTraits(left);
            for (ScriptTraits* t = traits; t && wanted && !result; t = t->GetParent()) {
                ScriptClass* owner = t->GetClass();
                ScriptObject* prototype = owner ? owner->GetPrototype() : nullptr;
                result = prototype && prototype != self && prototype == wanted;
            }
        }
        left.SetBool(result);
        return true;
    }

    static bool In(ScriptVM& vm)
    {
        OperandStack& stack = vm.GetOperandStack();
        ScriptValue object;
        stack.PopInto(object);
        ScriptValue& nameValue = stack.Top();
        if (!ReceiverOk(vm, object)) return false;
        const Multiname name(vm.GetPublicNamespace(), nameValue);
        bool has = false;
        if (ScriptObject* o = ObjectOf(object)) {
            has = o->HasProperty(name, true);
        } else {
            has = vm.FindProperty(object, name, ScriptObject::Find_Read).IsFound();
        }
        if (vm.IsExceptionPending()) return false;
        nameValue.SetBool(has);
        return true;
    }

    // False when the name's text could not be made (a full budget): the failure is raised.
    static bool TypeOf(ScriptVM& vm)
    {
        ScriptValue& top = vm.GetOperandStack().Top();
        const char* text = "unknown";
        switch (top.GetKind()) {
        case ScriptValue::Kind_Undefined: text = "undefined"; break;
        case ScriptValue::Kind_Boolean: text = "boolean"; break;
        case ScriptValue::Kind_Int:
        case ScriptValue::Kind_UInt:
        case ScriptValue::Kind_Number: text = "number"; break;
        case ScriptValue::Kind_String: text = "string"; break;
        case ScriptValue::Kind_Thunk:
        case ScriptValue::Kind_VTableIndex:
        case ScriptValue::Kind_Function:
        case ScriptValue::Kind_ThunkFunction:
        case ScriptValue::Kind_ThunkClosure:
        case ScriptValue::Kind_VTableClosure: text = "function"; break;
        case ScriptValue::Kind_Class: text = "object"; break;
        case ScriptValue::Kind_Namespace:
        case ScriptValue::Kind_Object: {
            const ScriptObject* o = top.GetKind() == ScriptValue::Kind_Object ? ObjectOf(top) : nullptr;
            const ScriptTraits* traits = o ? o->GetTraits() : nullptr;
            // A function object held as a plain object (Function.prototype is one) is still a function.
            if (traits && !traits->IsClassTraits() && traits->GetTypeNumber() == ScriptTraits::Type_Function)
                text = "function";
            else
                text = o && (ScriptVM::IsXML(o) || ScriptVM::IsXMLList(o)) ? "xml" : "object";
            break;
        }
        default: break;
        }
        ASStringNode* node = vm.GetStringManager().CreateConstStringNode(text);
        if (!node) return false;
        ASString result(vm.GetStringManager());
        result.AssignNode(node);
        top.AssignString(result);
        return true;
    }

    static bool CheckFilter(ScriptVM& vm)
    {
        const ScriptObject* o = ObjectOf(vm.GetOperandStack().Top());
        if (o && (ScriptVM::IsXML(o) || ScriptVM::IsXMLList(o))) return true;
        vm.ThrowTypeError(ScriptError(ErrNotXml, vm));
        return false;
    }

    static bool EscapeAttribute(ScriptVM& vm)
    {
        ScriptValue& top = vm.GetOperandStack().Top();
        ASString text(vm.GetStringManager());
        if (!top.ToString(text)) return false;
        StringBufferLite out;
        for (size_t i = 0; i < text.GetSize(); ++i) {
            const char c = text.ToCStr()[i];
            switch (c) {
            case '&': out.Append("&amp;"); break;
            case '<': out.Append("&lt;"); break;
            case '"': out.Append("&quot;"); break;
            case '\n': out.Append("&#xA;"); break;
            case '\r': out.Append("&#xD;"); break;
            case '\t': out.Append("&#x9;"); break;
            default: out.Append(&c, 1); break;
            }
            if (!out.Ok) return OutOfMemory(vm);
        }
        ASString result(vm.GetStringManager());
        result.AssignNode(vm.GetStringManager().CreateStringNode(out.Data.GetData() ? out.Data.GetData() : "",
                                                                 out.Data.GetSize()));
        top.AssignString(result);
        return true;
    }

    struct StringBufferLite {
        ArrayData<char> Data{nullptr, 337};
        bool Ok = true;
        void Append(const char* text, size_t size)
        {
            for (size_t i = 0; Ok && i < size; ++i) Ok = Data.PushBack(text[i]);
        }
        void Append(const char* text) { Append(text, std::strlen(text)); }
    };

    // ---- the guarded member forms (operands: TraceOpcodeTable.h) ----
    // The fixed slot the tracer found, when the receiver's traits (or, where the slot word allows,
    // one of their bases within a few levels) are the traits it saw; null sends the instruction
    // to its generic form.
    static ScriptSlotRecord* GuardedSlot(const ScriptValue& receiver, uint64_t serial, uint64_t word,
                                         ScriptObject*& object)
    {
        constexpr int MaxLevels = 8;
        object = SiteObject(receiver);
        ScriptTraits* traits = object ? object->GetTraits() : nullptr;
        const int levels = (word >> 63) ? MaxLevels : 1;
        for (int i = 0; traits && i < levels; ++i, traits = traits->GetParent()) {
            if (traits->GetSerial() != serial) continue;
            if (traits->GetSlots().GetTotalCount() != ((word >> 32) & 0x7FFFFFFF)) return nullptr;
            return object->FilterSlot(object->GetTraits()->GetSlots().GetRecord(int64_t(uint32_t(word))));
        }
        return nullptr;
    }

    // The guard's answer (record and object) is given.
    // GuardedSlot with the receiver's own traits tested inline first: the common case.
    [[gnu::always_inline]] static ScriptSlotRecord* GuardedSlotOf(const ScriptValue& receiver, uint64_t serial,
                                                                  uint64_t word, ScriptObject*& object)
    {
        object = SiteObject(receiver);
        ScriptTraits* traits = object ? object->GetTraits() : nullptr;
        if (traits && traits->GetSerial() == serial && traits->GetSlots().GetTotalCount() == ((word >> 32) & 0x7FFFFFFF))
            return object->FilterSlot(traits->GetSlots().GetRecord(int64_t(uint32_t(word))));
        return GuardedSlot(receiver, serial, word, object);
    }

    static bool GuardedGet(ScriptVM& vm, ScriptAbcFile& file, const uint64_t* operands, ScriptSlotRecord* record,
                           ScriptObject* object)
    {
        ScriptValue& top = vm.GetOperandStack().Top();
        if (!record) return GetProperty(vm, file, operands[0]);
        ScriptValue out;
        if (!record->GetValue(vm, *object, out)) {
            if (!vm.IsExceptionPending()) vm.ThrowReferenceError(ScriptError(ScriptError::PropertyNotFound, vm));
            return false;
        }
        top.Pick(out);
        return true;
    }

    static bool GuardedSet(ScriptVM& vm, ScriptAbcFile& file, const uint64_t* operands, bool init,
                           ScriptSlotRecord* record, ScriptObject* object)
    {
        OperandStack& stack = vm.GetOperandStack();
        if (!record) return SetProperty(vm, file, operands[0], init);
        ScriptValue*& top = stack.TopPointer();
        if (!init && top->GetKind() <= ScriptValue::Kind_Number) {
            // A plain value runs no conversion code: stored from its stack slot, which then drops
            // with the receiver's.
            const bool ok = record->SetValue(vm, *object, *top);
            top->SetUndefined();
            top[-1].SetUndefined();
            top -= 2;
            return ok && !vm.IsExceptionPending();
        }
        ScriptValue value;
        ScriptValue receiver;
        stack.PopInto(value);
        stack.PopInto(receiver);
        if (init) vm.BeginDefaultWrites();
        const bool ok = record->SetValue(vm, *object, value);
        if (init) vm.EndDefaultWrites();
        return ok && !vm.IsExceptionPending();
    }

    // returnvoid and returnvalue of the top frame: the result (converted to the method's result
    // type) onto the caller's operands, unless the caller discards it or a construction answers
    // with its object; the frame goes. False, with the frame still there, when the conversion
    // raised. Out of the run loop, which keeps its registers for the instructions.
    [[gnu::noinline]] static bool Return(ScriptVM& vm, CallFrame& frame, bool hasValue)
    {
        // A planned method's result that needs no conversion and is all its operands hold lies
        // where the caller takes it (the frame's area began right above the caller's top).
        const MethodCallPlan* planned = frame.pPlan;
        const ScriptValue* sp = vm.GetOperandStack().GetTop();
        if (hasValue && planned && sp == frame.pOperandTopAtEntry + 1 && !frame.DiscardResult &&
            frame.Attached.IsUndefined() && (planned->ReturnAny || sp->GetKind() == planned->ReturnOwnKind)) {
            if (!frame.RegistersOnOperands) {
                vm.PopFrame();
                return true;
            }
            // The value moves down to where the receiver was, once the registers are gone.
            ScriptValue* const result = vm.GetOperandStack().TopPointer();
            ScriptValue* const regs = frame.pRegisters;
            --vm.GetOperandStack().TopPointer();
            PopTopFrame(vm, frame);
            new (regs) ScriptValue(static_cast<ScriptValue&&>(*result));
            vm.GetOperandStack().TopPointer() = regs;
            return true;
        }
        return ReturnInFull(vm, frame, hasValue);
    }

    [[gnu::noinline]] static bool ReturnInFull(ScriptVM& vm, CallFrame& frame, bool hasValue)
    {
        OperandStack& operands = vm.GetOperandStack();
        ScriptValue*& sp = operands.TopPointer();
        ScriptValue value;
        const bool made = !frame.Attached.IsUndefined();
        // A function run by new answers with an object it returns in place of the one made; a
        // class's constructor (no callee) never does.
        const bool madeByFunction = made && frame.Callee.GetKind() == ScriptValue::Kind_Function;
        if (hasValue) {
            ScriptValue raw(static_cast<ScriptValue&&>(*sp));
            --sp;
            if (!frame.DiscardResult && (!made || madeByFunction)) {
                // A planned method's result type is resolved once; a value of its own kind, or
                // any value for the any type, needs no conversion.
                const MethodCallPlan* plan = frame.pPlan ? frame.pPlan : frame.pFile->FindCallPlan(frame.MethodIndex);
                if (plan && (plan->ReturnAny || raw.GetKind() == plan->ReturnOwnKind)) value.Pick(raw);
                else if (plan ? !vm.CoerceReturnValue(plan->ReturnType, raw, value) : !vm.CoerceReturnValue(raw, value))
                    return false;
            }
        }
        const ScriptValue::Kind kind = value.GetKind();
        const bool isObject = (value.IsObjectKind() && !value.IsNull()) || kind == ScriptValue::Kind_ThunkClosure ||
                              kind == ScriptValue::Kind_VTableClosure;
        if (made && !(madeByFunction && isObject)) value.Assign(frame.Attached);
        const bool discard = frame.DiscardResult;
        if (sp != frame.pOperandTopAtEntry) operands.UnwindTo(frame.pOperandTopAtEntry);
        vm.PopFrame();
        if (!discard) {
            ++sp;
            sp->Pick(value);
        }
        return true;
    }

    static bool GuardedCall(ScriptVM& vm, ScriptAbcFile& file, bool isVoid, const uint64_t* operands,
                            const TracedMethod& code, uint64_t position)
    {
        OperandStack& stack = vm.GetOperandStack();
        const uint64_t argc = operands[1];
        // The site's known target was asked for by the run loop.
        TracedMethod::CallSite& site = code.CallSites[position % TracedMethod::CallSiteCount];
        ScriptObject* object = nullptr;
        ScriptSlotRecord* record =
            GuardedSlot(stack.TopPointer()[-int64_t(argc)], operands[2], operands[3], object);
        if (!record) return CallProperty(vm, file, isVoid ? 79 : 70, operands[0], argc, code, position);
        // The site is keyed on the receiver's own traits and the slot the guard gave.
        ScriptTraits* traits = object->GetTraits();
        if (site.Position != position || site.TraitsSerial != traits->GetSerial() ||
            site.SlotCount != traits->GetSlots().GetTotalCount())
            site = {position, traits->GetSerial(), traits->GetSlots().GetTotalCount(), int64_t(uint32_t(operands[3]))};
        if (PushTableMethodDirect(vm, object, record, stack.TopPointer()[-int64_t(argc)], unsigned(argc), isVoid, &site))
            return !vm.IsExceptionPending();
        ArgumentBlock args(stack, unsigned(argc));
        if (!args.Valid()) return OutOfMemory(vm);
        ScriptValue receiver;
        stack.PopInto(receiver);
        // A bytecode method of the table: its frame straight away, without the closure.
        const size_t before = vm.GetCallFrames().GetFrameCount();
        if (PushTableMethod(vm, object, record, args, &receiver)) {
            if (isVoid) DropResult(vm, before);
            return !vm.IsExceptionPending();
        }
        ScriptValue callee;
        if (!record->GetValue(vm, *object, callee)) {
            if (!vm.IsExceptionPending()) vm.ThrowTypeError(ScriptError(ScriptError::CallOfNonFunction, vm));
            return false;
        }
        return PushCall(vm, callee, receiver, args, isVoid);
    }
};

// The comparison of a generic branch: whether it jumps (the pending flag tells a failure).
bool BranchTaken(ScriptVM& vm, uint32_t opcode, const ScriptValue& a, const ScriptValue& b)
{
    int r = 0;
    bool equal = false;
    switch (opcode) {
    case 12: return ScriptValue::AbstractLessThan(a, b, r) && r != 1;  // ifnlt
    case 13: return ScriptValue::AbstractLessThan(b, a, r) && r != 2;  // ifnle
    case 14: return ScriptValue::AbstractLessThan(b, a, r) && r != 1;  // ifngt
    case 15: return ScriptValue::AbstractLessThan(a, b, r) && r != 2;  // ifnge
    case 19: return ScriptValue::AbstractEqual(a, b, equal) && equal;  // ifeq
    case 20: return ScriptValue::AbstractEqual(a, b, equal) && !equal; // ifne
    case 21: return ScriptValue::AbstractLessThan(a, b, r) && r == 1;  // iflt
    case 22: return ScriptValue::AbstractLessThan(b, a, r) && r == 2;  // ifle
    case 23: return ScriptValue::AbstractLessThan(b, a, r) && r == 1;  // ifgt
    case 24: return ScriptValue::AbstractLessThan(a, b, r) && r == 2;  // ifge
    case 25: return ScriptValue::StrictEqual(a, b);
    case 26: return !ScriptValue::StrictEqual(a, b);
    default: return false;
    }
    (void)vm;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// the run loop

namespace {

int64_t MonotonicNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

void ScriptVM::StartEntry()
{
    EntryStartNs = MonotonicNs();
    ClockCountdown = kClockCheckPeriod;
    TimedOut = false;
}

size_t ScriptVM::Interpret(size_t owned)
{
    if (InterpretDepth++ == 0) StartEntry();
    const size_t left = RunLoop(owned);
    --InterpretDepth;
    return left;
}

bool ScriptVM::ClockRanOut()
{
    ClockCountdown = kClockCheckPeriod;
    if (!(ScriptTimeLimit > 0) || TimedOut) return TimedOut;
    if (double(MonotonicNs() - EntryStartNs) <= ScriptTimeLimit * 1e9) return false;
    TimedOut = true;
    return true;
}

bool ScriptVM::NativeWorkRanOut()
{
    if (InterpretDepth == 0) return false;
    bool out = TimedOut || InstructionBudget == 0;
    if (!out && InstructionBudget > 0) --InstructionBudget;
    if (!out && ScriptTimeLimit > 0 && double(MonotonicNs() - EntryStartNs) > ScriptTimeLimit * 1e9)
        out = TimedOut = true;
    if (!out) return false;
    // Raised once: a native that stops on it leaves it for the loop, which no handler passes.
    if (!ExceptionPending)
        ThrowErrorInternal(ScriptError(ErrScriptTimeout, *this),
                           Wqo::ErrorClass::TypeDescs[Wqo::ErrorClass::ScriptTimeoutError]);
    return true;
}

size_t ScriptVM::RunLoop(size_t owned)
{
    using K = ScriptValue::Kind;
    // The handler table has an entry for every code up to the last fused form; codes past it are
    // skipped like the unlisted ones.
    static constexpr uint32_t TableSize = LastFusedForm + 1;
    // The operand top lives in sp while the loop runs and in Operands everywhere else: it is
    // written back before anything out of line can see the stack, and read again after it.
    ScriptValue* sp = nullptr;
    uint64_t op = 0;
    bool ok = false;
restart:
    if (owned == 0 || Frames.GetFrameCount() == 0) return owned;
    {
        // Kept in memory on purpose: the handlers seldom need these, and the machine's registers
        // go to pc, sp, the register base and the VM.
        CallFrame* volatile frame = Frames.GetTop();
        volatile size_t frameCount = Frames.GetFrameCount();
        if (!frame->pResume) {
            if (const TracedMethod* ready = frame->pFile->FindTracedCode(frame->BodyIndex);
                ready && ready->Code.GetSize()) {
                frame->pCode = ready;
                frame->pResume = ready->Code.GetData();
            }
        }
        if (!frame->pResume) {
            // The tracer must not see an exception that is on its way up.
            const bool wasPending = ExceptionPending;
            ScriptValue aside;
            if (wasPending) {
                aside.Pick(Exception);
                ExceptionPending = false;
            }
            const TracedMethod* code = frame->pFile->GetTracedCode(frame->BodyIndex, frame);
            if (!code || code->Code.GetSize() == 0) {
                if (!ExceptionPending) ThrowVerifyError(ScriptError(ScriptError::MethodNotImplemented, *this));
                Operands.UnwindTo(frame->pOperandTopAtEntry);
                PopFrame();
                --owned;
                goto restart;
            }
            if (wasPending) {
                Exception.Pick(aside);
                ExceptionPending = true;
            }
            frame->pCode = code;
            frame->pResume = code->Code.GetData();
        }
        const uint64_t* volatile base = frame->pCode->Code.GetData();
        const uint64_t* pc = frame->pResume;
        ScriptValue* regs = frame->pRegisters;
        sp = Operands.GetTop();

        // The handler of each opcode, by number (three a line).
        static void* const Handlers[TableSize] = {
            /*   0 */ &&op_skip, &&op_skip, &&op_skip,
            /*   3 */ &&op_throw, &&op_getsuper, &&op_setsuper,
            /*   6 */ &&op_skip, &&op_skip, &&op_kill,
            /*   9 */ &&op_skip, &&op_inclocal_int, &&op_declocal_int,
            /*  12 */ &&generic_branch, &&generic_branch, &&generic_branch,
            /*  15 */ &&generic_branch, &&op_jump, &&op_iftrue,
            /*  18 */ &&op_iffalse, &&generic_branch, &&generic_branch,
            /*  21 */ &&generic_branch, &&generic_branch, &&generic_branch,
            /*  24 */ &&generic_branch, &&generic_branch, &&generic_branch,
            /*  27 */ &&op_lookupswitch, &&op_pushscope, &&op_popscope,
            /*  30 */ &&op_enumerate, &&op_enumerate, &&op_pushnull,
            /*  33 */ &&op_pushundefined, &&op_not, &&op_enumerate,
            /*  36 */ &&op_pushbyte, &&op_pushshort, &&op_pushtrue,
            /*  39 */ &&op_pushfalse, &&op_pushnan, &&op_pop,
            /*  42 */ &&op_dup, &&op_swap, &&op_pushstring,
            /*  45 */ &&op_pushint, &&op_pushuint, &&op_pushdouble,
            /*  48 */ &&op_pushscope, &&op_pushnamespace, &&op_hasnext2,
            /*  51 */ &&op_iftrue, &&op_iffalse, &&op_increment_int,
            /*  54 */ &&op_decrement_int, &&op_inclocal_uint, &&op_declocal_uint,
            /*  57 */ &&op_skip, &&op_skip, &&op_skip,
            /*  60 */ &&op_skip, &&op_skip, &&op_skip,
            /*  63 */ &&op_negate_i, &&op_newfunction, &&op_call,
            /*  66 */ &&op_construct, &&op_skip, &&op_skip,
            /*  69 */ &&op_callsuper, &&op_callproperty, &&op_return,
            /*  72 */ &&op_return, &&op_constructsuper, &&op_constructprop,
            /*  75 */ &&op_skip, &&op_callproperty, &&op_skip,
            /*  78 */ &&op_callsuper, &&op_callproperty, &&op_skip,
            /*  81 */ &&op_skip, &&op_skip, &&op_applytype,
            /*  84 */ &&op_negate, &&op_newobject, &&op_newarray,
            /*  87 */ &&op_newactivation, &&op_newclass, &&op_unsupported,
            /*  90 */ &&op_newcatch, &&op_skip, &&op_skip,
            /*  93 */ &&op_findproperty, &&op_findproperty, &&op_finddef,
            /*  96 */ &&op_getlex, &&op_setproperty, &&op_getlocal,
            /*  99 */ &&op_setlocal, &&op_getglobalscope, &&op_getscopeobject,
            /* 102 */ &&op_getproperty, &&op_getouterscope, &&op_initproperty,
            /* 105 */ &&op_dup, &&op_deleteproperty, &&op_pop,
            /* 108 */ &&op_getslot, &&op_setslot, &&op_getglobalslot,
            /* 111 */ &&op_setglobalslot, &&op_convert_s, &&op_unsupported,
            /* 114 */ &&op_esc_xattr, &&op_convert_i, &&op_convert_u,
            /* 117 */ &&op_convert_d, &&op_convert_b, &&op_convert_o,
            /* 120 */ &&op_checkfilter, &&op_add_int, &&op_subtract_int,
            /* 123 */ &&op_multiply_int, &&op_add_number, &&op_subtract_number,
            /* 126 */ &&op_multiply_number, &&op_divide_number, &&op_coerce,
            /* 129 */ &&op_skip, &&op_skip, &&op_skip,
            /* 132 */ &&op_skip, &&op_coerce_s, &&op_astype,
            /* 135 */ &&op_typelate, &&op_skip, &&op_coerce_o,
            /* 138 */ &&op_ifnlt_int, &&op_ifnle_int, &&op_ifngt_int,
            /* 141 */ &&op_ifnge_int, &&op_ifeq_int, &&op_ifge_int,
            /* 144 */ &&op_negate, &&op_increment, &&op_inclocal,
            /* 147 */ &&op_decrement, &&op_declocal, &&op_typeof,
            /* 150 */ &&op_not, &&op_bitnot, &&op_increment_int,
            /* 153 */ &&op_decrement_int, &&op_skip, &&op_add_d,
            /* 156 */ &&op_ifgt_int, &&op_ifle_int, &&op_iflt_int,
            /* 159 */ &&op_ifne_int, &&op_add, &&op_arith,
            /* 162 */ &&op_arith, &&op_arith, &&op_arith,
            /* 165 */ &&op_lshift, &&op_rshift, &&op_urshift,
            /* 168 */ &&op_bitand, &&op_bitor, &&op_bitxor,
            /* 171 */ &&op_compare, &&op_compare, &&op_compare,
            /* 174 */ &&op_compare, &&op_compare, &&op_compare,
            /* 177 */ &&op_instanceof, &&op_astype, &&op_typelate,
            /* 180 */ &&op_in, &&op_skip, &&op_getslot,
            /* 183 */ &&op_setslot, &&op_setslot, &&op_skip,
            /* 186 */ &&op_skip, &&op_skip, &&op_ifgt_number,
            /* 189 */ &&op_ifle_number, &&op_iflt_number, &&op_ifne_number,
            /* 192 */ &&op_increment_i, &&op_decrement_i, &&op_inclocal_int,
            /* 195 */ &&op_declocal_int, &&op_negate_i, &&op_add_int,
            /* 198 */ &&op_subtract_int, &&op_multiply_int, &&op_ifnlt_number,
            /* 201 */ &&op_ifnle_number, &&op_ifngt_number, &&op_ifnge_number,
            /* 204 */ &&op_ifeq_number, &&op_ifge_number, &&op_skip,
            /* 207 */ &&op_skip, &&op_getlocal0, &&op_getlocal1,
            /* 210 */ &&op_getlocal2, &&op_getlocal3, &&op_setlocal0,
            /* 213 */ &&op_setlocal1, &&op_setlocal2, &&op_setlocal3,
            /* 216 */ &&op_skip, &&op_skip, &&op_skip,
            /* 219 */ &&op_skip, &&op_skip, &&op_skip,
            /* 222 */ &&op_skip, &&op_skip, &&op_skip,
            /* 225 */ &&op_skip, &&op_skip, &&op_skip,
            /* 228 */ &&op_skip, &&op_skip, &&op_skip,
            /* 231 */ &&op_skip, &&op_skip, &&op_skip,
            /* 234 */ &&op_skip, &&op_skip, &&op_skip,
            /* 237 */ &&op_skip, &&op_skip, &&op_debug,
            /* 240 */ &&op_debugline, &&op_debugline, &&op_debugline,
            /* 243 */ &&op_skip, &&op_skip, &&op_skip,
            /* 246 */ &&op_skip, &&op_skip, &&op_skip,
            /* 249 */ &&op_skip, &&op_skip, &&op_skip,
            /* 252 */ &&op_skip, &&op_skip, &&op_skip,
            /* 255 */ &&op_skip, &&op_skip, &&op_skip,
            /* 258 */ &&op_skip, &&op_skip, &&op_skip,
            /* 261 */ &&op_skip, &&op_skip, &&op_skip,
            /* 264 */ &&op_skip, &&op_skip, &&op_skip,
            /* 267 */ &&op_skip, &&op_skip, &&op_skip,
            /* 270 */ &&op_skip, &&op_skip, &&op_skip,
            /* 273 */ &&op_skip, &&op_skip, &&op_skip,
            /* 276 */ &&op_skip, &&op_skip, &&op_skip,
            /* 279 */ &&op_skip, &&op_skip, &&op_skip,
            /* 282 */ &&op_skip, &&op_skip, &&op_skip,
            /* 285 */ &&op_skip, &&op_skip, &&op_skip,
            /* 288 */ &&op_skip, &&op_skip, &&op_skip,
            /* 291 */ &&op_skip, &&op_skip, &&op_skip,
            /* 294 */ &&op_skip, &&op_skip, &&op_skip,
            /* 297 */ &&op_skip, &&op_skip, &&op_skip,
            /* 300 */ &&op_guarded_get, &&op_guarded_set, &&op_guarded_set,
            /* 303 */ &&op_guarded_call, &&op_guarded_call, &&op_fused_ifnlt_int,
            /* 306 */ &&op_fused_ifnle_int, &&op_fused_ifngt_int, &&op_fused_ifnge_int,
            /* 309 */ &&op_fused_ifeq_int, &&op_fused_ifge_int, &&op_fused_ifgt_int,
            /* 312 */ &&op_fused_ifle_int, &&op_fused_iflt_int, &&op_fused_ifne_int,
            /* 315 */ &&op_fused_ifgt_number, &&op_fused_ifle_number, &&op_fused_iflt_number,
            /* 318 */ &&op_fused_ifne_number, &&op_fused_ifnlt_number, &&op_fused_ifnle_number,
            /* 321 */ &&op_fused_ifngt_number, &&op_fused_ifnge_number, &&op_fused_ifeq_number,
            /* 324 */ &&op_fused_ifge_number, &&op_store_add_int, &&op_store_subtract_int,
            /* 327 */ &&op_store_multiply_int, &&op_store_add_number, &&op_store_subtract_number,
            /* 330 */ &&op_store_multiply_number, &&op_store_divide_number, &&op_store_lshift,
            /* 333 */ &&op_store_rshift, &&op_store_urshift, &&op_store_bitand,
            /* 336 */ &&op_store_bitor, &&op_store_bitxor, &&op_store_add_i,
            /* 339 */ &&op_store_subtract_i, &&op_store_multiply_i, &&op_pushdouble_bits,
            /* 342 */ &&op_local_number, &&op_double_add, &&op_double_subtract,
            /* 345 */ &&op_double_multiply, &&op_double_divide, &&op_local_dup_get,
            /* 348 */ &&op_local_guarded_get,
        };
        static_assert(sizeof(Handlers) / sizeof(Handlers[0]) == TableSize);


#define ORV_SYNC() (Operands.TopPointer() = sp)
#define ORV_RELOAD() (sp = Operands.GetTop())
        // An operation out of line: it sees the stack through Operands.
#define ORV_OUT(...)                                                                               \
    do {                                                                                           \
        ORV_SYNC();                                                                                \
        __VA_ARGS__;                                                                               \
        ORV_RELOAD();                                                                              \
    } while (0)
#define ORV_DISPATCH()                                                                             \
    do {                                                                                           \
        op = uint32_t(*pc);                                                                        \
        if (op >= TableSize) goto op_skip;                                                         \
        goto* Handlers[op];                                                                        \
    } while (0)
#define ORV_NEXT(words)                                                                            \
    do {                                                                                           \
        pc += (words);                                                                             \
        ORV_DISPATCH();                                                                            \
    } while (0)
        // Searches the handlers for the pending exception raised before pc; unwinds the frame
        // when none takes it.
#define ORV_FAIL()                                                                                 \
    do {                                                                                           \
        int64_t target_;                                                                           \
        ORV_OUT(target_ = FindExceptionHandler(uint64_t(pc - base), *frame));                      \
        if (target_ < 0) goto unwind;                                                              \
        pc = base + target_;                                                                       \
        /* A handler that throws into itself loops without a branch: the catch spends time too. */ \
        if (--ClockCountdown == 0 && ClockRanOut()) goto timeout;                                  \
        ORV_DISPATCH();                                                                            \
    } while (0)
#define ORV_CHECK()                                                                                \
    do {                                                                                           \
        if (ExceptionPending) ORV_FAIL();                                                          \
    } while (0)
        // After an operation that may have pushed a frame: switch to it.
#define ORV_CALLED()                                                                               \
    do {                                                                                           \
        ORV_CHECK();                                                                               \
        if (Frames.GetFrameCount() > frameCount) {                                                 \
            frame->pResume = pc;                                                                   \
            ++owned;                                                                               \
            goto enter_frame;                                                                      \
        }                                                                                          \
        ORV_DISPATCH();                                                                            \
    } while (0)
#define ORV_JUMP(target)                                                                           \
    do {                                                                                           \
        pc = (target);                                                                             \
        if (InstructionBudget >= 0 && --InstructionBudget < 0) {                                   \
            InstructionBudget = 0;                                                                 \
            goto timeout;                                                                          \
        }                                                                                          \
        if (--ClockCountdown == 0 && ClockRanOut()) goto timeout;                                  \
        ORV_DISPATCH();                                                                            \
    } while (0)
        // A branch on two proven operands of kind want; another pair takes the generic branch.
#define ORV_TYPED_BRANCH(label, want, type, read, generic, condition)                              \
    label : {                                                                                      \
        if (sp->GetKind() != (want) || sp[-1].GetKind() != (want)) {                               \
            op = (generic);                                                                        \
            goto generic_branch;                                                                   \
        }                                                                                          \
        const type x = sp[-1].read();                                                              \
        const type y = sp->read();                                                                 \
        sp -= 2;                                                                                   \
        pc += 2;                                                                                   \
        if (condition) ORV_JUMP(pc + int64_t(pc[-1]));                                             \
        ORV_DISPATCH();                                                                            \
    }
#define ORV_INT_BRANCH(label, generic, condition)                                                  \
    ORV_TYPED_BRANCH(label, K::Kind_Int, int32_t, GetInt32, generic, condition)
#define ORV_NUMBER_BRANCH(label, generic, condition)                                               \
    ORV_TYPED_BRANCH(label, K::Kind_Number, double, GetNumber, generic, condition)

        if (ExceptionPending) ORV_FAIL();
        // Recursion without loops spends the time too: each frame start or resume counts.
        if (--ClockCountdown == 0 && ClockRanOut()) goto timeout;
        ORV_DISPATCH();

        // ---- branches ----
    generic_branch: {
        bool taken = false;
        ORV_OUT(taken = BranchTaken(*this, op, sp[-1], *sp));
        sp->SetUndefined();
        sp[-1].SetUndefined();
        sp -= 2;
        pc += 2;
        ORV_CHECK();
        if (taken) ORV_JUMP(pc + int64_t(pc[-1]));
        ORV_DISPATCH();
    }
        ORV_INT_BRANCH(op_ifge_int, 24, x >= y)
        ORV_INT_BRANCH(op_ifgt_int, 23, x > y)
        ORV_INT_BRANCH(op_ifle_int, 22, x <= y)
        ORV_INT_BRANCH(op_iflt_int, 21, x < y)
        ORV_INT_BRANCH(op_ifeq_int, 19, x == y)
        ORV_INT_BRANCH(op_ifne_int, 20, x != y)
        ORV_INT_BRANCH(op_ifnlt_int, 12, x >= y)
        ORV_INT_BRANCH(op_ifnle_int, 13, x > y)
        ORV_INT_BRANCH(op_ifngt_int, 14, x <= y)
        ORV_INT_BRANCH(op_ifnge_int, 15, x < y)
        ORV_NUMBER_BRANCH(op_ifgt_number, 23, x > y)
        ORV_NUMBER_BRANCH(op_ifle_number, 22, x <= y)
        ORV_NUMBER_BRANCH(op_iflt_number, 21, x < y)
        ORV_NUMBER_BRANCH(op_ifge_number, 24, x >= y)
        ORV_NUMBER_BRANCH(op_ifnlt_number, 12, !(x < y))
        ORV_NUMBER_BRANCH(op_ifnle_number, 13, !(x <= y))
        ORV_NUMBER_BRANCH(op_ifngt_number, 14, !(x > y))
        ORV_NUMBER_BRANCH(op_ifnge_number, 15, !(x >= y))
        ORV_NUMBER_BRANCH(op_ifeq_number, 19, x == y)
        ORV_NUMBER_BRANCH(op_ifne_number, 20, !(x == y))
        // A fused loop test: the two registers compared in place. Operands of other kinds run the
        // three instructions one by one, starting with the first getlocal.
#define ORV_LOCALS_BRANCH(label, want, type, read, condition)                                      \
    label : {                                                                                      \
        const ScriptValue& a = regs[*pc >> 32];                                                    \
        const ScriptValue& b = regs[uint32_t(pc[1]) - 208];                                        \
        if (a.GetKind() != (want) || b.GetKind() != (want)) {                                      \
            sp[1].AssignOtherUnsafe(a);                                                            \
            ++sp;                                                                                  \
            ORV_NEXT(1);                                                                           \
        }                                                                                          \
        const type x = a.read();                                                                   \
        const type y = b.read();                                                                   \
        pc += 4;                                                                                   \
        if (condition) ORV_JUMP(pc + int64_t(pc[-1]));                                             \
        ORV_DISPATCH();                                                                            \
    }
        ORV_LOCALS_BRANCH(op_fused_ifnlt_int, K::Kind_Int, int32_t, GetInt32, x >= y)
        ORV_LOCALS_BRANCH(op_fused_ifnle_int, K::Kind_Int, int32_t, GetInt32, x > y)
        ORV_LOCALS_BRANCH(op_fused_ifngt_int, K::Kind_Int, int32_t, GetInt32, x <= y)
        ORV_LOCALS_BRANCH(op_fused_ifnge_int, K::Kind_Int, int32_t, GetInt32, x < y)
        ORV_LOCALS_BRANCH(op_fused_ifeq_int, K::Kind_Int, int32_t, GetInt32, x == y)
        ORV_LOCALS_BRANCH(op_fused_ifge_int, K::Kind_Int, int32_t, GetInt32, x >= y)
        ORV_LOCALS_BRANCH(op_fused_ifgt_int, K::Kind_Int, int32_t, GetInt32, x > y)
        ORV_LOCALS_BRANCH(op_fused_ifle_int, K::Kind_Int, int32_t, GetInt32, x <= y)
        ORV_LOCALS_BRANCH(op_fused_iflt_int, K::Kind_Int, int32_t, GetInt32, x < y)
        ORV_LOCALS_BRANCH(op_fused_ifne_int, K::Kind_Int, int32_t, GetInt32, x != y)
        ORV_LOCALS_BRANCH(op_fused_ifgt_number, K::Kind_Number, double, GetNumber, x > y)
        ORV_LOCALS_BRANCH(op_fused_ifle_number, K::Kind_Number, double, GetNumber, x <= y)
        ORV_LOCALS_BRANCH(op_fused_iflt_number, K::Kind_Number, double, GetNumber, x < y)
        ORV_LOCALS_BRANCH(op_fused_ifne_number, K::Kind_Number, double, GetNumber, !(x == y))
        ORV_LOCALS_BRANCH(op_fused_ifnlt_number, K::Kind_Number, double, GetNumber, !(x < y))
        ORV_LOCALS_BRANCH(op_fused_ifnle_number, K::Kind_Number, double, GetNumber, !(x <= y))
        ORV_LOCALS_BRANCH(op_fused_ifngt_number, K::Kind_Number, double, GetNumber, !(x > y))
        ORV_LOCALS_BRANCH(op_fused_ifnge_number, K::Kind_Number, double, GetNumber, !(x >= y))
        ORV_LOCALS_BRANCH(op_fused_ifeq_number, K::Kind_Number, double, GetNumber, x == y)
        ORV_LOCALS_BRANCH(op_fused_ifge_number, K::Kind_Number, double, GetNumber, x >= y)
#undef ORV_LOCALS_BRANCH
    op_jump:
        pc += 2;
        ORV_JUMP(pc + int64_t(pc[-1]));
#define ORV_TRUTH_BRANCH(label, jumpWhen)                                                          \
    label : {                                                                                      \
        const bool truth = sp->GetKind() == K::Kind_Boolean ? sp->GetBool() : sp->ToBoolean();     \
        sp->SetUndefined();                                                                        \
        --sp;                                                                                      \
        pc += 2;                                                                                   \
        if (truth == (jumpWhen)) ORV_JUMP(pc + int64_t(pc[-1]));                                   \
        ORV_DISPATCH();                                                                            \
    }
        ORV_TRUTH_BRANCH(op_iftrue, true)
        ORV_TRUTH_BRANCH(op_iffalse, false)
#undef ORV_TRUTH_BRANCH
    op_lookupswitch: {
        const uint64_t highest = pc[2];
        // The index is taken as an int, whatever its kind: true, "1" and 1.7 all select case 1.
        if (sp->GetKind() != K::Kind_Int && sp->GetKind() != K::Kind_UInt) {
            // A failed conversion is raised past the opcode word, as in every other handler.
            ++pc;
            ORV_OUT(ok = sp->ToInt32InPlace());
            if (!ok) ORV_FAIL();
            --pc;
        }
        const int64_t index = sp->GetInt32();
        sp->SetUndefined();
        --sp;
        const int64_t offset = index < 0 || uint64_t(index) > highest ? int64_t(pc[1]) : int64_t(pc[3 + index]);
        ORV_JUMP(pc + offset);
    }

        // ---- stack, constants and locals ----
    op_kill:
        regs[pc[1]].SetUndefined();
        ORV_NEXT(2);
    op_pushnull:
        (++sp)->SetNull();
        ORV_NEXT(1);
    op_pushundefined:
        (++sp)->SetUndefined();
        ORV_NEXT(1);
        // Slots above the top hold nothing counted: pushes of plain values store directly.
    op_pushbyte:
        (++sp)->SetInt32Unsafe(int8_t(uint8_t(pc[1])));
        ORV_NEXT(2);
    op_pushshort:
        (++sp)->SetInt32Unsafe(int16_t(uint16_t(pc[1])));
        ORV_NEXT(2);
    op_pushtrue:
        (++sp)->SetBoolUnsafe(true);
        ORV_NEXT(1);
    op_pushfalse:
        (++sp)->SetBoolUnsafe(false);
        ORV_NEXT(1);
    op_pushnan:
        (++sp)->SetNumberUnsafe(std::nan(""));
        ORV_NEXT(1);
    op_pop:
        sp->SetUndefined();
        --sp;
        ORV_NEXT(1);
    op_dup:
        sp[1].AssignOtherUnsafe(*sp);
        ++sp;
        ORV_NEXT(1);
    op_swap:
        sp->Swap(sp[-1]);
        ORV_NEXT(1);
    op_pushstring: {
        ASStringNode* node = frame->pFile->GetString(int64_t(pc[1]));
        if (node) (++sp)->AssignStringNodeUnsafe(node);
        else (++sp)->SetNull();
        ORV_NEXT(2);
    }
    op_pushint:
        (++sp)->SetInt32Unsafe(frame->pFile->GetData().ConstPool.Ints[size_t(pc[1])]);
        ORV_NEXT(2);
    op_pushuint:
        (++sp)->SetUInt32Unsafe(frame->pFile->GetData().ConstPool.UInts[size_t(pc[1])]);
        ORV_NEXT(2);
    op_pushdouble:
        (++sp)->SetNumberUnsafe(frame->pFile->GetData().ConstPool.GetDouble(uint32_t(pc[1])));
        ORV_NEXT(2);
    op_pushdouble_bits: {
        double value;
        std::memcpy(&value, pc + 1, sizeof value);
        (++sp)->SetNumberUnsafe(value);
        ORV_NEXT(2);
    }
    op_local_number: {
        // getlocal_n, convert_d: an int register pushes its Number, a Number register itself.
        const ScriptValue& r = regs[*pc >> 32];
        if (r.GetFlags() == K::Kind_Int) {
            (++sp)->SetNumberUnsafe(double(r.GetInt32()));
            ORV_NEXT(2);
        }
        sp[1].AssignOtherUnsafe(r);
        ++sp;
        ORV_NEXT(r.GetKind() == K::Kind_Number ? 2 : 1);
    }
        // pushdouble and a typed Number operation: the top Number and the double; another top
        // runs the two one by one.
#define ORV_DOUBLE_ARITH(label, expression)                                                        \
    label : {                                                                                      \
        double y;                                                                                  \
        std::memcpy(&y, pc + 1, sizeof y);                                                         \
        if (sp->GetKind() != K::Kind_Number) {                                                     \
            (++sp)->SetNumberUnsafe(y);                                                            \
            ORV_NEXT(2);                                                                           \
        }                                                                                          \
        const double x = sp->GetNumber();                                                          \
        sp->SetNumberUnsafe(expression);                                                           \
        ORV_NEXT(3);                                                                               \
    }
        ORV_DOUBLE_ARITH(op_double_add, x + y)
        ORV_DOUBLE_ARITH(op_double_subtract, x - y)
        ORV_DOUBLE_ARITH(op_double_multiply, x * y)
        ORV_DOUBLE_ARITH(op_double_divide, x / y)
#undef ORV_DOUBLE_ARITH
        // getlocal, dup, getproperty: a site hit pushes the object and its property; anything
        // else runs the three one by one.
    op_local_dup_get: {
        const uint64_t word = *pc;
        const uint64_t length = (word >> 63) + 1;
        const ScriptValue& object = regs[uint32_t(word >> 32) & 0x7FFFFFFF];
        if (const ScriptValue* value = Ops::SiteDynamicHit(*frame->pCode, uint64_t(pc + length + 3 - base), object)) {
            sp[1].AssignOtherUnsafe(object);
            sp[2].AssignOtherUnsafe(*value);
            sp += 2;
            ORV_NEXT(length + 3);
        }
        sp[1].AssignOtherUnsafe(object);
        ++sp;
        ORV_NEXT(length);
    }
        // getlocal and the guarded slot read: a plain slot of the register's object is pushed.
    op_local_guarded_get: {
        const uint64_t word = *pc;
        const uint64_t length = (word >> 63) + 1;
        const ScriptValue& object = regs[uint32_t(word >> 32) & 0x7FFFFFFF];
        ScriptObject* target = nullptr;
        ScriptSlotRecord* record = Ops::GuardedSlotOf(object, pc[length + 2], pc[length + 3], target);
        if (record && Ops::ReadPlainSlot(*record, *target, sp[1])) {
            ++sp;
            ORV_NEXT(length + 4);
        }
        sp[1].AssignOtherUnsafe(object);
        ++sp;
        ORV_NEXT(length);
    }
    op_pushnamespace: {
        instance::Namespace* ns = frame->pFile->GetNamespace(int64_t(pc[1]));
        pc += 2;
        if (!ns) {
            ORV_OUT(Ops::OutOfMemory(*this));
            ORV_FAIL();
        }
        (++sp)->AssignNamespaceUnsafe(ns);
        ORV_DISPATCH();
    }
    op_getlocal: {
        // A plain strong object (a receiver kept in a register, mostly) has its count raised
        // here, without the value's out-of-line step.
        const ScriptValue& r = regs[pc[1]];
        const uint64_t word = r.GetPrimaryBits() & ~uint64_t(1);
        sp[1].CopyWordsUnsafe(r);
        if (r.GetFlags() == K::Kind_Object && word) reinterpret_cast<ScriptCollectable*>(uintptr_t(word))->AddRef();
        else sp[1].AddRef();
        ++sp;
        ORV_NEXT(2);
    }
    op_getlocal0:
        sp[1].AssignOtherUnsafe(regs[0]);
        ++sp;
        ORV_NEXT(1);
    op_getlocal1:
        sp[1].AssignOtherUnsafe(regs[1]);
        ++sp;
        ORV_NEXT(1);
    op_getlocal2:
        sp[1].AssignOtherUnsafe(regs[2]);
        ++sp;
        ORV_NEXT(1);
    op_getlocal3:
        sp[1].AssignOtherUnsafe(regs[3]);
        ++sp;
        ORV_NEXT(1);
    op_setlocal:
        regs[pc[1]].PickOther(*sp);
        --sp;
        ORV_NEXT(2);
    op_setlocal0:
        regs[0].PickOther(*sp);
        --sp;
        ORV_NEXT(1);
    op_setlocal1:
        regs[1].PickOther(*sp);
        --sp;
        ORV_NEXT(1);
    op_setlocal2:
        regs[2].PickOther(*sp);
        --sp;
        ORV_NEXT(1);
    op_setlocal3:
        regs[3].PickOther(*sp);
        --sp;
        ORV_NEXT(1);
    op_getglobalscope:
        sp[1].AssignOtherUnsafe(Ops::GlobalScopeOf(*this, *frame));
        ++sp;
        sp->SetFlags(sp->GetFlags() & ~WithScopeFlag);
        ORV_NEXT(1);
    op_getscopeobject: {
        const size_t at = frame->ScopeBase + size_t(pc[1]);
        pc += 2;
        if (at >= Scopes.GetSize()) {
            ORV_OUT(ThrowVerifyError(ScriptError(1019, *this)));
            ORV_FAIL();
        }
        sp[1].AssignOtherUnsafe(Scopes[at]);
        ++sp;
        sp->SetFlags(sp->GetFlags() & ~WithScopeFlag);
        ORV_DISPATCH();
    }
    op_pushscope:
        pc += 1;
        ORV_OUT(ok = Ops::PushScope(*this, op == 28));
        if (!ok) ORV_FAIL();
        ORV_DISPATCH();
    op_popscope:
        if (Scopes.GetSize() > frame->ScopeBase) Scopes.Pop(1);
        ORV_NEXT(1);

        // ---- arithmetic ----
        // Two ints (a generic form converts first); the result is an int.
#define ORV_INT_BINARY(label, expression)                                                          \
    label : {                                                                                      \
        ++pc;                                                                                      \
        if (sp->GetKind() != K::Kind_Int || sp[-1].GetKind() != K::Kind_Int) {                     \
            ORV_OUT(ok = sp->ToInt32InPlace() && sp[-1].ToInt32InPlace());                         \
            if (!ok) ORV_FAIL();                                                                   \
        }                                                                                          \
        const uint32_t x = uint32_t(sp[-1].GetInt32());                                            \
        const uint32_t y = uint32_t(sp->GetInt32());                                               \
        --sp;                                                                                      \
        sp->SetInt32Unsafe(int32_t(expression));                                                   \
        ORV_DISPATCH();                                                                            \
    }
        ORV_INT_BINARY(op_add_int, x + y)
        ORV_INT_BINARY(op_subtract_int, x - y)
        ORV_INT_BINARY(op_multiply_int, x * y)
#undef ORV_INT_BINARY
        // Two proven Numbers; another pair takes the generic operation.
#define ORV_NUMBER_BINARY(label, expression, generic)                                              \
    label : {                                                                                      \
        ++pc;                                                                                      \
        if (sp->GetKind() != K::Kind_Number || sp[-1].GetKind() != K::Kind_Number) goto generic;   \
        const double x = sp[-1].GetNumber();                                                       \
        const double y = sp->GetNumber();                                                          \
        --sp;                                                                                      \
        sp->SetNumberUnsafe(expression);                                                           \
        ORV_DISPATCH();                                                                            \
    }
        ORV_NUMBER_BINARY(op_add_number, x + y, generic_add)
        ORV_NUMBER_BINARY(op_subtract_number, x - y, generic_arith)
        ORV_NUMBER_BINARY(op_multiply_number, x * y, generic_arith)
        ORV_NUMBER_BINARY(op_divide_number, x / y, generic_arith)
#undef ORV_NUMBER_BINARY
        // A fused store of a typed result: the operation's result goes to the register. Operands
        // of other kinds run the operation's own handler, then the setlocal.
#define ORV_STORE(label, original, test, type, read, set, expression)                             \
    label : {                                                                                      \
        if (!(test)) {                                                                             \
            op = (original);                                                                       \
            goto* Handlers[original];                                                              \
        }                                                                                          \
        const type x = type(sp[-1].read());                                                        \
        const type y = type(sp->read());                                                           \
        ScriptValue& r = regs[*pc >> 32];                                                          \
        r.Release();                                                                               \
        r.set(expression);                                                                         \
        sp -= 2;                                                                                   \
        ORV_NEXT(2);                                                                               \
    }
#define ORV_INTS (sp->GetKind() == K::Kind_Int && sp[-1].GetKind() == K::Kind_Int)
#define ORV_NUMBERS (sp->GetKind() == K::Kind_Number && sp[-1].GetKind() == K::Kind_Number)
#define ORV_INTEGRALS (uint32_t(sp->GetKind()) - K::Kind_Int <= 1 && uint32_t(sp[-1].GetKind()) - K::Kind_Int <= 1)
        ORV_STORE(op_store_add_int, 121, ORV_INTS, uint32_t, GetInt32, SetInt32Unsafe, int32_t(x + y))
        ORV_STORE(op_store_subtract_int, 122, ORV_INTS, uint32_t, GetInt32, SetInt32Unsafe, int32_t(x - y))
        ORV_STORE(op_store_multiply_int, 123, ORV_INTS, uint32_t, GetInt32, SetInt32Unsafe, int32_t(x * y))
        ORV_STORE(op_store_add_number, 124, ORV_NUMBERS, double, GetNumber, SetNumberUnsafe, x + y)
        ORV_STORE(op_store_subtract_number, 125, ORV_NUMBERS, double, GetNumber, SetNumberUnsafe, x - y)
        ORV_STORE(op_store_multiply_number, 126, ORV_NUMBERS, double, GetNumber, SetNumberUnsafe, x * y)
        ORV_STORE(op_store_divide_number, 127, ORV_NUMBERS, double, GetNumber, SetNumberUnsafe, x / y)
        ORV_STORE(op_store_lshift, 165, ORV_INTEGRALS, uint32_t, GetInt32, SetInt32Unsafe, int32_t(x << (y & 31)))
        ORV_STORE(op_store_rshift, 166, ORV_INTEGRALS, uint32_t, GetInt32, SetInt32Unsafe, int32_t(x) >> (y & 31))
        ORV_STORE(op_store_urshift, 167, ORV_INTEGRALS, uint32_t, GetInt32, SetUInt32Unsafe, x >> (y & 31))
        ORV_STORE(op_store_bitand, 168, ORV_INTEGRALS, uint32_t, GetInt32, SetInt32Unsafe, int32_t(x & y))
        ORV_STORE(op_store_bitor, 169, ORV_INTEGRALS, uint32_t, GetInt32, SetInt32Unsafe, int32_t(x | y))
        ORV_STORE(op_store_bitxor, 170, ORV_INTEGRALS, uint32_t, GetInt32, SetInt32Unsafe, int32_t(x ^ y))
        ORV_STORE(op_store_add_i, 197, ORV_INTS, uint32_t, GetInt32, SetInt32Unsafe, int32_t(x + y))
        ORV_STORE(op_store_subtract_i, 198, ORV_INTS, uint32_t, GetInt32, SetInt32Unsafe, int32_t(x - y))
        ORV_STORE(op_store_multiply_i, 199, ORV_INTS, uint32_t, GetInt32, SetInt32Unsafe, int32_t(x * y))
#undef ORV_STORE
#undef ORV_INTS
#undef ORV_NUMBERS
#undef ORV_INTEGRALS
    op_add:
        ++pc;
    generic_add: {
        // The sum goes out of scope before the next handler is entered.
        {
            ScriptValue sum;
            ORV_OUT(ok = ScriptValue::Add(*this, sum, sp[-1], *sp));
            sp->SetUndefined();
            --sp;
            if (ok) sp->Pick(sum);
        }
        if (!ok) ORV_FAIL();
        ORV_DISPATCH();
    }
    op_add_d: {
        ++pc;
        ORV_OUT(ok = sp[-1].ToNumberInPlace() && sp->ToNumberInPlace());
        if (!ok) ORV_FAIL();
        const double y = sp->GetNumber();
        --sp;
        sp->SetNumber(sp->GetNumber() + y);
        ORV_DISPATCH();
    }
    op_arith:
        ++pc;
    generic_arith: {
        const uint32_t kind = op == 125 ? 161 : op == 126 ? 162 : op == 127 ? 163 : op;
        ORV_OUT(ok = sp[-1].ToNumberInPlace() && sp->ToNumberInPlace());
        if (!ok) ORV_FAIL();
        const double x = sp[-1].GetNumber();
        const double y = sp->GetNumber();
        --sp;
        sp->SetNumber(kind == 161 ? x - y : kind == 162 ? x * y : kind == 163 ? x / y : std::fmod(x, y));
        ORV_DISPATCH();
    }
        // ints and uints convert by their bits; anything else through the conversions.
#define ORV_BITS_BINARY(label, unsignedLeft, store)                                                \
    label : {                                                                                      \
        ++pc;                                                                                      \
        if (uint32_t(sp->GetKind()) - K::Kind_Int > 1 || uint32_t(sp[-1].GetKind()) - K::Kind_Int > 1) { \
            /* Left before right: a valueOf of each may show the order. */                         \
            ORV_OUT(ok = ((unsignedLeft) ? sp[-1].ToUInt32InPlace() : sp[-1].ToInt32InPlace()) &&  \
                         sp->ToUInt32InPlace());                                                   \
            if (!ok) ORV_FAIL();                                                                   \
        }                                                                                          \
        const uint32_t x = uint32_t(sp[-1].GetInt32());                                            \
        const uint32_t y = uint32_t(sp->GetInt32());                                               \
        --sp;                                                                                      \
        store;                                                                                     \
        ORV_DISPATCH();                                                                            \
    }
        ORV_BITS_BINARY(op_lshift, false, sp->SetInt32Unsafe(int32_t(x << (y & 31))))
        ORV_BITS_BINARY(op_rshift, false, sp->SetInt32Unsafe(int32_t(x) >> (y & 31)))
        ORV_BITS_BINARY(op_urshift, true, sp->SetUInt32Unsafe(x >> (y & 31)))
        ORV_BITS_BINARY(op_bitand, false, sp->SetInt32Unsafe(int32_t(x & y)))
        ORV_BITS_BINARY(op_bitor, false, sp->SetInt32Unsafe(int32_t(x | y)))
        ORV_BITS_BINARY(op_bitxor, false, sp->SetInt32Unsafe(int32_t(x ^ y)))
#undef ORV_BITS_BINARY
    op_compare: {
        ++pc;
        bool result = false;
        int r = 0;
        ORV_SYNC();
        ok = true;
        switch (op) {
        case 171: ok = ScriptValue::AbstractEqual(sp[-1], *sp, result); break;
        case 172: result = ScriptValue::StrictEqual(sp[-1], *sp); break;
        case 173: ok = ScriptValue::AbstractLessThan(sp[-1], *sp, r); result = r == 1; break;
        case 174: ok = ScriptValue::AbstractLessThan(*sp, sp[-1], r); result = r == 2; break;
        case 175: ok = ScriptValue::AbstractLessThan(*sp, sp[-1], r); result = r == 1; break;
        default: ok = ScriptValue::AbstractLessThan(sp[-1], *sp, r); result = r == 2; break;
        }
        ORV_RELOAD();
        sp->SetUndefined();
        --sp;
        if (!ok) ORV_FAIL();
        sp->SetBool(result);
        ORV_DISPATCH();
    }
#define ORV_NUMBER_UNARY(label, expression)                                                        \
    label : {                                                                                      \
        ++pc;                                                                                      \
        if (sp->GetKind() != K::Kind_Number) {                                                     \
            ORV_OUT(ok = sp->ToNumberInPlace());                                                   \
            if (!ok) ORV_FAIL();                                                                   \
        }                                                                                          \
        const double x = sp->GetNumber();                                                          \
        sp->SetNumberUnsafe(expression);                                                           \
        ORV_DISPATCH();                                                                            \
    }
        ORV_NUMBER_UNARY(op_negate, -x)
        ORV_NUMBER_UNARY(op_increment, x + 1)
        ORV_NUMBER_UNARY(op_decrement, x - 1)
#undef ORV_NUMBER_UNARY
    op_not: {
        const bool truth = sp->GetKind() == K::Kind_Boolean ? sp->GetBool() : sp->ToBoolean();
        sp->SetBool(!truth);
        ORV_NEXT(1);
    }
    op_bitnot:
        ++pc;
        ORV_OUT(ok = sp->ToInt32InPlace());
        if (!ok) ORV_FAIL();
        sp->SetInt32(~sp->GetInt32());
        ORV_DISPATCH();
        // The typed forms keep a uint a uint.
#define ORV_INT_UNARY(label, typed, expression)                                                    \
    label : {                                                                                      \
        ++pc;                                                                                      \
        if ((typed) && sp->GetKind() == K::Kind_UInt) {                                            \
            const uint32_t x = sp->GetUInt32();                                                    \
            sp->SetUInt32Unsafe(expression);                                                       \
            ORV_DISPATCH();                                                                        \
        }                                                                                          \
        if (sp->GetKind() != K::Kind_Int) {                                                        \
            ORV_OUT(ok = sp->ToInt32InPlace());                                                    \
            if (!ok) ORV_FAIL();                                                                   \
        }                                                                                          \
        const uint32_t x = uint32_t(sp->GetInt32());                                               \
        sp->SetInt32Unsafe(int32_t(expression));                                                   \
        ORV_DISPATCH();                                                                            \
    }
        ORV_INT_UNARY(op_increment_int, true, x + 1)
        ORV_INT_UNARY(op_decrement_int, true, x - 1)
        ORV_INT_UNARY(op_increment_i, false, x + 1)
        ORV_INT_UNARY(op_decrement_i, false, x - 1)
        ORV_INT_UNARY(op_negate_i, false, 0u - x)
#undef ORV_INT_UNARY
#define ORV_NUMBER_LOCAL(label, delta)                                                             \
    label : {                                                                                      \
        ScriptValue& r = regs[pc[1]];                                                              \
        pc += 2;                                                                                   \
        if (r.GetKind() != K::Kind_Number) {                                                       \
            ORV_OUT(ok = r.ToNumberInPlace());                                                     \
            if (!ok) ORV_FAIL();                                                                   \
        }                                                                                          \
        r.SetNumber(r.GetNumber() + (delta));                                                      \
        ORV_DISPATCH();                                                                            \
    }
        ORV_NUMBER_LOCAL(op_inclocal, 1)
        ORV_NUMBER_LOCAL(op_declocal, -1)
#undef ORV_NUMBER_LOCAL
#define ORV_INT_LOCAL(label, delta)                                                                \
    label : {                                                                                      \
        ScriptValue& r = regs[pc[1]];                                                              \
        pc += 2;                                                                                   \
        if (r.GetKind() != K::Kind_Int) {                                                          \
            ORV_OUT(ok = r.ToInt32InPlace());                                                      \
            if (!ok) ORV_FAIL();                                                                   \
        }                                                                                          \
        r.SetInt32Unsafe(int32_t(uint32_t(r.GetInt32()) + (delta)));                               \
        ORV_DISPATCH();                                                                            \
    }
        ORV_INT_LOCAL(op_inclocal_int, 1u)
        ORV_INT_LOCAL(op_declocal_int, ~0u)
#undef ORV_INT_LOCAL
#define ORV_UINT_LOCAL(label, delta)                                                               \
    label : {                                                                                      \
        ScriptValue& r = regs[pc[1]];                                                              \
        pc += 2;                                                                                   \
        if (r.GetKind() == K::Kind_UInt) {                                                         \
            r.SetUInt32(r.GetUInt32() + uint32_t(delta));                                          \
            ORV_DISPATCH();                                                                        \
        }                                                                                          \
        /* The fused getlocal, increment, convert_u, setlocal it stands for. */                    \
        ORV_OUT(ok = r.ToNumberInPlace());                                                         \
        if (!ok) ORV_FAIL();                                                                       \
        r.SetNumber(r.GetNumber() + (delta));                                                      \
        ORV_OUT(ok = r.ToUInt32InPlace());                                                         \
        if (!ok) ORV_FAIL();                                                                       \
        ORV_DISPATCH();                                                                            \
    }
        ORV_UINT_LOCAL(op_inclocal_uint, 1)
        ORV_UINT_LOCAL(op_declocal_uint, -1)
#undef ORV_UINT_LOCAL

        // ---- conversions and types ----
    op_convert_s:
        ++pc;
        ORV_OUT(ok = sp->ToStringInPlace(Strings));
        if (!ok) ORV_FAIL();
        ORV_DISPATCH();
    op_convert_i:
        ++pc;
        if (sp->GetKind() != K::Kind_Int) {
            ORV_OUT(ok = sp->ToInt32InPlace());
            if (!ok) ORV_FAIL();
        }
        ORV_DISPATCH();
    op_convert_u:
        ++pc;
        if (sp->GetKind() != K::Kind_UInt) {
            ORV_OUT(ok = sp->ToUInt32InPlace());
            if (!ok) ORV_FAIL();
        }
        ORV_DISPATCH();
    op_convert_d:
        ++pc;
        if (sp->GetKind() != K::Kind_Number) {
            // A plain int needs no call.
            if (sp->GetFlags() == K::Kind_Int) {
                sp->SetNumberUnsafe(double(sp->GetInt32()));
                ORV_DISPATCH();
            }
            ORV_OUT(ok = sp->ToNumberInPlace());
            if (!ok) ORV_FAIL();
        }
        ORV_DISPATCH();
    op_convert_b:
        sp->SetBool(sp->ToBoolean());
        ORV_NEXT(1);
    op_convert_o:
        ++pc;
        if (IsNullish(*sp)) {
            ORV_OUT(ReceiverOk(*this, *sp));
            ORV_FAIL();
        }
        ORV_DISPATCH();
    op_coerce_o:
        // The coercion to Object: undefined becomes null, anything else stays.
        ++pc;
        if (sp->IsUndefined()) sp->SetNull();
        ORV_DISPATCH();
    op_coerce_s:
        ++pc;
        if (IsNullish(*sp)) {
            sp->SetNull();
            ORV_DISPATCH();
        }
        ORV_OUT(ok = sp->ToStringInPlace(Strings));
        if (!ok) ORV_FAIL();
        ORV_DISPATCH();
    op_coerce:
        pc += 2;
        ORV_OUT(ok = Ops::Coerce(*this, *frame->pFile, pc[-1]));
        if (!ok) ORV_FAIL();
        ORV_DISPATCH();
    op_astype:
        pc += 2;
        ORV_OUT(ok = Ops::AsType(*this, *frame->pFile, pc[-1], op == 178));
        if (!ok) ORV_FAIL();
        ORV_DISPATCH();
    op_typelate:
        ++pc;
        ORV_OUT(ok = Ops::TypeLate(*this, op == 179));
        if (!ok) ORV_FAIL();
        ORV_DISPATCH();
    op_instanceof:
        ++pc;
        ORV_OUT(ok = Ops::InstanceOf(*this));
        if (!ok) ORV_FAIL();
        ORV_DISPATCH();
    op_in:
        ++pc;
        ORV_OUT(ok = Ops::In(*this));
        if (!ok) ORV_FAIL();
        ORV_DISPATCH();
    op_typeof:
        ++pc;
        ORV_OUT(ok = Ops::TypeOf(*this));
        if (!ok) ORV_FAIL();
        ORV_DISPATCH();
    op_checkfilter:
        ++pc;
        ORV_OUT(ok = Ops::CheckFilter(*this));
        if (!ok) ORV_FAIL();
        ORV_DISPATCH();
    op_esc_xattr:
        ++pc;
        ORV_OUT(ok = Ops::EscapeAttribute(*this));
        if (!ok) ORV_FAIL();
        ORV_DISPATCH();
    op_unsupported:
        pc += op == 89 ? 2 : 1;
        ORV_OUT(ThrowVerifyError(ScriptError(ScriptError::MethodNotImplemented, *this)));
        ORV_FAIL();

        // ---- properties, slots, scopes ----
    op_getproperty:
        pc += 2;
        if (const ScriptValue* value = Ops::SiteDynamicHit(*frame->pCode, uint64_t(pc - base), *sp)) {
            // Copied above the top first (that slot is free: every frame has one spare):
            // the receiver's release may free the table that holds the value.
            sp[1].AssignOtherUnsafe(*value);
            sp->Pick(sp[1]);
            ORV_DISPATCH();
        }
        ORV_OUT(ok = Ops::GetPropertyAt(*this, *frame->pFile, pc[-1], *frame->pCode, uint64_t(pc - base)));
        if (!ok) ORV_FAIL();
        ORV_CALLED();
    op_setproperty:
        pc += 2;
        if (ScriptValue* slot = Ops::SiteDynamicHit(*frame->pCode, uint64_t(pc - base), sp[-1])) {
            // The stack still holds the receiver, so the store cannot free its table.
            slot->Pick(*sp);
            sp[-1].SetUndefined();
            sp -= 2;
            ORV_DISPATCH();
        }
        ORV_OUT(ok = Ops::SetPropertyAt(*this, *frame->pFile, pc[-1], *frame->pCode, uint64_t(pc - base)));
        if (!ok) ORV_FAIL();
        ORV_CALLED();
    op_initproperty:
        pc += 2;
        ORV_OUT(ok = Ops::SetProperty(*this, *frame->pFile, pc[-1], true));
        if (!ok) ORV_FAIL();
        ORV_CALLED();
    op_deleteproperty:
        pc += 2;
        ORV_OUT(ok = Ops::DeleteProperty(*this, *frame->pFile, pc[-1]));
        if (!ok) ORV_FAIL();
        ORV_DISPATCH();
    op_getsuper:
        pc += 2;
        ORV_OUT(ok = Ops::GetSuper(*this, *frame, pc[-1]));
        if (!ok) ORV_FAIL();
        ORV_CALLED();
    op_setsuper:
        pc += 2;
        ORV_OUT(ok = Ops::SetSuper(*this, *frame, pc[-1]));
        if (!ok) ORV_FAIL();
        ORV_CALLED();
    op_findproperty: {
        pc += 2;
        const uint64_t position = uint64_t(pc - 2 - base);
        if (const ScriptValue* scope = Ops::FoundInnermostScope(*this, *frame, position)) {
            // The slot above the top holds nothing counted; the scope is a strong object.
            (++sp)->CopyWordsUnsafe(*scope);
            Ops::SiteObject(*scope)->AddRef();
            ORV_DISPATCH();
        }
        // The opcode is read again from the code: op need not live through the hit above.
        ORV_OUT(ok = Ops::FindPropertyInFull(*this, *frame, pc[-1], uint32_t(pc[-2]) == 93, position));
        if (!ok) ORV_FAIL();
        ORV_CALLED();
    }
    op_finddef:
        pc += 2;
        ORV_OUT(ok = Ops::FindDef(*this, *frame, pc[-1]));
        if (!ok) ORV_FAIL();
        ORV_CALLED();
    op_getlex:
        pc += 2;
        ORV_OUT(ok = Ops::GetLex(*this, *frame, pc[-1], uint64_t(pc - 2 - base)));
        if (!ok) ORV_FAIL();
        ORV_CALLED();
    op_getslot:
        pc += 2;
        ORV_OUT(ok = Ops::GetSlot(*this, pc[-1] - (op == 182 ? 1 : 0), *frame->pCode, uint64_t(pc - base)));
        if (!ok) ORV_FAIL();
        ORV_CALLED();
    op_setslot: {
        // setslot is how compilers give the constants of activations and scripts their values: it
        // writes a read-only slot as initproperty's slot form does; only the slot form of
        // setproperty keeps constants.
        const bool init = op != 183;
        const uint64_t id = pc[1] - (op == 109 ? 0 : 1);
        pc += 2;
        ORV_SYNC();
        if (init) BeginDefaultWrites();
        ok = Ops::SetSlot(*this, id, *frame->pCode, uint64_t(pc - base));
        if (init) EndDefaultWrites();
        ORV_RELOAD();
        if (!ok) ORV_FAIL();
        ORV_CALLED();
    }
    op_getglobalslot: {
        pc += 2;
        ScriptObject* object = nullptr;
        const ScriptSlotRecord* record =
            Ops::SiteSlotHit(*frame->pCode, uint64_t(pc - base), Ops::GlobalScopeOf(*this, *frame), object);
        // The slot above the top is free (the instruction pushes).
        if (record && Ops::ReadPlainSlot(*record, *object, sp[1])) {
            ++sp;
            ORV_DISPATCH();
        }
        ORV_OUT(ok = Ops::GetGlobalSlot(*this, *frame, pc[-1], uint64_t(pc - base)));
        if (!ok) ORV_FAIL();
        ORV_CALLED();
    }
    op_setglobalslot: {
        pc += 2;
        ScriptObject* object = nullptr;
        const ScriptSlotRecord* record =
            Ops::SiteSlotHit(*frame->pCode, uint64_t(pc - base), Ops::GlobalScopeOf(*this, *frame), object);
        if (record && Ops::WritePlainSlot(*record, *object, *sp)) {
            --sp;
            ORV_DISPATCH();
        }
        ORV_OUT(ok = Ops::SetGlobalSlot(*this, *frame, pc[-1], uint64_t(pc - base)));
        if (!ok) ORV_FAIL();
        ORV_CALLED();
    }
    op_enumerate:
        ++pc;
        ORV_OUT(ok = Ops::Enumerate(*this, uint8_t(op)));
        if (!ok) ORV_FAIL();
        ORV_CALLED();
    op_hasnext2:
        pc += 3;
        ORV_OUT(ok = Ops::HasNext2(*this, pc[-2], pc[-1]));
        if (!ok) ORV_FAIL();
        ORV_CALLED();

        // ---- calls and creation ----
    op_call:
        pc += 2;
        ORV_OUT(Ops::Call(*this, pc[-1]));
        ORV_CALLED();
    op_construct:
        pc += 2;
        ORV_OUT(Ops::Construct(*this, pc[-1]));
        ORV_CALLED();
    op_callsuper:
        pc += 3;
        ORV_OUT(Ops::CallSuper(*this, *frame, op == 78, pc[-2], pc[-1]));
        ORV_CALLED();
    op_callproperty: {
        pc += 3;
        const uint64_t position = uint64_t(pc - base);
        ORV_OUT(if (!Ops::CallKnownTarget(*this, frame->pCode->CallSites[position % TracedMethod::CallSiteCount],
                                          position, pc[-1], op == 79))
                    Ops::CallProperty(*this, *frame->pFile, uint8_t(op), pc[-2], pc[-1], *frame->pCode, position));
        ORV_CALLED();
    }
    op_guarded_get: {
        pc += 4;
        ScriptObject* object = nullptr;
        ScriptSlotRecord* record = Ops::GuardedSlotOf(*sp, pc[-2], pc[-1], object);
        // Read above the top first: the receiver's release may free the object.
        if (record && Ops::ReadPlainSlot(*record, *object, sp[1])) {
            sp->Pick(sp[1]);
            ORV_DISPATCH();
        }
        ORV_OUT(ok = Ops::GuardedGet(*this, *frame->pFile, pc - 3, record, object));
        if (!ok) ORV_FAIL();
        ORV_CALLED();
    }
    op_guarded_set: {
        const bool init = op == GuardedInitSlot;
        pc += 4;
        ScriptObject* object = nullptr;
        ScriptSlotRecord* record = Ops::GuardedSlotOf(sp[-1], pc[-2], pc[-1], object);
        // The receiver stays on the stack until the value is in.
        if (record && Ops::WritePlainSlot(*record, *object, *sp)) {
            sp[-1].SetUndefined();
            sp -= 2;
            ORV_DISPATCH();
        }
        ORV_OUT(ok = Ops::GuardedSet(*this, *frame->pFile, pc - 3, init, record, object));
        if (!ok) ORV_FAIL();
        ORV_CALLED();
    }
    op_guarded_call: {
        pc += 5;
        const uint64_t position = uint64_t(pc - base);
        ORV_OUT(if (!Ops::CallKnownTarget(*this, frame->pCode->CallSites[position % TracedMethod::CallSiteCount],
                                          position, pc[-3], op == GuardedCallMethodVoid))
                    Ops::GuardedCall(*this, *frame->pFile, op == GuardedCallMethodVoid, pc - 4, *frame->pCode,
                                     position));
        ORV_CALLED();
    }
    op_constructsuper:
        pc += 2;
        ORV_OUT(Ops::ConstructSuper(*this, *frame, pc[-1]));
        ORV_CALLED();
    op_constructprop:
        pc += 3;
        ORV_OUT(Ops::ConstructProp(*this, *frame->pFile, pc[-2], pc[-1]));
        ORV_CALLED();
    op_applytype:
        pc += 2;
        ORV_OUT(Ops::ApplyType(*this, pc[-1]));
        ORV_CHECK();
        ORV_DISPATCH();
    op_newfunction:
        pc += 2;
        ORV_OUT(Ops::NewFunction(*this, *frame, pc[-1]));
        ORV_CHECK();
        ORV_DISPATCH();
    op_newobject:
        pc += 2;
        ORV_OUT(Ops::NewObject(*this, pc[-1]));
        ORV_CALLED();
    op_newarray:
        pc += 2;
        ORV_OUT(Ops::NewArray(*this, pc[-1]));
        ORV_CHECK();
        ORV_DISPATCH();
    op_newactivation:
        ++pc;
        ORV_OUT(Ops::NewActivation(*this, *frame));
        ORV_CHECK();
        ORV_DISPATCH();
    op_newclass:
        pc += 2;
        ORV_OUT(Ops::NewClass(*this, *frame, pc[-1]));
        ORV_CALLED();
    op_getouterscope:
        pc += 2;
        ORV_OUT(Ops::GetOuterScope(*this, *frame, pc[-1]));
        ORV_CHECK();
        ORV_DISPATCH();
    op_newcatch:
        pc += 2;
        ORV_OUT(Ops::NewCatch(*this, *frame, pc[-1]));
        ORV_CHECK();
        ORV_DISPATCH();
    op_throw:
        ++pc;
        Exception.Pick(*sp);
        --sp;
        ExceptionPending = true;
        ORV_FAIL();

        // ---- returns ----
    op_return:
        ++pc;
        ORV_OUT(ok = Ops::Return(*this, *frame, op == 72));
        if (!ok) ORV_FAIL();
        --owned;
        goto resume_caller;

        // ---- switching frames without leaving the loop ----
    enter_frame: {
        // A frame just pushed whose code is traced already starts here; tracing it (and the
        // verify error when that fails) is left to the top of the loop.
        CallFrame* callee = Frames.GetTop();
        const MethodCallPlan* plan = callee->pPlan;
        const TracedMethod* ready = plan ? plan->pCode : nullptr;
        if (!ready) [[unlikely]] {
            ready = callee->pFile->FindTracedCode(callee->BodyIndex);
            if (!ready || !ready->Code.GetSize()) {
                ORV_SYNC();
                goto restart;
            }
            if (plan) plan->pCode = ready;
        }
        pc = ready->Code.GetData();
        callee->pCode = ready;
        callee->pResume = pc;
        frame = callee;
        frameCount = Frames.GetFrameCount();
        base = pc;
        regs = callee->pRegisters;
        // Each frame start counts towards the time limit, as at the top of the loop.
        if (--ClockCountdown == 0 && ClockRanOut()) goto timeout;
        ORV_DISPATCH();
    }
    resume_caller: {
        // The caller this loop owns goes on where its call left it; anything else (the last
        // owned frame gone, a frame that has not run yet) goes through the top of the loop.
        CallFrame* caller = owned ? Frames.GetTop() : nullptr;
        if (!caller || !caller->pResume || ExceptionPending) {
            ORV_SYNC();
            goto restart;
        }
        pc = caller->pResume;
        frame = caller;
        frameCount = Frames.GetFrameCount();
        base = caller->pCode->Code.GetData();
        regs = caller->pRegisters;
        // Each resume counts towards the time limit, as at the top of the loop.
        if (--ClockCountdown == 0 && ClockRanOut()) goto timeout;
        ORV_DISPATCH();
    }

        // ---- debug information, and every code without an operation ----
    op_debug:
        ORV_NEXT(5);
    op_debugline:
        ORV_NEXT(2);
    op_skip:
        ORV_NEXT(1);

    unwind:
        ORV_SYNC();
        Operands.UnwindTo(frame->pOperandTopAtEntry);
        PopFrame();
        --owned;
        goto restart;

    timeout:
        // Reported once; the exhausted budget or the passed time keeps every handler from taking it.
        ORV_SYNC();
        ThrowErrorInternal(ScriptError(ErrScriptTimeout, *this),
                           Wqo::ErrorClass::TypeDescs[Wqo::ErrorClass::ScriptTimeoutError]);
        sp = Operands.GetTop();
        goto unwind;
#undef ORV_TYPED_BRANCH
#undef ORV_INT_BRANCH
#undef ORV_NUMBER_BRANCH
#undef ORV_SYNC
#undef ORV_RELOAD
#undef ORV_OUT
#undef ORV_DISPATCH
#undef ORV_NEXT
#undef ORV_FAIL
#undef ORV_CHECK
#undef ORV_CALLED
#undef ORV_JUMP
    }
}

} // namespace Vantorium::Wqo
