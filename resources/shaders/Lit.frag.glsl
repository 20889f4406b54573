// Lit shading of meshes. SHADER 1 faceted (colours only), 2 material (colours only, smooth or
// faceted normals), 3 textured (every map of the material). Lights come from cbPerUpdateLights;
// without lights a headlight shines along the view. Group 3 has one simple shader instead: a
// headlight and the diffuse texture, nothing else.

layout(location = 0) in vec4 vPosition;
layout(location = 1) in vec3 vNormal;
layout(location = 2) in vec3 vTangent;
layout(location = 3) in vec3 vBinormal;
layout(location = 4) in vec4 vTexCoord01;
layout(location = 5) in vec3 vTexCoord2;

layout(location = 0) out vec4 oColor;

#pragma sampler(gDiffuseTexture, 0)
#pragma sampler(gEmissiveTexture, 0)
#pragma sampler(gSpecularTexture, 0)
#pragma sampler(gNormalTexture, 0)
#pragma sampler(gReflection2DTexture, 0)
#pragma sampler(gReflectionMaskTexture, 0)
#pragma sampler(gOpacityMaskTexture, 0)
#pragma sampler(gAnisotropicMapTexture, 0)
#pragma sampler(gLightMapTexture, 0)
#pragma sampler(gAmbientOcclusionTexture, 0)
#pragma sampler(gReflectionCubeTexture, 1)
#pragma sampler(gBlendedNormalMaskTexture, 0)
#pragma sampler(gThicknessMaskTexture, 0)
#pragma sampler(gImageBasedLight2DTexture, 0)
#pragma sampler(gImageBasedLightCubeTexture, 1)
#pragma sampler(gShadowMapTexture, 2)
layout(binding = 0) uniform sampler2D gDiffuseTexture;
layout(binding = 1) uniform sampler2D gEmissiveTexture;
layout(binding = 2) uniform sampler2D gSpecularTexture;
layout(binding = 3) uniform sampler2D gNormalTexture;
layout(binding = 4) uniform sampler2D gReflection2DTexture;
layout(binding = 5) uniform sampler2D gReflectionMaskTexture;
layout(binding = 6) uniform sampler2D gOpacityMaskTexture;
layout(binding = 7) uniform sampler2D gAnisotropicMapTexture;
layout(binding = 8) uniform sampler2D gLightMapTexture;
layout(binding = 9) uniform sampler2D gAmbientOcclusionTexture;
layout(binding = 10) uniform samplerCube gReflectionCubeTexture;
layout(binding = 11) uniform sampler2D gBlendedNormalMaskTexture;
layout(binding = 12) uniform sampler2D gThicknessMaskTexture;
layout(binding = 13) uniform sampler2D gImageBasedLight2DTexture;
layout(binding = 14) uniform samplerCube gImageBasedLightCubeTexture;
layout(binding = 16) uniform sampler2DShadow gShadowMapTexture[8];

// 1 and 2 name the second and third coordinate sets; anything else the first.
vec2 TexCoord(int set)
{
    return set == 1 ? vTexCoord01.zw : (set == 2 ? vTexCoord2.xy : vTexCoord01.xy);
}

#if GROUP == 3

void main()
{
    const float gamma = gLinearSpaceLighting ? 2.2 : 1.0;
    const vec3 n = normalize(vNormal);
    const vec3 v = normalize(gCameraPosition.xyz - vPosition.xyz);
    vec3 d = gDiffuseColor.rgb;
    if (gHasDiffuseTexture) d *= pow(texture(gDiffuseTexture, TexCoord(gDiffuseTextureCoord)).rgb, vec3(gamma));
    const float nv = sat(dot(n, v));
    const float power = max(gSpecularPower, 1.0);
    const vec3 color = d * nv + pow(nv, power) * gSpecularColor.rgb * nv;
    oColor = vec4(pow(max(color, vec3(0.0)), vec3(1.0 / gamma)), 1.0);
}

#else

const bool kTextured = SHADER == 3;

// Whether the material has the map of a texture slot. A map left out of MATERIAL_MAPS (bit s for
// slot s) has no code at all: renderers that run both sides of every branch (llvmpipe) would take
// its samples and environment lookups for every pixel whether the material has the map or not.
bool Mapped(int slot, bool has)
{
    return (MATERIAL_MAPS & (1u << slot)) != 0u && has;
}

