// Declarations every viewer shader shares: the constant buffers with the byte offsets the program
// writes (binding = register) and small helpers. The program prepends "#version 450 core", the
// variant's defines (GROUP, SHADER, SKINNED, TANGENT_FRAME, SHADOW_RECORDS, MATERIAL_MAPS,
// LIGHT_KINDS, DIFFUSE_MODEL, SPECULAR_MODEL, TRANSLUCENCY, ANISOTROPIC_ALPHA_MASK) and the buffers
// the stage reads (CB_VIEW, CB_SETTINGS, CB_LIGHTS, CB_NODE, CB_MESH, CB_MATERIAL, CB_SKIN) to this
// file and the stage's own file. A stage declares only the buffers it reads: registers belong to
// one stage in Direct3D, while a declared block binds its binding point for the whole pipeline here.

#ifdef CB_VIEW
layout(binding = 0, std140) uniform cbPerUpdateView {
    layout(offset = 0) mat4 gViewMatrix;
    layout(offset = 64) mat4 gProjMatrix;
    layout(offset = 128) mat4 gViewProjMatrix;
    layout(offset = 192) vec4 gCameraPosition;
    layout(offset = 208) vec2 gViewportSize;
};
#endif

#ifdef CB_SETTINGS
layout(binding = 1, std140) uniform cbPerUpdateSettings {
    layout(offset = 0) bool gLightsEnabled;
    layout(offset = 4) bool gShadowsEnabled;
    layout(offset = 8) float gShadowsTexelSize;
    layout(offset = 12) bool gDeformationsEnabled;
    layout(offset = 16) int gTessellationMode;
    layout(offset = 20) float gTessellationFactor;
    layout(offset = 24) float gTessellationRange;
};
#endif

struct LightRecord {
    mat4 ViewProjMatrix;
    vec4 Position;
    vec4 Color;
    vec4 Direction;
    int Type;
    float Intensity;
    float Attenuation;
    float Hotspot;
    float Falloff;
    bool UseShadow;
    vec2 Padding;
};

#ifdef CB_LIGHTS
layout(binding = 2, std140) uniform cbPerUpdateLights {
    layout(offset = 0) LightRecord gLights[8];
};
#endif

#ifdef CB_NODE
layout(binding = 3, std140) uniform cbPerNode {
    layout(offset = 0) mat4 gWorldMatrix;
};
#endif

#ifdef CB_MESH
layout(binding = 4, std140) uniform cbPerMesh {
    layout(offset = 0) vec3 gColor;
    layout(offset = 12) bool gTessellationEnabled;
};
#endif

