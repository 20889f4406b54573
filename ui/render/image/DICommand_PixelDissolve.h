// DICommand_PixelDissolve: replaces a pseudo-random subset of a rectangle's pixels, with the fill
// colour when the source is the destination and with the source's pixels otherwise. A shift
// register over the region's indices visits every pixel once per period, so passing the returned
// state as the next seed replaces each pixel once before any twice. The work is bounded by the
// region, whatever the count asked for, and every seed leads into the register's cycle.
#pragma once

#include "ui/render/image/DICommand.h"

namespace Vantorium::Render {

class DICommand_PixelDissolve : public DICommandImpl<DICommand_PixelDissolve> {
public:
    static constexpr uint32_t Kind = DIKind_PixelDissolve;
    static constexpr uint32_t StaticFlags = DIFlag_CPUCapable | DIFlag_Immediate;

    DICommand_PixelDissolve(DrawableImage* image, Image* source, const DIRect& rect, const DIPoint& point, int32_t seed,
                            uint32_t pixelCount, uint32_t fillColor, int32_t* result);
    DICommand_PixelDissolve(const DICommand_PixelDissolve& other);
    ~DICommand_PixelDissolve() override;

    unsigned GetSourceImages(Image** out) const override;
    void ExecuteCPU(const DICommandContext& context, ImageData& dest, ImageData* const* sources) override;

    // The feedback mask of the register for regions of up to 2^b pixels; 0 past the table.
    static uint32_t Taps(uint64_t count);
    static uint32_t Step(uint32_t state, uint32_t taps);

    Image* Source;
    DIRect SourceRect;
    DIPoint DestPoint;
    int32_t Seed;
    uint32_t PixelCount;
    uint32_t FillColor;
    int32_t* Result;
};

} // namespace Vantorium::Render
