// MarkSet: the highlights of one text field: ranges of document positions drawn with a background
// box, a replacement text colour or an underline. Ranges are kept sorted by id; a range has the
// positions it is edited at (Start, Length) and those it is drawn at (AdjStart, AdjLength), which
// ResetAdjustments brings back in line before each layout.
#pragma once

#include "ui/kernel/ArrayData.h"

#include <cstdint>

namespace Vantorium::Render::Text {

enum MarkFlags : uint8_t {
    MarkUnderlineStyle = 0x07,
    MarkBackgroundSet = 0x08,
    MarkTextColorSet = 0x10,
    MarkUnderlineColorSet = 0x20,
};

struct MarkStyle {
    uint32_t BackgroundColor = 0;
    uint32_t TextColor = 0;
    uint32_t UnderlineColor = 0;
    uint8_t Flags = 0;

    // Lays a later range's style over this one: a non-zero underline style and each set colour win.
    void MergeFrom(const MarkStyle& later);
};

struct MarkRange {
    uint64_t Start = ~uint64_t(0);
    uint64_t Length = 0;
    int64_t EditOffset = -1;
    uint64_t AdjStart = 0;
    uint64_t AdjLength = 0;
    uint32_t Id = 0;
    MarkStyle Style;

    uint64_t End() const { return Start + Length; }
    uint64_t AdjEnd() const { return AdjStart + AdjLength; }
    bool AdjCovers(uint64_t p) const { return AdjLength != 0 && p >= AdjStart && p < AdjEnd(); }
};

class MarkSet {
public:
    MarkSet() : Ranges(nullptr, 74) {}
    MarkSet(const MarkSet&) = delete;
    MarkSet& operator=(const MarkSet&) = delete;

    size_t GetRangeCount() const { return Ranges.GetSize(); }
    size_t GetCapacity() const { return Ranges.GetCapacity(); }
    const MarkRange& GetRange(size_t i) const { return Ranges[i]; }

    MarkRange* FindRange(uint32_t id);
    // Null when the range's id is in use.
    MarkRange* AddRangeWithId(const MarkRange& range);
    // Takes a fresh id (stored into range) and adds a copy.
    MarkRange* AddRange(MarkRange& range);
    void AddOrExtendRange(const MarkRange& range);
    void RemoveText(uint64_t start, uint64_t length);
    bool RangeIntersects(uint64_t a, uint64_t b) const;
    bool HasUnderline();
    void SetBackgroundColorAll(uint32_t color);
    void ResetAdjustments();

    uint32_t LastId = 0;
    uint64_t EditWords[2] = {0, 0};
    uint8_t AdjustedValid = 0;
    // 0 unknown, 1 some range has an underline style, 255 none.
    uint8_t UnderlineCache = 0;
    float ViewFloats[2] = {0, 0};
    uint16_t ViewWord = 0;

private:
    uint32_t FreshId();
    size_t LowerBound(uint32_t id) const;
    void Changed() { AdjustedValid = UnderlineCache = 0; }

    ArrayData<MarkRange> Ranges;
};

// The merged style at one position, as the glyph cursor walks a line.
class MarkCursor {
public:
    MarkCursor() = default;
    MarkCursor(const MarkSet* set, uint64_t position, uint64_t end) { Start(set, position, end); }
    void Start(const MarkSet* set, uint64_t position, uint64_t end);
    void Advance(uint64_t n);
    bool IsFinished() const { return Position >= End; }
    const MarkRange& GetState() const { return State; }
    uint64_t GetPosition() const { return Position; }

private:
    void Recompute();

    const MarkSet* pSet = nullptr;
    uint64_t Position = 0;
    uint64_t End = 0;
    MarkRange State;
};

// Walks highlighted spans of the ranges whose flags share a bit with a mask.
class MarkSpanCursor {
public:
    MarkSpanCursor(const MarkSet* set, uint64_t position, uint32_t mask);
    void Next();
    bool IsAtEnd() const;
    MarkRange Copy() const { return State; }

private:
    void Step();

    const MarkSet* pSet;
    uint64_t Position;
    MarkRange State;
    uint32_t Mask;
};

} // namespace Vantorium::Render::Text
