// ParagraphFormat: the format of whole paragraphs (alignment, indents, margins, leading, tab stops,
// bullet), each property with a set bit in Flags. Tab stops live in a block of the format's own:
// a count word followed by the positions in pixels. Counted by hand, with a plain count.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Vantorium {
class MemoryHeap;
}

namespace Vantorium::Render::Text {

enum ParagraphFormatFlags : uint16_t {
    AlignmentSet = 0x0001,
    BlockIndentSet = 0x0002,
    IndentSet = 0x0004,
    LeadingSet = 0x0008,
    LeftMarginSet = 0x0010,
    RightMarginSet = 0x0020,
    TabStopsSet = 0x0040,
    BulletSet = 0x0080,
    AuxSet = 0x0100,
    AlignmentBits = 0x0600,
    AuxBits = 0x1800,
    BulletOn = 0x8000,
};

enum ParagraphAlignment : uint8_t { AlignLeft = 0, AlignRight = 1, AlignJustify = 2, AlignCenter = 3 };

class ParagraphFormat {
public:
    int32_t RefCount = 1;
    uint32_t* TabStops = nullptr;
    uint16_t BlockIndent = 0;
    int16_t Indent = 0;
    int16_t Leading = 0;
    uint16_t LeftMargin = 0;
    uint16_t RightMargin = 0;
    uint16_t Flags = 0;

    ParagraphFormat() = default;
    ParagraphFormat(const ParagraphFormat& source);
    ParagraphFormat& operator=(const ParagraphFormat& source);
    ~ParagraphFormat();

    static ParagraphFormat* CreateCopy(const ParagraphFormat& source, MemoryHeap* heap);
    void AddRef() { ++RefCount; }
    void Release();

    bool IsSet(uint16_t bits) const { return (Flags & bits) != 0; }
    ParagraphAlignment GetAlignment() const { return ParagraphAlignment((Flags & AlignmentBits) >> 9); }
    bool IsBullet() const { return IsSet(BulletSet) && IsSet(BulletOn); }
    unsigned GetAux() const { return (Flags & AuxBits) >> 11; }

    void SetAlignment(ParagraphAlignment a);
    void SetBullet(bool on);
    void SetBlockIndent(uint16_t v);
    void SetIndent(int16_t v);
    void SetLeading(int16_t v);
    void SetLeftMargin(uint16_t v);
    void SetRightMargin(uint16_t v);
    void SetAux(unsigned v);

    // Frees the old block and makes one for n stops; TabStopsSet is left to the caller.
    void SetTabStopCount(uint32_t n);
    void SetTabStop(uint32_t index, uint32_t position);
    // block: a count word and the positions; null or a count of 0 clears the stops.
    void SetTabStops(const uint32_t* block);
    // The positions and their count; null (count untouched) without a block.
    const uint32_t* GetTabStops(uint32_t* count) const;
    void ResetToDefaults();

    ParagraphFormat MergedWith(const ParagraphFormat& other) const;
    ParagraphFormat CommonWith(const ParagraphFormat& other) const;
    bool Equals(const ParagraphFormat& other) const;
    uint64_t Hash() const;

private:
    void FreeTabStops();
    bool SameTabStops(const ParagraphFormat& other) const;
};

} // namespace Vantorium::Render::Text
