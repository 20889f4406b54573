#include "ui/script/ScriptObject.h"

#include "ui/kernel/MemoryHeap.h"
#include "ui/script/Multiname.h"
#include "ui/script/ScriptClass.h"
#include "ui/script/ScriptCycleCollector.h"
#include "ui/script/ScriptError.h"
#include "ui/script/ScriptVM.h"

#include <cstddef>
#include <new>
#include <type_traits>

namespace Vantorium::Wqo {

void ScriptObject::VisitValue(ScriptCycleCollector* collector, Visitor visitor, ScriptValue& value)
{
    if (!value.IsCounted() || value.GetKind() == ScriptValue::Kind_String) return;
    uintptr_t* word = value.GetCountedWord();
    if (word && (*word & ~uintptr_t(1))) visitor(collector, reinterpret_cast<ScriptCollectable**>(word));
}

ScriptObject::ScriptObject(ScriptCycleCollector* collector, ScriptTraits* traits)
    : ScriptCollectable(collector), Traits(traits)
{
}

ScriptObject::~ScriptObject() { Dynamic.Clear(); }

void ScriptObject::ForEachChild(ScriptCycleCollector* collector, Visitor visitor)
{
    Dynamic.ForEachMutable(
        [&](const ASString&, DynamicProperty& property) { VisitValue(collector, visitor, property.Value); });
    if (Traits) visitor(collector, reinterpret_cast<ScriptCollectable**>(Traits.GetWordAddress()));
}

void ScriptObject::GetDynamicValueAt(uint64_t position, ScriptValue& out)
{
    if (Dynamic.IsUsed(position)) out.Assign(Dynamic.At(position).Value.Value);
}

uint32_t ScriptObject::GetNextPropertyIndex(uint32_t index)
{
    const uint64_t count = Dynamic.GetPositionCount();
    ScriptVM* vm = GetCollector()->GetVM();
    for (uint64_t p = vm ? vm->TakeMovedEntry(&Dynamic, index) : index; p < count; ++p)
        if (Dynamic.IsUsed(p) && !(Dynamic.At(p).Value.Flags & Property_NotEnumerable)) return uint32_t(p + 1);
    return 0;
}

void ScriptObject::GetNextPropertyName(ScriptValue& out, uint32_t index)
{
    if (index >= 1 && Dynamic.IsUsed(index - 1)) out.AssignString(Dynamic.At(index - 1).Key);
}

void ScriptObject::GetNextPropertyValue(ScriptValue& out, uint32_t index)
{
    if (index >= 1) GetDynamicValueAt(index - 1, out);
}

bool ScriptObject::AddDynamicProperty(const ScriptValue& name, const ScriptValue& value, int mode)
{
    ScriptCycleCollector* collector = GetCollector();
    ScriptVM* vm = collector->GetVM();
    if (!vm) return false;
    ASString text(vm->GetStringManager());
    if (!name.ToString(text)) return false;
    return SetDynamicProperty(text, value, mode);
}

void ScriptObject::AddDynamicPropertyFlags(const ASString* name, uint32_t flags)
{
    if (name) {
        if (DynamicProperty* found = Dynamic.Find(*name)) found->Flags |= flags;
        return;
    }
    Dynamic.ForEachMutable([flags](const ASString&, DynamicProperty& property) { property.Flags |= flags; });
}

bool ScriptObject::RemoveDynamicProperty(const ASString& name)
{
    int64_t moved = -1;
    if (!Dynamic.Remove(name, moved)) return false;
    // A walk that deletes the name it stands on still sees the entry that took its place.
    if (ScriptVM* vm = GetCollector()->GetVM(); vm && moved >= 0) vm->NoteMovedEntry(&Dynamic, uint64_t(moved));
    return true;
}

bool ScriptObject::ToPrimitive(ScriptValue& result, int hint)
{
    ScriptVM* vm = GetCollector()->GetVM();
    if (!vm) return false;
    // Without a hint only dates prefer their text.
    if (hint == ScriptValue::Hint_None)
        hint = Traits && !Traits->IsClassTraits() && Traits->GetTypeNumber() == ScriptTraits::Type_Date
                   ? ScriptValue::Hint_String
                   : ScriptValue::Hint_Number;
    const char* const order[2] = {hint == ScriptValue::Hint_String ? "toString" : "valueOf",
                                  hint == ScriptValue::Hint_String ? "valueOf" : "toString"};
    // Each method is called as a method call would be: a missing one raises what such a call
    // raises (1006 on a dynamic object, 1069 on a sealed one) instead of being skipped. The
    // second method's result is the answer whatever it is; the caller refuses an object (1050).
    for (int step = 0; step < 2; ++step) {
        ASString name(vm->GetStringManager());
        name = order[step];
        ScriptValue out;
        if (!CallProperty(Multiname(vm->GetPublicNamespace(), ScriptValue(name)), out, 0, nullptr) ||
            vm->IsExceptionPending())
            return false;
        if (step == 1 || out.IsPrimitive() || out.IsNull()) {
            result.Assign(out);
            return true;
        }
    }
    return false;
}

bool ScriptObject::SetDynamicProperty(const ASString& name, const ScriptValue& value, int mode)
{
    const uint32_t flags = mode == Mode_NotEnumerable ? uint32_t(Property_NotEnumerable) : 0u;
    if (DynamicProperty* found = Dynamic.Find(name)) {
        found->Flags = flags;
        found->Value.Assign(value);
        return true;
    }
    return Dynamic.Insert(name, DynamicProperty{flags, value});
}

} // namespace Vantorium::Wqo

