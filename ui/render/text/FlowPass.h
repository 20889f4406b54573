// FlowPass: one formatting pass of a document view, which the paragraph formatter runs over each
// paragraph whose lines cannot be kept: fonts and glyphs, kerning, letter spacing, tabs, margins,
// indents and bullets, word wrap by the line-breaking rules or breaks chosen by the listener,
// justification, alignment, line height and leading. Lines go into the view's store at the pass's
// insertion index. Fonts are cached per pass by (interned) format.
#pragma once

#include "ui/kernel/ArrayData.h"
#include "ui/kernel/HashSet.h"
#include "ui/render/text/LineRecord.h"

#include <cstdint>

namespace Vantorium {
class String;
}

namespace Vantorium::Render::Text {

class DocView;
class FontHandle;
class TextFormat;
class ParagraphFormat;
class ImageDesc;
struct Paragraph;

class FlowPass {
public:
    explicit FlowPass(DocView* view);
    ~FlowPass();
    FlowPass(const FlowPass&) = delete;
    FlowPass& operator=(const FlowPass&) = delete;

    void FormatParagraph(Paragraph& paragraph);
    // The font of a format, from the pass's cache when it can; null when there is none at all.
    FontHandle* LookUpFont(const TextFormat* format, bool suppressReport);
    float EffectiveFontSize(const TextFormat* format, const FontHandle* handle) const;

    // Whether a line may break between prev and ch.
    static bool BreakAllowed(char16_t prev, char16_t ch);
    static bool IsBreakableIdeograph(char16_t ch);

    size_t InsertAt = 0;
    int32_t RunningY = 0;
    int32_t ParagraphY = 0;
    int32_t WidestLine = 0;
    int32_t LastLineBottom = 0;
    bool Realign = false;

private:
    struct LineState {
        bool Valid = false;
        int32_t LastGlyph = -1;
        FontHandle* LineFont = nullptr;
        uint32_t LineColor = 0;
        bool HasLineColor = false;
        char16_t PrevChar = 0;
        int32_t PrevGlyph = -1;
        bool PrevWasImage = false;
        float Pending = 0;
        int32_t RoundedNoSpacing = 0;
        int32_t X = 0;
        int32_t SolidWidth = 0;
        uint32_t CharCount = 0;
        float Ascent = 0, Descent = 0, Leading = 0;
        uint64_t Index = 0;
        int32_t Indent = 0, LeftInset = 0, RightInset = 0;
        uint32_t GlyphCount = 0;
        uint64_t SlotCount = 0;
        uint32_t Spaces = 0, TrailingSpaces = 0;
        bool Kerning = false;
        bool EndedWithBreak = false;
        uint32_t Placed = 0;
        uint32_t TabIndex = 0;
        int64_t TextPos = 0;
    };
    struct CacheEntry {
        const TextFormat* Key;
        FontHandle* Handle;
        bool operator==(const CacheEntry& o) const { return Key == o.Key; }
        bool operator==(const TextFormat* k) const { return Key == k; }
    };
    struct CacheHash {
        uint64_t operator()(const CacheEntry& e) const { return uint64_t(uintptr_t(e.Key)) >> 4; }
        uint64_t operator()(const TextFormat* k) const { return uint64_t(uintptr_t(k)) >> 4; }
    };

    void ResetLineForNext();
    void Save(LineState& into);
    void Restore(const LineState& from);
    LineGlyph& AddGlyph(uint16_t index);
    void AddSlot(FormatSlot slot);
    void UpdateMetrics(const FontHandle* handle, float scale);
    void FinishLine();
    // The custom-break query; true asks for a restart.
    bool QueryBreak(uint32_t* consumed);
    void AppendHyphen();
    void ReportMissingGlyph(const TextFormat* format, char16_t ch, const FontHandle* handle);
    void SearchLog(const TextFormat* format, FontHandle** found, String* log);
    const TextFormat* FormatAt(uint64_t i) const;

    DocView* pView;
    Paragraph* pPara = nullptr;
    const ParagraphFormat* pFormat = nullptr;
    LineState Line;
    LineState LastBreak, LineHead, HalfWay;
    float InnerWidth = 0;
    const uint32_t* TabStops = nullptr;
    uint32_t TabCount = 0;
    int CustomState = 1;
    uint64_t RequestedBreak = 0;
    bool HyphenRequest = false;
    ArrayData<char16_t> ParagraphCopy;
    // The font in use and the format it was looked up for.
    FontHandle* pFont = nullptr;
    const TextFormat* FontFormat = nullptr;
    float FontSizePx = 0;
    float FontScaleQ = 0;
    ArrayData<LineGlyph> Glyphs;
    ArrayData<FormatSlot> Slots;
    // The lookup's memo of the last format and its handle (not counted: the cache holds it).
    const TextFormat* PrevLookupFormat = nullptr;
    FontHandle* PrevLookupHandle = nullptr;
    HashSet<CacheEntry, CacheHash> FontCache;
};

} // namespace Vantorium::Render::Text
