#include "ui/player/FontTagLoader.h"

#include "ui/kernel/ArrayData.h"
#include "ui/player/ConstShapeNoStyles.h"
#include "ui/player/FontData.h"
#include "ui/player/FontDataCompactedWqo.h"
#include "ui/player/FontResource.h"
#include "ui/player/LoadProcess.h"
#include "ui/player/TagLoaderTable.h"

#include <cmath>

namespace Vantorium::Wqo {

namespace {

const char* CodePageName(uint32_t flags)
{
    return (flags & FF_CodePage_SJIS) ? "ShiftJIS" : (flags & FF_CodePage_Ansi) ? "ANSI" : "Unicode";
}

const char* NameOrNone(const FontData* font, const char* none) { return font->GetName() ? font->GetName() : none; }

void SetBit(uint32_t* flags, uint32_t bit, bool on) { *flags = on ? (*flags | bit) : (*flags & ~bit); }

void SetCodePage(uint32_t* flags, bool shiftJis, bool ansi)
{
    *flags &= ~uint32_t(FF_CodePageMask);
    if (shiftJis) *flags |= FF_CodePage_SJIS;
    else if (ansi) *flags |= FF_CodePage_Ansi;
}

int16_t ToS16(float v) { return int16_t(v < -32768.0f ? -32768.0f : v > 32767.0f ? 32767.0f : v); }
uint16_t ToU16(float v) { return uint16_t(v < 0.0f ? 0.0f : v > 65535.0f ? 65535.0f : v); }

// The font's code table, one code per glyph; false (and the error logged) when it does not fit.
bool ReadCodeTable(Stream& in, FontData* font, uint64_t end)
{
    const size_t count = font->GetGlyphShapeCount();
    const uint32_t size = (font->Flags & FF_WideCodes) ? 2 : 1;
    if (in.Tell() > end || uint64_t(count) * size > end - in.Tell()) {
        in.LogError("Corrupted file %s, code table of the font '%s' is longer than tagLength.",
                    in.GetFileName().ToCStr(), NameOrNone(font, "<noname>"));
        return false;
    }
    font->ReserveCodes(count * 5 / 4);
    for (size_t i = 0; i < count; ++i) font->AddCode(size == 2 ? in.ReadU16() : in.ReadU8(), uint16_t(i));
    return true;
}

// What one glyph of a font tag costs the load: its offset, outline, layout entry and code.
constexpr uint64_t kGlyphBytes = sizeof(uint32_t) + sizeof(void*) + sizeof(ConstShapeNoStyles) +
                                 sizeof(FontData::AdvanceEntry) + 2 * sizeof(uint32_t);

bool ChargeGlyphs(LoadProcess* p, uint64_t glyphs)
{
    return p->ChargeMemory(glyphs * kGlyphBytes, "Font");
}

// A glyph outline of length bytes at the stream's position; null when the record is broken.
Ptr<ConstShapeNoStyles> ReadOutline(LoadProcess* p, uint32_t kind, uint64_t length)
{
    auto shape = Ptr<ConstShapeNoStyles>::Adopt(new ConstShapeNoStyles());
    if (!shape || !shape->Read(p, kind, uint32_t(length))) return nullptr;
    return shape;
}

} // namespace

void ReadDefineFont(LoadProcess* p, uint32_t tagCode, FontData* font)
{
    Stream& in = p->GetStream();
    const uint64_t end = p->GetTagEndPosition();
    if (tagCode == 10) {
        in.LogParse("reading DefineFont\n");
        const uint64_t table = in.Tell();
        const uint32_t first = in.ReadU16();
        const uint32_t n = first >> 1;
        in.LogParse("offset[0] = %d\n", first);
        ArrayData<uint32_t> offsets;
        if (!ChargeGlyphs(p, n) || !offsets.Resize(n)) return;
        bool broken = false;
        if (n) offsets[0] = first;
        // The whole table must lie in the tag, and each outline after the one before it.
        if (table > end || uint64_t(n) * 2 > end - table) broken = true;
        for (uint32_t i = 1; i < n && !broken; ++i) {
            offsets[i] = in.ReadU16();
            in.LogParse("offset[%d] = %d\n", i, offsets[i]);
            if (offsets[i] == 0 || offsets[i] < offsets[i - 1] || table + offsets[i] > end) broken = true;
        }
        if (!font->ResizeShapes(n)) return;
        if (broken) {
            font->Flags |= FF_GlyphShapesIncomplete;
            return;
        }
        for (uint32_t k = 0; k < n; ++k) {
            const uint64_t start = table + offsets[k];
            const uint64_t stop = k + 1 < n ? table + offsets[k + 1] : end;
            if (start > end) break;
            in.SetPosition(start);
            // Read as a glyph (the tag's own code), not as a DefineShape's records: a glyph's
            // paths fill with the font's one implicit style.
            Ptr<ConstShapeNoStyles> shape = ReadOutline(p, 10, stop - start);
            if (!shape) {
                font->ResizeShapes(k);
                font->Flags |= FF_GlyphShapesIncomplete;
                return;
            }
            font->SetShape(k, shape.Get());
        }
        return;
    }

    const bool font3 = tagCode == 75;
    const float h = font3 ? 0.05f : 1.0f;
    in.LogParse(font3 ? "reading DefineFont3: " : "reading DefineFont2: ");
    const uint8_t bits = in.ReadU8();
    const bool hasLayout = bits & 0x80, wideOffsets = bits & 0x08;
    uint32_t flags = font->Flags;
    SetBit(&flags, FF_HasLayout, hasLayout);
    SetCodePage(&flags, bits & 0x40, bits & 0x10);
    SetBit(&flags, FF_SmallText, bits & 0x20);
    SetBit(&flags, FF_WideCodes, bits & 0x04);
    SetBit(&flags, FF_Italic, bits & 0x02);
    SetBit(&flags, FF_Bold, bits & 0x01);
    font->Flags = flags;
    in.ReadU8(); // language code
    const uint32_t nameLength = in.ReadU8();
    char name[256];
    const uint64_t got = in.ReadBytes(name, nameLength);
    font->SetName(name, size_t(got));
    in.LogParse("read font \"%s\"\n", NameOrNone(font, ""));
    const uint32_t glyphs = in.ReadU16();
    if (in.IsVerboseParse()) {
        in.LogParse("  Name = %s, %d glyphs\n", NameOrNone(font, "(none)"), glyphs);
        in.LogParse("  HasLayout = %d, CodePage = %s, Italic = %d, Bold = %d\n", int(hasLayout), CodePageName(flags),
                    int(flags & FF_Italic), int((flags & FF_Bold) >> 1));
    }

    const uint64_t table = in.Tell();
    const uint32_t offsetSize = wideOffsets ? 4 : 2;
    auto readOffset = [&] { return wideOffsets ? in.ReadU32() : uint32_t(in.ReadU16()); };
    // The offsets and the code table offset after them must fit in the tag before anything is
    // made for them.
    if (table > end || (uint64_t(glyphs) + 1) * offsetSize > end - table) {
        in.LogError("Corrupted file %s, offset table of the font '%s' is longer than tagLength.",
                    in.GetFileName().ToCStr(), NameOrNone(font, "<noname>"));
        font->Flags |= FF_GlyphShapesIncomplete;
        return;
    }
    ArrayData<uint32_t> offsets;
    if (!ChargeGlyphs(p, glyphs) || !offsets.Resize(glyphs)) return;
    bool valid = true;
    if (glyphs) {
        offsets[0] = readOffset();
        if (offsets[0] == 0) valid = false;
        for (uint32_t i = 1; i < glyphs && valid; ++i) offsets[i] = readOffset();
    }
    const uint32_t codeTableOffset = readOffset();
    if (!font->ResizeShapes(glyphs)) return;
    ArrayData<FontData::AdvanceEntry>& layout = font->GetLayout();

    if (valid) {
        if (hasLayout && !layout.Resize(glyphs)) return;
        for (uint32_t i = 0; i < glyphs; ++i) {
            const uint64_t start = table + offsets[i];
            const uint64_t stop = table + (i + 1 < glyphs ? offsets[i + 1] : codeTableOffset);
            if (start > end || stop < start || stop > end) {
                // An outline outside the tag, or one that ends before it starts.
                layout.Resize(hasLayout ? i : 0);
                font->ResizeShapes(i);
                font->Flags |= FF_GlyphShapesIncomplete;
                return;
            }
            in.SetPosition(start);
            Ptr<ConstShapeNoStyles> shape = ReadOutline(p, tagCode, stop - start);
            if (!shape) {
                layout.Resize(hasLayout ? i : 0);
                font->ResizeShapes(i);
                return;
            }
            font->SetShape(i, shape.Get());
            if (hasLayout) {
                Render::RectF r;
                shape->GetBounds(&r);
                FontData::AdvanceEntry& e = layout[i];
                if (r.x2 >= r.x1 && r.y2 >= r.y1) {
                    e.Left = ToS16(std::trunc(r.x1 * 20.0f));
                    e.Top = ToS16(std::trunc(r.y1 * 20.0f));
                    e.Width = ToU16(std::trunc((r.x2 - r.x1) * 20.0f));
                    e.Height = ToU16(std::trunc((r.y2 - r.y1) * 20.0f));
                } else {
                    e.Left = e.Top = 0;
                    e.Width = e.Height = 0;
                }
            }
        }
        if (table + codeTableOffset != in.Tell()) return;
    } else {
        if (table + codeTableOffset >= end) return;
        in.SetPosition(table + codeTableOffset);
        font->Flags |= FF_GlyphShapesIncomplete;
    }

    in.LogParse("reading code table at offset %d\n", int(in.Tell() - table));
    if (!ReadCodeTable(in, font, end)) return;
    if (hasLayout) {
        font->Ascent = float(in.ReadS16()) * h;
        font->Descent = float(in.ReadS16()) * h;
        font->Leading = float(in.ReadS16()) * h;
        if (in.IsVerboseParse())
            in.LogParse("  Ascent = %d, Descent = %d, Leading = %d\n", int(font->Ascent), int(font->Descent),
                        int(font->Leading));
        const size_t count = font->GetGlyphShapeCount();
        if (layout.GetSize() != count && !layout.Resize(count)) return;
        for (size_t i = 0; i < count; ++i) layout[i].Advance = float(in.ReadU16()) * h;
        Render::RectF skipped;
        for (size_t i = 0; i < count && in.Tell() < end; ++i) in.ReadRect(&skipped);
        const uint32_t kerning = in.ReadU16();
        if (in.IsVerboseParse()) in.LogParse("  KerningCount = %d\n", kerning);
        const uint32_t codeSize = (font->Flags & FF_WideCodes) ? 2 : 1;
        for (uint32_t i = 0; i < kerning; ++i) {
            if (in.Tell() >= end) {
                in.LogError("Corrupted file %s, kerning table of the font '%s' is longer than tagLength.",
                            in.GetFileName().ToCStr(), NameOrNone(font, "<noname>"));
                break;
            }
            const uint16_t a = codeSize == 2 ? in.ReadU16() : in.ReadU8();
            const uint16_t b = codeSize == 2 ? in.ReadU16() : in.ReadU8();
            const int16_t adjust = in.ReadS16();
            if (in.IsVerboseParse()) in.LogParse("     Pair: %d - %d,\tadj = %d\n", a, b, adjust);
            font->AddKerning(a, b, float(adjust) * h);
        }
    }
    if (!valid)
        for (size_t i = 0; i < layout.GetSize(); ++i) {
            layout[i].Left = layout[i].Top = 0;
            layout[i].Width = layout[i].Height = 0;
        }
}

void ReadDefineFontInfo(LoadProcess* p, uint32_t tagCode, FontData* font)
{
    Stream& in = p->GetStream();
    const uint64_t end = p->GetTagEndPosition();
    if (in.IsVerboseParse()) in.LogParse(tagCode == 62 ? "reading DefineFontInfo2\n" : "reading DefineFontInfo\n");
    const uint32_t nameLength = in.ReadU8();
    char name[256];
    font->SetName(name, size_t(in.ReadBytes(name, nameLength)));
    const uint8_t bits = in.ReadU8();
    uint32_t flags = font->Flags;
    SetCodePage(&flags, bits & 0x10, bits & 0x08);
    SetBit(&flags, FF_Italic, bits & 0x04);
    SetBit(&flags, FF_Bold, bits & 0x02);
    SetBit(&flags, FF_WideCodes, bits & 0x01);
    font->Flags = flags;
    if (in.IsVerboseParse()) {
        in.LogParse("  Name = %s\n", NameOrNone(font, "(none)"));
        in.LogParse("  CodePage = %s, Italic = %d, Bold = %d\n", CodePageName(flags), int(flags & FF_Italic),
                    int((flags & FF_Bold) >> 1));
    }
    if (tagCode == 62) {
        const uint32_t language = in.ReadU8();
        if (in.IsVerboseParse()) in.LogParse("  LangCode = %d\n", language);
    }
    // The tag names the font's codes afresh.
    font->ClearCodes();
    ReadCodeTable(in, font, end);
}

void ReadDefineCompactedFont(LoadProcess* p, uint64_t length, FontDataCompactedWqo* font)
{
    Stream& in = p->GetStream();
    in.LogParse("reading DefineCompactedFont:\n");
    ArrayData<uint8_t>& block = font->GetBlock();
    if (length > in.BytesLeftInTag()) length = in.BytesLeftInTag();
    if (!p->ChargeMemory(length, "Font") || !block.Resize(size_t(length))) return;
    uint8_t chunk[4096];
    for (uint64_t done = 0; done < length;) {
        const uint64_t want = length - done < sizeof chunk ? length - done : sizeof chunk;
        const uint64_t got = p->ReadRawBytes(chunk, want);
        for (uint64_t i = 0; i < got; ++i) block[size_t(done + i)] = chunk[i];
        done += got;
        if (got < want) {
            in.LogError("Could not read tag DefineCompactedFont. Broken wqo file.");
            block.Resize(size_t(done));
            break;
        }
    }
    font->ReadHeader();
    const CompactedFont& r = font->GetReader();
    in.LogParse("read font \"%s\"\n", r.GetName());
    if (r.GetNominalSize() != 0) {
        const float s = 1024.0f / float(r.GetNominalSize());
        font->Ascent = r.GetAscent() * s;
        font->Descent = r.GetDescent() * s;
        font->Leading = r.GetLeading() * s;
        font->Flags = r.GetFlags();
    } else {
        in.LogError("Invalid nominal size for DefineCompactedFont, font %s. Broken wqo file.", r.GetName());
        font->Ascent = 960;
        font->Descent = 64;
        font->Leading = 0;
    }
}

namespace {

// A font that is only a name stands for a font found elsewhere.
void AddFontResource(LoadProcess* p, uint32_t id, Render::Font* font)
{
    if (font->GetName() && *font->GetName() && !font->HasGlyphs()) font->Flags |= FF_NotResolved;
    auto res = Ptr<FontResource>::Adopt(new FontResource(font, nullptr));
    if (res) p->GetLoadData()->AddResource(id, res.Get());
}

} // namespace

void DefineFontLoader(LoadProcess* p, const TagInfo& tag)
{
    const uint32_t id = p->GetStream().ReadU16();
    auto font = Ptr<FontData>::Adopt(new FontData());
    if (!font) return;
    ReadDefineFont(p, tag.TagCode, font.Get());
    AddFontResource(p, id, font.Get());
}

void DefineFontInfoLoader(LoadProcess* p, const TagInfo& tag)
{
    Stream& in = p->GetStream();
    const uint32_t id = in.ReadU16();
    Ptr<Resource> res = Ptr<Resource>::Adopt(p->GetLoadData()->GetResource(id));
    FontData* font = nullptr;
    if (res && Resource::IsFontType(res->GetResourceTypeCode()))
        font = dynamic_cast<FontData*>(static_cast<FontResource*>(res.Get())->GetFont());
    if (!font) {
        in.LogError("Wqo_DefineFontInfoLoader - can't find FontResource w/ id %d", int(id));
        return;
    }
    ReadDefineFontInfo(p, tag.TagCode, font);
    // Named now; codes may have come with the name.
    if (font->HasGlyphs()) font->Flags &= ~uint32_t(FF_NotResolved);
}

void DefineCompactedFontLoader(LoadProcess* p, const TagInfo& tag)
{
    const uint32_t id = p->GetStream().ReadU16();
    auto font = Ptr<FontDataCompactedWqo>::Adopt(new FontDataCompactedWqo());
    if (!font) return;
    ReadDefineCompactedFont(p, tag.DataLength >= 2 ? tag.DataLength - 2 : 0, font.Get());
    AddFontResource(p, id, font.Get());
}

void RegisterFontTagLoaders(TagLoaderTable* table)
{
    table->Register(10, DefineFontLoader);
    table->Register(48, DefineFontLoader);
    table->Register(75, DefineFontLoader);
    table->Register(13, DefineFontInfoLoader);
    table->Register(62, DefineFontInfoLoader);
    table->SetCompactedFontLoader(DefineCompactedFontLoader);
}

} // namespace Vantorium::Wqo
