// FontMap (state type 20): renames requested fonts: a name maps to another name with its own style
// flags and a scale. Flags 16 (the default) keep the request's style; otherwise bits 0x4 and 0x8
// ask for faked italic and bold, 0x20 is passed on as it stands.
#pragma once

#include "ui/kernel/RefCount.h"
#include "ui/kernel/String.h"

#include <cstdint>

namespace Vantorium::Wqo {

class FontMap : public RefCountBase<FontMap, 2> {
public:
    enum : uint32_t { MFF_Original = 16, MFF_FauxItalic = 0x4, MFF_FauxBold = 0x8 };
    struct MapEntry {
        String Name;
        float ScaleFactor = 1.0f;
        uint32_t Flags = MFF_Original;
    };
    // The mapping of a name (any letter case); false when the name has none.
    virtual bool GetFontMapping(MapEntry* out, const char* name) = 0;
};

} // namespace Vantorium::Wqo
