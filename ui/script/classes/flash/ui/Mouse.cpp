// flash.ui.Mouse: the cursor of mouse 0 by name, and the host's show and hide of the cursor. The
// player hides nothing itself: without the host's user-event handler (the viewer installs none)
// hide and show only warn.
#include "ui/player/LogState.h"
#include "ui/player/MovieImpl.h"
#include "ui/player/UserEventHandler.h"
#include "ui/script/ScriptMovieRoot.h"
#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/flash/events/EventSupport.h"
#include "ui/script/classes/flash/ui/UIClasses.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace MouseMembers {

void CursorGet(ORV_EVENT_THUNK_ARGS)
{
    MovieImpl* movie = vm.GetMovieRoot() ? vm.GetMovieRoot()->GetMovie() : nullptr;
    ASString text(vm.GetStringManager());
    text = ScriptMovieRoot::CursorTypeName(movie ? int32_t(movie->GetMouseState(0).CursorType) : -1);
    result = ScriptValue(text);
}

void CursorSet(ORV_EVENT_THUNK_ARGS)
{
    ASString name(vm.GetStringManager());
    const bool none = argc == 0 || argv[0].IsNull();
    if (!none && !argv[0].ToString(name)) return;
    if (ScriptMovieRoot* root = vm.GetMovieRoot()) root->SetMouseCursorByName(none ? nullptr : name.ToCStr(), 0);
}

template <uint32_t Code> void ShowOrHide(ORV_EVENT_THUNK_ARGS)
{
    ScriptMovieRoot* root = vm.GetMovieRoot();
    MovieImpl* movie = root ? root->GetMovie() : nullptr;
    if (!movie) return;
    if (Ptr<UserEventHandler> handler =
            movie->GetStateBag().GetState<UserEventHandler>(StateBag::State_UserEventHandler)) {
        UserEventHandler::Event e;
        e.Code = Code;
        handler->HandleEvent(movie, e);
        return;
    }
    root->LogById(ScriptMovieRoot::Log_Warning,
                  Code == UserEventHandler::Event_HideMouseCursor
                      ? "No user event handler interface is installed; Mouse.hide failed."
                      : "No user event handler interface is installed; Mouse.show failed.");
}

constexpr MethodThunkEntry ClassMethods[] = {
    {CursorGet, nullptr, "cursor", nullptr, RowGetter},
    {CursorSet, nullptr, "cursor", nullptr, RowSetter},
    {ShowOrHide<UserEventHandler::Event_HideMouseCursor>, nullptr, "hide", nullptr, RowMethod(0, 0)},
    {ShowOrHide<UserEventHandler::Event_ShowMouseCursor>, nullptr, "show", nullptr, RowMethod(0, 0)},
};

void Factory(ScriptVM& vm, ScriptTraits*& out)
{
    out = ScriptClassTraits::BuildNative(vm, MouseClass::Registration, vm.GetObjectTraits(), ScriptClass::MakePlain);
}

} // namespace MouseMembers

const ClassTypeDesc MouseClass::TypeDesc{FinalClass, "Mouse", "flash.ui", &ObjectClass::TypeDesc, ClassTypeDesc::NoInterfaces};
const ClassRegistration MouseClass::Registration{&TypeDesc,
                                                 MouseMembers::Factory,
                                                 uint8_t(std::size(MouseMembers::ClassMethods)),
                                                 0,
                                                 0,
                                                 0,
                                                 MouseMembers::ClassMethods,
                                                 nullptr,
                                                 nullptr,
                                                 nullptr};

} // namespace Vantorium::Wqo
