// Modal message boxes with one OK button, on SDL. Texts are UTF-8. The box works without a window
// and before the window layer has started; it blocks until the user dismisses it.
#pragma once

namespace Platform {

class Window;

enum class MessageBoxIcon { Error, Warning, Information };

// False when there is no text or no display to show it on.
bool ShowMessageBox(const Window* owner, const char* title, const char* text, MessageBoxIcon icon);

} // namespace Platform
