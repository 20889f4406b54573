// CharacterDef: the base of every character a movie defines (shapes, sprites, buttons, text). A
// definition starts without an id (0x40000) and gets the tag's id when the loader registers it.
#pragma once

#include "ui/player/Resource.h"
#include "ui/render/core/RectF.h"

#include <cstdint>

namespace Vantorium::Wqo {

class CharacterDef : public Resource {
public:
    enum CharacterDefType : uint32_t {
        Unknown = 0,
        Shape = 1,
        MovieData = 2,
        Sprite = 3,
        TextField = 4,
        StaticText = 5,
        Button = 6,
        MorphShape = 7,
    };
    static constexpr uint32_t kNoId = 0x40000;

    uint32_t GetResourceTypeCode() const override { return RT_CharDef; }
    virtual CharacterDefType GetType() const = 0;
    // Point test in local coordinates (twips); testShape asks for the shape, not its bounds.
    virtual bool DefPointTestLocal(float, float, bool, const void*) const { return false; }
    virtual Render::RectF GetBoundsLocal() const { return {}; }
    virtual Render::RectF GetRectBoundsLocal() const { return GetBoundsLocal(); }
    virtual unsigned GetVersion() const { return 0; }

    uint32_t GetId() const { return Id; }
    void SetId(uint32_t id) { Id = id; }

protected:
    uint32_t Id = kNoId;
};

} // namespace Vantorium::Wqo
