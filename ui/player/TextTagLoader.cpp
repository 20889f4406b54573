#include "ui/player/TextTagLoader.h"

#include "ui/player/LoadProcess.h"
#include "ui/player/StaticTextDef.h"
#include "ui/player/TagLoaderTable.h"
#include "ui/player/TextFieldDef.h"

#include <cstring>

namespace Vantorium::Wqo {

void DefineEditTextLoader(LoadProcess* p, const TagInfo&)
{
    Stream& in = p->GetStream();
    const uint32_t id = in.ReadU16();
    Ptr<TextFieldDef> def = Ptr<TextFieldDef>::Adopt(new TextFieldDef());
    if (!def) return;
    def->SetId(id);
    in.ReadRect(&def->TextRect);

    in.Align();
    const bool hasText = in.ReadBit();
    def->SetFlag(TextFieldDef::WordWrap, in.ReadBit());
    def->SetFlag(TextFieldDef::Multiline, in.ReadBit());
    def->SetFlag(TextFieldDef::Password, in.ReadBit());
    def->SetFlag(TextFieldDef::ReadOnly, in.ReadBit());
    const bool hasColor = in.ReadBit();
    const bool hasMaxLength = in.ReadBit();
    const bool hasFont = in.ReadBit();
    const bool hasFontClass = in.ReadBit();
    def->SetFlag(TextFieldDef::AutoSize, in.ReadBit());
    const bool hasLayout = in.ReadBit();
    def->SetFlag(TextFieldDef::HasLayout, hasLayout);
    def->SetFlag(TextFieldDef::Selectable, !in.ReadBit());
    def->SetFlag(TextFieldDef::Border, in.ReadBit());
    def->SetFlag(TextFieldDef::WasStatic, in.ReadBit());
    def->SetFlag(TextFieldDef::Html, in.ReadBit());
    def->SetFlag(TextFieldDef::UseDeviceFont, !in.ReadBit());

    if (hasFont) {
        def->FontId = in.ReadU16();
        ResourceHandle font;
        // An unknown id leaves the handle empty; the text field reports the missing font.
        p->GetLoadData()->GetResourceHandle(def->FontId, &font);
        def->FontRef = font;
    } else if (hasFontClass) {
        p->ReadString(&def->FontClass);
    }
    if (hasFont || hasFontClass) def->FontHeight = float(in.ReadU16());
    if (hasColor) def->Color = in.ReadRgba();
    if (hasMaxLength) def->MaxLength = in.ReadU16();
    if (hasLayout) {
        def->Alignment = in.ReadU8();
        def->LeftMargin = float(in.ReadU16());
        def->RightMargin = float(in.ReadU16());
        def->Indent = float(in.ReadS16());
        def->Leading = float(in.ReadS16());
    }
    p->ReadString(&def->VariableName);
    if (hasText) p->ReadString(&def->DefaultText);

    // A definition inside a sprite's tags is read through and dropped.
    if (p->GetTimelineIndex() == 0) p->GetLoadData()->AddResource(id, def.Get());
}

void DefineTextLoader(LoadProcess* p, const TagInfo& tag)
{
    Stream& in = p->GetStream();
    const uint32_t id = in.ReadU16();
    Ptr<StaticTextDef> def = Ptr<StaticTextDef>::Adopt(new StaticTextDef());
    if (!def) return;
    def->SetId(id);
    in.ReadRect(&def->TextRect);
    in.ReadMatrix(&def->TextMatrix);
    const unsigned glyphBits = in.ReadU8();
    const unsigned advanceBits = in.ReadU8();
    if (glyphBits > 32 || advanceBits > 32) {
        in.LogError("Static text %u in file %s has %u-bit glyph indices and %u-bit advances; its records are not read",
                    id, in.GetFileName().ToCStr(), glyphBits, advanceBits);
    } else {
        // Style fields carry over from record to record; a record without XOffset goes on where
        // the previous one's advances ended.
        ResourceHandle font;
        uint32_t color = 0, fontId = 0;
        float x = 0.0f, y = 0.0f, height = 0.0f;
        for (;;) {
            in.Align();
            const uint32_t style = in.ReadU8();
            if (style == 0) break;
            if (style & 0x08) {
                fontId = in.ReadU16();
                font = ResourceHandle();
                p->GetLoadData()->GetResourceHandle(fontId, &font);
            }
            if (style & 0x04) color = tag.TagCode == 33 ? in.ReadRgba() : in.ReadRgb();
            if (style & 0x01) x = float(in.ReadS16());
            if (style & 0x02) y = float(in.ReadS16());
            if (style & 0x08) height = float(in.ReadU16());
            const uint32_t count = in.ReadU8();
            if (count == 0) break;
            // Glyphs that would lie past the tag's end make the record broken: stop there.
            if (uint64_t(count) * (glyphBits + advanceBits) > in.BytesLeftInTag() * 8) {
                in.LogError("Static text %u in file %s: a record of %u glyphs runs past the tag's end", id,
                            in.GetFileName().ToCStr(), count);
                break;
            }
            StaticTextDef::TextRecord* record = def->AddRecord();
            if (!record || !record->Glyphs.Resize(count)) break;
            record->FontRef = font;
            record->FontId = uint16_t(fontId);
            record->Color = color;
            record->XOffset = x;
            record->YOffset = y;
            record->TextHeight = height;
            for (uint32_t i = 0; i < count; ++i) {
                record->Glyphs[i].Index = int32_t(in.ReadUInt(glyphBits));
                record->Glyphs[i].Advance = float(in.ReadSInt(advanceBits));
                x += record->Glyphs[i].Advance;
            }
        }
    }
    if (p->GetTimelineIndex() == 0) p->GetLoadData()->AddResource(id, def.Get());
}

void CSMTextSettingsLoader(LoadProcess* p, const TagInfo&)
{
    Stream& in = p->GetStream();
    const uint32_t id = in.ReadU16();
    // Flash type, grid fit and the two smoothing floats only say how; the mark is kept alone.
    in.ReadUInt(2);
    in.ReadUInt(3);
    in.Align();
    in.ReadU32();
    in.ReadU32();

    Ptr<Resource> res = Ptr<Resource>::Adopt(p->GetLoadData()->GetResource(id));
    if (!res) return;
    if (res->GetResourceTypeCode() == Resource::RT_CharDef_TextField)
        static_cast<TextFieldDef*>(res.Get())->SetFlag(TextFieldDef::AAReadability, true);
    else if (res->GetResourceTypeCode() == Resource::RT_CharDef_StaticText)
        static_cast<StaticTextDef*>(res.Get())->Flags |= StaticTextDef::Flag_AAReadability;
}

void RegisterTextTagLoaders(TagLoaderTable* t)
{
    t->Register(11, DefineTextLoader);
    t->Register(33, DefineTextLoader);
    t->Register(37, DefineEditTextLoader);
    t->Register(74, CSMTextSettingsLoader);
}

} // namespace Vantorium::Wqo
