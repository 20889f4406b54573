// flash.ui.Multitouch: the touch input mode and what the host's multitouch interface (state type
// 7) offers; the movie asks the interface at each call, and without one reports nothing.
#include "ui/player/MovieImpl.h"
#include "ui/player/MultitouchInterface.h"
#include "ui/script/Multiname.h"
#include "ui/script/ScriptMovieRoot.h"
#include "ui/script/ScriptObject.h"
#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/flash/events/EventSupport.h"
#include "ui/script/classes/flash/ui/UIClasses.h"

#include <cstring>
#include <iterator>

namespace Vantorium::Wqo {

namespace MultitouchMembers {

MovieImpl* MovieOf(ScriptVM& vm) { return vm.GetMovieRoot() ? vm.GetMovieRoot()->GetMovie() : nullptr; }

void InputModeGet(ORV_EVENT_THUNK_ARGS)
{
    MovieImpl* movie = MovieOf(vm);
    const uint32_t mode = movie ? movie->GetMultitouchInputMode() : 0;
    ASString text(vm.GetStringManager());
    text = mode == 1 ? "touchPoint" : mode == 2 ? "gesture" : mode == 3 ? "mixed" : "none";
    result = ScriptValue(text);
}

void InputModeSet(ORV_EVENT_THUNK_ARGS)
{
    ASString name(vm.GetStringManager());
    if (argc > 0 && !argv[0].IsNull() && !argv[0].ToString(name)) return;
    const char* text = argc > 0 && !argv[0].IsNull() ? name.ToCStr() : "";
    const uint32_t mode = std::strcmp(text, "touchPoint") == 0 ? 1
                          : std::strcmp(text, "gesture") == 0  ? 2
                          : std::strcmp(text, "mixed") == 0    ? 3
                                                               : 0;
    if (MovieImpl* movie = MovieOf(vm)) movie->SetMultitouchInputMode(mode);
}

void MaxTouchPointsGet(ORV_EVENT_THUNK_ARGS)
{
    MovieImpl* movie = MovieOf(vm);
    result.SetInt32(movie ? int32_t(movie->GetMaxTouchPoints()) : 0);
}

void SupportedGesturesGet(ORV_EVENT_THUNK_ARGS)
{
    ScriptClass* vectorClass = vm.GetBuiltinClass(ScriptVM::Builtin::VectorString);
    ScriptPtr<ScriptObject> vector;
    if (!vectorClass || !vm.ConstructInstance(vector, vectorClass, 0, nullptr) || !vector) return;
    MovieImpl* movie = MovieOf(vm);
    const uint32_t mask = movie ? movie->GetSupportedGestures() : 0;
    static constexpr struct {
        uint32_t Bit;
        const char* Name;
    } Gestures[] = {{MultitouchInterface::Gesture_Pan, "pan"},
                    {MultitouchInterface::Gesture_Rotate, "rotate"},
                    {MultitouchInterface::Gesture_Swipe, "swipe"},
                    {MultitouchInterface::Gesture_Zoom, "zoom"}};
    uint32_t length = 0;
    for (const auto& g : Gestures) {
        if (!(mask & g.Bit)) continue;
        ASString text(vm.GetStringManager());
        text = g.Name;
        ScriptValue index;
        index.SetUInt32(length++);
        if (!vector->SetProperty(Multiname(vm.GetPublicNamespace(), index), ScriptValue(text))) return;
    }
    result = ScriptValue(vector.Get());
}

void SupportsGestureEventsGet(ORV_EVENT_THUNK_ARGS)
{
    MovieImpl* movie = MovieOf(vm);
    result.SetBool(movie && movie->GetSupportedGestures() != 0);
}

void SupportsTouchEventsGet(ORV_EVENT_THUNK_ARGS)
{
    MovieImpl* movie = MovieOf(vm);
    result.SetBool(movie && movie->GetMaxTouchPoints() != 0);
}

constexpr MethodThunkEntry ClassMethods[] = {
    {InputModeGet, nullptr, "inputMode", nullptr, RowGetter},
    {InputModeSet, nullptr, "inputMode", nullptr, RowSetter},
    {MaxTouchPointsGet, nullptr, "maxTouchPoints", nullptr, RowGetter},
    {SupportedGesturesGet, nullptr, "supportedGestures", nullptr, RowGetter},
    {SupportsGestureEventsGet, nullptr, "supportsGestureEvents", nullptr, RowGetter},
    {SupportsTouchEventsGet, nullptr, "supportsTouchEvents", nullptr, RowGetter},
};

void Factory(ScriptVM& vm, ScriptTraits*& out)
{
    out = ScriptClassTraits::BuildNative(vm, MultitouchClass::Registration, vm.GetObjectTraits(), ScriptClass::MakePlain);
}

} // namespace MultitouchMembers

const ClassTypeDesc MultitouchClass::TypeDesc{FinalClass, "Multitouch", "flash.ui", &ObjectClass::TypeDesc,
                                              ClassTypeDesc::NoInterfaces};
const ClassRegistration MultitouchClass::Registration{&TypeDesc,
                                                      MultitouchMembers::Factory,
                                                      uint8_t(std::size(MultitouchMembers::ClassMethods)),
                                                      0,
                                                      0,
                                                      0,
                                                      MultitouchMembers::ClassMethods,
                                                      nullptr,
                                                      nullptr,
                                                      nullptr};

} // namespace Vantorium::Wqo
