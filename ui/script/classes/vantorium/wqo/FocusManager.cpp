// vantorium.wqo.FocusManager: keyboard focus in a movie several controllers drive: the focus
// groups controllers belong to, the groups an object may take focus in, each group's modal clip,
// the two key-navigation switches, and moves or look-ups of where a key would take the focus.
// The members marked gated do nothing (getters: false, 0 or null) while the extensions switch is
// off. The player keeps the focused object per controller.
#include "ui/player/DisplayObjContainer.h"
#include "ui/player/InteractiveObject.h"
#include "ui/player/MovieImpl.h"
#include "ui/render/core/Matrix2x4.h"
#include "ui/script/ScriptMovieRoot.h"
#include "ui/script/ScriptObject.h"
#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/flash/events/EventSupport.h"
#include "ui/script/classes/vantorium/wqo/WqoClasses.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <vector>

namespace Vantorium::Wqo {

namespace FocusManagerMembers {

MovieImpl* MovieOf(ScriptVM& vm) { return vm.GetMovieRoot() ? vm.GetMovieRoot()->GetMovie() : nullptr; }
// The movie when the extensions switch is on, else null.
MovieImpl* GatedMovie(ScriptVM& vm) { return vm.GetExtendedEvents() ? MovieOf(vm) : nullptr; }

// A typed object argument: null for null, TypeError 1034 for a display object of another kind.
InteractiveObject* InteractiveArgument(ScriptVM& vm, const ScriptValue& value)
{
    DisplayObjectBase* display = DisplayObjectArgument(vm, value);
    if (!display) return nullptr;
    if (display->IsInteractive()) return static_cast<InteractiveObject*>(display);
    vm.ThrowTypeError(ScriptError(ScriptError::CheckTypeFailed, vm));
    return nullptr;
}

DisplayObjContainer* ContainerArgument(ScriptVM& vm, const ScriptValue& value, bool spriteOnly)
{
    DisplayObjectBase* display = DisplayObjectArgument(vm, value);
    if (!display) return nullptr;
    if (spriteOnly ? display->IsSprite() : display->IsContainer()) return static_cast<DisplayObjContainer*>(display);
    vm.ThrowTypeError(ScriptError(ScriptError::CheckTypeFailed, vm));
    return nullptr;
}

void ObjectResult(ScriptVM& vm, DisplayObjectBase* display, ScriptValue& result)
{
    ScriptObject* object = display && vm.GetMovieRoot() ? vm.GetMovieRoot()->GetScriptObject(display) : nullptr;
    if (object) result = ScriptValue(object);
    else result.SetNull();
}

bool UIntArgument(const ScriptValue* argv, unsigned argc, unsigned i, uint32_t& out)
{
    out = 0;
    return i >= argc || argv[i].ToUInt32(out);
}

void AlwaysEnableArrowKeysGet(ORV_EVENT_THUNK_ARGS)
{
    MovieImpl* movie = GatedMovie(vm);
    result.SetBool(movie && movie->AreArrowKeysAlwaysEnabled());
}

void AlwaysEnableArrowKeysSet(ORV_EVENT_THUNK_ARGS)
{
    const bool on = argc > 0 && argv[0].ToBoolean();
    if (MovieImpl* movie = GatedMovie(vm)) movie->SetArrowKeysAlwaysEnabled(on);
}

void DisableFocusKeysGet(ORV_EVENT_THUNK_ARGS)
{
    MovieImpl* movie = GatedMovie(vm);
    result.SetBool(movie && movie->AreFocusKeysDisabled());
}

void DisableFocusKeysSet(ORV_EVENT_THUNK_ARGS)
{
    const bool on = argc > 0 && argv[0].ToBoolean();
    if (MovieImpl* movie = GatedMovie(vm)) movie->SetFocusKeysDisabled(on);
}

void NumFocusGroupsGet(ORV_EVENT_THUNK_ARGS)
{
    MovieImpl* movie = MovieOf(vm);
    result.SetUInt32(movie ? movie->GetFocusGroupCount() : 1);
}

void SetControllerFocusGroup(ORV_EVENT_THUNK_ARGS)
{
    uint32_t controller = 0, group = 0;
    if (!argv[0].ToUInt32(controller) || !argv[1].ToUInt32(group)) return;
    MovieImpl* movie = GatedMovie(vm);
    result.SetBool(movie && movie->SetControllerFocusGroup(controller, group));
}

void GetControllerFocusGroup(ORV_EVENT_THUNK_ARGS)
{
    uint32_t controller = 0;
    if (!argv[0].ToUInt32(controller)) return;
    MovieImpl* movie = GatedMovie(vm);
    result.SetUInt32(movie ? movie->GetControllerFocusGroup(controller) : 0);
}

void GetControllerMaskByFocusGroup(ORV_EVENT_THUNK_ARGS)
{
    uint32_t group = 0;
    if (!argv[0].ToUInt32(group)) return;
    MovieImpl* movie = GatedMovie(vm);
    result.SetUInt32(movie ? movie->GetControllerMaskByFocusGroup(group) : 0);
}

void SetFocusGroupMask(ORV_EVENT_THUNK_ARGS)
{
    uint32_t mask = 0;
    if (!argv[1].ToUInt32(mask)) return;
    InteractiveObject* object = InteractiveArgument(vm, argv[0]);
    if (object && GatedMovie(vm)) object->SetFocusGroupMask(uint16_t(mask));
}

void GetFocusGroupMask(ORV_EVENT_THUNK_ARGS)
{
    InteractiveObject* object = InteractiveArgument(vm, argv[0]);
    result.SetUInt32(object && GatedMovie(vm) ? object->GetFocusGroupMask() : 0);
}

void SetFocus(ORV_EVENT_THUNK_ARGS)
{
    InteractiveObject* object = InteractiveArgument(vm, argv[0]);
    if (vm.IsExceptionPending()) return;
    uint32_t controller = 0;
    if (!UIntArgument(argv, argc, 1, controller)) return;
    MovieImpl* movie = MovieOf(vm);
    if (movie && movie->GetFocusedObject(controller) != object) movie->SetFocusTo(object, controller, MovieImpl::Focus_ByScript);
}

// A focused button has no script face here, as Stage.focus decides.
void GetFocus(ORV_EVENT_THUNK_ARGS)
{
    uint32_t controller = 0;
    if (!UIntArgument(argv, argc, 0, controller)) return;
    MovieImpl* movie = MovieOf(vm);
    InteractiveObject* focused = movie ? movie->GetFocusedObject(controller) : nullptr;
    ObjectResult(vm, focused && focused->GetObjectType() != DisplayObjectBase::Type_Button ? focused : nullptr, result);
}

void SetModalClip(ORV_EVENT_THUNK_ARGS)
{
    DisplayObjContainer* clip = ContainerArgument(vm, argv[0], true);
    if (vm.IsExceptionPending()) return;
    uint32_t controller = 0;
    if (!UIntArgument(argv, argc, 1, controller)) return;
    if (MovieImpl* movie = GatedMovie(vm)) movie->SetModalClip(clip, controller);
}

void GetModalClip(ORV_EVENT_THUNK_ARGS)
{
    uint32_t controller = 0;
    if (!UIntArgument(argv, argc, 0, controller)) return;
    MovieImpl* movie = GatedMovie(vm);
    DisplayObjContainer* clip = movie ? movie->GetModalClip(controller) : nullptr;
    ObjectResult(vm, clip && clip->IsSprite() ? clip : nullptr, result);
}

// "up", "down", "left", "right", "tab" and "shifttab", exactly; false for any other name.
bool KeyOfName(const char* name, uint32_t& keyCode, bool& shift)
{
    static constexpr struct {
        const char* Name;
        uint32_t Code;
        bool Shift;
    } Keys[] = {{"up", 38, false},  {"down", 40, false}, {"left", 37, false},
                {"right", 39, false}, {"tab", 9, false},   {"shifttab", 9, true}};
    for (const auto& k : Keys)
        if (std::strcmp(name, k.Name) == 0) {
            keyCode = k.Code;
            shift = k.Shift;
            return true;
        }
    return false;
}

void MoveFocus(ORV_EVENT_THUNK_ARGS)
{
    ASString name(vm.GetStringManager());
    if (!argv[0].IsNull() && !argv[0].ToString(name)) return;
    InteractiveObject* start = argc > 1 ? InteractiveArgument(vm, argv[1]) : nullptr;
    if (vm.IsExceptionPending()) return;
    const bool include = argc > 2 && argv[2].ToBoolean();
    uint32_t controller = 0;
    if (!UIntArgument(argv, argc, 3, controller)) return;
    result.SetNull();
    MovieImpl* movie = GatedMovie(vm);
    if (!movie) return;
    MovieImpl::FocusQuery q;
    if (argv[0].IsNull() || !KeyOfName(name.ToCStr(), q.KeyCode, q.Shift)) {
        char text[256];
        std::snprintf(text, sizeof text, "moveFocus - invalid string id for key: '%s'",
                      argv[0].IsNull() ? "null" : name.ToCStr());
        vm.GetMovieRoot()->LogById(ScriptMovieRoot::Log_PlayerWarning, text);
        return;
    }
    q.Controller = controller;
    q.Start = start ? start : movie->GetFocusedObject(controller);
    q.Scope = movie->GetModalClip(controller);
    q.IncludeFocusEnabled = include;
    InteractiveObject* target = movie->FindFocusTarget(q);
    if (target && target != movie->GetFocusedObject(controller)) movie->SetFocusTo(target, controller, MovieImpl::Focus_ByKey);
    ObjectResult(vm, target ? target : q.Start, result);
}

void FindFocus(ORV_EVENT_THUNK_ARGS)
{
    ASString name(vm.GetStringManager());
    if (!argv[0].IsNull() && !argv[0].ToString(name)) return;
    DisplayObjContainer* scope = argc > 1 ? ContainerArgument(vm, argv[1], false) : nullptr;
    if (vm.IsExceptionPending()) return;
    const bool loop = argc > 2 && argv[2].ToBoolean();
    InteractiveObject* start = argc > 3 ? InteractiveArgument(vm, argv[3]) : nullptr;
    if (vm.IsExceptionPending()) return;
    const bool include = argc > 4 && argv[4].ToBoolean();
    uint32_t controller = 0;
    if (!UIntArgument(argv, argc, 5, controller)) return;
    result.SetNull();
    MovieImpl* movie = GatedMovie(vm);
    MovieImpl::FocusQuery q;
    if (!movie || argv[0].IsNull() || !KeyOfName(name.ToCStr(), q.KeyCode, q.Shift)) return;
    q.Controller = controller;
    q.Start = start ? start : movie->GetFocusedObject(controller);
    q.Scope = scope ? scope : movie->GetModalClip(controller);
    q.IncludeFocusEnabled = include;
    std::vector<InteractiveObject*> list;
    InteractiveObject* target = movie->FindFocusTarget(q, &list);
    if (target && target != q.Start) return ObjectResult(vm, target, result);
    if (!loop || list.empty()) return;
    if (q.KeyCode == 9) return ObjectResult(vm, q.Shift ? list.back() : list.front(), result);
    // At an edge with loop: the object farthest the other way; ties keep the earlier one.
    InteractiveObject* pick = nullptr;
    float best = 0;
    for (InteractiveObject* o : list) {
        Render::Matrix2x4 world;
        o->GetWorldMatrix(&world);
        const Render::RectF b = o->GetBounds(world);
        const float edge = q.KeyCode == 37 ? b.x2 : q.KeyCode == 39 ? -b.x1 : q.KeyCode == 38 ? b.y2 : -b.y1;
        if (!pick || edge > best) pick = o, best = edge;
    }
    ObjectResult(vm, pick, result);
}

constexpr MethodThunkEntry ClassMethods[] = {
    {AlwaysEnableArrowKeysGet, nullptr, "alwaysEnableArrowKeys", nullptr, RowGetter},
    {AlwaysEnableArrowKeysSet, nullptr, "alwaysEnableArrowKeys", nullptr, RowSetter},
    {DisableFocusKeysGet, nullptr, "disableFocusKeys", nullptr, RowGetter},
    {DisableFocusKeysSet, nullptr, "disableFocusKeys", nullptr, RowSetter},
    {NumFocusGroupsGet, nullptr, "numFocusGroups", nullptr, RowGetter},
    {SetControllerFocusGroup, nullptr, "setControllerFocusGroup", nullptr, RowMethod(2, 2)},
    {GetControllerFocusGroup, nullptr, "getControllerFocusGroup", nullptr, RowMethod(1, 1)},
    {GetControllerMaskByFocusGroup, nullptr, "getControllerMaskByFocusGroup", nullptr, RowMethod(1, 1)},
    {SetFocusGroupMask, nullptr, "setFocusGroupMask", nullptr, RowMethod(2, 2)},
    {GetFocusGroupMask, nullptr, "getFocusGroupMask", nullptr, RowMethod(1, 1)},
    {SetFocus, nullptr, "setFocus", nullptr, RowMethod(1, 2)},
    {GetFocus, nullptr, "getFocus", nullptr, RowMethod(0, 1)},
    {SetModalClip, nullptr, "setModalClip", nullptr, RowMethod(1, 2)},
    {GetModalClip, nullptr, "getModalClip", nullptr, RowMethod(0, 1)},
    {MoveFocus, nullptr, "moveFocus", nullptr, RowMethod(1, 4)},
    {FindFocus, nullptr, "findFocus", nullptr, RowMethod(1, 6)},
};

void Factory(ScriptVM& vm, ScriptTraits*& out)
{
    out = ScriptClassTraits::BuildNative(vm, FocusManagerClass::Registration, vm.GetObjectTraits(), ScriptClass::MakePlain);
}

} // namespace FocusManagerMembers

const ClassTypeDesc FocusManagerClass::TypeDesc{FinalClass, "FocusManager", "vantorium.wqo", &ObjectClass::TypeDesc,
                                                ClassTypeDesc::NoInterfaces};
const ClassRegistration FocusManagerClass::Registration{&TypeDesc,
                                                        FocusManagerMembers::Factory,
                                                        uint8_t(std::size(FocusManagerMembers::ClassMethods)),
                                                        0,
                                                        0,
                                                        0,
                                                        FocusManagerMembers::ClassMethods,
                                                        nullptr,
                                                        nullptr,
                                                        nullptr};

} // namespace Vantorium::Wqo
