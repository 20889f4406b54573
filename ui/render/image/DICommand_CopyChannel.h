// DICommand_CopyChannel: copies one channel of a source rectangle into one channel of the
// destination. A channel value that names no single channel does nothing, on either path.
#pragma once

#include "ui/render/image/DICommand_SourceRect.h"

namespace Vantorium::Render {

class DICommand_CopyChannel : public DICommand_SourceRectImpl<DICommand_CopyChannel> {
public:
    static constexpr uint32_t Kind = DIKind_CopyChannel;
    static constexpr uint32_t StaticFlags = DIFlag_CPUCapable;

    DICommand_CopyChannel(DrawableImage* image, Image* source, const DIRect& rect, const DIPoint& point,
                          uint32_t sourceChannel, uint32_t destChannel)
        : DICommand_SourceRectImpl(image, source, rect, point), SourceChannel(sourceChannel), DestChannel(destChannel)
    {
    }
    void ExecuteCPU(const DICommandContext& context, ImageData& dest, ImageData* const* sources) override;
    void ExecuteGPUPass(const DICommandContext& context, Texture* const* textures, const Matrix2x4* matrices) override;
    bool NeedsTemporaryTarget() const override { return true; }

    // Byte index of a channel bit in red, green, blue, alpha order; -1 for none.
    static int ChannelIndex(uint32_t channel);
    // Shift of that byte inside an ARGB word.
    static int ChannelShift(int index) { return index == 3 ? 24 : 16 - 8 * index; }

    uint32_t SourceChannel;
    uint32_t DestChannel;
};

} // namespace Vantorium::Render
