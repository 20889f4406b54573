#include "ui/render/text/TextFormat.h"

#include "ui/kernel/MemoryHeap.h"
#include "ui/render/text/FontHandle.h"
#include "ui/render/text/ImageDesc.h"

#include <cmath>
#include <cstring>
#include <new>

namespace Vantorium::Render::Text {

namespace {

template <typename T> void Retain(T* p)
{
    if (p) p->AddRef();
}
template <typename T> void Drop(T*& p)
{
    if (p) p->Release();
    p = nullptr;
}

bool HasComma(const String& s) { return std::memchr(s.ToCStr(), ',', s.GetSize()) != nullptr; }

} // namespace

TextFormat::TextFormat(MemoryHeap* heap)
{
    if (heap) {
        FontName.InitEmptyOnHeap(heap);
        Url.InitEmptyOnHeap(heap);
    }
}

TextFormat::TextFormat(const TextFormat& source, MemoryHeap* heap)
    : pImageDesc(source.pImageDesc), pFontHandle(source.pFontHandle), Color(source.Color),
      LetterSpacing(source.LetterSpacing), FontSize(source.FontSize), StyleFlags(source.StyleFlags),
      PresentMask(source.PresentMask)
{
    MemoryHeap* target = heap ? heap : source.FontName.GetHeap();
    FontName.InitCopyOnHeap(source.FontName, target);
    Url.InitCopyOnHeap(source.Url, target);
    Retain(pImageDesc);
    Retain(pFontHandle);
}

TextFormat& TextFormat::operator=(const TextFormat& source)
{
    if (this == &source) return *this;
    Retain(source.pImageDesc);
    Retain(source.pFontHandle);
    Drop(pImageDesc);
    Drop(pFontHandle);
    pImageDesc = source.pImageDesc;
    pFontHandle = source.pFontHandle;
    FontName = source.FontName;
    Url = source.Url;
    Color = source.Color;
    LetterSpacing = source.LetterSpacing;
    FontSize = source.FontSize;
    StyleFlags = source.StyleFlags;
    PresentMask = source.PresentMask;
    return *this;
}

TextFormat::~TextFormat()
{
    Drop(pFontHandle);
    Drop(pImageDesc);
}

TextFormat* TextFormat::CreateCopy(const TextFormat& source, MemoryHeap* heap)
{
    MemoryHeap* h = heap ? heap : GlobalHeap;
    const AllocLabel label(74);
    void* block = h->Alloc(sizeof(TextFormat), &label);
    if (!block) return nullptr;
    return new (block) TextFormat(source, h);
}

void TextFormat::Release()
{
    if (--RefCount != 0) return;
    this->~TextFormat();
    GlobalHeap->Free(this);
}

void TextFormat::DropFontHandle()
{
    Drop(pFontHandle);
    PresentMask &= uint16_t(~FontHandleSet);
}

void TextFormat::SetBold(bool on)
{
    if (IsSet(FontHandleSet) && on != IsBold()) DropFontHandle();
    StyleFlags = on ? uint8_t(StyleFlags | Bold) : uint8_t(StyleFlags & ~Bold);
    PresentMask |= BoldSet;
}

void TextFormat::SetItalic(bool on)
{
    if (IsSet(FontHandleSet) && on != IsItalic()) DropFontHandle();
    StyleFlags = on ? uint8_t(StyleFlags | Italic) : uint8_t(StyleFlags & ~Italic);
    PresentMask |= ItalicSet;
}

void TextFormat::SetUnderline(bool on)
{
    StyleFlags = on ? uint8_t(StyleFlags | Underline) : uint8_t(StyleFlags & ~Underline);
    PresentMask |= UnderlineSet;
}

void TextFormat::SetKerning(bool on)
{
    StyleFlags = on ? uint8_t(StyleFlags | Kerning) : uint8_t(StyleFlags & ~Kerning);
    PresentMask |= KerningSet;
}

void TextFormat::AssignFontName(const String& name)
{
    if (IsSet(FontHandleSet) && !EqualNoCase(name, FontName)) DropFontHandle();
    FontName = name;
    PresentMask |= FontNameSet;
    if (HasComma(FontName)) PresentMask &= uint16_t(~SingleFontName);
    else PresentMask |= SingleFontName;
}

void TextFormat::SetFontName(const char* text, intptr_t length)
{
    String name;
    name.InitEmptyOnHeap(FontName.GetHeap());
    if (text) name.AssignString(text, length < 0 ? std::strlen(text) : size_t(length));
    AssignFontName(name);
}

void TextFormat::SetFontName(const String& name) { AssignFontName(name); }

void TextFormat::SetFontName(const char16_t* text, intptr_t length)
{
    String name;
    name.InitEmptyOnHeap(FontName.GetHeap());
    if (text) name.AppendString(text, length);
    AssignFontName(name);
}

void TextFormat::SetFontSize(float points)
{
    // A NaN fails the comparison and saturates like an oversized value.
    FontSize = points < 3276.8f ? uint16_t(points > 0 ? points * 20.0f : 0.0f) : uint16_t(0xFFFF);
    PresentMask |= FontSizeSet;
}

void TextFormat::SetFontHandle(FontHandle* handle)
{
    Retain(handle);
    Drop(pFontHandle);
    pFontHandle = handle;
    PresentMask |= FontHandleSet;
}

void TextFormat::SetUrl(const char* text, intptr_t length)
{
    if (text) Url.AssignString(text, length < 0 ? std::strlen(text) : size_t(length));
    else Url.AssignString("", 0);
    PresentMask |= UrlSet;
}

void TextFormat::SetUrl(const String& url)
{
    Url = url;
    PresentMask |= UrlSet;
}

void TextFormat::SetUrl(const char16_t* text, intptr_t length)
{
    Url.AssignString("", 0);
    if (text) Url.AppendString(text, length);
    PresentMask |= UrlSet;
}

void TextFormat::ClearUrl()
{
    Url.AssignString("", 0);
    PresentMask &= uint16_t(~UrlSet);
}

void TextFormat::SetColor(uint32_t rgb)
{
    Color = (Color & 0xFF000000u) | (rgb & 0xFFFFFFu);
    PresentMask |= ColorSet;
}

void TextFormat::SetAlpha(uint8_t alpha)
{
    Color = (Color & 0xFFFFFFu) | (uint32_t(alpha) << 24);
    PresentMask |= AlphaSet;
}

void TextFormat::SetLetterSpacing(int16_t twips)
{
    LetterSpacing = twips;
    PresentMask |= LetterSpacingSet;
}

void TextFormat::SetImageDesc(ImageDesc* desc)
{
    Retain(desc);
    Drop(pImageDesc);
    pImageDesc = desc;
    PresentMask |= ImageDescSet;
}

void TextFormat::ResetToDefaults()
{
    Color &= 0xFF000000u;
    PresentMask |= ColorSet;
    SetFontName("Times New Roman");
    FontSize = 240;
    PresentMask |= FontSizeSet;
    SetBold(false);
    SetItalic(false);
    SetUnderline(false);
    SetKerning(false);
    Color |= 0xFF000000u;
    PresentMask &= uint16_t(~AlphaSet);
    LetterSpacing = 0;
    PresentMask &= uint16_t(~LetterSpacingSet);
    ClearUrl();
}

const String& TextFormat::GetFontName() const
{
    static const String empty;
    return IsSet(FontNameSet) ? FontName : empty;
}

FontHandle* TextFormat::GetFontHandle() const
{
    if (!IsSet(FontHandleSet)) return nullptr;
    Retain(pFontHandle);
    return pFontHandle;
}

ImageDesc* TextFormat::GetImageDesc() const
{
    if (!IsSet(ImageDescSet)) return nullptr;
    Retain(pImageDesc);
    return pImageDesc;
}

TextFormat TextFormat::MergedWith(const TextFormat& o) const
{
    TextFormat r(*this, nullptr);
    if (o.IsSet(BoldSet)) r.SetBold(o.IsBold());
    if (o.IsSet(ItalicSet)) r.SetItalic(o.IsItalic());
    if (o.IsSet(UnderlineSet)) r.SetUnderline(o.IsUnderline());
    if (o.IsSet(KerningSet)) r.SetKerning(o.IsKerning());
    if (o.IsSet(ColorSet)) {
        r.Color = o.Color;
        r.PresentMask |= ColorSet;
    }
    if (o.IsSet(AlphaSet)) r.SetAlpha(uint8_t(o.Color >> 24));
    if (o.IsSet(LetterSpacingSet)) r.SetLetterSpacing(o.LetterSpacing);
    if (o.IsSet(FontSizeSet)) {
        r.FontSize = o.FontSize;
        r.PresentMask |= FontSizeSet;
    }
    if (o.IsSet(FontNameSet)) r.SetFontName(o.FontName);
    if (o.IsSet(FontHandleSet)) r.SetFontHandle(o.pFontHandle);
    if (o.IsSet(UrlSet)) {
        if (o.Url.IsEmpty()) r.ClearUrl();
        else r.SetUrl(o.Url);
    }
    if (o.IsSet(ImageDescSet)) r.SetImageDesc(o.pImageDesc);
    return r;
}

TextFormat TextFormat::CommonWith(const TextFormat& o) const
{
    TextFormat r(o.FontName.GetHeap());
    const auto both = [&](uint16_t bit) { return IsSet(bit) && o.IsSet(bit); };
    if (both(BoldSet) && IsBold() == o.IsBold()) r.SetBold(IsBold());
    if (both(ItalicSet) && IsItalic() == o.IsItalic()) r.SetItalic(IsItalic());
    if (both(UnderlineSet) && IsUnderline() == o.IsUnderline()) r.SetUnderline(IsUnderline());
    if (both(KerningSet) && IsKerning() == o.IsKerning()) r.SetKerning(IsKerning());
    if (both(ColorSet) && Color == o.Color) {
        r.Color = Color;
        r.PresentMask |= ColorSet;
    }
    if (both(AlphaSet) && (Color >> 24) == (o.Color >> 24)) r.SetAlpha(uint8_t(Color >> 24));
    if (both(LetterSpacingSet) && LetterSpacing / 20 == o.LetterSpacing / 20) r.SetLetterSpacing(o.LetterSpacing);
    if (both(FontSizeSet) && FontSize == o.FontSize) {
        r.FontSize = FontSize;
        r.PresentMask |= FontSizeSet;
    }
    if (both(FontNameSet) && EqualNoCase(FontName, o.FontName)) r.SetFontName(o.FontName);
    if (both(FontHandleSet) && pFontHandle == o.pFontHandle) r.SetFontHandle(pFontHandle);
    if (both(UrlSet) && !Url.IsEmpty() && !o.Url.IsEmpty() && EqualNoCase(Url, o.Url)) r.SetUrl(o.Url);
    if (both(ImageDescSet) && pImageDesc == o.pImageDesc) r.SetImageDesc(pImageDesc);
    return r;
}

bool TextFormat::Equals(const TextFormat& o) const
{
    if (PresentMask != o.PresentMask || StyleFlags != o.StyleFlags || Color != o.Color || FontSize != o.FontSize)
        return false;
    if (IsSet(FontNameSet) && !EqualNoCase(FontName, o.FontName)) return false;
    if (LetterSpacing != o.LetterSpacing) return false;
    if (IsSet(FontHandleSet) && pFontHandle != o.pFontHandle &&
        !(pFontHandle && o.pFontHandle && pFontHandle->SameAs(*o.pFontHandle)))
        return false;
    if (HasUrl() != o.HasUrl()) return false;
    if (HasUrl() && !EqualNoCase(Url, o.Url)) return false;
    if (pImageDesc == o.pImageDesc) return true;
    return pImageDesc && o.pImageDesc && pImageDesc->SameAs(*o.pImageDesc);
}

uint64_t TextFormat::HashBytes(const void* bytes, size_t size, uint64_t h)
{
    const auto* b = static_cast<const uint8_t*>(bytes);
    for (size_t i = size; i > 0; --i) h = h * 65599u + b[i - 1];
    return h;
}

uint64_t TextFormat::HashNoCase(const String& text) { return String::HashNoCase(text.ToCStr(), text.GetSize(), 5381); }

bool TextFormat::EqualNoCase(const String& a, const String& b)
{
    return a.GetSize() == b.GetSize() && String::CompareNoCase(a.ToCStr(), a.GetSize(), b.ToCStr()) == 0;
}

uint64_t TextFormat::Hash() const
{
    uint64_t w[4];
    w[0] = (IsSet(ColorSet | AlphaSet) ? uint64_t(Color) : 0) | (uint64_t(StyleFlags) << 24);
    w[1] = (IsSet(LetterSpacingSet) ? uint64_t(int64_t(LetterSpacing)) : 0) |
           (IsSet(FontSizeSet) ? uint64_t(FontSize) << 16 : 0) | (uint64_t(PresentMask) << 24);
    w[2] = pFontHandle ? 1 : 0;
    w[3] = IsSet(ImageDescSet) && pImageDesc ? pImageDesc->Hash() : 0;
    uint8_t bytes[32];
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 8; ++k) bytes[i * 8 + k] = uint8_t(w[i] >> (8 * k));
    uint64_t h = HashBytes(bytes, sizeof bytes, 5381);
    if (IsSet(FontNameSet)) h ^= HashNoCase(FontName);
    if (IsSet(UrlSet) && !Url.IsEmpty()) h ^= HashNoCase(Url);
    return h;
}

namespace {

// The same font for both checks: names with both set, else the same handle object with both set.
bool SameFontOf(const TextFormat& a, const TextFormat& b)
{
    if (a.IsSet(FontNameSet) && b.IsSet(FontNameSet)) return TextFormat::EqualNoCase(a.FontName, b.FontName);
    return a.IsSet(FontHandleSet) && b.IsSet(FontHandleSet) && a.pFontHandle == b.pFontHandle;
}

} // namespace

bool TextFormat::HasSameFont(const TextFormat& o) const
{
    const bool names = IsSet(FontNameSet) && o.IsSet(FontNameSet) && EqualNoCase(FontName, o.FontName);
    const bool handles = IsSet(FontHandleSet) && o.IsSet(FontHandleSet) && pFontHandle == o.pFontHandle;
    return (names || handles) && IsBold() == o.IsBold() && IsItalic() == o.IsItalic();
}

bool TextFormat::HasSameRunLook(const TextFormat& o) const
{
    return SameFontOf(*this, o) && Color == o.Color && FontSize == o.FontSize && IsKerning() == o.IsKerning() &&
           LetterSpacing / 20 == o.LetterSpacing / 20;
}

} // namespace Vantorium::Render::Text
