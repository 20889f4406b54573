// The byte images of the shader constant buffers. Each record is written whole and uploaded with a
// write-discard map; the shaders declare the same blocks with explicit offsets, and the
// static_asserts below pin every offset and size so the two sides cannot drift. Matrices are
// stored transposed (column-major), booleans as 32-bit integers. Slot numbers are the registers
// of the shaders: b0 ... b6.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Tessarin {

enum ConstantBufferSlot : uint32_t {
    kSlotPerUpdateView = 0,
    kSlotPerUpdateSettings = 1,
    kSlotPerUpdateLights = 2,
    kSlotPerNode = 3,
    kSlotPerMesh = 4,
    kSlotPerMaterial = 5,
    kSlotPerSkin = 6,
};

// Texture registers beyond the material maps (t0-t14).
constexpr uint32_t kDisplacementTextureSlot = 15;
constexpr uint32_t kShadowMapFirstSlot = 16;
constexpr int kMaxLights = 8;
constexpr int kMaxClusters = 255;

struct CbPerUpdateView {
    float gViewMatrix[16];
    float gProjMatrix[16];
    float gViewProjMatrix[16];
    float gCameraPosition[4];
    float gViewportSize[2];
    float gPaddingView[2];
};
static_assert(offsetof(CbPerUpdateView, gProjMatrix) == 64 && offsetof(CbPerUpdateView, gViewProjMatrix) == 128 &&
              offsetof(CbPerUpdateView, gCameraPosition) == 192 && offsetof(CbPerUpdateView, gViewportSize) == 208 &&
              offsetof(CbPerUpdateView, gPaddingView) == 216 && sizeof(CbPerUpdateView) == 224);

// 28 bytes of data; the buffer is rounded to 32.
struct CbPerUpdateSettings {
    int32_t gLightsEnabled;
    int32_t gShadowsEnabled;
    float gShadowsTexelSize;
    int32_t gDeformationsEnabled;
    int32_t gTessellationMode;
    float gTessellationFactor;
    float gTessellationRange;
    float gPaddingSettings;
};
static_assert(offsetof(CbPerUpdateSettings, gShadowsEnabled) == 4 &&
              offsetof(CbPerUpdateSettings, gShadowsTexelSize) == 8 &&
              offsetof(CbPerUpdateSettings, gDeformationsEnabled) == 12 &&
              offsetof(CbPerUpdateSettings, gTessellationMode) == 16 &&
              offsetof(CbPerUpdateSettings, gTessellationFactor) == 20 &&
              offsetof(CbPerUpdateSettings, gTessellationRange) == 24 && sizeof(CbPerUpdateSettings) == 32);
constexpr uint32_t kPerUpdateSettingsDataSize = 28;

// Light types; -1 ends the list.
enum LightType : int32_t { kLightEnd = -1, kLightPoint = 0, kLightSpot = 1, kLightDirectional = 2 };

struct LightRecord {
    float ViewProjMatrix[16];
    float Position[4];
    float Color[4];
    float Direction[4];
    int32_t Type;
    float Intensity;
    float Attenuation;
    float Hotspot;
    float Falloff;
    int32_t UseShadow;
    float Padding[2];
};
static_assert(offsetof(LightRecord, Position) == 64 && offsetof(LightRecord, Color) == 80 &&
              offsetof(LightRecord, Direction) == 96 && offsetof(LightRecord, Type) == 112 &&
              offsetof(LightRecord, Intensity) == 116 && offsetof(LightRecord, Attenuation) == 120 &&
              offsetof(LightRecord, Hotspot) == 124 && offsetof(LightRecord, Falloff) == 128 &&
              offsetof(LightRecord, UseShadow) == 132 && offsetof(LightRecord, Padding) == 136 &&
              sizeof(LightRecord) == 144);

struct CbPerUpdateLights {
    LightRecord gLights[kMaxLights];
};
static_assert(sizeof(CbPerUpdateLights) == 1152);

struct CbPerNode {
    float gWorldMatrix[16];
};
static_assert(sizeof(CbPerNode) == 64);

struct CbPerMesh {
    float gColor[3];
    int32_t gTessellationEnabled;
};
static_assert(offsetof(CbPerMesh, gTessellationEnabled) == 12 && sizeof(CbPerMesh) == 16);

