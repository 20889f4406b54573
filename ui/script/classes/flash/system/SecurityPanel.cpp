// flash.system.SecurityPanel: the names of the settings panels, which this player never shows.
#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/flash/system/SystemClasses.h"
#include "ui/script/classes/flash/system/SystemSupport.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace SecurityPanelMembers {

constexpr EventConstant Constants[] = {
    {"CAMERA", "camera", 0},
    {"DEFAULT", "default", 0},
    {"DISPLAY", "display", 0},
    {"LOCAL_STORAGE", "localStorage", 0},
    {"MICROPHONE", "microphone", 0},
    {"PRIVACY", "privacy", 0},
    {"SETTINGS_MANAGER", "settingsManager", 0},
};
constexpr ConstantRows ConstantSlots(Constants);

void Factory(ScriptVM& vm, ScriptTraits*& out)
{
    out = ScriptClassTraits::BuildNative(vm, SecurityPanelClass::Registration, vm.GetObjectTraits(),
                                         EventClassObject::Make<Constants, std::size(Constants)>);
}

} // namespace SecurityPanelMembers

const ClassTypeDesc SecurityPanelClass::TypeDesc{FinalClass, "SecurityPanel", "flash.system", &ObjectClass::TypeDesc,
                                                 ClassTypeDesc::NoInterfaces};
const ClassRegistration SecurityPanelClass::Registration{&TypeDesc, SecurityPanelMembers::Factory,
                                                         0,         uint8_t(std::size(SecurityPanelMembers::Constants)),
                                                         0,         0,
                                                         nullptr,   SecurityPanelMembers::ConstantSlots.Rows,
                                                         nullptr,   nullptr};

} // namespace Vantorium::Wqo
