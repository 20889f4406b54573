// The draw object of an SDK texture. TextureDX11 loads the image file of a file texture once, at
// construction, into a shader-resource view (shared through the texture cache with every texture
// of the scene that names the same file), and binds it to the material slot it is drawn for.
// valid false: out of memory; ready false: nothing to bind (not a file texture, the file was not
// found or not decodable).
#pragma once

#include "viewer/Drawable.h"

class QelTexture;

namespace Platform::Gfx {
class Device;
class DeviceContext;
class ShaderResourceView;
} // namespace Platform::Gfx

namespace Tessarin {

class Texture : public Drawable {
public:
    Texture(QelObject* sdkObject, Viewport* viewport);

    bool Evaluate(const QelTime& time) override { return true; }
    // Whether the texture would be used now: the displacement slot while tessellation is active,
    // any other slot in textured shading.
    bool Draw() override;

    // The material slot (0-15) the texture is evaluated or drawn for; -1 before the first.
    int32_t GetSlotIndex() const { return slotIndex; }
    void SetSlotIndex(int32_t slot) { slotIndex = slot; }

protected:
    int32_t slotIndex = -1;
};

class TextureDX11 : public Texture {
public:
    TextureDX11(QelObject* sdkObject, Viewport* viewport);
    ~TextureDX11() override;

    // Binds the view at the slot (the domain stage for slot 15) when Texture::Draw says it is used.
    bool Draw() override;

    Platform::Gfx::ShaderResourceView* GetView() const { return view; }

private:
    void Load();

    Platform::Gfx::Device* device = nullptr;
    Platform::Gfx::DeviceContext* context = nullptr;
    Platform::Gfx::ShaderResourceView* view = nullptr;
};

} // namespace Tessarin
