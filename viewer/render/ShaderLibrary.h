// The viewer's shader programs, assembled from the GLSL files compiled into the program. Each of
// the five vertex and five pixel shaders exists in four groups, one per shader model of the
// original targets; a device accepts a group when its feature level reaches the group's, and the
// renderer keeps the first group, in order 0 to 3, that the device accepts and compiles. Group 0
// alone feeds the tessellation stages; group 3 is the simple form for 9_x devices (no skinning,
// one headlight shader).
#pragma once

#include "platform/gfx/GfxTypes.h"

#include <string>

namespace Tessarin {

constexpr int kShaderGroupCount = 4;
constexpr int kShaderIndexCount = 5;

// Vertex shaders: 0 lines, 1 mesh, 2 skinned mesh, 3 mesh with tangent frame, 4 both.
// Pixel shaders: 0 lines, 1 faceted, 2 material, 3 textured, 4 wireframe.
std::string VertexShaderSource(int index, int group);
// Every light record's shadow code is compiled in unless `shadowRecords` (bit r for record r) names
// fewer; a variant reads the same inputs and shadows the records it names as the full shader does.
constexpr unsigned kAllShadowRecords = 0xffu;
// Likewise the code of every material map (bit s for texture slot s; the displacement map of slot
// 15 is the domain shader's) unless `materialMaps` names fewer; only the textured shader reads maps.
constexpr unsigned kAllMaterialMaps = 0x7fffu;
std::string PixelShaderSource(int index, int group, unsigned shadowRecords = kAllShadowRecords,
                              unsigned materialMaps = kAllMaterialMaps);
std::string HullShaderSource();
std::string DomainShaderSource();

// Whether devices of the feature level run the group's shaders.
bool ShaderGroupAccepted(int group, Platform::Gfx::FeatureLevel level);

} // namespace Tessarin