struct CbPerMaterial {
    float gAmbientGroundColor[4];
    float gAmbientSkyColor[4];
    float gDiffuseColor[4];
    float gEmissiveColor[4];
    float gSpecularColor[4];
    float gReflectionColor[4];
    float gTranslucencyRampOuterColor[4];
    float gTranslucencyRampMediumColor[4];
    float gTranslucencyRampInnerColor[4];
    int32_t gDiffuseModel;
    int32_t gDiffuseTextureUseAlpha;
    int32_t gDiffuseTextureCoord;
    int32_t gHasDiffuseTexture;
    float gEmissiveIntensity;
    int32_t gEmissiveTextureCoord;
    int32_t gHasEmissiveTexture;
    float gSpecularPower;
    int32_t gSpecularModel;
    int32_t gSpecularTextureCoord;
    int32_t gHasSpecularTexture;
    float gNormalHeight;
    int32_t gNormalCoordXFlip;
    int32_t gNormalCoordYFlip;
    int32_t gNormalTextureCoord;
    int32_t gHasNormalTexture;
    int32_t gReflectionType;
    float gReflectionIntensity;
    float gReflectionBlur;
    float gReflectionRotation;
    float gReflectionPinching;
    float gReflectionFresnelMin;
    float gReflectionFresnelMax;
    int32_t gReflectionUseSpecularAlphaForBlur;
    int32_t gReflectionUseSpecularColorTint;
    int32_t gReflectionAffectOpacity;
    int32_t gReflectionMaskTextureCoord;
    int32_t gHasReflectionCubeTexture;
    int32_t gHasReflection2DTexture;
    int32_t gHasReflectionMaskTexture;
    float gOpacity;
    float gOpacityMaskBias;
    float gOpacityFresnelMin;
    float gOpacityFresnelMax;
    int32_t gOpacityMaskTextureCoord;
    int32_t gHasOpacityMaskTexture;
    int32_t gLightMapTextureCoord;
    int32_t gHasLightMapTexture;
    int32_t gAmbientOcclusionTextureCoord;
    int32_t gHasAmbientOcclusionTexture;
    float gDisplacementHeight;
    float gDisplacementOffset;
    int32_t gDisplacementModel;
    int32_t gDisplacementCoordSystem;
    float gDisplacementClippingBias;
    int32_t gDisplacementTextureCoord;
    int32_t gHasDisplacementTexture;
    float gBlendedNormal;
    int32_t gBlendedNormalMaskTextureCoord;
    int32_t gHasBlendedNormalMaskTexture;
    float gAnisotropicMapSpreadX;
    float gAnisotropicMapSpreadY;
    int32_t gAnisotropicMapAlphaMask;
    int32_t gAnisotropicMapTextureCoord;
    int32_t gHasAnisotropicMapTexture;
    int32_t gTranslucency;
    float gTranslucencyDistortion;
    float gTranslucencyPower;
    float gTranslucencyScale;
    float gTranslucencyMin;
    int32_t gThicknessMaskTextureCoord;
    int32_t gHasThicknessMaskTexture;
    int32_t gImageBasedLightType;
    float gImageBasedLightIntensity;
    float gImageBasedLightBlur;
    float gImageBasedLightRotation;
    float gImageBasedLightPinching;
    int32_t gHasImageBasedLightCubeTexture;
    int32_t gHasImageBasedLight2DTexture;
    int32_t gFacetedShading;
    int32_t gTwoSidedLighting;
    int32_t gHasTransparency;
    int32_t gLinearSpaceLighting;
    float gShadowBias;
    float gShadowMultiplier;
    float gRimFresnelMin;
    float gRimFresnelMax;
    float gRimBrightness;
    float gTessellationMin;
    float gTessellationFlat;
};
static_assert(offsetof(CbPerMaterial, gDiffuseColor) == 32 && offsetof(CbPerMaterial, gReflectionColor) == 80 &&
              offsetof(CbPerMaterial, gTranslucencyRampInnerColor) == 128 &&
              offsetof(CbPerMaterial, gDiffuseModel) == 144 && offsetof(CbPerMaterial, gHasDiffuseTexture) == 156 &&
              offsetof(CbPerMaterial, gSpecularPower) == 172 && offsetof(CbPerMaterial, gNormalHeight) == 188 &&
              offsetof(CbPerMaterial, gReflectionType) == 208 && offsetof(CbPerMaterial, gReflectionRotation) == 220 &&
              offsetof(CbPerMaterial, gHasReflectionMaskTexture) == 260 && offsetof(CbPerMaterial, gOpacity) == 264 &&
              offsetof(CbPerMaterial, gHasOpacityMaskTexture) == 284 &&
              offsetof(CbPerMaterial, gDisplacementHeight) == 304 &&
              offsetof(CbPerMaterial, gHasDisplacementTexture) == 328 &&
              offsetof(CbPerMaterial, gBlendedNormal) == 332 && offsetof(CbPerMaterial, gAnisotropicMapSpreadX) == 344 &&
              offsetof(CbPerMaterial, gTranslucency) == 364 && offsetof(CbPerMaterial, gImageBasedLightType) == 392 &&
              offsetof(CbPerMaterial, gHasImageBasedLight2DTexture) == 416 &&
              offsetof(CbPerMaterial, gFacetedShading) == 420 && offsetof(CbPerMaterial, gLinearSpaceLighting) == 432 &&
              offsetof(CbPerMaterial, gShadowBias) == 436 && offsetof(CbPerMaterial, gRimBrightness) == 452 &&
              offsetof(CbPerMaterial, gTessellationFlat) == 460 && sizeof(CbPerMaterial) == 464);

struct TbPerSkin {
    float gClusterMatrices[kMaxClusters][16];
    int32_t gClusterMode;
    float gSkinPadding[3];
};
static_assert(offsetof(TbPerSkin, gClusterMode) == 16320 && offsetof(TbPerSkin, gSkinPadding) == 16324 &&
              sizeof(TbPerSkin) == 16336);

} // namespace Tessarin
