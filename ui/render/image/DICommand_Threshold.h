// DICommand_Threshold: tests each pixel of a source rectangle, masked, against a masked threshold;
// passing pixels become the colour, failing ones take the source pixel when CopySource is set and
// keep the destination's otherwise; the count of passing pixels is handed back, so the command
// runs at once. Always runs on the CPU.
#pragma once

#include "ui/render/image/DICommand_SourceRect.h"

namespace Vantorium::Render {

class DICommand_Threshold : public DICommand_SourceRectImpl<DICommand_Threshold> {
public:
    static constexpr uint32_t Kind = DIKind_Threshold;
    static constexpr uint32_t StaticFlags = DIFlag_CPUCapable | DIFlag_Immediate;

    DICommand_Threshold(DrawableImage* image, Image* source, const DIRect& rect, const DIPoint& point,
                        uint32_t operation, uint32_t threshold, uint32_t color, uint32_t mask, bool copySource,
                        uint32_t* passed = nullptr)
        : DICommand_SourceRectImpl(image, source, rect, point), Operation(operation), Threshold(threshold),
          Color(color), Mask(mask), CopySource(copySource), Passed(passed)
    {
    }
    void ExecuteCPU(const DICommandContext& context, ImageData& dest, ImageData* const* sources) override;
    bool NeedsTemporaryTarget() const override { return CopySource; }

    // Whether a pixel passes the test (codes 0-5; any other code lets none pass).
    static bool Passes(uint32_t operation, uint32_t pixel, uint32_t threshold, uint32_t mask);

    uint32_t Operation, Threshold, Color, Mask;
    bool CopySource;
    uint32_t* Passed; // the count of passing pixels, when asked for
};

} // namespace Vantorium::Render
