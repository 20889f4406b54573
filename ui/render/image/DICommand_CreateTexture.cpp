#include "ui/render/image/DICommand_CreateTexture.h"

#include "ui/render/core/HAL.h"
#include "ui/render/image/DrawableImage.h"
#include "ui/render/image/DrawableImageContext.h"

namespace Vantorium::Render {

void DICommand_CreateTexture::ExecuteGPU(const DICommandContext& context)
{
    if (!pImage) return;
    // An image that has its texture already (made at once elsewhere) keeps it and its pixels.
    if (pImage->GetOwnTexture()) {
        if (context.Hal && !pImage->GetRenderTarget()) pImage->PrepareGpuTarget();
        return;
    }
    TextureManager* tm = context.Hal ? context.Hal->GetTextureManager() : pImage->GetInterfaces().pTextureManager;
    pImage->CreateTextureTarget(context.Hal, tm);
}

} // namespace Vantorium::Render
