#include "ui/render/text/HTMLImageTagDesc.h"

#include "ui/render/text/TextFormat.h"

#include <cstring>

namespace Vantorium::Render::Text {

uint64_t HTMLImageTagDesc::Hash() const
{
    const uint64_t w[4] = {uint64_t(int64_t(VSpace)), uint64_t(int64_t(HSpace)), uint64_t(int64_t(ParagraphId)),
                           ImageAlign};
    uint8_t bytes[32];
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 8; ++k) bytes[i * 8 + k] = uint8_t(w[i] >> (8 * k));
    return TextFormat::HashBytes(bytes, sizeof bytes, 5381) ^ TextFormat::HashNoCase(Url) ^ TextFormat::HashNoCase(Id);
}

namespace {

bool SameBytes(const String& a, const String& b)
{
    return a.GetSize() == b.GetSize() && std::memcmp(a.ToCStr(), b.ToCStr(), a.GetSize()) == 0;
}

} // namespace

bool HTMLImageTagDesc::SameAs(const ImageDesc& other) const
{
    if (this == &other) return true;
    const HTMLImageTagDesc* o = other.AsHtmlTag();
    return o && SameBytes(Url, o->Url) && SameBytes(Id, o->Id) && VSpace == o->VSpace && HSpace == o->HSpace &&
           ParagraphId == o->ParagraphId && ImageAlign == o->ImageAlign;
}

} // namespace Vantorium::Render::Text
