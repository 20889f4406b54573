// flash.system.Capabilities: fixed answers about the player. Nothing is measured: four texts
// describe the player, hasIME and isDebugger answer false, and the other getters write their "not
// implemented" warning and answer false, NaN or the empty string.
#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/flash/system/SystemClasses.h"
#include "ui/script/classes/flash/system/SystemSupport.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace CapabilitiesMembers {

inline constexpr char Prefix[] = "class_::Capabilities::";

template <Neutral R>
constexpr MethodThunk Missing = NotImplementedRow<Prefix, GetSuffix, R>;

void AnswerFalse(ORV_EVENT_THUNK_ARGS) { result.SetBool(false); }

template <const char* Text>
void AnswerText(ORV_EVENT_THUNK_ARGS)
{
    ASString text(vm.GetStringManager());
    text = Text;
    result.AssignString(text);
}

inline constexpr char Manufacturer[] = "Vantorium Windows";
inline constexpr char Os[] = "Windows";
inline constexpr char PlayerType[] = "StandAlone";
inline constexpr char Version[] = "WIN 10,1,0,0";

constexpr MethodThunkEntry ClassMethods[] = {
    {Missing<Neutral::False>, nullptr, "avHardwareDisable", nullptr, RowGetter},
    {Missing<Neutral::False>, nullptr, "hasAccessibility", nullptr, RowGetter},
    {Missing<Neutral::False>, nullptr, "hasAudio", nullptr, RowGetter},
    {Missing<Neutral::False>, nullptr, "hasAudioEncoder", nullptr, RowGetter},
    {Missing<Neutral::False>, nullptr, "hasEmbeddedVideo", nullptr, RowGetter},
    {AnswerFalse, nullptr, "hasIME", nullptr, RowGetter},
    {Missing<Neutral::False>, nullptr, "hasMP3", nullptr, RowGetter},
    {Missing<Neutral::False>, nullptr, "hasPrinting", nullptr, RowGetter},
    {Missing<Neutral::False>, nullptr, "hasScreenBroadcast", nullptr, RowGetter},
    {Missing<Neutral::False>, nullptr, "hasScreenPlayback", nullptr, RowGetter},
    {Missing<Neutral::False>, nullptr, "hasStreamingAudio", nullptr, RowGetter},
    {Missing<Neutral::False>, nullptr, "hasStreamingVideo", nullptr, RowGetter},
    {Missing<Neutral::False>, nullptr, "hasTLS", nullptr, RowGetter},
    {Missing<Neutral::False>, nullptr, "hasVideoEncoder", nullptr, RowGetter},
    {AnswerFalse, nullptr, "isDebugger", nullptr, RowGetter},
    {Missing<Neutral::EmptyText>, nullptr, "language", nullptr, RowGetter},
    {Missing<Neutral::False>, nullptr, "localFileReadDisable", nullptr, RowGetter},
    {AnswerText<Manufacturer>, nullptr, "manufacturer", nullptr, RowGetter},
    {AnswerText<Os>, nullptr, "os", nullptr, RowGetter},
    {Missing<Neutral::NaN>, nullptr, "pixelAspectRatio", nullptr, RowGetter},
    {AnswerText<PlayerType>, nullptr, "playerType", nullptr, RowGetter},
    {Missing<Neutral::EmptyText>, nullptr, "screenColor", nullptr, RowGetter},
    {Missing<Neutral::NaN>, nullptr, "screenDPI", nullptr, RowGetter},
    {Missing<Neutral::NaN>, nullptr, "screenResolutionX", nullptr, RowGetter},
    {Missing<Neutral::NaN>, nullptr, "screenResolutionY", nullptr, RowGetter},
    {Missing<Neutral::EmptyText>, nullptr, "serverString", nullptr, RowGetter},
    {AnswerText<Version>, nullptr, "version", nullptr, RowGetter},
};

void Factory(ScriptVM& vm, ScriptTraits*& out)
{
    out = ScriptClassTraits::BuildNative(vm, CapabilitiesClass::Registration, vm.GetObjectTraits(),
                                         ScriptClass::MakePlain);
}

} // namespace CapabilitiesMembers

const ClassTypeDesc CapabilitiesClass::TypeDesc{FinalClass, "Capabilities", "flash.system", &ObjectClass::TypeDesc,
                                                ClassTypeDesc::NoInterfaces};
const ClassRegistration CapabilitiesClass::Registration{&TypeDesc,
                                                        CapabilitiesMembers::Factory,
                                                        uint8_t(std::size(CapabilitiesMembers::ClassMethods)),
                                                        0,
                                                        0,
                                                        0,
                                                        CapabilitiesMembers::ClassMethods,
                                                        nullptr,
                                                        nullptr,
                                                        nullptr};

} // namespace Vantorium::Wqo
