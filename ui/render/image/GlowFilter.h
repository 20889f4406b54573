// GlowFilter: a blurred coloured halo; visible when its colour has alpha and it has passes.
#pragma once

#include "ui/render/image/BlurFilterImpl.h"

namespace Vantorium::Render {

class GlowFilter : public BlurFilterImpl {
public:
    explicit GlowFilter(const BlurFilterParams& params) : BlurFilterImpl(FilterKind_Glow, params) {}
    Filter* Clone(MemoryHeap* heap) const override;
    bool HasVisibleEffect() const override;
};

} // namespace Vantorium::Render
