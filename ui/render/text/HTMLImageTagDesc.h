// HTMLImageTagDesc: the inline image of an HTML IMG tag: its source and id as written, spaces in
// twips, the paragraph that holds it and its alignment. Tag width and height are the base's
// screen size. The source is only text here: the text field code decides whether to load it.
#pragma once

#include "ui/kernel/String.h"
#include "ui/render/text/ImageDesc.h"

#include <cstdint>

namespace Vantorium::Render::Text {

class HTMLImageTagDesc : public ImageDesc {
public:
    enum : uint8_t { AlignBaseline = 0, AlignRight = 1, AlignLeft = 2 };

    String Url;
    String Id;
    int32_t VSpace = 0;
    int32_t HSpace = 0;
    int32_t ParagraphId = -1;
    uint8_t ImageAlign = AlignBaseline;

    uint64_t Hash() const override;
    bool SameAs(const ImageDesc& other) const override;
    const HTMLImageTagDesc* AsHtmlTag() const override { return this; }
};

} // namespace Vantorium::Render::Text
