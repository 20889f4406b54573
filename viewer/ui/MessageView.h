// The message view (index 0, "message.swf"): the statistics text and the viewer's messages (a file
// that could not be opened) over the 3D view. It never takes pointer input; Show, Hide and Toggle
// run the movie's own animation and leave it drawn.
#pragma once

#include "viewer/ui/UIViewInstance.h"

namespace Tessarin {

class MessageView : public UIViewInstance {
public:
    MessageView(UIManager* manager, Viewport* viewport, Vantorium::Wqo::Loader* loader);
    ~MessageView() override;

    void Show() override;
    void Hide() override;
    void Toggle() override;
    // Also writes the statistics text.
    bool Advance(float seconds) override;

    // The statistics text: scene name, frame rate and time, polygon count; empty with statistics
    // off or in presentation mode.
    static void FormatStatistics(char* buffer, size_t size, const Viewport* viewport);

    // The message in the middle of the view; empty text takes it away.
    void SetMessage(const char* text);
    bool HasMessage() const { return hasMessage; }

private:
    ExternalValue statisticsLabel;
    ExternalValue messageLabel;
    bool hasMessage = false;
};

} // namespace Tessarin
