// Wqo::Resource: the counted base of everything a movie definition holds or a resource library
// shares: character definitions, images, fonts, movie definitions. The count is atomic; the
// Release that brings it to zero takes the resource out of its library (when it is in one) and
// deletes it. Type codes: 0x80-0xFF character definitions, 0x100-0x1FF images, 0x200-0x2FF fonts,
// 0x300 up movie data.
#pragma once

#include "ui/kernel/RefCount.h"
#include "ui/player/ResourceKey.h"

#include <atomic>
#include <cstdint>

namespace Vantorium::Wqo {

class ResourceWeakLib;

class Resource : public RefCountBaseStatImpl<RefCountImplCore, 2> {
public:
    enum ResourceType : uint32_t {
        RT_CharDef = 0x80,
        RT_CharDef_Shape = 0x80,
        RT_CharDef_Sprite = 0x81,
        RT_CharDef_StaticText = 0x82,
        RT_CharDef_TextField = 0x83,
        RT_CharDef_Button = 0x84,
        RT_CharDef_MorphShape = 0x85,
        RT_Image = 0x100,
        RT_Font = 0x200,
        RT_MovieDef = 0x300,
        RT_MovieData = 0x301,
        RT_MovieDataImage = 0x302,
        RT_None = 0xFFFF,
    };

    Resource() = default;
    ~Resource() override = default;

    void AddRef() { RefCount.fetch_add(1, std::memory_order_relaxed); }
    void Release();
    // Adds a reference unless the count already reached zero (a resource on its way out of its
    // library); false then.
    bool AddRefNotZero();

    virtual ResourceKey GetKey() { return ResourceKey(); }
    virtual uint32_t GetResourceTypeCode() const { return RT_None; }

    static bool IsImageType(uint32_t code) { return (code & 0xFF00) == RT_Image; }
    static bool IsFontType(uint32_t code) { return (code & 0xFF00) == RT_Font; }
    static bool IsCharacterType(uint32_t code) { return (code & 0xFF80) == RT_CharDef; }

    // The library that lists this resource; set and cleared by the library under its lock.
    ResourceWeakLib* pLib = nullptr;
};

} // namespace Vantorium::Wqo
