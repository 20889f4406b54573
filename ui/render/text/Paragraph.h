// Paragraph: one paragraph of a styled text: its 16-bit characters (ending with the separator, or
// with a NUL terminator for the last paragraph), its interned paragraph format and its format runs.
// Runs are sorted, never overlap, and may leave gaps without a format; each holds one count on its
// interned text format. Every change raises ModCount, which the document view compares to find the
// paragraphs it must lay out again. Lives on its allocator's heap.
#pragma once

#include "ui/kernel/ArrayData.h"

#include <cstddef>
#include <cstdint>

namespace Vantorium::Render::Text {

class Allocator;
class TextFormat;
class ParagraphFormat;

struct FormatRun {
    uint64_t Start;
    uint64_t Length;
    TextFormat* Format;
    uint64_t End() const { return Start + Length; }
};

class FormatRunArray {
public:
    explicit FormatRunArray(MemoryHeap* heap) : Runs(heap, 74) {}
    ~FormatRunArray() { Clear(); }
    FormatRunArray(const FormatRunArray&) = delete;
    FormatRunArray& operator=(const FormatRunArray&) = delete;

    size_t GetSize() const { return Runs.GetSize(); }
    const FormatRun& operator[](size_t i) const { return Runs[i]; }
    void Clear();

    // The index of the run covering pos, or -1.
    intptr_t FindCovering(uint64_t pos) const;
    // The index of the first run that starts after pos.
    size_t FirstAfter(uint64_t pos) const;
    // n characters were inserted at pos.
    void Expand(uint64_t pos, uint64_t n);
    // [pos, pos + n) was removed.
    void RemoveRange(uint64_t pos, uint64_t n);
    // [start, start + n) becomes one run of format (counted here).
    void SetRange(uint64_t start, uint64_t n, TextFormat* format);

private:
    void Erase(size_t index, size_t count);
    bool Insert(size_t index, const FormatRun& run);
    void JoinAround(size_t index);

    ArrayData<FormatRun> Runs;
};

struct Paragraph {
    char16_t* Text = nullptr;
    uint64_t Length = 0;
    uint64_t Capacity = 0;
    ParagraphFormat* Format = nullptr;
    FormatRunArray Runs;
    uint64_t StartIndex = 0;
    int32_t Id = 0;
    uint16_t ModCount = 0;

    explicit Paragraph(MemoryHeap* heap) : Runs(heap) {}
    ~Paragraph();
    Paragraph(const Paragraph&) = delete;
    Paragraph& operator=(const Paragraph&) = delete;

    // A copy made with (and interned in) allocator, with a new id; null without memory.
    static Paragraph* CreateCopy(const Paragraph& source, Allocator* allocator);
    // Runs the destructor and frees the record.
    void Destroy();

    // Text length: Length without a final NUL.
    uint64_t GetLength() const { return Length && Text[Length - 1] == 0 ? Length - 1 : Length; }
    bool HasTerminator() const { return Length && Text[Length - 1] == 0; }
    void Touch() { ++ModCount; }

    // Room for n characters at pos (the tail moves up); the runs are not touched. Null without memory.
    char16_t* InsertGap(uint64_t pos, uint64_t n);
    // n -1: up to text's zero. A format (already interned) is set over the new characters.
    void InsertText(Allocator* allocator, const char16_t* text, uint64_t pos, intptr_t n, TextFormat* format);
    // end -1: to the end.
    void Remove(uint64_t start, int64_t end);
    void AppendTerminator(Allocator* allocator, const TextFormat* format);
    void RemoveTerminator();
    void CopyFrom(Allocator* allocator, const Paragraph& source, uint64_t sourcePos, uint64_t destPos, uint64_t n);
    // end -1: to Length.
    void SetTextFormat(Allocator* allocator, const TextFormat& format, uint64_t start, int64_t end);
    void SetParagraphFormat(Allocator* allocator, const ParagraphFormat& format);
    // Shares an interned format as it is.
    void SetFormatPointer(ParagraphFormat* format);
    // No count added; null in a gap or past the text.
    TextFormat* GetTextFormatAt(uint64_t pos) const;
    void GetCommonTextFormat(TextFormat* out, uint64_t start, uint64_t end) const;
    void RestoreTerminatorCoverage();
    // 0 past the end.
    char16_t CharAt(uint64_t pos) const { return pos < Length ? Text[pos] : 0; }
};

// Walks a paragraph's text as the longest segments that are either one run or the gap before the
// next run (or before the end); a gap has no format.
class ParagraphRunIterator {
public:
    explicit ParagraphRunIterator(const Paragraph& p, uint64_t start = 0);
    bool IsFinished() const { return Pos >= P.Length; }
    const char16_t* GetText() const { return P.Text + Pos; }
    uint64_t GetStart() const { return Pos; }
    uint64_t GetLength() const;
    TextFormat* GetFormat() const;
    void Next();

private:
    bool InRun() const { return Run < P.Runs.GetSize() && P.Runs[Run].Start <= Pos; }
    const Paragraph& P;
    uint64_t Pos;
    size_t Run;
};

} // namespace Vantorium::Render::Text
