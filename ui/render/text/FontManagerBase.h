// FontManagerBase: the font service text code holds. The player's font manager derives from it.
#pragma once

#include "ui/kernel/RefCount.h"
#include "ui/kernel/StringBuffer.h"

#include <cstdint>

namespace Vantorium::Render::Text {

class FontHandle;

// A caller's search log: each printed line is indented by three spaces per level.
struct FontSearchInfo {
    int32_t Indent = 1;
    StringBuffer Text;
};

class FontManagerBase : public RefCountBase<FontManagerBase, 74> {
public:
    enum : uint32_t { Italic = 0x1, Bold = 0x2, DeviceFont = 0x10 };

    // A handle with one count for the caller, or null. With nameList the name is a comma-separated
    // list searched left to right.
    virtual FontHandle* CreateFontHandle(const char* name, uint32_t flags, bool nameList, FontSearchInfo* log) = 0;
    // The empty font's handle with one count for the caller; may be null.
    virtual FontHandle* GetEmptyFont() = 0;
    virtual void CleanCache() {}
};

} // namespace Vantorium::Render::Text
