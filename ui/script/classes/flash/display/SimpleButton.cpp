#include "ui/script/classes/flash/display/SimpleButton.h"

#include "ui/player/Button.h"
#include "ui/player/MovieDataDef.h"
#include "ui/script/ScriptContainer.h"
#include "ui/script/ScriptSimpleButton.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace {

void SetButtonState(Wqo::Button& button, unsigned state, DisplayObjectBase* object)
{
    if (auto* peer = dynamic_cast<ScriptSimpleButton*>(ScriptDisplayObject::Of(&button))) peer->SetButtonState(state, object);
}

} // namespace

namespace instance {

DisplayObjectBase* SimpleButton::CreateStageObject()
{
    if (!pDispObj) MakePlayerObject(MovieDataDef::kEmptyButtonId);
    return pDispObj.Get();
}

Wqo::Button* SimpleButton::GetButton() const
{
    DisplayObjectBase* d = GetDisplayObject();
    return d && d->GetObjectType() == DisplayObjectBase::Type_Button ? static_cast<Wqo::Button*>(d) : nullptr;
}

void SimpleButton::InitInstance(unsigned argc, const ScriptValue* argv)
{
    const bool first = !Initialized;
    InteractiveObject::InitInstance(argc, argv);
    Wqo::Button* button = GetButton();
    if (!first || !button || GetVM().IsExceptionPending()) return;
    button->OnPlaced();
    for (unsigned i = 0; i < argc && i < Button::StateCount; ++i) {
        auto* object = argv[i].IsObjectKind() ? dynamic_cast<DisplayObject*>(static_cast<ScriptObject*>(argv[i].GetObject()))
                                              : nullptr;
        if (object)
            if (DisplayObjectBase* d = object->CreateStageObject()) SetButtonState(*button, i, d);
    }
}

} // namespace instance

namespace SimpleButtonMembers {

using instance::SimpleButton;

#define ORV_BUTTON_THIS                                                                                                \
    SimpleButton* self = NativeThis<SimpleButton>(vm, thisValue);                                                      \
    if (!self) return;                                                                                                 \
    Wqo::Button* button = self->GetButton();                                                                           \
    if (!button) return

template <unsigned State> void StateGet(ORV_EVENT_THUNK_ARGS)
{
    ORV_BUTTON_THIS;
    result.SetNull();
    if (button->GetStateObjectCount(Button::StateIndex(State)) == 0) return;
    ScriptDisplayObject* peer = ScriptDisplayObject::Of(button->GetStateObject(Button::StateIndex(State), 0));
    if (peer) peer->CreateAndConstruct(true);
    if (ScriptObject* object = peer ? peer->GetScriptObject() : nullptr) result = ScriptValue(object);
}
template <unsigned State> void StateSet(ORV_EVENT_THUNK_ARGS)
{
    bool refused = false;
    instance::DisplayObject* object = DisplayArgument(vm, argv[0], &refused);
    if (refused) return;
    ORV_BUTTON_THIS;
    SetButtonState(*button, State, object ? object->CreateStageObject() : nullptr);
}

template <uint32_t Bit> void FlagGet(ORV_EVENT_THUNK_ARGS)
{
    ORV_BUTTON_THIS;
    result.SetBool(button->HasInputFlag(Bit));
}
template <uint32_t Bit> void FlagSet(ORV_EVENT_THUNK_ARGS)
{
    const bool value = argv[0].ToBoolean();
    ORV_BUTTON_THIS;
    button->SetInputFlag(Bit, value);
}
void UseHandCursorGet(ORV_EVENT_THUNK_ARGS)
{
    ORV_BUTTON_THIS;
    // Never set, the hand shows (for a sprite, in button mode), as the player's cursor does.
    result.SetBool(ReadTriState(*button, IOFlag_HandCursor, IOFlag_HandCursorSet, true));
}
void UseHandCursorSet(ORV_EVENT_THUNK_ARGS)
{
    const bool value = argv[0].ToBoolean();
    ORV_BUTTON_THIS;
    WriteTriState(*button, IOFlag_HandCursor, IOFlag_HandCursorSet, value);
}
void SoundTransformGet(ORV_EVENT_THUNK_ARGS)
{
    ReportNotImplemented(vm, "SimpleButton::soundTransformGet");
    result.SetNull();
}
void SoundTransformSet(ORV_EVENT_THUNK_ARGS) { ReportNotImplemented(vm, "SimpleButton::soundTransformSet"); }

constexpr MethodThunkEntry Methods[] = {
    {StateGet<Button::State_Down>, nullptr, "downState", nullptr, RowGetter},
    {StateSet<Button::State_Down>, nullptr, "downState", nullptr, RowSetter},
    {FlagGet<IOFlag_Enabled>, nullptr, "enabled", nullptr, RowGetter},
    {FlagSet<IOFlag_Enabled>, nullptr, "enabled", nullptr, RowSetter},
    {StateGet<Button::State_HitTest>, nullptr, "hitTestState", nullptr, RowGetter},
    {StateSet<Button::State_HitTest>, nullptr, "hitTestState", nullptr, RowSetter},
    {StateGet<Button::State_Over>, nullptr, "overState", nullptr, RowGetter},
    {StateSet<Button::State_Over>, nullptr, "overState", nullptr, RowSetter},
    {SoundTransformGet, nullptr, "soundTransform", nullptr, RowGetter},
    {SoundTransformSet, nullptr, "soundTransform", nullptr, RowSetter},
    {FlagGet<IOFlag_TrackAsMenu>, nullptr, "trackAsMenu", nullptr, RowGetter},
    {FlagSet<IOFlag_TrackAsMenu>, nullptr, "trackAsMenu", nullptr, RowSetter},
    {StateGet<Button::State_Up>, nullptr, "upState", nullptr, RowGetter},
    {StateSet<Button::State_Up>, nullptr, "upState", nullptr, RowSetter},
    {UseHandCursorGet, nullptr, "useHandCursor", nullptr, RowGetter},
    {UseHandCursorSet, nullptr, "useHandCursor", nullptr, RowSetter},
};

} // namespace SimpleButtonMembers

const ClassTypeDesc SimpleButtonClass::TypeDesc{SealedClass, "SimpleButton", "flash.display",
                                                &InteractiveObjectClass::TypeDesc, ClassTypeDesc::NoInterfaces};
const ClassRegistration SimpleButtonClass::Registration{
    &SimpleButtonClass::TypeDesc,
    DisplayClassFactory<SimpleButtonClass::Registration, instance::SimpleButton, instance::DisplayObject::Type_SimpleButton>,
    0,
    0,
    uint8_t(std::size(SimpleButtonMembers::Methods)),
    0,
    nullptr,
    nullptr,
    SimpleButtonMembers::Methods,
    nullptr};

} // namespace Vantorium::Wqo
