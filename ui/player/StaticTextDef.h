// StaticTextDef: the character of a DefineText or DefineText2 tag: text laid out glyph by glyph,
// as records of glyph indices and advances, each with its font, colour, pen position and size.
// Lengths are twips; colours 0xAARRGGBB.
#pragma once

#include "ui/kernel/ArrayData.h"
#include "ui/player/CharacterDef.h"
#include "ui/player/ResourceHandle.h"
#include "ui/render/core/Matrix2x4.h"

#include <cstdint>

namespace Vantorium::Wqo {

class StaticTextDef : public CharacterDef {
public:
    enum : uint8_t {
        Flag_AAReadability = 0x01,
        Flag_ImportCheckDone = 0x02,
    };

    struct GlyphEntry {
        int32_t Index = -1;
        float Advance = 0.0f; // signed
    };
    struct TextRecord {
        ArrayData<GlyphEntry> Glyphs;
        ResourceHandle FontRef;
        uint32_t Color = 0;
        float XOffset = 0.0f;
        float YOffset = 0.0f;
        float TextHeight = 1.0f;
        uint16_t FontId = 0;
    };

    StaticTextDef() = default;
    ~StaticTextDef() override;
    StaticTextDef(const StaticTextDef&) = delete;
    StaticTextDef& operator=(const StaticTextDef&) = delete;

    uint32_t GetResourceTypeCode() const override { return RT_CharDef_StaticText; }
    CharacterDefType GetType() const override { return StaticText; }
    // Inside TextRect, edges included.
    bool DefPointTestLocal(float x, float y, bool, const void*) const override;
    Render::RectF GetBoundsLocal() const override { return TextRect; }
    Render::RectF GetRectBoundsLocal() const override { return {}; }

    // A new record at the end; null when memory runs out.
    TextRecord* AddRecord();
    size_t GetRecordCount() const { return TextRecords.GetSize(); }
    const TextRecord* GetRecord(size_t i) const { return TextRecords[i]; }

    Render::RectF TextRect;
    Render::Matrix2x4 TextMatrix;
    uint8_t Flags = 0;

private:
    ArrayData<TextRecord*> TextRecords;
};

} // namespace Vantorium::Wqo
