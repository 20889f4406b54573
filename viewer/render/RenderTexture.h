// An off-screen target with its own viewport and perspective projection: a colour texture, a depth
// texture, or both, each with the views to draw into it and to sample it. Lights use depth-only
// ones as shadow maps. RenderTexture is made for no SDK object; RenderTextureDX11 owns the device
// resources.
#pragma once

#include "viewer/Drawable.h"

#include "platform/gfx/GfxTypes.h"

namespace Platform::Gfx {
class Device;
class DeviceContext;
class Texture2D;
class RenderTargetView;
class DepthStencilView;
class ShaderResourceView;
} // namespace Platform::Gfx

namespace Tessarin {

class RenderTexture : public Drawable {
public:
    static constexpr float kDefaultNearPlane = 1.0f;
    static constexpr float kDefaultFarPlane = 1000.0f;

    RenderTexture(Viewport* viewport, bool hasColor, bool hasDepth, int32_t width, int32_t height, float fieldOfView);

    bool Evaluate(const QelTime& time) override { return true; }
    bool Draw() override { return true; }

    bool HasColor() const { return hasColor; }
    bool HasDepth() const { return hasDepth; }
    int32_t GetWidth() const { return width; }
    int32_t GetHeight() const { return height; }
    float GetFieldOfView() const { return fieldOfView; }
    // The depth range of the projection; ignored unless 0 < near < far.
    void SetDepthRange(float nearPlane, float farPlane);
    float GetNearPlane() const { return nearPlane; }
    float GetFarPlane() const { return farPlane; }

protected:
    bool hasColor;
    bool hasDepth;
    int32_t width;
    int32_t height;
    float fieldOfView; // vertical, radians
    float nearPlane = kDefaultNearPlane;
    float farPlane = kDefaultFarPlane;
};

class RenderTextureDX11 : public RenderTexture {
public:
    RenderTextureDX11(Viewport* viewport, bool hasColor, bool hasDepth, int32_t width, int32_t height,
                      float fieldOfView);
    ~RenderTextureDX11() override;

    // Creates the textures and views; false at the first failure (nothing is reported).
    bool Initialize() override;
    // The right-handed perspective of the field of view, the aspect width / height and the depth
    // range.
    bool Evaluate(const QelTime& time) override;
    // Binds the target and its viewport, clears colour to (0, 0, 0, 1) and depth to 1.
    bool Draw() override;

    Platform::Gfx::ShaderResourceView* GetDepthView() const { return depthView; }
    Platform::Gfx::ShaderResourceView* GetColorView() const { return colorView; }
    // Row-vector matrix, single precision.
    const float* GetProjectionMatrix() const { return projection; }
    const Platform::Gfx::Viewport& GetViewportRect() const { return rect; }

private:
    Platform::Gfx::Device* device = nullptr;
    Platform::Gfx::DeviceContext* context = nullptr;
    Platform::Gfx::Texture2D* colorTexture = nullptr;
    Platform::Gfx::RenderTargetView* colorTarget = nullptr;
    Platform::Gfx::ShaderResourceView* colorView = nullptr;
    Platform::Gfx::Texture2D* depthTexture = nullptr;
    Platform::Gfx::DepthStencilView* depthTarget = nullptr;
    Platform::Gfx::ShaderResourceView* depthView = nullptr;
    Platform::Gfx::Viewport rect;
    float projection[16];
};

} // namespace Tessarin
