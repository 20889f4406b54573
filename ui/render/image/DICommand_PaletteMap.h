// DICommand_PaletteMap: maps each channel of a source rectangle through a table of 256 colours and
// sums the results. The command owns its 4096-byte table; each copy owns a copy of it.
#pragma once

#include "ui/render/image/DICommand_SourceRect.h"

namespace Vantorium::Render {

class DICommand_PaletteMap : public DICommand_SourceRectImpl<DICommand_PaletteMap> {
public:
    static constexpr uint32_t Kind = DIKind_PaletteMap;
    static constexpr uint32_t StaticFlags = DIFlag_CPUCapable;

    // tables: red, green, blue and alpha arrays of 256 colours, each optional.
    DICommand_PaletteMap(DrawableImage* image, Image* source, const DIRect& rect, const DIPoint& point,
                         const uint32_t* const tables[4]);
    DICommand_PaletteMap(const DICommand_PaletteMap& other);
    ~DICommand_PaletteMap() override;

    void ExecuteCPU(const DICommandContext& context, ImageData& dest, ImageData* const* sources) override;
    void ExecuteGPUPass(const DICommandContext& context, Texture* const* textures, const Matrix2x4* matrices) override;
    bool NeedsTemporaryTarget() const override;

    uint32_t* Tables; // null when it could not be allocated: the command then does nothing
    uint32_t Channels = 0;
};

} // namespace Vantorium::Render
