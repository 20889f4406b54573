// EventSupport: what the flash.events classes share: instance traits that make a native instance
// class, the class object that holds a class's constants, the factory that builds a class under
// its parent, the receiver test of member thunks and the "not implemented" report.
#pragma once

#include "ui/player/ASStringManager.h"
#include "ui/render/core/Matrix2x4.h"
#include "ui/script/ScriptClass.h"
#include "ui/script/ScriptClassTraits.h"
#include "ui/script/ScriptCycleCollector.h"
#include "ui/script/ScriptError.h"
#include "ui/script/ScriptInstanceTraits.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/classes/ClassRegistration.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

namespace Vantorium::Wqo {

class ScriptValue;

// Instance traits whose objects are a native class T (constructed with collector and traits).
template <class T> class NativeInstanceTraits : public ScriptInstanceTraits {
public:
    NativeInstanceTraits(ScriptVM& vm, const ClassRegistration& registration, ScriptTraits* parent)
        : ScriptInstanceTraits(vm, registration, parent)
    {
        InstanceSize = uint32_t(sizeof(T));
    }
    void MakeObject(ScriptValue& out) override
    {
        void* block = AllocObject(&pVM->GetCollector(), GetInstanceSize());
        if (!block) return out.SetNull();
        out.PickObject(new (block) T(&pVM->GetCollector(), this));
    }
    static ScriptInstanceTraits* Make(void* memory, ScriptVM& vm, const ClassRegistration& registration,
                                      ScriptTraits* parent)
    {
        return new (memory) NativeInstanceTraits(vm, registration, parent);
    }
};

// A class constant: its name and its text (a String constant) or number (a uint constant).
struct EventConstant {
    const char* Name;
    const char* Text;
    uint32_t Number;
};

// The class object of the event classes: the values of its constant slots.
class EventClassObject : public ScriptClass {
public:
    static constexpr size_t MaxConstants = 40;
    EventClassObject(ScriptCycleCollector* collector, ScriptClassTraits* traits) : ScriptClass(collector, traits) {}

    const char* Texts[MaxConstants] = {};
    uint32_t Numbers[MaxConstants] = {};

