#include "viewer/render/Material.h"

#include "platform/gfx/GfxDeviceContext.h"
#include "sdk/shading/QelBindingTable.h"
#include "sdk/shading/QelImplementation.h"
#include "sdk/shading/QelShaderImplementation.h"
#include "sdk/shading/QelSurfaceMaterial.h"
#include "sdk/shading/QelTexture.h"
#include "viewer/Viewport.h"
#include "viewer/render/RendererDX11.h"
#include "viewer/render/Texture.h"

#include <cstddef>
#include <cstring>

namespace Tessarin {

namespace {

// Single precision, as the shaders get the angles.
constexpr float kDegreesToRadians = 0.017453292f;
constexpr double kMissingTextureGrey = 0.5;

enum class Kind { Color, Int, Float, Bool };

// The parameters an HLSL binding table can name: property name, type and where the value goes
// (a colour index, or the byte offset of the scalar in cbPerMaterial).
struct Parameter {
    const char* name;
    Kind kind;
    size_t place;
    bool degrees;
};

#define SCALAR(name, kind, field) {name, Kind::kind, offsetof(CbPerMaterial, field), false}
const Parameter kParameters[] = {
    {"AmbientGroundColor", Kind::Color, kColorAmbientGround, false},
    {"AmbientSkyColor", Kind::Color, kColorAmbientSky, false},
    {"DiffuseColor", Kind::Color, kColorDiffuse, false},
    {"SpecularColor", Kind::Color, kColorSpecular, false},
    {"SkinRampOuterColor", Kind::Color, kColorRampOuter, false},
    {"SkinRampMediumColor", Kind::Color, kColorRampMedium, false},
    {"SkinRampInnerColor", Kind::Color, kColorRampInner, false},
    SCALAR("DiffuseModel", Int, gDiffuseModel),
    SCALAR("UseDiffuseTextureAlpha", Bool, gDiffuseTextureUseAlpha),
    SCALAR("DiffuseTexcoord", Int, gDiffuseTextureCoord),
    SCALAR("EmissiveIntensity", Float, gEmissiveIntensity),
    SCALAR("EmissiveTexcoord", Int, gEmissiveTextureCoord),
    SCALAR("SpecPower", Float, gSpecularPower),
    SCALAR("SpecularModel", Int, gSpecularModel),
    SCALAR("SpecularTexcoord", Int, gSpecularTextureCoord),
    SCALAR("NormalHeight", Float, gNormalHeight),
    SCALAR("NormalCoordsysX", Bool, gNormalCoordXFlip),
    SCALAR("NormalCoordsysY", Bool, gNormalCoordYFlip),
    SCALAR("NormalTexcoord", Int, gNormalTextureCoord),
    SCALAR("ReflectionType", Int, gReflectionType),
    SCALAR("ReflectionIntensity", Float, gReflectionIntensity),
    SCALAR("ReflectionBlur", Float, gReflectionBlur),
    {"ReflectionRotation", Kind::Float, offsetof(CbPerMaterial, gReflectionRotation), true},
    SCALAR("ReflectionPinching", Float, gReflectionPinching),
    SCALAR("ReflectionFresnelMin", Float, gReflectionFresnelMin),
    SCALAR("ReflectionFresnelMax", Float, gReflectionFresnelMax),
    SCALAR("UseSpecAlphaForReflectionBlur", Bool, gReflectionUseSpecularAlphaForBlur),
    SCALAR("UseSpecColorToTintReflection", Bool, gReflectionUseSpecularColorTint),
    SCALAR("ReflectionAffectOpacity", Bool, gReflectionAffectOpacity),
    SCALAR("ReflectionMaskTexcoord", Int, gReflectionMaskTextureCoord),
    SCALAR("Opacity", Float, gOpacity),
    SCALAR("OpacityMaskBias", Float, gOpacityMaskBias),
    SCALAR("OpacityFresnelMin", Float, gOpacityFresnelMin),
    SCALAR("OpacityFresnelMax", Float, gOpacityFresnelMax),
    SCALAR("OpacityMaskTexcoord", Int, gOpacityMaskTextureCoord),
    SCALAR("LightmapTexcoord", Int, gLightMapTextureCoord),
    SCALAR("AmbientOcclusionTexcoord", Int, gAmbientOcclusionTextureCoord),
    SCALAR("DisplacementHeight", Float, gDisplacementHeight),
    SCALAR("DisplacementOffset", Float, gDisplacementOffset),
    SCALAR("DisplacementModel", Int, gDisplacementModel),
    SCALAR("VectorDisplacementCoordSys", Int, gDisplacementCoordSystem),
    SCALAR("DisplacementClippingBias", Float, gDisplacementClippingBias),
    SCALAR("DisplacementTexcoord", Int, gDisplacementTextureCoord),
    SCALAR("blendNorm", Float, gBlendedNormal),
    SCALAR("BlendedNormalMaskTexcoord", Int, gBlendedNormalMaskTextureCoord),
    SCALAR("AnisotropicRoughness1", Float, gAnisotropicMapSpreadX),
    SCALAR("AnisotropicRoughness2", Float, gAnisotropicMapSpreadY),
    SCALAR("UseAnisotropicMapAlphaMask", Bool, gAnisotropicMapAlphaMask),
    SCALAR("AnisotropicTexcoord", Int, gAnisotropicMapTextureCoord),
    SCALAR("UseTranslucency", Bool, gTranslucency),
    SCALAR("translucentDistortion", Float, gTranslucencyDistortion),
    SCALAR("translucentPower", Float, gTranslucencyPower),
    SCALAR("translucentScale", Float, gTranslucencyScale),
    SCALAR("translucentMin", Float, gTranslucencyMin),
    SCALAR("ThicknessTexcoord", Int, gThicknessMaskTextureCoord),
    SCALAR("DiffuseIBLType", Int, gImageBasedLightType),
    SCALAR("DiffuseIBLIntensity", Float, gImageBasedLightIntensity),
    SCALAR("DiffuseIBLBlur", Float, gImageBasedLightBlur),
    {"DiffuseIBLRotation", Kind::Float, offsetof(CbPerMaterial, gImageBasedLightRotation), true},
    SCALAR("DiffuseIBLPinching", Float, gImageBasedLightPinching),
    SCALAR("flipBackfaceNormals", Bool, gTwoSidedLighting),
    SCALAR("LinearSpaceLighting", Bool, gLinearSpaceLighting),
    SCALAR("shadowDepthBias", Float, gShadowBias),
    SCALAR("shadowMultiplier", Float, gShadowMultiplier),
    SCALAR("rimFresnelMin", Float, gRimFresnelMin),
    SCALAR("rimFresnelMax", Float, gRimFresnelMax),
    SCALAR("rimBrightness", Float, gRimBrightness),
    SCALAR("TessellationMin", Float, gTessellationMin),
    SCALAR("FlatTessellation", Float, gTessellationFlat),
};
#undef SCALAR

// Per slot: the HLSL texture property, its enable property and the standard property.
struct SlotNames {
    const char* texture;
    const char* enable;
};

const SlotNames kSlots[kMaterialSlotCount] = {
    {"DiffuseTexture", "UseDiffuseTexture"},
    {"EmissiveTexture", "UseEmissiveTexture"},
    {"SpecularTexture", "UseSpecularTexture"},
    {"NormalTexture", "UseNormalTexture"},
    {"ReflectionTexture2D", "UseReflectionMap"},
    {"ReflectionMask", "UseReflectionMask"},
    {"OpacityMaskTexture", "UseOpacityMaskTexture"},
    {"AnisotropicTexture", "UseAnisotropicDirectionMap"},
    {"LightmapTexture", "UseLightmapTexture"},
    {"AmbientOcclusionTexture", "UseAmbientOcclusionTexture"},
    {"ReflectionTextureCube", "UseReflectionMap"},
    {"BlendedNormalMask", "UseBlendedNormalTexture"},
    {"TranslucencyThicknessMask", "UseThicknessTexture"},
    {"DiffuseIBLTexture2D", "UseDiffuseIBLMap"},
    {"DiffuseIBLTextureCube", "UseDiffuseIBLMap"},
    {"DisplacementTexture", "UseDisplacementMap"},
};

// The "gHas...Texture" flag of each slot.
constexpr size_t kHasFlag[kMaterialSlotCount] = {
    offsetof(CbPerMaterial, gHasDiffuseTexture),           offsetof(CbPerMaterial, gHasEmissiveTexture),
    offsetof(CbPerMaterial, gHasSpecularTexture),          offsetof(CbPerMaterial, gHasNormalTexture),
    offsetof(CbPerMaterial, gHasReflection2DTexture),      offsetof(CbPerMaterial, gHasReflectionMaskTexture),
    offsetof(CbPerMaterial, gHasOpacityMaskTexture),       offsetof(CbPerMaterial, gHasAnisotropicMapTexture),
    offsetof(CbPerMaterial, gHasLightMapTexture),          offsetof(CbPerMaterial, gHasAmbientOcclusionTexture),
    offsetof(CbPerMaterial, gHasReflectionCubeTexture),    offsetof(CbPerMaterial, gHasBlendedNormalMaskTexture),
    offsetof(CbPerMaterial, gHasThicknessMaskTexture),     offsetof(CbPerMaterial, gHasImageBasedLight2DTexture),
    offsetof(CbPerMaterial, gHasImageBasedLightCubeTexture), offsetof(CbPerMaterial, gHasDisplacementTexture),
};

template <typename T> T& At(CbPerMaterial& image, size_t offset)
{
    return *reinterpret_cast<T*>(reinterpret_cast<unsigned char*>(&image) + offset);
}

template <typename T> const T& At(const CbPerMaterial& image, size_t offset)
{
    return *reinterpret_cast<const T*>(reinterpret_cast<const unsigned char*>(&image) + offset);
}

QelObject* FirstTexture(const QelProperty& property)
{
    return property.IsValid() ? property.GetSourceObject(QelTexture::ClassId, 0) : nullptr;
}

QelDouble3 ReadColor(const QelObject* object, const char* name)
{
    const QelProperty p = object->FindProperty(name);
    return p.IsValid() ? p.Get<QelDouble3>() : QelDouble3();
}

} // namespace

Material::Material(QelObject* object, Viewport* owner) : Drawable(object, owner)
{
    colors[kColorDiffuse][0] = colors[kColorDiffuse][1] = colors[kColorDiffuse][2] = 0.4;
    scalars.gOpacity = 1.0f;
    scalars.gShadowBias = 0.01f;
    scalars.gShadowMultiplier = 1.0f;
    if (!object || !object->GetClassId().Is(QelSurfaceMaterial::ClassId)) return;
    if (QelImplementation* implementation = QelFindImplementation(object, kQelImplementationHLSL))
        valid = BindFromImplementation(implementation);
    else
        valid = BindStandard(object);
    if (!valid) return;
    Renderer* renderer = GetRenderer();
    const bool textured = renderer && renderer->TexturedShading();
    transparent = scalars.gOpacity < 1.0f || (scalars.gDiffuseTextureUseAlpha && textured && enabled[kSlotDiffuse]) ||
                  (textured && enabled[kSlotOpacityMask]) || scalars.gOpacityFresnelMin > 0.0f ||
                  scalars.gOpacityFresnelMax > 0.0f;
}

void Material::SetColor(int32_t index, double r, double g, double b)
{
    if (index < 0 || index >= kMaterialColorCount) return;
    colors[index][0] = r;
    colors[index][1] = g;
    colors[index][2] = b;
}

bool Material::SetParameter(const char* name, const QelProperty& property)
{
    for (const Parameter& p : kParameters) {
        if (std::strcmp(p.name, name) != 0) continue;
        switch (p.kind) {
        case Kind::Color: {
            const QelDouble3 c = property.Get<QelDouble3>();
            SetColor(int32_t(p.place), c[0], c[1], c[2]);
            break;
        }
        case Kind::Int: At<int32_t>(scalars, p.place) = property.Get<int>(); break;
        case Kind::Bool: At<int32_t>(scalars, p.place) = property.Get<bool>() ? 1 : 0; break;
        case Kind::Float: {
            const float v = property.Get<float>();
            At<float>(scalars, p.place) = p.degrees ? v * kDegreesToRadians : v;
            break;
        }
        }
        return true;
    }
    return false;
}

bool Material::BindFromImplementation(QelObject* object)
{
    auto* implementation = static_cast<QelImplementation*>(object);
    const QelBindingTable* table = implementation->GetRootTable();
    if (!table) return true;
    QelObject* material = sdkObject;
    for (uint64_t i = 0; i < table->GetEntryCount(); ++i) {
        const QelProperty property = material->FindPropertyHierarchical(table->GetEntry(i).GetSource());
        if (!property.IsValid()) continue;
        const QelString name = property.GetName();
        if (SetParameter(name.Buffer(), property)) continue;
        for (int32_t slot = 0; slot < kMaterialSlotCount; ++slot) {
            if (name == kSlots[slot].texture) {
                QelObject* texture = FirstTexture(property);
                if (texture && !SetTexture(slot, texture, false)) return false;
            } else if (name == kSlots[slot].enable) {
                // One enable property may switch two slots (reflection and image-based light maps).
                enabled[slot] = property.Get<bool>();
            }
        }
    }
    return true;
}

bool Material::BindStandard(QelObject* material)
{
    const bool phong = material->GetClassId().Is(QelSurfacePhong::ClassId);
    const bool lambert = material->GetClassId().Is(QelSurfaceLambert::ClassId);
    // A factor multiplies its colour only when present; the plain classes need not have one.
    auto factor = [&](const char* name) {
        const QelProperty p = material->FindProperty(name);
        return p.IsValid() ? p.Get<double>() : 1.0;
    };
    auto present = [&](const char* name) { return material->FindProperty(name).IsValid(); };
    auto scaled = [&](int32_t index, const char* colourName, const char* factorName) {
        if (!present(colourName)) return;
        const QelDouble3 c = ReadColor(material, colourName);
        const double f = factor(factorName);
        SetColor(index, c[0] * f, c[1] * f, c[2] * f);
    };

    scaled(kColorAmbientGround, QelSurfaceMaterial::kAmbient, QelSurfaceMaterial::kAmbientFactor);
    SetColor(kColorAmbientSky, colors[kColorAmbientGround][0], colors[kColorAmbientGround][1],
             colors[kColorAmbientGround][2]);
    scaled(kColorDiffuse, QelSurfaceMaterial::kDiffuse, QelSurfaceMaterial::kDiffuseFactor);
    if (present(QelSurfaceMaterial::kEmissive)) {
        const QelDouble3 e = ReadColor(material, QelSurfaceMaterial::kEmissive);
        SetColor(kColorEmissive, e[0], e[1], e[2]);
    }
    if (present(QelSurfaceMaterial::kEmissiveFactor))
        scalars.gEmissiveIntensity = float(factor(QelSurfaceMaterial::kEmissiveFactor));
    // Lambert materials have no specular or reflection terms.
    if (phong || !lambert) {
        scaled(kColorSpecular, QelSurfaceMaterial::kSpecular, QelSurfaceMaterial::kSpecularFactor);
        if (present(QelSurfaceMaterial::kShininess))
            scalars.gSpecularPower = float(factor(QelSurfaceMaterial::kShininess));
        if (present(QelSurfaceMaterial::kReflection)) {
            const QelDouble3 r = ReadColor(material, QelSurfaceMaterial::kReflection);
            SetColor(kColorReflection, r[0], r[1], r[2]);
        }
        if (present(QelSurfaceMaterial::kReflectionFactor))
            scalars.gReflectionIntensity = float(factor(QelSurfaceMaterial::kReflectionFactor));
    }
    if (present(QelSurfaceMaterial::kBumpFactor)) scalars.gNormalHeight = float(factor(QelSurfaceMaterial::kBumpFactor));
    if (present(QelSurfaceMaterial::kDisplacementFactor))
        scalars.gDisplacementHeight = float(factor(QelSurfaceMaterial::kDisplacementFactor));

    if (lambert) {
        const QelDouble3 t = ReadColor(material, QelSurfaceMaterial::kTransparentColor);
        const double f = factor(QelSurfaceMaterial::kTransparencyFactor);
        scalars.gOpacity = float(1.0 - (t[0] * f + t[1] * f + t[2] * f) / 3.0);
    }

    // Diffuse map, with its alpha when it is also the transparent-colour map.
    QelObject* diffuse = FirstTexture(material->FindProperty(QelSurfaceMaterial::kDiffuse));
    if (diffuse) {
        if (!SetTexture(kSlotDiffuse, diffuse, true)) return false;
        enabled[kSlotDiffuse] = true;
        if (!textures[kSlotDiffuse]->IsReady()) {
            enabled[kSlotDiffuse] = false;
            SetColor(kColorDiffuse, kMissingTextureGrey, kMissingTextureGrey, kMissingTextureGrey);
        } else if (FirstTexture(material->FindProperty(QelSurfaceMaterial::kTransparentColor)) == diffuse) {
            scalars.gDiffuseTextureUseAlpha = 1;
            scalars.gTwoSidedLighting = 1;
        }
    }

    struct Standard {
        int32_t slot;
        const char* property;
        int32_t greyColor; // the colour a missing file turns grey; -1 for none
    };
    static constexpr Standard kStandardSlots[] = {
        {kSlotEmissive, QelSurfaceMaterial::kEmissive, kColorEmissive},
        {kSlotSpecular, QelSurfaceMaterial::kSpecular, kColorSpecular},
        {kSlotNormal, QelSurfaceMaterial::kNormalMap, -1},
        {kSlotReflectionCube, QelSurfaceMaterial::kReflection, -1},
    };
    for (const Standard& s : kStandardSlots) {
        QelObject* texture = FirstTexture(material->FindProperty(s.property));
        if (!texture) continue;
        if (!SetTexture(s.slot, texture, true)) return false;
        if (s.greyColor >= 0 && !textures[s.slot]->IsReady()) {
            enabled[s.slot] = false;
            SetColor(s.greyColor, kMissingTextureGrey, kMissingTextureGrey, kMissingTextureGrey);
        }
    }

    // A vector displacement map wins over a scalar one.
    if (QelObject* scalar = FirstTexture(material->FindProperty(QelSurfaceMaterial::kDisplacementColor))) {
        if (!SetTexture(kSlotDisplacement, scalar, true)) return false;
        scalars.gDisplacementModel = 0;
    }
    if (QelObject* vector = FirstTexture(material->FindProperty(QelSurfaceMaterial::kVectorDisplacementColor))) {
        if (!SetTexture(kSlotDisplacement, vector, true)) return false;
        scalars.gDisplacementModel = 1;
    }
    return true;
}

bool Material::SetTexture(int32_t slot, QelObject* texture, bool setEnable)
{
    if (slot < 0 || slot >= kMaterialSlotCount) return false;
    textures[slot] = nullptr;
    if (!texture) return true;
    Renderer* renderer = GetRenderer();
    auto* drawObject = renderer ? dynamic_cast<Texture*>(renderer->GetDrawObject(texture)) : nullptr;
    textures[slot] = drawObject;
    const bool usable = drawObject && drawObject->IsValid();
    if (setEnable) enabled[slot] = usable;
    return usable;
}

void Material::SetTextureEnabled(int32_t slot, bool on)
{
    if (slot < 0 || slot >= kMaterialSlotCount) return;
    enabled[slot] = on && textures[slot] && textures[slot]->IsValid();
}

Texture* Material::GetTexture(int32_t slot) const
{
    return slot >= 0 && slot < kMaterialSlotCount ? textures[slot] : nullptr;
}

bool Material::IsTextureEnabled(int32_t slot) const
{
    return slot >= 0 && slot < kMaterialSlotCount && enabled[slot];
}

Texture* Material::GetReadyTexture(int32_t slot) const
{
    if (!IsTextureEnabled(slot) || !textures[slot] || !textures[slot]->IsReady()) return nullptr;
    return textures[slot];
}

bool Material::TextureNotReady(int32_t slot) const
{
    return IsTextureEnabled(slot) && textures[slot] && !textures[slot]->IsReady();
}

void Material::UseFacetedNormals()
{
    faceted = true;
    scalars.gTessellationFlat = 1.0f;
}

bool Material::Evaluate(const QelTime& time)
{
    if (!ready) return false;
    Renderer* renderer = GetRenderer();
    const int32_t slots = renderer && renderer->GetTextureSlotCount() < kMaterialSlotCount
                              ? renderer->GetTextureSlotCount()
                              : kMaterialSlotCount;
    for (int32_t slot = 0; slot < slots; ++slot) {
        Texture* texture = GetReadyTexture(slot);
        if (!texture) continue;
        texture->SetSlotIndex(slot);
        texture->Evaluate(time);
    }
    return true;
}

void Material::FillConstants(CbPerMaterial* out) const
{
    *out = scalars;
    float* colorFields[kMaterialColorCount] = {
        out->gAmbientGroundColor, out->gAmbientSkyColor,           out->gDiffuseColor,
        out->gEmissiveColor,      out->gSpecularColor,             out->gReflectionColor,
        out->gTranslucencyRampOuterColor, out->gTranslucencyRampMediumColor, out->gTranslucencyRampInnerColor,
    };
    for (int32_t i = 0; i < kMaterialColorCount; ++i) {
        for (int c = 0; c < 3; ++c) colorFields[i][c] = float(colors[i][c]);
        colorFields[i][3] = 1.0f;
    }
    Renderer* renderer = GetRenderer();
    const bool textured = renderer && renderer->TexturedShading();
    for (int32_t slot = 0; slot < kMaterialSlotCount; ++slot) {
        bool has = textured && enabled[slot];
        // The displacement map works in every shading mode, but only with something to sample.
        if (slot == kSlotDisplacement) has = enabled[slot] && textures[slot] && textures[slot]->IsReady();
        At<int32_t>(*out, kHasFlag[slot]) = has ? 1 : 0;
    }
    out->gFacetedShading = faceted && renderer && renderer->DeformationsEnable;
    out->gHasTransparency = transparent;
}

void Material::SetShaderSwitches(const CbPerMaterial& image, LitVariant* variant)
{
    uint32_t maps = 0;
    for (int32_t slot = 0; slot < kSlotDisplacement; ++slot)
        if (At<int32_t>(image, kHasFlag[slot]) != 0) maps |= 1u << slot;
    variant->materialMaps = maps;
    // Every model past the last the shaders know draws alike.
    const auto model = [](int32_t value) { return value >= 0 && value < 3 ? int(value) : 3; };
    variant->diffuseModel = model(image.gDiffuseModel);
    variant->specularModel = model(image.gSpecularModel);
    variant->translucency = image.gTranslucency != 0 ? 1 : 0;
    variant->anisotropicAlphaMask = image.gAnisotropicMapAlphaMask != 0 ? 1 : 0;
}

MaterialDX11::MaterialDX11(QelObject* object, Viewport* owner) : Material(object, owner)
{
    renderer = dynamic_cast<RendererDX11*>(GetRenderer());
    if (renderer) {
        context = renderer->GetContext();
        cbPerMaterial = renderer->GetConstantBuffer(RendererDX11::kCbPerMaterial);
    }
}

bool MaterialDX11::Draw()
{
    if (!ready) return false;
    if (!renderer || !context) return true;
    const int32_t slots = renderer->GetTextureSlotCount() < kMaterialSlotCount ? renderer->GetTextureSlotCount()
                                                                                : kMaterialSlotCount;
    for (int32_t slot = 0; slot < slots; ++slot) {
        if (Texture* texture = GetReadyTexture(slot)) {
            texture->SetSlotIndex(slot);
            texture->Draw();
        } else if (renderer->TexturedShading() && enabled[slot]) {
            renderer->ClearTextureSlot(slot);
        }
    }
    CbPerMaterial image;
    FillConstants(&image);
    RendererDX11::Upload(cbPerMaterial, &image, sizeof(image), context);
    renderer->BindMaterialShader(image);
    context->PSSetConstantBuffers(kSlotPerMaterial, 1, &cbPerMaterial);
    if (renderer->TessellationActive()) {
        context->HSSetConstantBuffers(kSlotPerMaterial, 1, &cbPerMaterial);
        context->DSSetConstantBuffers(kSlotPerMaterial, 1, &cbPerMaterial);
    }
    return true;
}

} // namespace Tessarin
