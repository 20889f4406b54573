// BlurFilter: a blur of BlurX by BlurY twips, Passes times; visible when more than one pixel wide.
#pragma once

#include "ui/render/image/BlurFilterImpl.h"

namespace Vantorium::Render {

class BlurFilter : public BlurFilterImpl {
public:
    explicit BlurFilter(const BlurFilterParams& params) : BlurFilterImpl(FilterKind_Blur, params) {}
    Filter* Clone(MemoryHeap* heap) const override;
    bool HasVisibleEffect() const override;
};

} // namespace Vantorium::Render