#ifdef CB_MATERIAL
layout(binding = 5, std140) uniform cbPerMaterial {
    layout(offset = 0) vec4 gAmbientGroundColor;
    layout(offset = 16) vec4 gAmbientSkyColor;
    layout(offset = 32) vec4 gDiffuseColor;
    layout(offset = 48) vec4 gEmissiveColor;
    layout(offset = 64) vec4 gSpecularColor;
    layout(offset = 80) vec4 gReflectionColor;
    layout(offset = 96) vec4 gTranslucencyRampOuterColor;
    layout(offset = 112) vec4 gTranslucencyRampMediumColor;
    layout(offset = 128) vec4 gTranslucencyRampInnerColor;
    layout(offset = 144) int gDiffuseModel;
    layout(offset = 148) bool gDiffuseTextureUseAlpha;
    layout(offset = 152) int gDiffuseTextureCoord;
    layout(offset = 156) bool gHasDiffuseTexture;
    layout(offset = 160) float gEmissiveIntensity;
    layout(offset = 164) int gEmissiveTextureCoord;
    layout(offset = 168) bool gHasEmissiveTexture;
    layout(offset = 172) float gSpecularPower;
    layout(offset = 176) int gSpecularModel;
    layout(offset = 180) int gSpecularTextureCoord;
    layout(offset = 184) bool gHasSpecularTexture;
    layout(offset = 188) float gNormalHeight;
    layout(offset = 192) bool gNormalCoordXFlip;
    layout(offset = 196) bool gNormalCoordYFlip;
    layout(offset = 200) int gNormalTextureCoord;
    layout(offset = 204) bool gHasNormalTexture;
    layout(offset = 208) int gReflectionType;
    layout(offset = 212) float gReflectionIntensity;
    layout(offset = 216) float gReflectionBlur;
    layout(offset = 220) float gReflectionRotation;
    layout(offset = 224) float gReflectionPinching;
    layout(offset = 228) float gReflectionFresnelMin;
    layout(offset = 232) float gReflectionFresnelMax;
    layout(offset = 236) bool gReflectionUseSpecularAlphaForBlur;
    layout(offset = 240) bool gReflectionUseSpecularColorTint;
    layout(offset = 244) bool gReflectionAffectOpacity;
    layout(offset = 248) int gReflectionMaskTextureCoord;
    layout(offset = 252) bool gHasReflectionCubeTexture;
    layout(offset = 256) bool gHasReflection2DTexture;
    layout(offset = 260) bool gHasReflectionMaskTexture;
    layout(offset = 264) float gOpacity;
    layout(offset = 268) float gOpacityMaskBias;
    layout(offset = 272) float gOpacityFresnelMin;
    layout(offset = 276) float gOpacityFresnelMax;
    layout(offset = 280) int gOpacityMaskTextureCoord;
    layout(offset = 284) bool gHasOpacityMaskTexture;
    layout(offset = 288) int gLightMapTextureCoord;
    layout(offset = 292) bool gHasLightMapTexture;
    layout(offset = 296) int gAmbientOcclusionTextureCoord;
    layout(offset = 300) bool gHasAmbientOcclusionTexture;
    layout(offset = 304) float gDisplacementHeight;
    layout(offset = 308) float gDisplacementOffset;
    layout(offset = 312) int gDisplacementModel;
    layout(offset = 316) int gDisplacementCoordSystem;
    layout(offset = 320) float gDisplacementClippingBias;
    layout(offset = 324) int gDisplacementTextureCoord;
    layout(offset = 328) bool gHasDisplacementTexture;
    layout(offset = 332) float gBlendedNormal;
    layout(offset = 336) int gBlendedNormalMaskTextureCoord;
    layout(offset = 340) bool gHasBlendedNormalMaskTexture;
    layout(offset = 344) float gAnisotropicMapSpreadX;
    layout(offset = 348) float gAnisotropicMapSpreadY;
    layout(offset = 352) bool gAnisotropicMapAlphaMask;
    layout(offset = 356) int gAnisotropicMapTextureCoord;
    layout(offset = 360) bool gHasAnisotropicMapTexture;
    layout(offset = 364) bool gTranslucency;
    layout(offset = 368) float gTranslucencyDistortion;
    layout(offset = 372) float gTranslucencyPower;
    layout(offset = 376) float gTranslucencyScale;
    layout(offset = 380) float gTranslucencyMin;
    layout(offset = 384) int gThicknessMaskTextureCoord;
    layout(offset = 388) bool gHasThicknessMaskTexture;
    layout(offset = 392) int gImageBasedLightType;
    layout(offset = 396) float gImageBasedLightIntensity;
    layout(offset = 400) float gImageBasedLightBlur;
    layout(offset = 404) float gImageBasedLightRotation;
    layout(offset = 408) float gImageBasedLightPinching;
    layout(offset = 412) bool gHasImageBasedLightCubeTexture;
    layout(offset = 416) bool gHasImageBasedLight2DTexture;
    layout(offset = 420) bool gFacetedShading;
    layout(offset = 424) bool gTwoSidedLighting;
    layout(offset = 428) bool gHasTransparency;
    layout(offset = 432) bool gLinearSpaceLighting;
    layout(offset = 436) float gShadowBias;
    layout(offset = 440) float gShadowMultiplier;
    layout(offset = 444) float gRimFresnelMin;
    layout(offset = 448) float gRimFresnelMax;
    layout(offset = 452) float gRimBrightness;
    layout(offset = 456) float gTessellationMin;
    layout(offset = 460) float gTessellationFlat;
};
#endif

#ifdef CB_SKIN
layout(binding = 6, std140) uniform tbPerSkin {
    layout(offset = 0) mat4 gClusterMatrices[255];
    layout(offset = 16320) int gClusterMode;
};
#endif

const float PI = 3.14159265358979;

float sat(float x) { return clamp(x, 0.0, 1.0); }
vec3 sat(vec3 x) { return clamp(x, 0.0, 1.0); }
float lum(vec3 c) { return 0.3 * c.r + 0.6 * c.g + 0.1 * c.b; }
