// The viewer's shader programs, assembled from the GLSL files compiled into the program. Each of
// the five vertex and five pixel shaders exists in four groups, one per shader model of the
// original targets; a device accepts a group when its feature level reaches the group's, and the
// renderer keeps the first group, in order 0 to 3, that the device accepts and compiles. Group 0
// alone feeds the tessellation stages; group 3 is the simple form for 9_x devices (no skinning,
// one headlight shader).
#pragma once

#include "platform/gfx/GfxTypes.h"

#include <compare>
#include <string>

namespace Tessarin {

constexpr int kShaderGroupCount = 4;
constexpr int kShaderIndexCount = 5;

// Vertex shaders: 0 lines, 1 mesh, 2 skinned mesh, 3 mesh with tangent frame, 4 both.
// Pixel shaders: 0 lines, 1 faceted, 2 material, 3 textured, 4 wireframe.
std::string VertexShaderSource(int index, int group);
// What a lit pixel shader (1 to 3) is built for. The defaults give the full shader, which reads
// every switch from its constant buffers at run time; a variant fixes some of them to what a
// frame's uploads hold and draws what the full shader draws for those uploads. Renderers that run
// both sides of every branch (llvmpipe) then run only the code the uploads use.
constexpr unsigned kAllShadowRecords = 0xffu;
constexpr unsigned kAllMaterialMaps = 0x7fffu;
// Light kinds, 4 bits a record (record r in bits 4r to 4r + 3): kLightKindEnd where the list has
// ended (Type -1), kLightKindFirst + Type for a point, spot or directional light, kLightKindAny
// for a type read at run time.
constexpr unsigned kLightKindEnd = 0u;
constexpr unsigned kLightKindFirst = 1u;
constexpr unsigned kLightKindAny = 15u;
constexpr unsigned kAnyLightKinds = 0xffffffffu;
// A lighting model or switch read at run time.
constexpr int kReadAtRunTime = -1;
struct LitVariant {
    // Bit r: record r's shadow code is compiled in.
    unsigned shadowRecords = kAllShadowRecords;
    // Bit s: the code of the map of texture slot s (the displacement map of slot 15 is the domain
    // shader's); only the textured shader reads maps.
    unsigned materialMaps = kAllMaterialMaps;
    unsigned lightKinds = kAnyLightKinds;
    // gDiffuseModel and gSpecularModel: 0 to 2, 3 for any other model.
    int diffuseModel = kReadAtRunTime;
    int specularModel = kReadAtRunTime;
    // gTranslucency and gAnisotropicMapAlphaMask: 0 or 1.
    int translucency = kReadAtRunTime;
    int anisotropicAlphaMask = kReadAtRunTime;

    auto operator<=>(const LitVariant&) const = default;
};
std::string PixelShaderSource(int index, int group, const LitVariant& variant = {});
std::string HullShaderSource();
std::string DomainShaderSource();

// Whether devices of the feature level run the group's shaders.
bool ShaderGroupAccepted(int group, Platform::Gfx::FeatureLevel level);

} // namespace Tessarin
