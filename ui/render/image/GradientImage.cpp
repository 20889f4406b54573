#include "ui/render/image/GradientImage.h"

#include "ui/render/image/GradientData.h"
#include "ui/render/image/Texture.h"
#include "ui/render/image/TextureManager.h"

namespace Vantorium::Render {

GradientImage::GradientImage(GradientImageOwner* manager, GradientData* gradient, float morphRatio)
    : pManager(manager), pGradient(gradient), MorphRatio(morphRatio)
{
    pGradient->AddRef();
    const bool square = gradient->GetType() != 0;
    Width = square ? 64 : 256;
    Height = square ? 64 : 1;
}

GradientImage::~GradientImage()
{
    if (pManager) pManager->RemoveGradientImage(this);
    if (pTexture) pTexture->Release();
    pGradient->Release();
}

Texture* GradientImage::GetTexture(TextureManager* manager)
{
    if (pTexture && pTexture->GetManager() == manager) return pTexture;
    if (!manager) return nullptr;
    Texture* t = manager->CreateTexture(TextureFormat, 1, Width, Height, 0);
    if (!t) return nullptr;
    if (pTexture) pTexture->Release();
    pTexture = t;
    return pTexture;
}

} // namespace Vantorium::Render
