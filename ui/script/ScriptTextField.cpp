#include "ui/script/ScriptTextField.h"

#include "ui/player/DisplayObjContainer.h"
#include "ui/player/MovieImpl.h"
#include "ui/player/TextField.h"
#include "ui/render/text/DocView.h"
#include "ui/render/text/StyledText.h"
#include "ui/render/text/TextFormat.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/classes/flash/events/Event.h"
#include "ui/script/classes/flash/events/EventDispatcher.h"

#include <cstring>

namespace Vantorium::Wqo {

namespace {

// The URL of the link run holding a character; empty when it holds none.
String LinkUrlAt(const TextField* field, uint64_t position)
{
    Render::Text::DocView* view = field ? field->GetDocView() : nullptr;
    const Render::Text::StyledText* text = view ? view->GetDocument() : nullptr;
    const Render::Text::TextFormat* format = nullptr;
    if (!text || !text->GetTextAndParagraphFormatAt(&format, nullptr, position) || !format || !format->HasUrl())
        return String();
    return format->Url;
}

} // namespace

ScriptTextField::ScriptTextField(DisplayObjectBase* display, ScriptMovieRoot* root)
    : ScriptInteractiveObject(display, root)
{
    // The field owns this peer and outlives it, so the field's pointer never dangles.
    if (TextField* field = GetField()) field->SetPeer(this);
}

TextField* ScriptTextField::GetField() const
{
    return pDisplay && pDisplay->GetObjectType() == DisplayObjectBase::Type_TextField ? static_cast<TextField*>(pDisplay)
                                                                                     : nullptr;
}

bool ScriptTextField::IsTabEnabledByDefault() const
{
    const TextField* field = GetField();
    return field && (field->GetTabIndex() >= 1 || !field->IsReadOnly());
}

void ScriptTextField::DispatchChange()
{
    if (Listens("change")) DispatchNamed("change", true);
}

void ScriptTextField::DispatchScroll()
{
    if (Listens("scroll")) DispatchNamed("scroll", true);
}

void ScriptTextField::DispatchLinkEvent(uint32_t kind, uint64_t position, unsigned controller)
{
    ScriptVM* vm = GetVM();
    if (!vm || !vm->GetExtendedEvents() || (kind != Link_Over && kind != Link_Out)) return;
    const String url = LinkUrlAt(GetField(), position);
    const char* type = kind == Link_Over ? "linkMouseOver" : "linkMouseOut";
    if (url.IsEmpty() || !Listens(type)) return;
    ScriptPtr<ScriptObject> self(GetScriptObject());
    auto* dispatcher = dynamic_cast<instance::EventDispatcher*>(self.Get());
    ASString name(vm->GetStringManager());
    name = type;
    ASString address(vm->GetStringManager());
    address = url.ToCStr();
    ScriptPtr<ScriptObject> made;
    if (!dispatcher || !EventDispatcherClass::CreateTextEvent(*vm, made, name, false, false, address, controller, 0))
        return;
    if (auto* event = dynamic_cast<instance::Event*>(made.Get())) dispatcher->Dispatch(*event, pDisplay);
    ReportPending(nullptr);
}

bool ScriptTextField::DispatchTextInput(uint64_t, uint64_t length, const char16_t* text, unsigned controller)
{
    ScriptVM* vm = GetVM();
    if (!vm || !Listens("textInput")) return true;
    ScriptPtr<ScriptObject> self(GetScriptObject());
    auto* dispatcher = dynamic_cast<instance::EventDispatcher*>(self.Get());
    ASString name(vm->GetStringManager());
    name = "textInput";
    ASString typed(vm->GetStringManager());
    typed.AssignNode(vm->GetStringManager().CreateStringNode(text ? text : u"", text ? size_t(length) : 0));
    ScriptPtr<ScriptObject> made;
    if (!dispatcher || !EventDispatcherClass::CreateTextEvent(*vm, made, name, true, true, typed, controller, 0))
        return true;
    auto* event = dynamic_cast<instance::Event*>(made.Get());
    if (!event) return true;
    dispatcher->Dispatch(*event, pDisplay);
    ReportPending(nullptr);
    return !event->HasFlag(instance::Event::Flag_DefaultPrevented);
}

bool ScriptTextField::OnTextFieldClick(uint32_t mouseEvent, unsigned controller)
{
    // The field reports a release over itself after a press on it as Mouse_Up: that is the click.
    TextField* field = GetField();
    ScriptVM* vm = GetVM();
    if (mouseEvent != TextField::Mouse_Up || !field || !vm) return false;
    const Render::Text::StyledText* text = field->GetDocView() ? field->GetDocView()->GetDocument() : nullptr;
    if (!text || !(text->Flags & Render::Text::StyledText::HasLinks)) return false;
    if (field->GetSelectionBeginIndex() != field->GetSelectionEndIndex()) return false;
    uint64_t start = 0;
    if (!field->IsUrlUnderMouse(controller, &start)) return false;
    const String url = LinkUrlAt(field, start);
    static constexpr char Scheme[] = "event:";
    // Other URLs would go to the host's URL navigator, which this system does not install.
    if (url.GetSize() < sizeof Scheme - 1 || std::memcmp(url.ToCStr(), Scheme, sizeof Scheme - 1) != 0) return false;
    if (!Listens("link")) return false;
    ScriptPtr<ScriptObject> self(GetScriptObject());
    auto* dispatcher = dynamic_cast<instance::EventDispatcher*>(self.Get());
    ASString name(vm->GetStringManager());
    name = "link";
    ASString rest(vm->GetStringManager());
    rest = url.ToCStr() + (sizeof Scheme - 1);
    ScriptPtr<ScriptObject> made;
    if (!dispatcher || !EventDispatcherClass::CreateTextEvent(*vm, made, name, true, false, rest, controller, 0))
        return false;
    if (auto* event = dynamic_cast<instance::Event*>(made.Get())) dispatcher->Dispatch(*event, pDisplay);
    ReportPending(nullptr);
    return true;
}

void ScriptTextField::HoldScriptObject()
{
    ScriptInteractiveObject::HoldScriptObject();
    if (!pDisplay || pDisplay->GetObjectType() != DisplayObjectBase::Type_TextField) return;
    auto* field = static_cast<TextField*>(pDisplay);
    const DisplayObjContainer* parent = field->GetParent();
    if (field->IsOnInteractiveList() || !parent || !parent->IsOnInteractiveList()) return;
    field->GetMovieImpl()->PlaceInInteractiveList(field);
}

} // namespace Vantorium::Wqo