// The material's lighting switches: fixed when the shader was built for a material's upload, read
// from cbPerMaterial when built to read them at run time (-1). Renderers that run both sides of
// every branch (llvmpipe) would run every model for every light and pixel.
int DiffuseModel()
{
    return DIFFUSE_MODEL >= 0 ? DIFFUSE_MODEL : gDiffuseModel;
}

int SpecularModel()
{
    return SPECULAR_MODEL >= 0 ? SPECULAR_MODEL : gSpecularModel;
}

bool Translucent()
{
    return TRANSLUCENCY >= 0 ? TRANSLUCENCY != 0 : gTranslucency;
}

bool AnisotropicAlphaMask()
{
    return ANISOTROPIC_ALPHA_MASK >= 0 ? ANISOTROPIC_ALPHA_MASK != 0 : gAnisotropicMapAlphaMask;
}

// The kind of light record r in LIGHT_KINDS (4 bits a record): 0 where the list has ended, 1 + the
// light type, 15 when the type is read at run time. A shader built for a frame's light upload has
// the code of the records it lists alone, each for its own kind.
const uint kKindEnd = 0u;
const uint kKindAny = 15u;

uint RecordKind(int record)
{
    return (LIGHT_KINDS >> (4u * uint(record))) & 15u;
}

// The type of a record, -1 where the list has ended.
int RecordType(int record)
{
    const uint kind = RecordKind(record);
    return kind == kKindAny ? gLights[record].Type : int(kind) - 1;
}

// What every light of a pixel shares.
struct Surface {
    vec3 p;       // world position
    vec3 n;       // shading normal
    vec3 n0;      // normal before the normal map
    vec3 v;       // towards the eye
    vec3 diffuse; // base colour for the lights
    vec3 specular;
    float gloss;
    float power;
    float roughness;
    float alpha;
    float front;
    float rim;    // rim strength before the light's angle
    float blendedMask;
    vec4 anisotropic; // direction map (rgb) and its alpha, or (0, 0, 0, 1)
    bool hasAnisotropicMap;
    vec3 thickness;
};

// The Fresnel ramp between two bounds of 1 - N.V.
float Ramp(float nv, float lo, float hi)
{
    const float x = sat(1.0 - nv);
    if (hi == lo) return x >= lo ? 1.0 : 0.0;
    return sat((x - lo) / (hi - lo));
}

vec3 TurnAboutY(vec3 r, float angle)
{
    if (angle == 0.0) return r;
    const float c = cos(angle), s = sin(angle);
    return vec3(r.x * c - r.z * s, r.y, r.z * c + r.x * s);
}

vec2 SphereMap(vec3 r, float pinching)
{
    const vec3 d = -r;
    return d.xy / (2.0 * sqrt(d.x * d.x + d.y * d.y + (d.z + pinching) * (d.z + pinching))) + 0.5;
}

vec2 LatLongMap(vec3 r)
{
    const vec3 q = normalize(r + vec3(0.00001));
    return vec2((atan(q.z, q.x) + PI) / (2.0 * PI), acos(clamp(q.y, -1.0, 1.0)) / PI);
}

// Environment lookup shared by reflections and image-based light: types 0, 3, 4 the cube map,
// 1 and 3 add the 2D map as a sphere map, 2 and 4 as a longitude-latitude map.
vec3 Environment(int type, vec3 r, float lod, float pinching, bool hasCube, samplerCube cube, bool has2D,
                 sampler2D flat2D, float gamma)
{
    vec3 sum = vec3(0.0);
    if (hasCube && (type == 0 || type == 3 || type == 4)) sum += pow(textureLod(cube, r, lod).rgb, vec3(gamma));
    if (has2D && (type == 1 || type == 3)) sum += pow(textureLod(flat2D, SphereMap(r, pinching), lod).rgb, vec3(gamma));
    if (has2D && (type == 2 || type == 4)) sum += pow(textureLod(flat2D, LatLongMap(r), lod).rgb, vec3(gamma));
    return sum;
}

