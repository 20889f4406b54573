#include "viewer/Light.h"

#include "sdk/scene/QelLight.h"
#include "viewer/Node.h"
#include "viewer/Viewport.h"
#include "viewer/render/RenderTexture.h"
#include "viewer/render/RendererDX11.h"
#include "viewer/render/ShaderConstants.h"

#include <algorithm>
#include <cmath>

namespace Tessarin {

namespace {

constexpr double kDegreesToRadians = 0.017453292519943295;
// Cone angles are limited to a quarter turn before halving.
constexpr double kMaxConeAngle = 90.0;

// "LightType" to the shaders' light type: point 0, infinite 2, spot 1; area and volume as points.
int32_t ShaderLightType(int lightType)
{
    switch (lightType) {
    case kQelLightDirectional: return kLightDirectional;
    case kQelLightSpot: return kLightSpot;
    default: return kLightPoint;
    }
}

float DecayExponent(int decayType)
{
    switch (decayType) {
    case kQelLightDecayLinear: return 1.0f;
    case kQelLightDecayQuadratic: return 2.0f;
    case kQelLightDecayCubic: return 3.0f;
    default: return 0.0f;
    }
}

} // namespace

Light::Light(QelObject* object, Viewport* owner) : Drawable(object, owner)
{
    QelLight* light = GetLight();
    if (!light) return;
    castLightOnObject = light->CastLightOnObject.Get<bool>();
    type = ShaderLightType(light->LightType.Get<int>());
    const QelDouble3 rgb = light->Color.Get<QelDouble3>();
    color = QelVector4(rgb[0], rgb[1], rgb[2], 1.0);
    intensity = float(light->Intensity.Get<double>() / 100.0);
    attenuation = DecayExponent(light->DecayType.Get<int>());
    hotspot = float(std::min(light->InnerAngle.Get<double>(), kMaxConeAngle) * 0.5 * kDegreesToRadians);
    falloff = float(std::min(light->OuterAngle.Get<double>(), kMaxConeAngle) * 0.5 * kDegreesToRadians);
    if (hotspot > falloff) std::swap(hotspot, falloff);
    useShadow = type == kLightSpot;
}

Light::~Light()
{
    delete shadowMap;
}

QelLight* Light::GetLight() const
{
    return sdkObject && sdkObject->GetClassId().Is(QelLight::ClassId) ? static_cast<QelLight*>(sdkObject) : nullptr;
}

bool Light::Initialize()
{
    if (!valid) return false;
    Renderer* renderer = GetRenderer();
    if (useShadow && renderer) CreateShadowMap(renderer->ShadowMapSize, 2.0f * falloff);
    return true;
}

bool Light::ShadowsActive() const
{
    Renderer* renderer = GetRenderer();
    return renderer && renderer->ShadowsActive() && useShadow && shadowMap;
}

bool Light::Evaluate(const QelTime& time)
{
    Node* node = GetParent(0);
    if (!node) return true;
    const QelAffineMatrix& global = node->GetGlobalTransform();
    position = global.GetTranslation();
    direction = global.TransformPoint(QelVector4(0.0, -1.0, 0.0, 1.0)) - position;
    if (!ShadowsActive()) return true;

    // The light looks along its direction; an up vector along it would leave no frame.
    QelVector4 lookDirection = -direction;
    lookDirection.w = 0.0;
    QelVector4 up(0.0, 1.0, 0.0, 0.0);
    const double along = lookDirection.Length();
    if (along > 0.0 && std::fabs(lookDirection.DotProduct(up)) > along * 0.9999) up = QelVector4(0.0, 0.0, 1.0, 0.0);
    lightView.SetLookToLeftHanded(position, lookDirection, up);

    // The depth range covers the scene box as the light sees it, so shadows neither clip at a
    // fixed distance nor waste precision on empty space.
    const QelArray<QelVector4>& corners = viewport->GetBoundingBoxCorners();
    if (corners.GetCount() > 0) {
        double nearest = 0.0, farthest = 0.0;
        for (int i = 0; i < corners.GetCount(); ++i) {
            const double depth = -lightView.TransformPoint(corners[i]).z;
            if (i == 0 || depth < nearest) nearest = depth;
            if (i == 0 || depth > farthest) farthest = depth;
        }
        const double farPlane = std::max(farthest, 1.0) * 1.01;
        const double nearPlane = std::max(nearest * 0.99, farPlane * 0.001);
        shadowMap->SetDepthRange(float(nearPlane), float(farPlane));
    }
    shadowMap->Evaluate(time);
    return true;
}

bool Light::Draw()
{
    Renderer* renderer = GetRenderer();
    if (!renderer || renderer->GetCurrentPass() != kPassShadow) return true;
    return ShadowsActive() && shadowMap->Draw();
}

LightDX11::LightDX11(QelObject* object, Viewport* owner) : Light(object, owner) {}

void LightDX11::CreateShadowMap(int32_t size, float angle)
{
    auto* map = new RenderTextureDX11(viewport, false, true, size, size, angle);
    if (map->Initialize()) {
        delete shadowMap;
        shadowMap = map;
    } else {
        delete map;
    }
}

bool LightDX11::Evaluate(const QelTime& time)
{
    if (!Light::Evaluate(time)) return false;
    if (ShadowsActive()) lightViewMatrix = Matrix4F::FromDoubles(lightView.data);
    return true;
}

bool LightDX11::Draw()
{
    auto* renderer = dynamic_cast<RendererDX11*>(GetRenderer());
    if (!renderer || renderer->GetCurrentPass() != kPassShadow) return true;
    if (!ShadowsActive() || !shadowMap->Draw()) return false;
    const auto* map = static_cast<RenderTextureDX11*>(shadowMap);
    Matrix4F projection;
    for (int i = 0; i < 16; ++i) projection.m[i] = map->GetProjectionMatrix()[i];
    const float eye[3] = {float(position.x), float(position.y), float(position.z)};
    renderer->LoadViewConstants(lightViewMatrix, projection, eye, renderer->GetParams().viewport.width * 0.5f,
                                renderer->GetParams().viewport.height * 0.5f);
    return true;
}

void LightDX11::GetShadowMatrix(float out[16]) const
{
    Matrix4F projection = Matrix4F::Identity();
    if (shadowMap)
        for (int i = 0; i < 16; ++i) projection.m[i] = static_cast<RenderTextureDX11*>(shadowMap)->GetProjectionMatrix()[i];
    // Clip space to texture space: x and y from -1..1 to 0..1, y downwards.
    const Matrix4F toTexture = {{0.5f, 0, 0, 0, 0, -0.5f, 0, 0, 0, 0, 1, 0, 0.5f, 0.5f, 0, 1}};
    (lightViewMatrix * projection * toTexture).StoreTransposed(out);
}

Platform::Gfx::ShaderResourceView* LightDX11::GetShadowMapView() const
{
    return shadowMap ? static_cast<RenderTextureDX11*>(shadowMap)->GetDepthView() : nullptr;
}

} // namespace Tessarin