namespace Vantorium::Wqo {

namespace {

// The multiname's name as an interned string; false when the conversion raised.
bool NameText(ScriptVM& vm, const Multiname& name, ASString& out) { return name.GetName().ToString(out); }

// Dynamic properties are public: a name qualified only by other namespaces (ns::x) never reaches
// them. A name without a namespace stands for any.
bool ReachesPublic(const ScriptVM* vm, const Multiname& name)
{
    const bool inSet = (name.GetFlags() & Multiname::FormMask) == Multiname::Form_NamespaceSet;
    if (!inSet && !name.GetNamespace()) return true;
    return vm && name.ContainsNamespace(vm->GetPublicNamespace());
}

} // namespace

bool ScriptObject::FindOwnProperty(ScriptPropertyRef& out, const Multiname& name, const ASString& text)
{
    if (Traits) {
        const int64_t index = Traits->FindSlotIndex(name, text);
        if (index >= 0) {
            if (ScriptSlotRecord* record = FilterSlot(Traits->GetSlots().GetRecord(index))) {
                out = ScriptPropertyRef(ScriptValue(this), record, index);
                return true;
            }
        }
    }
    if (IsDynamic() && ReachesPublic(GetCollector()->GetVM(), name)) {
        if (DynamicProperty* found = Dynamic.Find(text)) {
            out = ScriptPropertyRef::MakeDynamic(ScriptValue(this), &found->Value);
            return true;
        }
    }
    return false;
}

bool ScriptObject::FindObjectProperty(ScriptPropertyRef& out, const Multiname& name, int mode)
{
    ScriptVM* vm = GetCollector()->GetVM();
    if (!vm) return false;
    ASString text(vm->GetStringManager());
    if (!NameText(*vm, name, text)) return false;
    if (FindOwnProperty(out, name, text)) return true;
    if (mode == Find_Write) return false;
    // A class object is an instance of Class: its prototype, then Object's through that plain
    // object's own class.
    if (Traits && Traits->IsClassTraits()) {
        ScriptClass* classClass = vm->GetBuiltinClass(ScriptVM::Builtin::Class);
        ScriptObject* prototype = classClass ? classClass->GetPrototype() : nullptr;
        return prototype && prototype != this && prototype->FindObjectProperty(out, name, mode);
    }
    // The prototypes of the object's class and its ancestors, nearest first.
    for (ScriptTraits* traits = Traits.Get(); traits; traits = traits->GetParent()) {
        ScriptClass* owner = traits->GetClass();
        ScriptObject* prototype = owner ? owner->GetPrototype() : nullptr;
        if (prototype && prototype != this && prototype->FindOwnProperty(out, name, text)) return true;
    }
    return false;
}

ScriptPropertyRef ScriptObject::FindDynamicProperty(const Multiname& name)
{
    ScriptVM* vm = GetCollector()->GetVM();
    if (!vm || !Dynamic.GetCapacity()) return {};
    ASString text(vm->GetStringManager());
    if (!NameText(*vm, name, text)) return {};
    DynamicProperty* found = Dynamic.Find(text);
    return found ? ScriptPropertyRef::MakeDynamic(ScriptValue(this), &found->Value) : ScriptPropertyRef();
}

bool ScriptObject::GetProperty(const Multiname& name, ScriptValue& out)
{
    ScriptVM* vm = GetCollector()->GetVM();
    ScriptPropertyRef ref;
    if (!vm || !FindObjectProperty(ref, name, Find_Read)) return false;
    ScriptValue value;
    if (!ref.GetValue(*vm, value)) return false;
    out.Pick(value);
    return true;
}

bool ScriptObject::SetProperty(const Multiname& name, const ScriptValue& value)
{
    ScriptVM* vm = GetCollector()->GetVM();
    if (!vm) return false;
    ScriptPropertyRef ref;
    if (FindObjectProperty(ref, name, Find_Write)) {
        if (ScriptSlotRecord* record = ref.GetSlotRecord()) return record->SetValue(*vm, *this, value);
        if (ScriptValue* dynamic = ref.GetDynamicValue()) {
            dynamic->Assign(value);
            // A member a prototype only holds for its ancestors becomes the prototype's own
            // property, as a new one would be.
            static_assert(std::is_standard_layout_v<DynamicProperty>);
            auto* property = reinterpret_cast<DynamicProperty*>(reinterpret_cast<char*>(dynamic) -
                                                                offsetof(DynamicProperty, Value));
            if (ref.GetOwner().GetObject() == this && (property->Flags & Property_Inherited)) property->Flags = 0;
            return true;
        }
        return false;
    }
    if (vm->IsExceptionPending()) return false;
    if (IsDynamic() && name.ContainsNamespace(vm->GetPublicNamespace())) {
        if (AddDynamicProperty(name.GetName(), value, 0)) return true;
        if (!vm->IsExceptionPending())
            vm->ThrowErrorInternal(ScriptError(ScriptError::OutOfMemory, *vm), ScriptVM::ErrorClass::MemoryError);
        return false;
    }
    vm->ThrowReferenceError(ScriptError(ScriptError::CannotCreateProperty, *vm));
    return false;
}

void ScriptObject::AssignTo(ScriptValue& out)
{
    if (Traits && Traits->IsClassTraits()) out.AssignClass(this);
    else out.AssignObject(this);
}

bool ScriptObject::HasProperty(const Multiname& name, bool checkPrototypes)
{
    ScriptPropertyRef ref;
    return FindObjectProperty(ref, name, checkPrototypes ? Find_Read : Find_Write);
}

bool ScriptObject::DeleteProperty(const Multiname& name)
{
    ScriptVM* vm = GetCollector()->GetVM();
    if (!vm || !IsDynamic()) return false;
    ASString text(vm->GetStringManager());
    if (!NameText(*vm, name, text)) return false;
    if (RemoveDynamicProperty(text)) return true;
    // As in the language, deleting a name the object does not hold succeeds; a fixed one stays.
    if (!Traits) return true;
    const int64_t index = Traits->FindSlotIndex(name, text);
    return index < 0 || !FilterSlot(Traits->GetSlots().GetRecord(index));
}

bool ScriptObject::CallProperty(const Multiname& name, ScriptValue& result, unsigned argc, const ScriptValue* argv)
{
    ScriptVM* vm = GetCollector()->GetVM();
    if (!vm) return false;
    ScriptPropertyRef ref;
    if (FindObjectProperty(ref, name, Find_Call)) {
        ScriptValue function;
        if (!ref.GetValue(*vm, function)) return false;
        if (function.IsUndefined() || function.IsNull()) {
            vm->ThrowTypeError(ScriptError(ScriptError::CallOfNonFunction, *vm));
            return false;
        }
        ScriptValue self;
        AssignTo(self);
        vm->Execute(function, self, result, argc, argv);
        return !vm->IsExceptionPending();
    }
    if (vm->IsExceptionPending()) return false;
    if (IsDynamic()) vm->ThrowTypeError(ScriptError(ScriptError::CallOfNonFunction, *vm));
    else vm->ThrowReferenceError(ScriptError(ScriptError::PropertyNotFound, *vm));
    return false;
}

bool ScriptPropertyRef::GetValue(ScriptVM& vm, ScriptValue& out) const
{
    switch (GetLocationKind()) {
    case Location_Slot: {
        auto* object = static_cast<ScriptObject*>(Owner.GetObject());
        if (!Owner.IsObjectKind() || !object) return false;
        return GetSlotRecord()->GetValue(vm, *object, out);
    }
    case Location_Dynamic: out.Assign(*GetDynamicValue()); return true;
    case Location_Object: {
        auto* object = reinterpret_cast<ScriptObject*>(Location - Location_Object);
        object->AssignTo(out);
        return true;
    }
    default: return false;
    }
}

} // namespace Vantorium::Wqo
