#include "ui/script/ScriptVM.h"

#include "ui/kernel/MemoryHeap.h"
#include "ui/player/ASString.h"
#include "ui/player/ASStringManager.h"
#include "ui/script/ScriptCycleCollector.h"
#include "ui/script/ScriptError.h"
#include "ui/script/ScriptObject.h"
#include "ui/script/classes/ClassRegistration.h"
#include "ui/script/ScriptOutputInterface.h"
#include "ui/script/ScriptValueArray.h"
#include "ui/script/classes/Namespace.h"
#include "ui/script/classes/NamespacePoolHandle.h"

#include <new>

namespace Vantorium::Wqo {

ScriptVM::ScriptVM(MemoryHeap* heap, ASStringManager& strings, ScriptCycleCollector& collector)
    : pHeap(heap ? heap : GlobalHeap), Strings(strings), Collector(collector), Operands(pHeap), Registers(pHeap),
      Scopes(pHeap), Frames(pHeap)
{
    Collector.SetVM(this);
    NamespacePool = Ptr<NamespacePoolHandle>::Adopt(new (pHeap) NamespacePoolHandle(this, pHeap));
    void* block = ScriptCollectable::AllocObject(&Collector, sizeof(instance::Namespace));
    if (block) pPublicNamespace = new (block) instance::Namespace(*this, NamespaceKind::Public, ASString(Strings));
    block = ScriptCollectable::AllocObject(&Collector, sizeof(instance::Namespace));
    ASString builtinUri(Strings);
    builtinUri.AssignNode(Strings.CreateConstStringNode(BuiltinNamespaceUri));
    if (block) pBuiltinNamespace = new (block) instance::Namespace(*this, NamespaceKind::Public, builtinUri);
}

ScriptVM::~ScriptVM()
{
    for (auto& traits : BuiltinTraits) traits.Reset();
    Collector.SetVM(nullptr);
    Frames.Clear();
    Exception.SetUndefined();
    if (NamespacePool) NamespacePool->ClearOwner();
    if (pPublicNamespace) pPublicNamespace->Release();
    if (pBuiltinNamespace) pBuiltinNamespace->Release();
}

bool ScriptVM::IsReady() const
{
    return Operands.GetCurrentPage() && Registers.GetCurrentPage() && NamespacePool && pPublicNamespace &&
           pBuiltinNamespace;
}

bool ScriptVM::Push(const ScriptValue& value)
{
    if (!Operands.HasRoom()) return false;
    Operands.PushUnchecked(value);
    return true;
}

void ScriptVM::PopInto(ScriptValue& destination) { Operands.PopInto(destination); }

void ScriptVM::SwapTop()
{
    ScriptValue* top = Operands.GetTop();
    top->Swap(top[-1]);
}

bool ScriptVM::AppendValues(ScriptValueArray& target, size_t start, const ScriptValueArray& source)
{
    if (start >= source.GetSize()) return true;
    const size_t first = target.GetSize();
    const size_t count = source.GetSize() - start;
    if (!target.Reserve(first + count) || !target.Resize(first + count)) return false;
    for (size_t i = 0; i < count; ++i) target[first + i].AssignUnsafe(source[start + i]);
    return true;
}

void ScriptVM::GetEmptyString(ASString& result) const { result = ASString(Strings.GetEmptyStringNode()); }

} // namespace Vantorium::Wqo

namespace Vantorium::Wqo {

void ScriptVM::Output(int kind, const char* text)
{
    if (pOutput) pOutput->Output(ScriptOutputInterface::Kind(kind), text);
}

void ScriptVM::SetException(const ScriptValue& value)
{
    ExceptionPending = true;
    Exception.Assign(value);
}

void ScriptVM::ThrowErrorInternal(const ScriptError& error, ErrorClass errorClass)
{
    PendingClass = errorClass;
    SetException(ScriptValue(error.GetMessage()));
}

instance::Namespace* ScriptVM::MakeNamespace(NamespaceKind kind, const char* uri, size_t length)
{
    if (kind == NamespaceKind::Public && length == 0 && pPublicNamespace) {
        pPublicNamespace->AddRef();
        return pPublicNamespace;
    }
    if (!NamespacePool) return nullptr;
    ASString text(Strings);
    ASStringNode* node = Strings.CreateStringNode(uri, length);
    if (!node) return nullptr;
    text.AssignNode(node);
    return NamespacePool->GetPool().GetNamespace(kind, text, ScriptValue());
}

ASString ScriptVM::ValueToString(const ScriptValue& value)
{
    ASString text(Strings);
    if (!value.ToString(text)) return ASString(Strings);
    return text;
}

} // namespace Vantorium::Wqo

namespace Vantorium::Wqo {

void ScriptVM::SetBuiltinTraits(Builtin which, ScriptTraits* traits) { BuiltinTraits[int(which)].SetPtr(traits); }

void ScriptVM::Execute(const ScriptValue& callable, const ScriptValue& thisValue, ScriptValue& result, unsigned argc,
                       const ScriptValue* argv)
{
    switch (callable.GetKind()) {
    case ScriptValue::Kind_Thunk:
    case ScriptValue::Kind_ThunkClosure: {
        const auto* row = reinterpret_cast<const MethodThunkEntry*>(uintptr_t(callable.GetPrimaryBits()));
        if (!row->AcceptsArgumentCount(argc)) {
            ThrowArgumentError(ScriptError(ScriptError::WrongArgumentCount, *this));
            return;
        }
        if (callable.GetKind() == ScriptValue::Kind_Thunk) {
            row->Thunk(*row, *this, thisValue, result, argc, argv);
        } else {
            // The closure's bound object is this.
            ScriptValue bound(static_cast<ScriptObject*>(callable.GetCountedObject()));
            row->Thunk(*row, *this, bound, result, argc, argv);
        }
        return;
    }
    case ScriptValue::Kind_Object:
    case ScriptValue::Kind_Class:
    case ScriptValue::Kind_Function:
    case ScriptValue::Kind_ThunkFunction:
        if (auto* object = static_cast<ScriptObject*>(callable.GetObject())) {
            object->Call(thisValue, result, argc, argv);
            return;
        }
        break;
    default: break;
    }
    ThrowTypeError(ScriptError(ScriptError::CallOfNonFunction, *this));
}

} // namespace Vantorium::Wqo
