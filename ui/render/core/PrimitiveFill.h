// Primitive fills: how a primitive's triangles are coloured. PrimitiveFillData is the description
// (fill type, colour, two texture modes, two counted textures, the vertex format) and the key of
// the fill manager's set, so equal descriptions share one PrimitiveFill. FillData is what a mesh
// provider says about one fill of one layer; the manager turns it into a description.
#pragma once

#include "ui/kernel/HashSet.h"
#include "ui/kernel/RefCount.h"

#include <cstdint>

namespace Vantorium::Render {

class GradientData;
class GradientImage;
class HAL;
class Image;
class PrimitiveFillManager;
class Texture;
class TextureManager;
struct VertexFormat;

// Fill types 1 to 11, plus 12 and 13 for glyph textures; 5-8 and 12-13 one texture, 9-10 two.
struct PrimitiveFillData {
    uint32_t Type = 0;
    uint32_t Color = 0;
    uint8_t FillMode0 = 0;
    uint8_t FillMode1 = 0;
    // The focal ratio of a texture that is a radial or focal gradient's ramp (0 for a radial one).
    float Focal0 = 0;
    float Focal1 = 0;
    Texture* pTexture0 = nullptr; // counted where the description is kept
    Texture* pTexture1 = nullptr;
    const VertexFormat* pFormat = nullptr;

    bool operator==(const PrimitiveFillData& o) const;
    uint32_t Hash() const;
    static unsigned TextureCount(uint32_t type);
};

// Two vertex formats compare equal when their element lists match, elements of component type 7
// or 8 stepped over.
bool VertexFormatsEqual(const VertexFormat* a, const VertexFormat* b);

struct FillData {
    enum Kind : uint32_t { Kind_Mask = 1, Kind_Solid = 2, Kind_VertexColor = 3, Kind_Image = 4, Kind_Gradient = 5,
                           Kind_VertexColorValue = 6 };
    uint32_t FillKind = 0;
    uintptr_t Value = 0; // gradient data, image, or the colour in its low 32 bits
    uint32_t FillType = 0;
    uint8_t FillMode = 0;
    const VertexFormat* pFormat = nullptr;

    // Fill mode bits past the sampler's (bit 0 clamp, 1 smooth, 2 mirror): the texture is a
    // radial or focal gradient's ramp, read at the ramp position of each point of the unit
    // square (the distance from its middle, shifted by the focal point).
    enum : uint8_t { FillMode_RadialRamp = 8 };

    // Smooth and clamped; radial and focal gradients read their ramp by position.
    static FillData Gradient(GradientData* g);
    static FillData ImageFill(Image* image, uint8_t mode);
    static FillData OfKind(uint32_t kind, uint32_t color = 0);
    uint32_t GetColor() const { return uint32_t(Value); }
    Image* GetImage() const { return reinterpret_cast<Image*>(Value); }
    GradientData* GetGradient() const { return reinterpret_cast<GradientData*>(Value); }
};

extern VertexFormat PositionOnlyVertexFormat;

class PrimitiveFill : public RefCountBaseNTS<PrimitiveFill, 65> {
public:
    explicit PrimitiveFill(const PrimitiveFillData& data);
    ~PrimitiveFill() override;

    const PrimitiveFillData& GetData() const { return Data; }
    uint32_t GetType() const { return Data.Type; }
    const VertexFormat* GetFormat() const { return Data.pFormat; }
    PrimitiveFillManager* GetManager() const { return pManager; }
    void SetManager(PrimitiveFillManager* manager) { pManager = manager; }

private:
    PrimitiveFillData Data;
    PrimitiveFillManager* pManager = nullptr;
};

} // namespace Vantorium::Render
