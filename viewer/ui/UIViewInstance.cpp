#include "viewer/ui/UIViewInstance.h"

#include "ui/player/ExternalInterface.h"
#include "ui/player/MovieDefImpl.h"
#include "ui/player/MovieImpl.h"
#include "ui/render/core/TreeRoot.h"
#include "ui/script/ExternalValueInterface.h"
#include "ui/script/ScriptMovieRoot.h"
#include "viewer/ViewerEvent.h"
#include "viewer/Viewport.h"
#include "viewer/render/Renderer.h"
#include "viewer/ui/UIManager.h"

#include <cstdarg>
#include <string>

namespace Tessarin {

namespace Wqo = Vantorium::Wqo;

UIViewInstance::UIViewInstance(UIManager* manager_, Viewport* viewport_, const char* fileName,
                               Wqo::Loader* loader)
    : UIViewDefinition(fileName, loader), manager(manager_), viewport(viewport_)
{
    if (!movieDef) return;
    movie = movieDef->CreateInstance(UIManager::GetMovieParams(), true, 0, nullptr);
    if (!movie) return;
    movie->SetVisible(false);
    movie->SetBackgroundAlpha(0.0f);
    movie->SetMouseCursorCount(1);
    Renderer* renderer = viewport ? viewport->GetRenderer() : nullptr;
    const int32_t width = renderer ? renderer->GetWidth() : 0;
    const int32_t height = renderer ? renderer->GetHeight() : 0;
    ApplySize(width, height);
    InvokeRoot("root.Initialize", "%d", int(manager ? manager->GetInitializeValue() : 0));
    InvokeRoot("root.Resize", "%d, %d", int(width), int(height));
}

UIViewInstance::~UIViewInstance()
{
    if (movie) movie->Release();
    movie = nullptr;
}

void UIViewInstance::InvokeRoot(const char* path, const char* format, ...)
{
    Wqo::ScriptMovieRoot* root = GetScriptRoot();
    if (!root) return;
    va_list args;
    va_start(args, format);
    root->InvokeArgs(path, nullptr, format, args);
    va_end(args);
}

void UIViewInstance::ApplySize(int32_t width, int32_t height)
{
    Wqo::MovieImpl::ViewportRecord record;
    record.BufferWidth = record.Width = width;
    record.BufferHeight = record.Height = height;
    record.Scale = record.AspectRatio = 1.0f;
    movie->SetViewport(record);
}

void UIViewInstance::Show()
{
    shown = true;
    if (!visible) SetVisible(true);
}

void UIViewInstance::Hide()
{
    shown = false;
    if (visible) SetVisible(false);
}

void UIViewInstance::Toggle() { SetVisible(!visible); }

void UIViewInstance::SetVisible(bool on)
{
    if (on == visible) return;
    visible = shown = on;
    if (on) Refresh();
    if (!movie) return;
    movie->SetVisible(on);
    if (on) movie->GotoFrame(0);
}

void UIViewInstance::SetDPI(float dpi)
{
    if (movie) InvokeRoot("root.SetDPI", "%f", double(dpi));
}

void UIViewInstance::SetScale(float scale)
{
    if (movie) InvokeRoot("root.SetScale", "%f", double(scale));
}

bool UIViewInstance::Advance(float seconds)
{
    if (!movie || !visible) return false;
    movie->Advance(seconds, 2, true);
    return true;
}

bool UIViewInstance::HandleEvent(const ViewerEvent& event)
{
    if (!movie) return false;
    switch (event.kind) {
    case kEventResizeEnd:
        ApplySize(event.word[0].i, event.word[1].i);
        InvokeRoot("root.Resize", "%d, %d", int(event.word[0].i), int(event.word[1].i));
        return false;
    case kEventResizeBegin:
    case kEventResize: return false;
    default: break;
    }
    if (!visible || !inputEnabled) return false;
    Wqo::MovieImpl::Event e;
    e.MouseIndex = 0;
    e.X = event.word[1].f;
    e.Y = event.word[2].f;
    switch (event.kind) {
    case kEventButtonDown:
    case kEventDoubleClick: e.Type = 2; break;
    case kEventMouseMove: e.Type = 1; break;
    case kEventButtonUp: e.Type = 3; break;
    case kEventWheel:
        e.Type = 4;
        e.WheelDelta = event.word[3].f;
        break;
    case kEventNavigationBegin:
        // A navigation starts where the pointer went down: the movie sees a whole click there.
        e.X = event.word[0].f;
        e.Y = event.word[1].f;
        e.Type = 2;
        movie->HandleEvent(e);
        e.Type = 3;
        movie->HandleEvent(e);
        return false;
    default: return false;
    }
    movie->HandleEvent(e);
    return movie->HitTest(e.X, e.Y, 3, 0);
}

Vantorium::Render::RTHandle UIViewInstance::GetDisplayHandle() const
{
    if (!movie || !movie->GetRenderRoot()) return Vantorium::Render::RTHandle();
    return Vantorium::Render::RTHandle(movie->GetRenderRoot());
}

Wqo::ScriptMovieRoot* UIViewInstance::GetScriptRoot() const
{
    // Script movies carry a movie root; others have no members to talk to.
    return movie ? dynamic_cast<Wqo::ScriptMovieRoot*>(movie->GetScriptRoot()) : nullptr;
}

bool UIViewInstance::IsUsable(const ExternalValue& value)
{
    const uint32_t code = value.Type & ExternalValue::KeyMask;
    return value.pObjectInterface && code >= ExternalValue::Type_Object && code <= ExternalValue::Type_DisplayObject;
}

namespace {

void Push(UIViewInstance::ExternalValue& target, const char* member, const UIViewInstance::ExternalValue& value)
{
    if (UIViewInstance::IsUsable(target)) target.pObjectInterface->SetMember(target.Data, member, value);
}

} // namespace

void UIViewInstance::SetBool(ExternalValue& target, const char* member, bool value)
{
    ExternalValue v;
    v.SetBoolean(value);
    Push(target, member, v);
}

void UIViewInstance::SetInt(ExternalValue& target, const char* member, int32_t value)
{
    ExternalValue v;
    v.SetInt(value);
    Push(target, member, v);
}

void UIViewInstance::SetNumber(ExternalValue& target, const char* member, double value)
{
    ExternalValue v;
    v.SetNumber(value);
    Push(target, member, v);
}

void UIViewInstance::SetText(ExternalValue& target, const char* member, const char* text)
{
    ExternalValue v;
    v.SetString(text ? text : "");
    Push(target, member, v);
}

void UIViewInstance::CallMethod(ExternalValue& target, const char* method)
{
    if (IsUsable(target)) target.pObjectInterface->Invoke(target.Data, nullptr, method, nullptr, 0);
}

void UIViewInstance::Fetch(ExternalValue& value, const char* path)
{
    value.Release();
    Wqo::ScriptMovieRoot* root = GetScriptRoot();
    if (!root) return;
    const std::string full = std::string("root.") + path;
    if (!root->GetVariable(value, full.c_str())) value.Release();
}

void UIViewInstance::FillList(ExternalValue& list, const char* const* items, int count, int rows, int position)
{
    Wqo::ScriptMovieRoot* root = GetScriptRoot();
    if (!root || !IsUsable(list)) return;
    ExternalValue array;
    if (!root->CreateArray(array) || !IsUsable(array)) return;
    for (int i = 0; i < count; ++i) {
        ExternalValue item;
        item.SetString(items[i]);
        array.pObjectInterface->SetElement(array.Data, uint32_t(i), item);
    }
    ExternalValue provider;
    if (!root->CreateObject(provider, "vantorium.tvok.data.DataProvider", &array, 1)) return;
    list.pObjectInterface->SetMember(list.Data, "dataProvider", provider);
    CallMethod(list, "invalidateData");
    SetInt(list, "menuRowCount", rows);
    SetInt(list, "selectedIndex", position);
    CallMethod(list, "invalidateSize");
    CallMethod(list, "validateNow");
}

void UIViewInstance::InstallHandler(Wqo::ExternalInterface* handler)
{
    if (!handler) return;
    if (movie) movie->GetStateBag().SetState(Vantorium::Wqo::StateBag::State_ExternalInterface, handler);
    handler->Release();
}

} // namespace Tessarin