// One comparison sample of a light's shadow map; constant indices, which every compiler takes.
float ShadowSample(int record, vec3 coord)
{
    switch (record) {
    case 0: return texture(gShadowMapTexture[0], coord);
    case 1: return texture(gShadowMapTexture[1], coord);
    case 2: return texture(gShadowMapTexture[2], coord);
    case 3: return texture(gShadowMapTexture[3], coord);
    case 4: return texture(gShadowMapTexture[4], coord);
    case 5: return texture(gShadowMapTexture[5], coord);
    case 6: return texture(gShadowMapTexture[6], coord);
    default: return texture(gShadowMapTexture[7], coord);
    }
}

float Shadow(int record, vec3 p)
{
    const vec4 q = vec4(p, 1.0) * gLights[record].ViewProjMatrix;
    const vec3 t = q.xyz / q.w;
    if (any(lessThan(t, vec3(0.0))) || any(greaterThan(t, vec3(1.0)))) return 1.0;
    const float reference = t.z - gShadowBias / q.w;
    float sum = 0.0;
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
            const vec2 offset = (vec2(i, j) - 1.5) * gShadowsTexelSize;
            sum += ShadowSample(record, vec3(t.xy + offset, reference));
        }
    return 1.0 + gShadowMultiplier * (sum / 16.0 - 1.0);
}

// The shadow factor of a listed record, 1 without its shadow. Called with constant records only:
// a record picked at run time samples all eight maps on renderers that run every branch of the
// sampler switch (llvmpipe), once per light. Those renderers also take the taps of a record whose
// light casts no shadow, so records left out of SHADOW_RECORDS have no shadow code at all.
float RecordShadow(int record, vec3 p)
{
    const bool compiled = (SHADOW_RECORDS & (1u << record)) != 0u;
    return compiled && gLights[record].UseShadow && gShadowsEnabled ? Shadow(record, p) : 1.0;
}

vec3 Diffuse(Surface s, vec3 l, float nl)
{
    const int model = DiffuseModel();
    if (model == 0) return sat(nl) * s.diffuse;
    if (model == 1) {
        // Skin: red light wraps further round than green and blue.
        const float b = gBlendedNormal;
        const float cr = 0.9 * s.blendedMask, cg = 0.35 * s.blendedMask;
        const float r = sat(dot(s.n0, l) * (1.0 - cr * b) + cr * b);
        const float q = sat(nl * (1.0 - cg * b) + cg * b);
        const float red = q + cr * (r - q);
        const float gb = min(q + cg * (r - q), red + 0.03);
        return vec3(red, gb, gb) * s.diffuse;
    }
    if (model == 2) return sat(0.75 * nl + 0.25) * s.diffuse;
    return s.diffuse;
}

vec3 Blinn(Surface s, vec3 h, float nl)
{
    return pow(sat(dot(s.n, h)), s.power) * s.specular * sat(nl);
}

vec3 Specular(Surface s, vec3 l, float nl)
{
    const vec3 h = normalize(l + s.v);
    const int model = SpecularModel();
    if (model == 0) return Blinn(s, h, nl);
    if (model == 1) {
        if (nl <= 0.0) return vec3(0.0);
        const float nh = clamp(dot(s.n, h), -1.0, 1.0);
        const float alpha = acos(nh);
        const float m2 = s.roughness * s.roughness;
        const float t = tan(alpha);
        const float db = exp(-(t * t) / m2) / (m2 * nh * nh * nh * nh);
        const float c = 1.0 - dot(s.v, h);
        const float c5 = c * c * c * c * c;
        const float fr = c5 + 0.028 * (1.0 - c5);
        const vec3 lv = l + s.v;
        return max(db * fr / dot(lv, lv), 0.0) * s.specular * nl;
    }
    if (model == 2) {
        const vec3 ta = s.hasAnisotropicMap ? s.anisotropic.rgb * 2.0 - 1.0 : vTangent;
        const vec3 ba = cross(s.n, ta);
        const float hx = dot(h, ta) / gAnisotropicMapSpreadX;
        const float hy = dot(h, ba) / gAnisotropicMapSpreadY;
        const float nh = dot(s.n, h);
        vec3 term = sqrt(max(sat(nl) / dot(s.n, s.v), 0.0)) * s.specular *
                    exp(-2.0 * (hx * hx + hy * hy) / (1.0 + nh)) * sat(nl);
        if (AnisotropicAlphaMask()) term = mix(Blinn(s, h, nl), term, s.anisotropic.a);
        return term * max(s.power * 0.05, 0.0);
    }
    return AnisotropicAlphaMask() ? Blinn(s, h, nl) : vec3(0.0);
}

