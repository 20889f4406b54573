#include "viewer/ui/MessageView.h"

#include "ui/player/MovieImpl.h"
#include "viewer/Mesh.h"
#include "viewer/Viewport.h"
#include "viewer/render/Renderer.h"

#include <cstdio>

namespace Tessarin {

MessageView::MessageView(UIManager* manager, Viewport* viewport, Vantorium::Wqo::Loader* loader)
    : UIViewInstance(manager, viewport, "message.swf", loader)
{
    inputEnabled = false;
    if (!movie) return;
    Fetch(statisticsLabel, "StatisticsLabel");
    Fetch(messageLabel, "MessageLabel");
    SetText(messageLabel, "text", "");
}

MessageView::~MessageView()
{
    messageLabel.Release();
    statisticsLabel.Release();
}

void MessageView::Show()
{
    if (shown) return;
    shown = true;
    if (movie) InvokeRoot("root.Show", "");
}

void MessageView::Hide()
{
    if (!shown) return;
    shown = false;
    if (movie) InvokeRoot("root.Hide", "");
}

void MessageView::Toggle()
{
    shown = !shown;
    if (movie) InvokeRoot("root.Toggle", "");
}

void MessageView::FormatStatistics(char* buffer, size_t size, const Viewport* viewport)
{
    buffer[0] = 0;
    const Renderer* renderer = viewport ? viewport->GetRenderer() : nullptr;
    if (!renderer || !renderer->ShowStatistics || renderer->DisplayMode <= 0) return;
    const QelString name = viewport->GetSceneName();
    const int32_t ms = renderer->GetFrameTime();
    std::snprintf(buffer, size, ms > 0 ? "%s\n%.1ffps (%dms)\n%u polygons\n" : "%s\n%.1ffps (<%dms)\n%u polygons\n",
                  name.Buffer(), double(renderer->GetFrameRate()), int(ms > 0 ? ms : 1),
                  unsigned(Mesh::totalPolygonCount));
}

void MessageView::SetMessage(const char* text)
{
    hasMessage = text && *text;
    SetText(messageLabel, "text", text ? text : "");
}

bool MessageView::Advance(float seconds)
{
    if (!UIViewInstance::Advance(seconds)) return false;
    if (IsUsable(statisticsLabel)) {
        char text[1024];
        FormatStatistics(text, sizeof text, viewport);
        SetText(statisticsLabel, "text", text);
    }
    return true;
}

} // namespace Tessarin
