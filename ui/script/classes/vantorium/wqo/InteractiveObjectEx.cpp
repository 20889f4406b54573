// vantorium.wqo.InteractiveObjectEx: takes an interactive object out of the player's hit tests,
// or keeps it in the movie's top-most layer, drawn and hit above everything else. A null object,
// or one the player does not treat as interactive, changes nothing and reads as false.
#include "ui/player/DisplayObject.h"
#include "ui/player/DisplayObjectFlags.h"
#include "ui/player/InteractiveObject.h"
#include "ui/player/MovieImpl.h"
#include "ui/script/classes/flash/events/EventSupport.h"
#include "ui/script/classes/vantorium/wqo/WqoClasses.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace InteractiveObjectExMembers {

InteractiveObject* InteractiveOf(ScriptVM& vm, const ScriptValue& value)
{
    DisplayObjectBase* display = DisplayObjectArgument(vm, value);
    return display && display->IsInteractive() ? static_cast<InteractiveObject*>(display) : nullptr;
}

void SetHitTestDisable(ORV_EVENT_THUNK_ARGS)
{
    const bool disable = argv[1].ToBoolean();
    if (InteractiveObject* object = InteractiveOf(vm, argv[0])) object->SetInputFlag(IOFlag_HitTestDisabled, disable);
}

void GetHitTestDisable(ORV_EVENT_THUNK_ARGS)
{
    InteractiveObject* object = InteractiveOf(vm, argv[0]);
    result.SetBool(object && object->HasInputFlag(IOFlag_HitTestDisabled));
}

// The movie's top-most list keeps the bit: adding an object twice keeps it once.
void SetTopmostLevel(ORV_EVENT_THUNK_ARGS)
{
    const bool topmost = argv[1].ToBoolean();
    InteractiveObject* object = InteractiveOf(vm, argv[0]);
    MovieImpl* movie = object ? object->GetMovieImpl() : nullptr;
    if (!movie) return;
    if (topmost) movie->AddTopmostLevelCharacter(object);
    else movie->RemoveTopmostLevelCharacter(object);
}

void GetTopmostLevel(ORV_EVENT_THUNK_ARGS)
{
    InteractiveObject* object = InteractiveOf(vm, argv[0]);
    result.SetBool(object && object->HasStateFlag(DOState_TopmostLevel));
}

constexpr MethodThunkEntry ClassMethods[] = {
    {SetHitTestDisable, nullptr, "setHitTestDisable", nullptr, RowMethod(2, 2)},
    {GetHitTestDisable, nullptr, "getHitTestDisable", nullptr, RowMethod(1, 1)},
    {SetTopmostLevel, nullptr, "setTopmostLevel", nullptr, RowMethod(2, 2)},
    {GetTopmostLevel, nullptr, "getTopmostLevel", nullptr, RowMethod(1, 1)},
};

// The class sits under DisplayObjectEx, whose class members it inherits.
void Factory(ScriptVM& vm, ScriptTraits*& out)
{
    ScriptClassTraits* parent = vm.FindParentClassTraits(InteractiveObjectExClass::Registration, vm.GetDefaultDomain());
    ScriptNamedTraits* parentInstance = parent ? parent->GetInstanceTraits() : vm.GetObjectTraits();
    out = parentInstance ? ScriptClassTraits::BuildNative(vm, InteractiveObjectExClass::Registration, parentInstance,
                                                          ScriptClass::MakePlain)
                         : nullptr;
}

} // namespace InteractiveObjectExMembers

const ClassTypeDesc InteractiveObjectExClass::TypeDesc{SealedClass, "InteractiveObjectEx", "vantorium.wqo",
                                                       &DisplayObjectExClass::TypeDesc, ClassTypeDesc::NoInterfaces};
const ClassRegistration InteractiveObjectExClass::Registration{
    &TypeDesc,
    InteractiveObjectExMembers::Factory,
    uint8_t(std::size(InteractiveObjectExMembers::ClassMethods)),
    0,
    0,
    0,
    InteractiveObjectExMembers::ClassMethods,
    nullptr,
    nullptr,
    nullptr};

} // namespace Vantorium::Wqo
