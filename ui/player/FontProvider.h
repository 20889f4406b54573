// FontProvider (state type 19): the host's system fonts. Asked for a name and style it makes a
// new font, or answers null. This program installs none; a host that has a font library may.
#pragma once

#include "ui/kernel/RefCount.h"
#include "ui/render/text/Font.h"

#include <cstdint>

namespace Vantorium::Wqo {

class FontProvider : public RefCountBase<FontProvider, 2> {
public:
    // A new font with one reference for the caller, or null.
    virtual Render::Font* CreateFont(const char* name, uint32_t fontFlags) = 0;
};

} // namespace Vantorium::Wqo
