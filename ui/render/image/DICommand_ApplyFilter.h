// DICommand_ApplyFilter: draws a source rectangle through a filter into the destination (GPU only):
// the source is drawn inside the HAL's filter bracket, which renders the filtered block into the
// destination's target.
#pragma once

#include "ui/render/image/DICommand_SourceRect.h"

namespace Vantorium::Render {

class Filter;

class DICommand_ApplyFilter : public DICommand_SourceRectImpl<DICommand_ApplyFilter> {
public:
    static constexpr uint32_t Kind = DIKind_ApplyFilter;
    static constexpr uint32_t StaticFlags = 0;

    DICommand_ApplyFilter(DrawableImage* image, Image* source, const DIRect& rect, const DIPoint& point, Filter* filter);
    DICommand_ApplyFilter(const DICommand_ApplyFilter& other);
    ~DICommand_ApplyFilter() override;

    void GetGPUInputs(Image** images, DIPoint* origins) const override;
    void ExecuteGPUPass(const DICommandContext& context, Texture* const* textures, const Matrix2x4* matrices) override;

    Filter* pFilter;
};

} // namespace Vantorium::Render
