#include "ui/script/classes/ScriptClosure.h"

#include "ui/script/AbcFile.h"
#include "ui/script/ScriptAbcFile.h"
#include "ui/script/ScriptByteHash.h"
#include "ui/script/ScriptCycleCollector.h"
#include "ui/script/ScriptError.h"
#include "ui/script/ScriptNamedTraits.h"
#include "ui/script/ScriptVM.h"

#include <algorithm>
#include <new>

namespace Vantorium::Wqo::instance {

ScriptClosure::ScriptClosure(ScriptCycleCollector* collector, ScriptTraits* traits, ScriptAbcFile& file,
                             uint32_t methodIndex)
    : Function(collector, traits), File(&file), MethodIndex(methodIndex), SavedScope(collector->GetVM()->GetHeap())
{
}

void ScriptClosure::Make(ScriptVM& vm, ScriptAbcFile& file, uint32_t methodIndex, const ScriptValueArray* savedScope,
                         size_t scopeBase, ScriptValue& out)
{
    ScriptTraits* traits = vm.GetFunctionTraits();
    const size_t size = std::max<size_t>(sizeof(ScriptClosure), traits->GetInstanceSize());
    void* block = ScriptCollectable::AllocObject(&vm.GetCollector(), size);
    if (!block) return out.SetNull();
    auto* closure = new (block) ScriptClosure(&vm.GetCollector(), traits, file, methodIndex);
    out.PickObject(closure);
    out.SetObjectKind14(closure);
    const ScriptValueArray& scopes = vm.GetScopeStack().GetEntries();
    if ((savedScope && !ScriptVM::AppendValues(closure->SavedScope, 0, *savedScope)) ||
        !ScriptVM::AppendValues(closure->SavedScope, scopeBase, scopes))
        return out.SetNull();
    // Captured with-scopes keep their mark: a function made inside a with block still finds
    // the object's dynamic properties and prototype members by name.
    // The method's function traits for this chain (Function's own when making them raised: the
    // error stays pending for the caller).
    if (ScriptNamedTraits* own = file.GetFunction(methodIndex, closure->SavedScope); own && own != traits)
        closure->Traits.SetPtr(own);
    // The function's prototype names it as its constructor, as objects new makes from it read.
    if (ScriptObject* prototype = closure->GetPrototypeObject()) {
        ASString key(vm.GetStringManager());
        key = "constructor";
        prototype->SetDynamicProperty(key, out, ScriptObject::Mode_NotEnumerable);
    }
}

void ScriptClosure::MakeBound(ScriptVM& vm, ScriptTraits& owner, uint32_t methodIndex, const ScriptValue& bound,
                              ScriptValue& out)
{
    ScriptAbcFile* file = owner.GetScriptFile();
    ScriptTraits* traits = vm.GetFunctionTraits();
    const size_t size = std::max<size_t>(sizeof(ScriptClosure), traits->GetInstanceSize());
    void* block = file ? ScriptCollectable::AllocObject(&vm.GetCollector(), size) : nullptr;
    if (!block) return out.SetNull();
    auto* closure = new (block) ScriptClosure(&vm.GetCollector(), traits, *file, methodIndex);
    out.PickObject(closure);
    out.SetObjectKind14(closure);
    closure->BoundThis.Assign(bound);
    closure->Origin.SetPtr(&owner);
    if (const ScriptValueArray* saved = owner.GetSavedScope(); saved && !ScriptVM::AppendValues(closure->SavedScope, 0, *saved))
        return out.SetNull();
}

namespace {

// The bound closure a value holds, or null (a dead weak value is not looked into).
const ScriptClosure* BoundOf(const ScriptValue& value)
{
    if (value.GetKind() != ScriptValue::Kind_Function || !value.IsAlive() || !value.GetObject()) return nullptr;
    const auto* closure = dynamic_cast<const ScriptClosure*>(static_cast<const ScriptObject*>(value.GetObject()));
    return closure && closure->IsBound() ? closure : nullptr;
}

} // namespace

bool ScriptClosure::SameBoundMethod(const ScriptValue& a, const ScriptValue& b)
{
    const ScriptClosure* x = BoundOf(a);
    const ScriptClosure* y = BoundOf(b);
    return x && y && x->Origin.Get() == y->Origin.Get() && x->MethodIndex == y->MethodIndex &&
           ScriptValue::StrictEqual(x->BoundThis, y->BoundThis);
}

bool ScriptClosure::BoundMethodHash(const ScriptValue& value, uint64_t& hash)
{
    const ScriptClosure* closure = BoundOf(value);
    if (!closure) return false;
    hash = ScriptByteHashOf(uintptr_t(closure->Origin.Get())) ^ ScriptByteHashOf(closure->MethodIndex) ^
           closure->BoundThis.Hash();
    return true;
}

void ScriptClosure::ForEachChild(ScriptCycleCollector* collector, Visitor visitor)
{
    Function::ForEachChild(collector, visitor);
    if (File) visitor(collector, reinterpret_cast<ScriptCollectable**>(File.GetWordAddress()));
    for (size_t i = 0; i < SavedScope.GetSize(); ++i) ScriptObject::VisitValue(collector, visitor, SavedScope[i]);
    ScriptObject::VisitValue(collector, visitor, BoundThis);
    if (Origin) visitor(collector, reinterpret_cast<ScriptCollectable**>(Origin.GetWordAddress()));
}

bool ScriptClosure::PushFrame(const ScriptValue& thisValue, unsigned argc, const ScriptValue* argv, bool discard,
                              const ScriptValue* attached)
{
    ScriptVM& vm = *GetCollector()->GetVM();
    ScriptValue callee(static_cast<ScriptObject*>(this));
    callee.SetObjectKind14(this);
    const bool bound = Origin && !attached;
    return vm.PushMethodFrame(*File.Get(), MethodIndex, bound ? Origin.Get() : nullptr, &SavedScope,
                              bound ? BoundThis : thisValue, callee, argc, argv, discard, attached);
}

void ScriptClosure::Invoke(const ScriptValue& thisValue, ScriptValue& result, unsigned argc, const ScriptValue* argv)
{
    ScriptVM& vm = *GetCollector()->GetVM();
    if (PushFrame(thisValue, argc, argv, false, nullptr)) vm.RunToCompletion(result);
}

void ScriptClosure::Enter(const ScriptValue& thisValue, unsigned argc, const ScriptValue* argv, bool discard)
{
    PushFrame(thisValue, argc, argv, discard, nullptr);
}

void ScriptClosure::Construct(ScriptValue& result, unsigned argc, const ScriptValue* argv, bool flag)
{
    ScriptVM& vm = *GetCollector()->GetVM();
    ScriptObject* made = MakeConstructed();
    if (!made) return;
    result.PickObject(made);
    const ScriptValue self(result);
    if (PushFrame(self, argc, argv, false, &self) && !flag) vm.RunToCompletion(result);
}

uint32_t ScriptClosure::GetLength() const
{
    const auto& methods = File->GetData().Methods;
    return MethodIndex < methods.GetSize() ? uint32_t(methods[MethodIndex]->ParamTypes.GetSize()) : 0;
}

} // namespace Vantorium::Wqo::instance
