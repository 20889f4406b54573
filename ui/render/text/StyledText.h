// StyledText: rich text as an ordered list of paragraphs, each with 16-bit text, an interned
// paragraph format and format runs. Positions count 16-bit units over the whole text. Every
// paragraph but the last ends with the separator (LF, or CR with CrNewLine); the last ends with a
// NUL terminator that counts in its Length but not in the text length, and a text that ends with
// a separator has a final empty paragraph. The hooks announce changes before they happen; the
// document view's text overrides them. One thread at a time; plain counts.
#pragma once

#include "ui/kernel/ArrayData.h"
#include "ui/kernel/RefCount.h"
#include "ui/kernel/String.h"
#include "ui/render/text/Allocator.h"
#include "ui/render/text/Paragraph.h"

#include <cstdint>

namespace Vantorium {
class StringBuffer;
}

namespace Vantorium::Render::Text {

class StyledText : public RefCountBaseNTS<StyledText, 74> {
public:
    enum : uint8_t { HasLinks = 0x01, CrNewLine = 0x02 };
    // InsertString and AppendText modes: 0 CR LF is one break, 1 every CR and LF breaks, 2 breaks
    // are dropped.
    enum : int { ModeCrLf = 0, ModeEveryBreak = 1, ModeSingleLine = 2 };

    explicit StyledText(Allocator* allocator);
    ~StyledText() override;

    virtual void NotifyInsertText(uint64_t pos, uint64_t length, const char* text);
    virtual void NotifyInsertWideText(uint64_t pos, uint64_t length, const char16_t* text);
    virtual void NotifyRemoveText(uint64_t pos, uint64_t length);
    virtual void NotifyReserved1();
    virtual void NotifyParagraphRemoved(Paragraph* paragraph);
    virtual void NotifyReserved2();

    Allocator* GetAllocator();
    char16_t Separator() const { return (Flags & CrNewLine) ? 13 : 10; }

    void Clear();
    uint64_t GetLength() const;
    size_t GetParagraphCount() const { return Paragraphs.GetSize(); }
    Paragraph* GetParagraph(size_t i) const { return i < Paragraphs.GetSize() ? Paragraphs[i] : nullptr; }
    Paragraph* GetLastParagraph() const;

    void GetText(String* out) const;
    // The text and a 0; end -1: to GetLength.
    void GetText(ArrayData<char16_t>* out, uint64_t start = 0, int64_t end = -1) const;
    uint64_t SetText(const char* utf8, intptr_t length = -1);
    uint64_t SetText(const char16_t* text, intptr_t length = -1);
    uint64_t AppendText(const char* utf8, intptr_t length, int mode, const TextFormat* format,
                        const ParagraphFormat* paragraphFormat);
    uint64_t AppendText(const char16_t* text, intptr_t length, int mode, const TextFormat* format,
                        const ParagraphFormat* paragraphFormat);
    uint64_t AppendText(const char16_t* text, intptr_t length = -1)
    {
        return AppendText(text, length, ModeEveryBreak, pDefaultTextFormat, pDefaultParagraphFormat);
    }
    uint64_t InsertString(const char16_t* text, uint64_t pos, intptr_t length, int mode, const TextFormat* format,
                          const ParagraphFormat* paragraphFormat);
    uint64_t InsertString(const char16_t* text, uint64_t pos, intptr_t length = -1, int mode = ModeEveryBreak)
    {
        return InsertString(text, pos, length, mode, pDefaultTextFormat, pDefaultParagraphFormat);
    }
    uint64_t InsertStyledText(const StyledText& source, uint64_t pos, int64_t length = -1);
    void Remove(uint64_t pos, int64_t length);
    void CopyStyledText(StyledText* dest, uint64_t start, int64_t end) const;
    // A new styled text on this one's allocator; the caller owns its count.
    StyledText* CopyStyledText(uint64_t start, int64_t end) const;

    void SetTextFormat(const TextFormat& format, uint64_t start, int64_t end);
    void SetParagraphFormat(const ParagraphFormat& format, uint64_t start, int64_t end);
    void GetTextAndParagraphFormat(TextFormat* text, ParagraphFormat* paragraph, uint64_t start, uint64_t end) const;
    // No counts added; false (with the defaults) when no paragraph holds the position.
    bool GetTextAndParagraphFormatAt(const TextFormat** text, const ParagraphFormat** paragraph, uint64_t pos) const;

    void SetDefaultTextFormat(const TextFormat& format);
    void SetDefaultTextFormat(TextFormat* format);
    void SetDefaultParagraphFormat(const ParagraphFormat& format);
    void SetDefaultParagraphFormat(ParagraphFormat* format);
    const TextFormat* GetDefaultTextFormat() const { return pDefaultTextFormat; }
    const ParagraphFormat* GetDefaultParagraphFormat() const { return pDefaultParagraphFormat; }

    // The paragraph index holding pos and the offset in it; -1 when none does.
    intptr_t GetParagraphAt(uint64_t pos, uint64_t* offset) const;
    Paragraph* AppendNewParagraph(const ParagraphFormat* format);
    // At index (appended when outside); StartIndex of later paragraphs is left to the caller.
    Paragraph* InsertNewParagraph(size_t index, const ParagraphFormat* format);
    void AppendParagraphCopy(const Paragraph& paragraph);
    void InsertParagraphCopy(size_t index, const Paragraph& paragraph);
    Paragraph* EnsureTerminator();

    String GetHtml() const;

    uint8_t Flags = 0;

protected:
    void DeleteParagraph(size_t index, bool notify);
    void UpdateStartIndexes(size_t from);
    uint64_t AppendUnits(const char16_t* text, uint64_t n, int mode, const TextFormat* format,
                         const ParagraphFormat* paragraphFormat, bool wide);

    Ptr<Allocator> pAllocator;
    ArrayData<Paragraph*> Paragraphs;
    ParagraphFormat* pDefaultParagraphFormat = nullptr;
    TextFormat* pDefaultTextFormat = nullptr;
};

} // namespace Vantorium::Render::Text
