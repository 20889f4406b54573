#include "viewer/render/Texture.h"

#include "platform/gfx/GfxDeviceContext.h"
#include "platform/gfx/GfxView.h"
#include "sdk/core/QelFileUtils.h"
#include "sdk/core/QelMemory.h"
#include "sdk/core/QelPath.h"
#include "sdk/core/QelString.h"
#include "sdk/shading/QelFileTexture.h"
#include "viewer/render/ErrorText.h"
#include "viewer/render/RendererDX11.h"
#include "viewer/render/TextureCache.h"
#include "viewer/render/TextureLoader.h"
#include "viewer/Viewport.h"
#include "viewer/ui/UIManager.h"

namespace Tessarin {

using namespace Platform::Gfx;

Texture::Texture(QelObject* object, Viewport* owner) : Drawable(object, owner) {}

bool Texture::Draw()
{
    Renderer* renderer = GetRenderer();
    if (!renderer) return false;
    if (slotIndex == RendererDX11::kDisplacementSlot) return renderer->TessellationActive();
    return renderer->TexturedShading();
}

TextureDX11::TextureDX11(QelObject* object, Viewport* owner) : Texture(object, owner)
{
    if (auto* renderer = dynamic_cast<RendererDX11*>(GetRenderer())) {
        device = renderer->GetDevice();
        context = renderer->GetContext();
    }
    Load();
}

TextureDX11::~TextureDX11()
{
    SafeRelease(view);
}

void TextureDX11::Load()
{
    // Layered and procedural textures have no file to show: the slot stays empty rather than the
    // material, its mesh and with them the whole scene being refused.
    if (!sdkObject || !sdkObject->GetClassId().Is(QelFileTexture::ClassId)) {
        ready = false;
        return;
    }
    const auto* file = static_cast<const QelFileTexture*>(sdkObject);
    QelString path(file->GetFileName());
    if (path.IsEmpty() || !QelFileUtils::Exists(path.Buffer())) {
        if (!ResolveTexturePath(path, file->GetFileName(), file->GetRelativeFileName())) {
            ReportWarning("The texture file \"%s\" was not found; it is left out.", file->GetFileName());
            ready = false;
            return;
        }
    }
    if (TextureCache::Find(path, &view)) {
        if (view) view->AddRef();
        ready = view != nullptr;
        return;
    }
    void* bytes = nullptr;
    size_t size = 0;
    const int read = ReadWholeFile(&bytes, &size, path.Buffer());
    if (read != kReadWholeFileOk) {
        if (read == kReadWholeFileNoMemory) valid = false;
        else ready = false;
        if (read != kReadWholeFileNoMemory)
            ReportWarning("The texture file \"%s\" cannot be read; it is left out.", path.Buffer());
        return;
    }
    ImageResult result = ImageResult::InvalidArg;
    if (QelPathUtils::GetExtensionName(path.Buffer()).ToLower() == "dds")
        result = LoadDdsTexture(device, static_cast<const uint8_t*>(bytes), size, 0, &view);
    else
        result = LoadImageTexture(device, context, static_cast<const uint8_t*>(bytes), size, 0, &view);
    // The UI middleware's image readers (uncompressed TGA among them) are the last resort; without a UI manager
    // there are none, and an image no loader can read is simply not shown.
    UIManager* ui = GetViewport() ? GetViewport()->GetUIManager() : nullptr;
    if (!view && result != ImageResult::OutOfMemory && ui && size <= size_t(INT32_MAX)) {
        DecodedImage* image = nullptr;
        const int decoded = ui->DecodeImage(&image, bytes, int(size));
        if (decoded == 2) result = ImageResult::OutOfMemory;
        if (decoded == 0) {
            CreateRgbaTexture(&view, uint32_t(image->width), uint32_t(image->height), size_t(image->byteSize),
                              image->pixels, device, context);
            QelFree(image->pixels);
            QelFree(image);
        }
    }
    QelFree(bytes);
    if (result == ImageResult::OutOfMemory) valid = false;
    if (view) TextureCache::Insert(path, view);
    ready = view != nullptr;
    // Its material draws its own colour (or grey) instead; say which image was left out.
    if (!view && valid)
        ReportWarning("The texture \"%s\" is not in an image format the viewer reads; it is left out.", path.Buffer());
}

bool TextureDX11::Draw()
{
    const bool used = Texture::Draw();
    if (!used || !context || slotIndex < 0 || slotIndex >= RendererDX11::kTextureSlotCount) return used;
    // Without a view nothing is bound and the slot keeps what it had.
    if (!view) return used;
    if (slotIndex == RendererDX11::kDisplacementSlot)
        context->DSSetShaderResources(uint32_t(slotIndex), 1, &view);
    else
        context->PSSetShaderResources(uint32_t(slotIndex), 1, &view);
    return used;
}

} // namespace Tessarin