vec3 Translucency(Surface s, vec3 l, float attenuation, float gamma)
{
    const vec3 lt = l + s.n0 * gTranslucencyDistortion;
    const float t = (pow(sat(dot(s.v, -lt)), gTranslucencyPower) * gTranslucencyScale + gTranslucencyMin) * attenuation;
    const vec3 thickness = t * s.thickness;
    if (gTranslucencyRampOuterColor.r > 0.0 && gTranslucencyRampOuterColor.g > 0.0 &&
        gTranslucencyRampOuterColor.b > 0.0) {
        const float u = thickness.r;
        const vec3 outer = gTranslucencyRampOuterColor.rgb, medium = gTranslucencyRampMediumColor.rgb;
        const vec3 inner = gTranslucencyRampInnerColor.rgb;
        vec3 ramp;
        if (u > 0.9) ramp = mix(outer, vec3(1.0), (u - 0.9) * 10.0);
        else if (u > 0.7) ramp = mix(medium, outer, (u - 0.7) * 5.0);
        else if (u > 0.4) ramp = mix(inner, medium, (u - 0.4) * 3.33333);
        else ramp = inner * u * 2.5;
        return pow(max(ramp, vec3(0.0)), vec3(gamma));
    }
    return thickness * s.diffuse;
}

// One light: diffuse and specular scaled by the light's colour, spot and shadow, translucency on
// top, premultiplied, with the rim. Returns the colour; adds to the opacity addition.
vec3 Light(Surface s, vec3 l, vec3 lightColor, float attenuation, float spot, float shadow, float gamma,
           inout float opacityAdd)
{
    const float nl = dot(s.n, l);
    const vec3 scale = lightColor * spot * shadow;
    vec3 diffuse = Diffuse(s, l, nl) * scale;
    vec3 specular = Specular(s, l, nl) * scale;
    if (Translucent()) diffuse += Translucency(s, l, attenuation, gamma);
    if (s.alpha < 1.0) {
        diffuse *= s.alpha;
        if (!gReflectionAffectOpacity) specular *= s.alpha;
    }
    const float rim = s.rim * sat(-nl);
    opacityAdd += lum(sat(specular)) + rim;
    return diffuse + specular + vec3(rim);
}

// Light record r, when every record before it is listed too; called with constant records only.
vec3 RecordLight(int r, Surface s, float gamma, inout bool listed, inout float opacityAdd)
{
    const int type = RecordType(r);
    listed = listed && type != -1;
    if (!listed) return vec3(0.0);
    vec3 l;
    float attenuation = 1.0;
    if (type == 2) {
        l = normalize(-gLights[r].Direction.xyz);
    } else {
        const vec3 toLight = gLights[r].Position.xyz - s.p;
        l = normalize(toLight);
        if (gLights[r].Attenuation > 0.0001) attenuation = 1.0 / pow(length(toLight), gLights[r].Attenuation);
    }
    float spot = 1.0;
    if (type == 1) {
        const float outer = cos(gLights[r].Falloff), inner = cos(gLights[r].Hotspot);
        const float c = dot(l, normalize(-gLights[r].Direction.xyz));
        const float x = inner != outer ? sat((c - outer) / (inner - outer)) : (c >= outer ? 1.0 : 0.0);
        spot = x * x * (3.0 - 2.0 * x);
    }
    const float shadow = RecordShadow(r, s.p);
    const vec3 lightColor = gLights[r].Color.rgb * gLights[r].Intensity * attenuation;
    return Light(s, l, lightColor, attenuation, spot, shadow, gamma, opacityAdd);
}

