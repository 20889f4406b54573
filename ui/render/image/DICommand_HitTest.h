// DICommand_HitTest: whether a pixel of the image, standing at FirstPoint, reaches an alpha
// threshold inside a rectangle, or where it overlaps a second image's pixel that reaches that
// image's threshold.
#pragma once

#include "ui/render/image/DICommand.h"

namespace Vantorium::Render {

class DICommand_HitTest : public DICommandImpl<DICommand_HitTest> {
public:
    static constexpr uint32_t Kind = DIKind_HitTest;
    static constexpr uint32_t StaticFlags = DIFlag_CPUCapable | DIFlag_Immediate | DIFlag_ReadOnly;

    DICommand_HitTest(DrawableImage* image, Image* other, const DIRect& rect, const DIPoint& firstPoint,
                      const DIPoint& secondPoint, uint32_t firstThreshold, uint32_t secondThreshold, bool* result);
    DICommand_HitTest(const DICommand_HitTest& other);
    ~DICommand_HitTest() override;

    unsigned GetSourceImages(Image** out) const override;
    void ExecuteCPU(const DICommandContext& context, ImageData& dest, ImageData* const* sources) override;

    Image* Other;
    DIRect Rect;
    DIPoint FirstPoint, SecondPoint;
    uint32_t FirstAlphaThreshold, SecondAlphaThreshold;
    bool* Result;
};

} // namespace Vantorium::Render
