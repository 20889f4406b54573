// TextFormat: the character format of a run of text. Every property has a "set" bit, so a partial
// format can be laid over a complete one (MergedWith) and the properties common to a selection
// found (CommonWith). Formats interned by a text allocator are immutable and shared; they are
// compared by pointer. Counted by hand, with a plain count.
#pragma once

#include "ui/kernel/String.h"

#include <cstddef>
#include <cstdint>

namespace Vantorium {
class MemoryHeap;
}

namespace Vantorium::Render::Text {

class FontHandle;
class ImageDesc;

enum TextStyle : uint8_t { Bold = 0x01, Italic = 0x02, Underline = 0x04, Kerning = 0x08 };

enum TextFormatPresent : uint16_t {
    ColorSet = 0x0001,
    LetterSpacingSet = 0x0002,
    FontNameSet = 0x0004,
    FontSizeSet = 0x0008,
    BoldSet = 0x0010,
    ItalicSet = 0x0020,
    UnderlineSet = 0x0040,
    KerningSet = 0x0080,
    UrlSet = 0x0100,
    ImageDescSet = 0x0200,
    AlphaSet = 0x0400,
    FontHandleSet = 0x0800,
    SingleFontName = 0x1000,
};

class TextFormat {
public:
    int32_t RefCount = 1;
    String FontName;
    String Url;
    ImageDesc* pImageDesc = nullptr;
    FontHandle* pFontHandle = nullptr;
    uint32_t Color = 0xFF000000u;
    int16_t LetterSpacing = 0;
    uint16_t FontSize = 0;
    uint8_t StyleFlags = 0;
    uint16_t PresentMask = 0;

    // A fresh format whose strings live on heap (the heap holding this record when null).
    explicit TextFormat(MemoryHeap* heap = nullptr);
    // Strings copied onto heap, or onto the heap of the source's font name when null.
    TextFormat(const TextFormat& source, MemoryHeap* heap);
    TextFormat(const TextFormat& source) : TextFormat(source, nullptr) {}
    TextFormat& operator=(const TextFormat& source);
    ~TextFormat();

    // A heap copy with one count, for interning and for merged values kept by callers.
    static TextFormat* CreateCopy(const TextFormat& source, MemoryHeap* heap);
    void AddRef() { ++RefCount; }
    void Release();

    bool IsSet(uint16_t bits) const { return (PresentMask & bits) != 0; }
    bool IsBold() const { return (StyleFlags & Bold) != 0; }
    bool IsItalic() const { return (StyleFlags & Italic) != 0; }
    bool IsUnderline() const { return (StyleFlags & Underline) != 0; }
    bool IsKerning() const { return (StyleFlags & Kerning) != 0; }

    void SetBold(bool on);
    void SetItalic(bool on);
    void SetUnderline(bool on);
    void SetKerning(bool on);
    // length -1: up to the terminating zero.
    void SetFontName(const char* text, intptr_t length = -1);
    void SetFontName(const String& name);
    void SetFontName(const char16_t* text, intptr_t length);
    void SetFontSize(float points);
    void SetFontHandle(FontHandle* handle);
    void SetUrl(const char* text, intptr_t length = -1);
    void SetUrl(const String& url);
    void SetUrl(const char16_t* text, intptr_t length);
    void SetColor(uint32_t rgb);
    void SetAlpha(uint8_t alpha);
    void SetLetterSpacing(int16_t twips);
    // The descriptor (null included) with one more count; ImageDescSet raised.
    void SetImageDesc(ImageDesc* desc);
    void ClearUrl();
    void ResetToDefaults();

    const String& GetFontName() const;
    // New counts for the caller; null when the property is not set.
    FontHandle* GetFontHandle() const;
    ImageDesc* GetImageDesc() const;
    bool HasUrl() const { return IsSet(UrlSet) && !Url.IsEmpty(); }

    TextFormat MergedWith(const TextFormat& other) const;
    TextFormat CommonWith(const TextFormat& other) const;
    bool Equals(const TextFormat& other) const;
    uint64_t Hash() const;
    bool HasSameFont(const TextFormat& other) const;
    bool HasSameRunLook(const TextFormat& other) const;

    // h = h x 65599 + byte over the bytes of the words in little-endian order, last byte first.
    static uint64_t HashBytes(const void* bytes, size_t size, uint64_t h);
    // The case-insensitive hash of the names and URLs (seed 5381).
    static uint64_t HashNoCase(const String& text);
    static bool EqualNoCase(const String& a, const String& b);

private:
    void DropFontHandle();
    void AssignFontName(const String& name);
};

} // namespace Vantorium::Render::Text
