// The draw object of a surface material: its shading parameters (one value per field of
// cbPerMaterial) and up to sixteen textures, gathered once from the material's HLSL shader
// implementation when it has one (a binding table naming material properties), else from the
// standard Lambert and Phong properties. Whether the material is transparent is decided then, by
// the shading mode in force. MaterialDX11 uploads the parameters and binds the textures each time a
// mesh using the material is drawn.
#pragma once

#include "sdk/object/QelProperty.h"
#include "viewer/Drawable.h"
#include "viewer/render/ShaderConstants.h"

class QelObject;
class QelTexture;

namespace Platform::Gfx {
class Buffer;
class DeviceContext;
} // namespace Platform::Gfx

namespace Tessarin {

class Texture;
class RendererDX11;
struct LitVariant;

// Material texture slots; the slot is also the pixel-shader register (15: the domain shader's).
enum MaterialSlot : int32_t {
    kSlotDiffuse = 0,
    kSlotEmissive = 1,
    kSlotSpecular = 2,
    kSlotNormal = 3,
    kSlotReflection2D = 4,
    kSlotReflectionMask = 5,
    kSlotOpacityMask = 6,
    kSlotAnisotropic = 7,
    kSlotLightMap = 8,
    kSlotAmbientOcclusion = 9,
    kSlotReflectionCube = 10,
    kSlotBlendedNormalMask = 11,
    kSlotThicknessMask = 12,
    kSlotImageBasedLight2D = 13,
    kSlotImageBasedLightCube = 14,
    kSlotDisplacement = 15,
    kMaterialSlotCount = 16,
};

// The colours of cbPerMaterial, in its order.
enum MaterialColor : int32_t {
    kColorAmbientGround = 0,
    kColorAmbientSky,
    kColorDiffuse,
    kColorEmissive,
    kColorSpecular,
    kColorReflection,
    kColorRampOuter,
    kColorRampMedium,
    kColorRampInner,
    kMaterialColorCount,
};

class Material : public Drawable {
public:
    Material(QelObject* sdkObject, Viewport* viewport);

    bool Evaluate(const QelTime& time) override;
    bool Draw() override { return ready; }
    bool IsTransparent() const override { return ready && transparent; }

    // Forgets the slot's texture and takes the draw object of the given one (null stores nothing and
    // answers true); with setEnable the slot is enabled when that draw object is valid. Whether the
    // draw object exists and is valid; false for a slot outside 0-15.
    bool SetTexture(int32_t slot, QelObject* texture, bool setEnable);
    void SetTextureEnabled(int32_t slot, bool on);
    // The slot's texture when it is enabled and ready; else null.
    Texture* GetReadyTexture(int32_t slot) const;
    // Enabled with a texture that is not ready.
    bool TextureNotReady(int32_t slot) const;
    bool IsTextureEnabled(int32_t slot) const;
    Texture* GetTexture(int32_t slot) const;
    // Faceted normals and flat tessellation (a mesh whose deformation carries no normals).
    void UseFacetedNormals();

    // The parameter block.
    const double* GetColor(int32_t index) const { return colors[index]; }
    void SetColor(int32_t index, double r, double g, double b);
    // Scalar fields live in an image of the buffer; colours and flags derived at draw time are not
    // kept there.
    const CbPerMaterial& GetScalars() const { return scalars; }
    CbPerMaterial& GetScalars() { return scalars; }
    bool IsFaceted() const { return faceted; }
    bool GetTwoSidedLighting() const { return scalars.gTwoSidedLighting != 0; }
    bool GetTransparency() const { return transparent; }
    // The whole cbPerMaterial image for the current settings.
    void FillConstants(CbPerMaterial* out) const;
    // What an image makes the lit pixel shaders read: its maps (bit s for slot s, below the
    // displacement slot), lighting models, translucency and anisotropic alpha mask.
    static void SetShaderSwitches(const CbPerMaterial& image, LitVariant* variant);

protected:
    double colors[kMaterialColorCount][3] = {};
    CbPerMaterial scalars{};
    bool faceted = false;
    bool transparent = false;
    Texture* textures[kMaterialSlotCount] = {};
    bool enabled[kMaterialSlotCount] = {};

private:
    bool BindFromImplementation(QelObject* implementation);
    bool BindStandard(QelObject* material);
    // A named parameter of the cbPerMaterial table from a property; false when the name is none.
    bool SetParameter(const char* name, const QelProperty& property);
};

class MaterialDX11 : public Material {
public:
    MaterialDX11(QelObject* sdkObject, Viewport* viewport);

    // Binds the ready textures (clears enabled slots without one in textured shading), uploads the
    // parameters and binds them at b5.
    bool Draw() override;

private:
    RendererDX11* renderer = nullptr;
    Platform::Gfx::DeviceContext* context = nullptr;
    Platform::Gfx::Buffer* cbPerMaterial = nullptr;
};

} // namespace Tessarin
