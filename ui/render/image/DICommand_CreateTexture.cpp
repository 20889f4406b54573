#include "ui/render/image/DICommand_CreateTexture.h"

#include "ui/render/core/HAL.h"
#include "ui/render/image/DrawableImage.h"
#include "ui/render/image/DrawableImageContext.h"

namespace Vantorium::Render {

void DICommand_CreateTexture::ExecuteGPU(const DICommandContext& context)
{
    if (!pImage) return;
    TextureManager* tm = context.Hal ? context.Hal->GetTextureManager() : pImage->GetInterfaces().pTextureManager;
    pImage->CreateTextureTarget(context.Hal, tm);
}

} // namespace Vantorium::Render
