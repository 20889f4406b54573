// vantorium.wqo.GamePadAnalogEvent: analog stick and trigger input: the pad code, the controller
// and the two axis values, kept natively behind accessors. The player makes these events whatever
// the extensions switch says; a clone keeps everything but the code.
#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/flash/events/Event.h"
#include "ui/script/classes/flash/events/EventSupport.h"
#include "ui/script/classes/vantorium/wqo/WqoClasses.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace instance {

class GamePadAnalogEvent : public Event {
public:
    GamePadAnalogEvent(ScriptCycleCollector* collector, ScriptTraits* traits) : Event(collector, traits) {}

    // Event's arguments, then code, controllerIdx, xvalue and yvalue, each stored only when given.
    void InitInstance(unsigned argc, const ScriptValue* argv) override
    {
        Event::InitInstance(argc, argv);
        ScriptVM& vm = GetVM();
        if (vm.IsExceptionPending()) return;
        if (argc > 3 && !argv[3].ToUInt32(Code)) return;
        if (argc > 4 && !argv[4].ToUInt32(ControllerIdx)) return;
        if (argc > 5 && !argv[5].ToNumber(XValue)) return;
        if (argc > 6) argv[6].ToNumber(YValue);
    }
    const char* GetClassName() const override { return "GamePadAnalogEvent"; }
    ScriptClass* GetEventClass() override { return GetVM().GetCachedClass(ScriptVM::CachedClass::GamePadAnalogEvent); }
    void ToString(ScriptValue& result) override
    {
        static constexpr const char* Names[] = {"type", "bubbles", "cancelable", "eventPhase",
                                                "code", "controllerIdx", "xvalue", "yvalue"};
        FormatEventString(GetVM(), *this, GetClassName(), Names, unsigned(std::size(Names)), result);
    }

    uint32_t Code = 0;
    uint32_t ControllerIdx = 0;
    double XValue = 0;
    double YValue = 0;

protected:
    void CopyFieldsTo(Event& clone) const override
    {
        auto* to = dynamic_cast<GamePadAnalogEvent*>(&clone);
        if (!to) return;
        to->ControllerIdx = ControllerIdx;
        to->XValue = XValue;
        to->YValue = YValue;
    }
};

} // namespace instance

namespace GamePadAnalogEventMembers {

using instance::GamePadAnalogEvent;

constexpr MethodThunkEntry Methods[] = {
    {UIntFieldGet<GamePadAnalogEvent, &GamePadAnalogEvent::Code>, nullptr, "code", nullptr, RowGetter},
    {UIntFieldSet<GamePadAnalogEvent, &GamePadAnalogEvent::Code>, nullptr, "code", nullptr, RowSetter},
    {UIntFieldGet<GamePadAnalogEvent, &GamePadAnalogEvent::ControllerIdx>, nullptr, "controllerIdx", nullptr, RowGetter},
    {UIntFieldSet<GamePadAnalogEvent, &GamePadAnalogEvent::ControllerIdx>, nullptr, "controllerIdx", nullptr, RowSetter},
    {NumberFieldGet<GamePadAnalogEvent, &GamePadAnalogEvent::XValue>, nullptr, "xvalue", nullptr, RowGetter},
    {NumberFieldSet<GamePadAnalogEvent, &GamePadAnalogEvent::XValue>, nullptr, "xvalue", nullptr, RowSetter},
    {NumberFieldGet<GamePadAnalogEvent, &GamePadAnalogEvent::YValue>, nullptr, "yvalue", nullptr, RowGetter},
    {NumberFieldSet<GamePadAnalogEvent, &GamePadAnalogEvent::YValue>, nullptr, "yvalue", nullptr, RowSetter},
    {EventCloneThunk, nullptr, "clone", nullptr, RowMethod(0, 0)},
    {EventToStringThunk, nullptr, "toString", nullptr, RowMethod(0, 0)},
};

constexpr EventConstant Constants[] = {{"CHANGE", "gamePadAnalogChange", 0}};
constexpr ConstantRows ConstantSlots(Constants);

} // namespace GamePadAnalogEventMembers

const ClassTypeDesc GamePadAnalogEventClass::TypeDesc{FinalClass, "GamePadAnalogEvent", "vantorium.wqo",
                                                      &EventClass::TypeDesc, ClassTypeDesc::NoInterfaces};
ORV_EVENT_REGISTRATION(GamePadAnalogEventClass, instance::GamePadAnalogEvent, GamePadAnalogEventMembers);

} // namespace Vantorium::Wqo
