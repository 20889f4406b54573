#include "platform/ui/PlatformMessageBox.h"

#include "platform/ui/PlatformWindow.h"

#include <SDL.h>

namespace Platform {

bool ShowMessageBox(const Window* owner, const char* title, const char* text, MessageBoxIcon icon)
{
    if (!text) return false;
    Uint32 flags = SDL_MESSAGEBOX_ERROR;
    if (icon == MessageBoxIcon::Warning) flags = SDL_MESSAGEBOX_WARNING;
    if (icon == MessageBoxIcon::Information) flags = SDL_MESSAGEBOX_INFORMATION;
    SDL_Window* parent = owner ? static_cast<SDL_Window*>(owner->NativeHandle()) : nullptr;
    return SDL_ShowSimpleMessageBox(flags, title ? title : "", text, parent) == 0;
}

} // namespace Platform