void main()
{
    const float gamma = gLinearSpaceLighting ? 2.2 : 1.0;
    const vec3 p = vPosition.xyz;
    const float front = gl_FrontFacing ? 1.0 : 0.0;

    if (kTextured && Mapped(6, gHasOpacityMaskTexture) &&
        texture(gOpacityMaskTexture, TexCoord(gOpacityMaskTextureCoord)).r < gOpacityMaskBias)
        discard;

    Surface s;
    s.p = p;
    s.v = normalize(gCameraPosition.xyz - p);
    s.front = front;

    // Normal.
    const vec3 facet = normalize(cross(dFdy(p), dFdx(p)));
    vec3 n;
    if (SHADER == 1) n = gl_FrontFacing ? facet : -facet;
    else n = gFacetedShading ? facet : normalize(vNormal);
    if (gTwoSidedLighting && gHasTransparency) n = gl_FrontFacing ? n : -n;
    s.n0 = n;
    if (kTextured && Mapped(3, gHasNormalTexture)) {
        vec3 m = texture(gNormalTexture, TexCoord(gNormalTextureCoord)).rgb * 2.0 - 1.0;
        if (gNormalCoordXFlip) m.x = -m.x;
        if (gNormalCoordYFlip) m.y = -m.y;
        m.xy *= gNormalHeight;
        n = normalize(m.x * vTangent + m.y * vBinormal + m.z * s.n0);
    }
    s.n = n;
    const float nv = dot(s.n, s.v);

    // Specular colour, gloss, exponent and roughness.
    s.specular = gSpecularColor.rgb;
    s.gloss = 1.0;
    s.power = max(gSpecularPower, 1.0);
    if (kTextured && Mapped(2, gHasSpecularTexture)) {
        const vec4 map = texture(gSpecularTexture, TexCoord(gSpecularTextureCoord));
        s.specular = pow(map.rgb, vec3(gamma)) * gSpecularColor.rgb;
        s.gloss = map.a;
        s.power *= 1.0 + s.gloss;
    }
    s.roughness = 1.0 - min(gSpecularPower * 0.01, 1.0) * s.gloss;

    // Reflection.
    vec3 k = vec3(0.0);
    vec3 reflection = vec3(0.0);
    if (kTextured && gReflectionIntensity > 0.0 &&
        (Mapped(10, gHasReflectionCubeTexture) || Mapped(4, gHasReflection2DTexture))) {
        float f = 1.0;
        if (gReflectionFresnelMin != 0.0 || gReflectionFresnelMax != 0.0)
            f = Ramp(nv, gReflectionFresnelMin, gReflectionFresnelMax);
        k = (gReflectionUseSpecularColorTint ? s.specular : vec3(1.0)) * gReflectionIntensity * f;
        if (Mapped(5, gHasReflectionMaskTexture))
            k *= texture(gReflectionMaskTexture, TexCoord(gReflectionMaskTextureCoord)).r;
        const vec3 r = TurnAboutY(reflect(-s.v, s.n), gReflectionRotation);
        float lod = gReflectionBlur;
        if (gReflectionUseSpecularAlphaForBlur) lod += 8.0 * (1.0 - s.gloss);
        reflection = k * Environment(gReflectionType, r, lod, gReflectionPinching,
                                     Mapped(10, gHasReflectionCubeTexture), gReflectionCubeTexture,
                                     Mapped(4, gHasReflection2DTexture), gReflection2DTexture, gamma);
    }

    // Base colour and opacity.
    vec3 d = gDiffuseColor.rgb;
    float textureAlpha = 1.0;
    if (kTextured) {
        d *= 1.0 - sat(k);
        if (Mapped(0, gHasDiffuseTexture)) {
            const vec4 map = texture(gDiffuseTexture, TexCoord(gDiffuseTextureCoord));
            d *= pow(map.rgb, vec3(gamma));
            if (gDiffuseTextureUseAlpha) textureAlpha = map.a;
        }
    }
    float a = sat(textureAlpha * gOpacity);
    if (gOpacityFresnelMin > 0.0 || gOpacityFresnelMax > 0.0) a = front * Ramp(nv, gOpacityFresnelMin, gOpacityFresnelMax) * a;
    if (!gHasTransparency) a = 1.0;
    s.alpha = a;

    // Ambient, emissive, light map.
    vec3 ambient = mix(gAmbientGroundColor.rgb, gAmbientSkyColor.rgb, 0.5 * s.n.y + 0.5) * d;
    if (kTextured) {
        if (Mapped(9, gHasAmbientOcclusionTexture))
            ambient *= texture(gAmbientOcclusionTexture, TexCoord(gAmbientOcclusionTextureCoord)).rgb;
        if (gEmissiveIntensity > 0.0) {
            const vec3 emissive = Mapped(1, gHasEmissiveTexture)
                                      ? texture(gEmissiveTexture, TexCoord(gEmissiveTextureCoord)).rgb
                                      : gEmissiveColor.rgb;
            ambient += emissive * gEmissiveIntensity;
        }
    }
    s.diffuse = d;
    if (kTextured && Mapped(8, gHasLightMapTexture))
        s.diffuse *= texture(gLightMapTexture, TexCoord(gLightMapTextureCoord)).rgb;
    vec3 color = ambient * a;
    if (kTextured) color += gReflectionAffectOpacity ? reflection : reflection * a;

    // What the lights read from the other maps.
    s.blendedMask = kTextured && Mapped(11, gHasBlendedNormalMaskTexture)
                        ? texture(gBlendedNormalMaskTexture, TexCoord(gBlendedNormalMaskTextureCoord)).r
                        : 1.0;
    s.hasAnisotropicMap = kTextured && Mapped(7, gHasAnisotropicMapTexture);
    s.anisotropic = s.hasAnisotropicMap ? texture(gAnisotropicMapTexture, TexCoord(gAnisotropicMapTextureCoord))
                                        : vec4(0.0, 0.0, 0.0, 1.0);
    s.thickness = kTextured && Mapped(12, gHasThicknessMaskTexture)
                      ? texture(gThicknessMaskTexture, TexCoord(gThicknessMaskTextureCoord)).rgb
                      : vec3(1.0);
    s.rim = kTextured && gRimBrightness > 0.0
                ? front * Ramp(nv, gRimFresnelMin, gRimFresnelMax) * gRimBrightness * max(s.gloss, 0.2)
                : 0.0;

    // Lights, or the headlight when there are none.
    float opacityAdd = 0.0;
    // A shader built for a frame's light upload knows whether it lists a light: the upload lists
    // none while lights are off.
    const bool lit =
        RecordKind(0) == kKindAny ? gLightsEnabled && gLights[0].Type != -1 : RecordKind(0) != kKindEnd;
    if (lit) {
        // The records up to the first that ends the list, as a loop over them would take them.
        bool listed = true;
        color += RecordLight(0, s, gamma, listed, opacityAdd);
        color += RecordLight(1, s, gamma, listed, opacityAdd);
        color += RecordLight(2, s, gamma, listed, opacityAdd);
        color += RecordLight(3, s, gamma, listed, opacityAdd);
        color += RecordLight(4, s, gamma, listed, opacityAdd);
        color += RecordLight(5, s, gamma, listed, opacityAdd);
        color += RecordLight(6, s, gamma, listed, opacityAdd);
        color += RecordLight(7, s, gamma, listed, opacityAdd);
    } else {
        color += Light(s, s.v, vec3(1.0), 1.0, 1.0, 1.0, gamma, opacityAdd);
    }

    // Diffuse image-based light.
    if (kTextured && (Mapped(14, gHasImageBasedLightCubeTexture) || Mapped(13, gHasImageBasedLight2DTexture))) {
        const vec3 r = TurnAboutY(s.n, gImageBasedLightRotation);
        color += Environment(gImageBasedLightType, r, gImageBasedLightBlur, gImageBasedLightPinching,
                             Mapped(14, gHasImageBasedLightCubeTexture), gImageBasedLightCubeTexture,
                             Mapped(13, gHasImageBasedLight2DTexture), gImageBasedLight2DTexture, gamma) *
                 d * gImageBasedLightIntensity * a;
    }

    if (kTextured) {
        const float alpha = gReflectionAffectOpacity ? sat(a + lum(sat(reflection)) + opacityAdd) : a;
        oColor = vec4(pow(max(color, vec3(0.0)), vec3(1.0 / gamma)), alpha);
    } else {
        oColor = vec4(color, a);
    }
}

#endif