    template <const EventConstant* List, size_t N>
    static ScriptClass* Make(ScriptCycleCollector* collector, ScriptClassTraits* traits)
    {
        static_assert(N <= MaxConstants);
        void* block = ScriptCollectable::AllocObject(collector, sizeof(EventClassObject));
        if (!block) return nullptr;
        auto* made = new (block) EventClassObject(collector, traits);
        for (size_t i = 0; i < N; ++i) {
            made->Texts[i] = List[i].Text;
            made->Numbers[i] = List[i].Number;
        }
        return made;
    }
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// The read-only slot rows of a constant list, in list order.
template <size_t N> struct ConstantRows {
    SlotMemberEntry Rows[N];
    constexpr explicit ConstantRows(const EventConstant (&list)[N]) : Rows{}
    {
        for (size_t i = 0; i < N; ++i) {
            const bool text = list[i].Text != nullptr;
            const size_t offset = text ? offsetof(EventClassObject, Texts) + i * sizeof(const char*)
                                       : offsetof(EventClassObject, Numbers) + i * sizeof(uint32_t);
            Rows[i] = {list[i].Name, nullptr,
                       SlotMemberEntry::Pack(uint32_t(offset), 0,
                                             text ? SlotMemberEntry::Type_ConstText : SlotMemberEntry::Type_UInt,
                                             true)};
        }
    }
};
#pragma GCC diagnostic pop

// The factory of a native event class: the parent class through the VM's lookup, then the class
// with instance traits of T and the class object makeClass gives.
template <const ClassRegistration& Record, class T, ScriptClassTraits::ClassMaker MakeClass>
void NativeEventFactory(ScriptVM& vm, ScriptTraits*& out)
{
    ScriptClassTraits* parent = vm.FindParentClassTraits(Record, vm.GetDefaultDomain());
    ScriptNamedTraits* parentInstance = parent ? parent->GetInstanceTraits() : vm.GetObjectTraits();
    out = parentInstance
              ? ScriptClassTraits::BuildNative(vm, Record, parentInstance, MakeClass, nullptr, 0,
                                               NativeInstanceTraits<T>::Make, sizeof(NativeInstanceTraits<T>))
              : nullptr;
}

// The native object of a member's receiver; TypeError 1034 for any other this.
template <class T> T* NativeThis(ScriptVM& vm, const ScriptValue& thisValue)
{
    if (thisValue.IsObjectKind() && thisValue.GetObject())
        if (T* object = dynamic_cast<T*>(static_cast<ScriptObject*>(thisValue.GetObject()))) return object;
    vm.ThrowTypeError(ScriptError(ScriptError::CheckTypeFailed, vm));
    return nullptr;
}

class DisplayObjectBase;
class ScriptObject;

// The player object of a target that is a display-class dispatcher, else null.
DisplayObjectBase* DisplayObjectOfTarget(ScriptObject* target);
// The inverse of the world matrix of such a target; false (identity) without one.
bool TargetInverseMatrix(ScriptObject* target, Render::Matrix2x4& inverse);

// Writes "The method <member>() is not implemented" to the VM's output as a warning.
void ReportNotImplemented(ScriptVM& vm, const char* member);

// Accessor thunks over a field of the native class T: the setter converts its one argument first.
#define ORV_EVENT_THUNK_ARGS                                                                                          \
    const MethodThunkEntry &, ScriptVM &vm, const ScriptValue &thisValue, ScriptValue &result, unsigned argc,         \
        const ScriptValue *argv

template <class T, auto Member> void BoolFieldGet(ORV_EVENT_THUNK_ARGS)
{
    if (T* e = NativeThis<T>(vm, thisValue)) result.SetBool((e->*Member) != 0);
}
template <class T, auto Member> void BoolFieldSet(ORV_EVENT_THUNK_ARGS)
{
    const bool value = argc > 0 && argv[0].ToBoolean();
    if (T* e = NativeThis<T>(vm, thisValue)) e->*Member = value ? 1 : 0;
}
template <class T, auto Member> void IntFieldGet(ORV_EVENT_THUNK_ARGS)
{
    if (T* e = NativeThis<T>(vm, thisValue)) result.SetInt32(int32_t(e->*Member));
}
template <class T, auto Member> void IntFieldSet(ORV_EVENT_THUNK_ARGS)
{
    int32_t value = 0;
    if (argc > 0 && !argv[0].ToInt32(value)) return;
    if (T* e = NativeThis<T>(vm, thisValue)) e->*Member = value;
}
template <class T, auto Member> void UIntFieldGet(ORV_EVENT_THUNK_ARGS)
{
    if (T* e = NativeThis<T>(vm, thisValue)) result.SetUInt32(uint32_t(e->*Member));
}
template <class T, auto Member> void UIntFieldSet(ORV_EVENT_THUNK_ARGS)
{
    uint32_t value = 0;
    if (argc > 0 && !argv[0].ToUInt32(value)) return;
    if (T* e = NativeThis<T>(vm, thisValue)) e->*Member = value;
}
template <class T, auto Member> void NumberFieldGet(ORV_EVENT_THUNK_ARGS)
{
    if (T* e = NativeThis<T>(vm, thisValue)) result.SetNumber(e->*Member);
}
template <class T, auto Member> void NumberFieldSet(ORV_EVENT_THUNK_ARGS)
{
    double value = 0;
    if (argc > 0 && !argv[0].ToNumber(value)) return;
    if (T* e = NativeThis<T>(vm, thisValue)) e->*Member = value;
}
// Lengths kept in twips and shown in pixels.
template <class T, auto Member> void TwipsFieldGet(ORV_EVENT_THUNK_ARGS)
{
    if (T* e = NativeThis<T>(vm, thisValue)) result.SetNumber(e->*Member * 0.05);
}
template <class T, auto Member> void TwipsFieldSet(ORV_EVENT_THUNK_ARGS)
{
    double value = 0;
    if (argc > 0 && !argv[0].ToNumber(value)) return;
    if (T* e = NativeThis<T>(vm, thisValue)) e->*Member = value * 20.0;
}

// The class of a qualified name in the system domain (null when missing): the native clones of
// the classes the VM keeps no cached class for construct through it.
inline ScriptClass* SystemClassByName(ScriptVM& vm, const char* qualifiedName)
{
    return vm.GetClassByName(qualifiedName, std::strlen(qualifiedName), vm.GetSystemDomain());
}

// The string manager's null string (distinct from the empty one).
inline ASString NullString(ScriptVM& vm) { return ASString(vm.GetStringManager().GetNullStringNode()); }

// Text accessors over an ASString field: the setter keeps null as the null string, which the
// getter gives back as null.
template <class T, auto Member> void TextFieldGet(ORV_EVENT_THUNK_ARGS)
{
    if (T* e = NativeThis<T>(vm, thisValue)) result = ScriptValue(e->*Member);
}
template <class T, auto Member> void TextFieldSet(ORV_EVENT_THUNK_ARGS)
{
    ASString text(vm.GetStringManager());
    if (argc == 0 || argv[0].IsNull()) text = NullString(vm);
    else if (!argv[0].ToString(text)) return;
    if (T* e = NativeThis<T>(vm, thisValue)) e->*Member = text;
}

// Whether a value holds an interactive display object (the display classes' type numbers: 18
// InteractiveObject and 23 to 28, the interactive classes).
bool IsInteractiveObject(const ScriptValue& value);
// The related-object setters: null and undefined clear, an interactive object is held, anything
// else raises TypeError 1034 and changes nothing.
void SetRelatedObjectArgument(ScriptVM& vm, ScriptPtr<ScriptObject>& field, unsigned argc, const ScriptValue* argv);
// The constructors' rule: the object when the value holds an interactive object, else null.
void SetRelatedObjectLenient(ScriptPtr<ScriptObject>& field, const ScriptValue& value);

// Accessors over a field that holds an interactive object or null (the related objects).
template <class T, auto Member> void InteractiveFieldGet(ORV_EVENT_THUNK_ARGS)
{
    T* e = NativeThis<T>(vm, thisValue);
    if (!e) return;
    if (e->*Member) result.AssignObject((e->*Member).Get());
    else result.SetNull();
}
template <class T, auto Member> void InteractiveFieldSet(ORV_EVENT_THUNK_ARGS)
{
    if (T* e = NativeThis<T>(vm, thisValue)) SetRelatedObjectArgument(vm, e->*Member, argc, argv);
}

// The Array setters: null and undefined clear, an Array is held, anything else raises TypeError
// 1034 and changes nothing.
void SetArrayArgument(ScriptVM& vm, ScriptPtr<ScriptObject>& field, const ScriptValue& value);

// Accessors over a field that holds an Array or null.
template <class T, auto Member> void ArrayFieldGet(ORV_EVENT_THUNK_ARGS)
{
    T* e = NativeThis<T>(vm, thisValue);
    if (!e) return;
    if (e->*Member) result.AssignObject((e->*Member).Get());
    else result.SetNull();
}
template <class T, auto Member> void ArrayFieldSet(ORV_EVENT_THUNK_ARGS)
{
    if (T* e = NativeThis<T>(vm, thisValue))
        SetArrayArgument(vm, e->*Member, argc > 0 ? argv[0] : ScriptValue::GetUndefined());
}

// updateAfterEvent: the player captures the display after every advance, and events arrive
// between advances, so there is nothing more to ask for; only the receiver is checked.
template <class T> void UpdateAfterEventThunk(ORV_EVENT_THUNK_ARGS) { NativeThis<T>(vm, thisValue); }

// Row packing shorthands.
inline constexpr uint64_t RowGetter = MethodThunkEntry::Pack(0, MethodThunkEntry::Member_Getter, 0, 0);
inline constexpr uint64_t RowSetter = MethodThunkEntry::Pack(0, MethodThunkEntry::Member_Setter, 1, 1);
constexpr uint64_t RowMethod(uint32_t minArgs, uint32_t maxArgs)
{
    return MethodThunkEntry::Pack(0, MethodThunkEntry::Member_Method, minArgs, maxArgs);
}

// The registration of a native event class whose members are Members::Methods and whose
// constants are Members::Constants with their rows Members::ConstantSlots.
#define ORV_EVENT_REGISTRATION(ClassStruct, Instance, Members)                                                         \
    const ClassRegistration ClassStruct::Registration                                                                  \
    {                                                                                                                  \
        &ClassStruct::TypeDesc,                                                                                        \
            NativeEventFactory<ClassStruct::Registration, Instance,                                                    \
                               EventClassObject::Make<Members::Constants, std::size(Members::Constants)>>,             \
            0, uint8_t(std::size(Members::Constants)), uint8_t(std::size(Members::Methods)), 0, nullptr,              \
            Members::ConstantSlots.Rows, Members::Methods, nullptr                                                     \
    }

// The flags of a sealed native class, final or not.
inline constexpr uint32_t SealedClass = ClassTypeDesc::Flag_Native;
inline constexpr uint32_t FinalClass = ClassTypeDesc::Flag_Native | ClassTypeDesc::Flag_Final;

} // namespace Vantorium::Wqo
