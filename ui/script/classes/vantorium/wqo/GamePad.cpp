// vantorium.wqo.GamePad: the key codes game-pad buttons arrive with (0xFF00 up, PAD_START
// 0xFF01), and the analog-input support the player always has.
#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/flash/events/EventSupport.h"
#include "ui/script/classes/vantorium/wqo/WqoClasses.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace GamePadMembers {

void SupportsAnalogEvents(ORV_EVENT_THUNK_ARGS) { result.SetBool(true); }

constexpr MethodThunkEntry ClassMethods[] = {
    {SupportsAnalogEvents, nullptr, "supportsAnalogEvents", nullptr, RowMethod(0, 0)},
};

constexpr EventConstant Constants[] = {
    {"PAD_NONE", nullptr, 0},          {"PAD_BACK", nullptr, 0xFF00},  {"PAD_START", nullptr, 0xFF01},
    {"PAD_A", nullptr, 0xFF02},        {"PAD_B", nullptr, 0xFF03},     {"PAD_X", nullptr, 0xFF04},
    {"PAD_Y", nullptr, 0xFF05},        {"PAD_R1", nullptr, 0xFF06},    {"PAD_L1", nullptr, 0xFF07},
    {"PAD_R2", nullptr, 0xFF08},       {"PAD_L2", nullptr, 0xFF09},    {"PAD_UP", nullptr, 0xFF0A},
    {"PAD_DOWN", nullptr, 0xFF0B},     {"PAD_RIGHT", nullptr, 0xFF0C}, {"PAD_LEFT", nullptr, 0xFF0D},
    {"PAD_PLUS", nullptr, 0xFF0E},     {"PAD_MINUS", nullptr, 0xFF0F}, {"PAD_1", nullptr, 0xFF10},
    {"PAD_2", nullptr, 0xFF11},        {"PAD_H", nullptr, 0xFF12},     {"PAD_C", nullptr, 0xFF13},
    {"PAD_Z", nullptr, 0xFF14},        {"PAD_O", nullptr, 0xFF15},     {"PAD_T", nullptr, 0xFF16},
    {"PAD_S", nullptr, 0xFF17},        {"PAD_SELECT", nullptr, 0xFF18}, {"PAD_HOME", nullptr, 0xFF19},
    {"PAD_RT", nullptr, 0xFF1A},       {"PAD_LT", nullptr, 0xFF1B},
};
constexpr ConstantRows ConstantSlots(Constants);

void Factory(ScriptVM& vm, ScriptTraits*& out)
{
    out = ScriptClassTraits::BuildNative(vm, GamePadClass::Registration, vm.GetObjectTraits(),
                                         EventClassObject::Make<Constants, std::size(Constants)>);
}

} // namespace GamePadMembers

const ClassTypeDesc GamePadClass::TypeDesc{FinalClass, "GamePad", "vantorium.wqo", &ObjectClass::TypeDesc,
                                           ClassTypeDesc::NoInterfaces};
const ClassRegistration GamePadClass::Registration{&TypeDesc,
                                                   GamePadMembers::Factory,
                                                   uint8_t(std::size(GamePadMembers::ClassMethods)),
                                                   uint8_t(std::size(GamePadMembers::Constants)),
                                                   0,
                                                   0,
                                                   GamePadMembers::ClassMethods,
                                                   GamePadMembers::ConstantSlots.Rows,
                                                   nullptr,
                                                   nullptr};

} // namespace Vantorium::Wqo
