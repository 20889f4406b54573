// The draw object of a light attribute: one entry of the shaders' light list (type, position,
// direction, colour, intensity, attenuation, cone) and, for spot lights, a shadow map. In the
// shadow pass the light binds its shadow map as the target and loads its own view; the renderer
// then draws the opaque geometry into it.
#pragma once

#include "sdk/core/QelMatrix.h"
#include "sdk/core/QelVector4.h"
#include "viewer/Drawable.h"
#include "viewer/Matrix4F.h"

class QelLight;

namespace Platform::Gfx {
class ShaderResourceView;
}

namespace Tessarin {

class RenderTexture;

class Light : public Drawable {
public:
    Light(QelObject* sdkObject, Viewport* viewport);
    ~Light() override;

    bool Evaluate(const QelTime& time) override;
    // In the shadow pass: binds the shadow map when shadows are active for this light, else false.
    // Outside it: true.
    bool Draw() override;
    // Makes the shadow map of a spot light.
    bool Initialize() override;
    bool IsLight() const override { return true; }
    // A shadow map of size x size texels for the full cone angle (radians); the base makes none.
    virtual void CreateShadowMap(int32_t size, float angle) {}

    // The SDK object as a light; null when it is not one.
    QelLight* GetLight() const;
    // Shadows on, lights on, textured shading, a spot light with its shadow map.
    bool ShadowsActive() const;
    bool CastsLightOnObject() const { return castLightOnObject; }
    int32_t GetType() const { return type; }
    const QelVector4& GetPosition() const { return position; }
    const QelVector4& GetColor() const { return color; }
    const QelVector4& GetDirection() const { return direction; }
    float GetIntensity() const { return intensity; }
    float GetAttenuation() const { return attenuation; }
    float GetHotspot() const { return hotspot; }
    float GetFalloff() const { return falloff; }
    bool UsesShadow() const { return useShadow; }
    RenderTexture* GetShadowMap() const { return shadowMap; }
    // The view from the light (double precision), valid after an evaluation with shadows active.
    const QelMatrix& GetLightView() const { return lightView; }

protected:
    RenderTexture* shadowMap = nullptr;
    bool castLightOnObject = true;
    int32_t type = 0;
    QelVector4 position;
    QelVector4 color;
    float intensity = 0.0f;
    float attenuation = 0.0f;
    QelVector4 direction;
    float hotspot = 0.0f;
    float falloff = 0.0f;
    bool useShadow = false;
    QelMatrix lightView;
};

class LightDX11 : public Light {
public:
    LightDX11(QelObject* sdkObject, Viewport* viewport);

    bool Evaluate(const QelTime& time) override;
    // In the shadow pass: binds the shadow map and loads the light's view; false when shadows are
    // not active for it or the map cannot be bound.
    bool Draw() override;
    void CreateShadowMap(int32_t size, float angle) override;

    // lightView x projection x (clip to texture space), transposed: the ViewProjMatrix of the
    // light's record.
    void GetShadowMatrix(float out[16]) const;
    Platform::Gfx::ShaderResourceView* GetShadowMapView() const;
    const Matrix4F& GetLightViewMatrix() const { return lightViewMatrix; }

private:
    Matrix4F lightViewMatrix = Matrix4F::Identity();
};

} // namespace Tessarin
