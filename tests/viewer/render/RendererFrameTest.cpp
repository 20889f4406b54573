#include "tests/viewer/render/RenderTestScene.h"
#include "tests/viewer/render/image/DdsTestSupport.h"

#include "platform/gfx/GfxView.h"
#include "viewer/Light.h"
#include "viewer/render/RenderTexture.h"

namespace {

using namespace ViewerTest;
using namespace Tessarin;

bool Grey(const Rgba& p)
{
    return std::abs(p.r - 128) <= 2 && std::abs(p.g - 128) <= 2 && std::abs(p.b - 128) <= 2;
}

// One sphere of radius 15 at the origin seen from (0, 0, 60).
class LitSphereTest : public RenderSceneFixture {
protected:
    void SetUp() override
    {
        RenderSceneFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        AddCamera(0, 0, 60);
        phong = AddPhong("Phong", 0.8, 0.3, 0.2);
        std::vector<TangentVertex> vertices;
        std::vector<uint32_t> indices;
        MakeSphere(15.0f, 16, 32, &vertices, &indices);
        AddGeometry("Sphere", vertices, indices, phong);
        HideGrid();
    }

    Material* GetMaterial() { return static_cast<Material*>(renderer->GetDrawObject(phong)); }

    QelSurfacePhong* phong = nullptr;
};

TEST_F(LitSphereTest, EachLightingModel)
{
    AddLight(kQelLightPoint, 40, 40, 60);
    Show();
    struct Model {
        const char* name;
        int diffuse;
        int specular;
    };
    const Model models[] = {
        {"sphere_lambert_blinn", 0, 0},
        {"sphere_skin_cook_torrance", 1, 1},
        {"sphere_wrap_anisotropic", 2, 2},
        {"sphere_flat_no_specular", 3, 3},
    };
    for (const Model& m : models) {
        SCOPED_TRACE(m.name);
        CbPerMaterial& scalars = GetMaterial()->GetScalars();
        scalars.gDiffuseModel = m.diffuse;
        scalars.gSpecularModel = m.specular;
        scalars.gBlendedNormal = 0.5f;
        scalars.gAnisotropicMapSpreadX = 0.3f;
        scalars.gAnisotropicMapSpreadY = 0.8f;
        ExpectFrame(m.name, Frame());
    }
}

TEST_F(LitSphereTest, WithoutLightsTheHeadlightShines)
{
    AddLight(kQelLightPoint, 40, 40, 60);
    renderer->LightsEnable = false;
    Show();
    const std::vector<Rgba> pixels = Frame();
    // Lit straight on: the centre is the brightest part and nothing of the sphere is black.
    const Rgba centre = At(pixels, 32, 32);
    EXPECT_GT(centre.r, 200);
    ExpectFrame("sphere_headlight", pixels);
}

TEST_F(LitSphereTest, WireframeAndFacetedShading)
{
    AddLight(kQelLightPoint, 40, 40, 60);
    Show();
    renderer->ShadingMode = kShadingWireframe;
    ExpectFrame("sphere_wireframe", Frame());
    renderer->ShadingMode = kShadingFaceted;
    ExpectFrame("sphere_faceted", Frame());
    // The overlay draws the wireframe over the shaded picture.
    renderer->WireframeOverlayEnable = true;
    ExpectFrame("sphere_faceted_overlay", Frame());
}

TEST_F(LitSphereTest, GridAndAxis)
{
    Show();
    renderer->ShowGrid = true;
    renderer->ShowAxis = true;
    renderer->DisplayMode = 1;
    const std::vector<Rgba> pixels = Frame();
    ExpectFrame("sphere_grid_axis", pixels);
    // Display mode 0 shows the geometry alone.
    renderer->DisplayMode = 0;
    const std::vector<Rgba> plain = Frame();
    size_t changed = 0;
    for (size_t i = 0; i < plain.size(); ++i) changed += plain[i].g != pixels[i].g;
    EXPECT_GT(changed, 30u);
}

// A white quad facing the camera with an 8 x 8 texture in four colours: red, green on top, blue,
// white below.
class TexturedQuadTest : public RenderSceneFixture {};

TEST_F(TexturedQuadTest, ImagesShowUprightThroughNegatedV)
{
    AddCamera(0, 0, 40);
    QelSurfaceLambert* lambert = QelSurfaceLambert::CreateInContainer(scene, "Lambert");
    WriteVector(lambert->DiffuseColor, 1, 1, 1);
    WriteVector(lambert->AmbientColor, 0, 0, 0);
    std::vector<Rgba> image(64);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const int quadrant = (y / 4) * 2 + x / 4;
            static const Rgba kColours[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
            image[size_t(y * 8 + x)] = kColours[quadrant];
        }
    lambert->DiffuseColor.ConnectSourceObject(AddPngTexture("quadrants", image, 8, 8));
    std::vector<TangentVertex> vertices;
    std::vector<uint32_t> indices;
    MakeQuad(10, 0, true, &vertices, &indices);
    AddGeometry("Quad", vertices, indices, lambert);
    HideGrid();
    Show();
    const std::vector<Rgba> pixels = Frame();
    // The quad's extent on screen, then its quadrants' centres.
    uint32_t left = width, right = 0, top = height, bottom = 0;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            if (!Grey(At(pixels, x, y))) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    ASSERT_LT(left, right);
    const uint32_t x0 = left + (right - left) / 4, x1 = right - (right - left) / 4;
    const uint32_t y0 = top + (bottom - top) / 4, y1 = bottom - (bottom - top) / 4;
    const Rgba topLeft = At(pixels, x0, y0), topRight = At(pixels, x1, y0);
    const Rgba bottomLeft = At(pixels, x0, y1), bottomRight = At(pixels, x1, y1);
    EXPECT_TRUE(topLeft.r > 200 && topLeft.g < 60 && topLeft.b < 60);
    EXPECT_TRUE(topRight.g > 200 && topRight.r < 60 && topRight.b < 60);
    EXPECT_TRUE(bottomLeft.b > 200 && bottomLeft.r < 60 && bottomLeft.g < 60);
    EXPECT_TRUE(bottomRight.r > 200 && bottomRight.g > 200 && bottomRight.b > 200);
    ExpectFrame("quad_textured", pixels);

    // Material shading leaves textures out.
    renderer->ShadingMode = kShadingMaterial;
    const Rgba plain = At(Frame(), x0, y0);
    EXPECT_TRUE(plain.r > 200 && plain.g > 200 && plain.b > 200);
}

// A spot light straight above a floor casts the shadow of a sphere floating between them.
class SpotShadowTest : public RenderSceneFixture {
protected:
    // The floor, the ball, `dimPointLights` dim point lights ahead of the spot in the light list,
    // then the spot; shown without the grid.
    void ShowFloorBallAndSpot(int dimPointLights)
    {
        AddCamera(0, 80, 80);
        QelSurfacePhong* floor = AddPhong("Floor", 0.6, 0.6, 0.6);
        QelSurfacePhong* ball = AddPhong("Ball", 0.2, 0.4, 0.9);
        std::vector<TangentVertex> vertices;
        std::vector<uint32_t> indices;
        MakeQuad(40, 0, false, &vertices, &indices);
        AddGeometry("Floor", vertices, indices, floor);
        vertices.clear();
        indices.clear();
        MakeSphere(8, 12, 24, &vertices, &indices, 0, 20, 0);
        AddGeometry("Ball", vertices, indices, ball);
        for (int i = 0; i < dimPointLights; ++i) {
            QelLight* point = AddLight(kQelLightPoint, -60.0 + 40.0 * i, 90, -60);
            point->Intensity.Set(4.0);
        }
        QelLight* spot = AddLight(kQelLightSpot, 0, 70, 0);
        spot->OuterAngle.Set(90.0);
        spot->InnerAngle.Set(60.0);
        spot->Intensity.Set(70.0);
        HideGrid();
        Show();
    }
};

TEST_F(SpotShadowTest, OpaqueGeometryShadowsTheFloor)
{
    ShowFloorBallAndSpot(0);
    const std::vector<Rgba> lit = Frame();
    ExpectFrame("spot_shadow", lit, 6, 4);

    // The floor just below the ball is darker with shadows than without.
    renderer->ShadowsEnable = false;
    const std::vector<Rgba> unlit = Frame();
    const Rgba withShadow = At(lit, 32, 32), without = At(unlit, 32, 32);
    EXPECT_LT(int(withShadow.r) + 40, int(without.r));
}

// The same shadow when dim point lights come first in the light list, so that the spot's record,
// and the map the shader must read, is not the first.
class SpotShadowRecordTest : public SpotShadowTest, public ::testing::WithParamInterface<int> {};

TEST_P(SpotShadowRecordTest, TheShadowIsReadFromItsOwnLightsMap)
{
    ShowFloorBallAndSpot(GetParam());
    const std::vector<Rgba> lit = Frame();
    renderer->ShadowsEnable = false;
    const std::vector<Rgba> unlit = Frame();
    // Below the ball, and beside its shadow where the spot reaches the floor unhindered.
    EXPECT_LT(int(At(lit, 32, 32).r) + 40, int(At(unlit, 32, 32).r));
    EXPECT_NEAR(int(At(lit, 12, 52).r), int(At(unlit, 12, 52).r), 2);
    // Shaders built for the frame without shadows do not stay in use once shadows are back.
    renderer->ShadowsEnable = true;
    const std::vector<Rgba> relit = Frame();
    EXPECT_EQ(int(At(relit, 32, 32).r), int(At(lit, 32, 32).r));
}

INSTANTIATE_TEST_SUITE_P(PointLightsFirst, SpotShadowRecordTest, ::testing::Values(1, 3, 7));

} // namespace

namespace {

// A flat grid in the y = 0 plane, 2h wide with n x n cells, and its 9-point patches (the grid's
// vertices are shared, so each edge's neighbour names the edge's own two vertices).
void MakeGrid(float h, int n, std::vector<TangentVertex>* vertices, std::vector<uint32_t>* indices,
              std::vector<uint32_t>* patches)
{
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            const float u = float(i) / n, v = float(j) / n;
            vertices->push_back(MakeVertex(-h + 2 * h * u, 0, h - 2 * h * v, 0, 1, 0, u, v));
        }
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const uint32_t a = uint32_t(j * (n + 1) + i), b = a + 1, c = a + uint32_t(n + 1) + 1, d = c - 1;
            const uint32_t triangles[2][3] = {{a, b, c}, {a, c, d}};
            for (const uint32_t* t : triangles) {
                indices->insert(indices->end(), {t[0], t[1], t[2]});
                patches->insert(patches->end(), {t[0], t[1], t[2], t[0], t[1], t[1], t[2], t[2], t[0]});
            }
        }
}

class TessellationTest : public RenderSceneFixture {};

TEST_F(TessellationTest, DisplacedPatchRisesWithTessellation)
{
    AddCamera(0, 25, 30);
    QelSurfaceLambert* lambert = QelSurfaceLambert::CreateInContainer(scene, "Lambert");
    WriteVector(lambert->DiffuseColor, 0.3, 0.8, 0.4);
    lambert->FindProperty(QelSurfaceMaterial::kDisplacementFactor).Set(8.0);
    // A round bump: white in the middle fading to black at the rim.
    std::vector<Rgba> bump(32 * 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const double r = std::hypot(x - 15.5, y - 15.5) / 12.0;
            const uint8_t g = uint8_t(r < 1.0 ? 255.0 * (0.5 + 0.5 * std::cos(M_PI * r)) : 0.0);
            bump[size_t(y * 32 + x)] = {g, g, g, 255};
        }
    lambert->FindProperty(QelSurfaceMaterial::kDisplacementColor).ConnectSourceObject(AddPngTexture("bump", bump, 32, 32));
    std::vector<TangentVertex> vertices;
    std::vector<uint32_t> indices, patches;
    MakeGrid(15, 2, &vertices, &indices, &patches);
    AddGeometry("Grid", vertices, indices, lambert, patches);
    // Faceted normals show the bump's slopes.
    static_cast<Material*>(renderer->GetDrawObject(lambert))->UseFacetedNormals();
    HideGrid();
    renderer->TessellationMode = 0;
    renderer->TessellationFactor = 16.0f;
    ASSERT_TRUE(renderer->TessellationSupported());
    Show();
    const std::vector<Rgba> flat = Frame();
    ExpectFrame("patch_flat", flat);
    renderer->TessellationEnable = true;
    const std::vector<Rgba> displaced = Frame();
    ExpectFrame("patch_displaced", displaced);
    // The bump rises towards the camera and hides part of the grid's far half.
    size_t changed = 0;
    for (size_t i = 0; i < flat.size(); ++i)
        changed += std::abs(flat[i].r - displaced[i].r) + std::abs(flat[i].g - displaced[i].g) > 20;
    EXPECT_GT(changed, 100u);
}

} // namespace

namespace {

// Sixteen small spheres, a material each: one without maps, then one for each map of the textured
// shader with the parameters that make it show (the reflection mask over a cube reflection).
class MaterialMapsTest : public RenderSceneFixture {
protected:
    void SetUp() override { Open(128, 128); }

    // A 4 x 4 image whose texels all differ, red rising to the right and green downwards.
    QelFileTexture* Pattern(const char* name)
    {
        std::vector<Rgba> pixels(16);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                pixels[size_t(y * 4 + x)] = {uint8_t(32 + 64 * x), uint8_t(32 + 64 * y),
                                             uint8_t(224 - 24 * (x + y)), 255};
        return AddPngTexture(name, pixels, 4, 4);
    }

    // A cube map of six faces of one colour each.
    QelFileTexture* Cube(const char* name)
    {
        DdsTest::Header h;
        h.mipCount = 1;
        h.caps2 = 0x200 | 0xfe00;
        std::vector<uint8_t> bytes = DdsTest::Make(h, 6 * 16 * 4);
        static constexpr uint8_t kFaces[6][3] = {{255, 64, 64}, {64, 255, 64}, {64, 64, 255},
                                                 {255, 255, 64}, {64, 255, 255}, {255, 64, 255}};
        const size_t first = bytes.size() - 6 * 16 * 4;
        for (size_t texel = 0; texel < 6 * 16; ++texel)
            for (size_t c = 0; c < 4; ++c) bytes[first + texel * 4 + c] = c < 3 ? kFaces[texel / 16][c] : 255;
        const std::string path = folder / (std::string(name) + ".dds");
        FILE* file = std::fopen(path.c_str(), "wb");
        EXPECT_NE(file, nullptr);
        if (file) {
            std::fwrite(bytes.data(), 1, bytes.size(), file);
            std::fclose(file);
        }
        QelFileTexture* texture = QelFileTexture::CreateInContainer(scene, name);
        texture->SetFileName(path.c_str());
        return texture;
    }
};

TEST_F(MaterialMapsTest, EachMapDrawsAsTheFullShaderDrewIt)
{
    struct MapCase {
        const char* name;
        int32_t slots[2]; // -1: none
        void (*parameters)(Material*);
    };
    const MapCase cases[] = {
        {"none", {-1, -1}, [](Material*) {}},
        {"diffuse", {kSlotDiffuse, -1}, [](Material*) {}},
        {"emissive", {kSlotEmissive, -1}, [](Material* m) { m->GetScalars().gEmissiveIntensity = 1.0f; }},
        {"specular", {kSlotSpecular, -1}, [](Material*) {}},
        {"normal", {kSlotNormal, -1}, [](Material* m) { m->GetScalars().gNormalHeight = 1.0f; }},
        {"reflection 2D", {kSlotReflection2D, -1},
         [](Material* m) {
             m->GetScalars().gReflectionIntensity = 0.6f;
             m->GetScalars().gReflectionType = 1;
         }},
        {"reflection mask", {kSlotReflectionMask, kSlotReflectionCube},
         [](Material* m) { m->GetScalars().gReflectionIntensity = 0.6f; }},
        {"opacity mask", {kSlotOpacityMask, -1}, [](Material* m) { m->GetScalars().gOpacityMaskBias = 0.5f; }},
        {"anisotropic", {kSlotAnisotropic, -1},
         [](Material* m) {
             m->GetScalars().gSpecularModel = 2;
             m->GetScalars().gAnisotropicMapSpreadX = 0.3f;
             m->GetScalars().gAnisotropicMapSpreadY = 0.8f;
         }},
        {"light map", {kSlotLightMap, -1}, [](Material*) {}},
        {"ambient occlusion", {kSlotAmbientOcclusion, -1},
         [](Material* m) {
             m->SetColor(kColorAmbientGround, 0.6, 0.6, 0.6);
             m->SetColor(kColorAmbientSky, 0.6, 0.6, 0.6);
         }},
        {"reflection cube", {kSlotReflectionCube, -1},
         [](Material* m) { m->GetScalars().gReflectionIntensity = 0.6f; }},
        {"blended normal mask", {kSlotBlendedNormalMask, -1},
         [](Material* m) {
             m->GetScalars().gDiffuseModel = 1;
             m->GetScalars().gBlendedNormal = 0.8f;
         }},
        {"thickness mask", {kSlotThicknessMask, -1},
         [](Material* m) {
             CbPerMaterial& s = m->GetScalars();
             s.gTranslucency = 1;
             s.gTranslucencyDistortion = 0.2f;
             s.gTranslucencyPower = 1.0f;
             s.gTranslucencyScale = 1.0f;
             s.gTranslucencyMin = 0.3f;
         }},
        {"image-based light 2D", {kSlotImageBasedLight2D, -1},
         [](Material* m) {
             m->GetScalars().gImageBasedLightType = 2;
             m->GetScalars().gImageBasedLightIntensity = 0.5f;
         }},
        {"image-based light cube", {kSlotImageBasedLightCube, -1},
         [](Material* m) { m->GetScalars().gImageBasedLightIntensity = 0.5f; }},
    };
    constexpr int kCount = int(sizeof(cases) / sizeof(cases[0]));
    static_assert(kCount == 16);
    AddCamera(0, 0, 75);
    AddLight(kQelLightPoint, 30, 30, 60);
    QelFileTexture* pattern = Pattern("pattern");
    QelFileTexture* cube = Cube("cube");
    QelSurfacePhong* phongs[kCount] = {};
    for (int i = 0; i < kCount; ++i) {
        const std::string name = "Sphere" + std::to_string(i);
        phongs[i] = AddPhong(("Phong" + name).c_str(), 0.6, 0.5, 0.4);
        std::vector<TangentVertex> vertices;
        std::vector<uint32_t> indices;
        MakeSphere(3.5f, 12, 24, &vertices, &indices, 10.0f * float(i % 4) - 15.0f, 15.0f - 10.0f * float(i / 4), 0);
        AddGeometry(name.c_str(), vertices, indices, phongs[i]);
    }
    HideGrid();
    Show();
    Material* materials[kCount] = {};
    for (int i = 0; i < kCount; ++i) {
        materials[i] = static_cast<Material*>(renderer->GetDrawObject(phongs[i]));
        ASSERT_NE(materials[i], nullptr);
        cases[i].parameters(materials[i]);
        for (const int32_t slot : cases[i].slots) {
            if (slot < 0) continue;
            const bool cubeSlot = slot == kSlotReflectionCube || slot == kSlotImageBasedLightCube;
            ASSERT_TRUE(materials[i]->SetTexture(slot, cubeSlot ? cube : pattern, true)) << cases[i].name;
        }
    }
    const std::vector<Rgba> mapped = Frame();
    ExpectFrame("spheres_material_maps", mapped);
    for (int i = 0; i < kCount; ++i)
        for (const int32_t slot : cases[i].slots)
            if (slot >= 0) materials[i]->SetTextureEnabled(slot, false);
    const std::vector<Rgba> plain = Frame();
    ExpectFrame("spheres_material_maps_off", plain);
    // Each sphere keeps to its quarter of the picture: with its map it differs from itself without.
    size_t changed[kCount] = {};
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const Rgba a = At(mapped, x, y), b = At(plain, x, y);
            changed[(y * 4 / height) * 4 + x * 4 / width] +=
                std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 6;
        }
    EXPECT_EQ(changed[0], 0u);
    for (int i = 1; i < kCount; ++i) EXPECT_GT(changed[i], 10u) << cases[i].name;
}

} // namespace

namespace {

// One light of a set: its kind, place and turn, decay, intensity and whether it is on.
struct LightCase {
    int type;
    double position[3];
    double rotation[3];
    int decay;
    double intensity;
    bool on;
};

struct LightSet {
    const char* name;
    std::vector<LightCase> lights;
};

// Eight small spheres under a set of lights (every light kind, with and without decay, a light that
// is off, more lights than the shaders take), each with its own lighting: every diffuse and every
// specular model, translucency with and without its ramp, a rim, the anisotropic alpha mask over
// an anisotropic and over an unknown specular model, linear-space lighting.
class LightSetTest : public RenderSceneFixture {
protected:
    void SetUp() override { Open(128, 128); }

    struct Sphere {
        int diffuse;
        int specular;
        void (*extra)(Material*);
    };

    static void Translucent(Material* m)
    {
        CbPerMaterial& s = m->GetScalars();
        s.gTranslucency = 1;
        s.gTranslucencyDistortion = 0.2f;
        s.gTranslucencyPower = 2.0f;
        s.gTranslucencyScale = 1.0f;
        s.gTranslucencyMin = 0.1f;
    }

    void ShowSpheres(const LightSet& set)
    {
        static const Sphere kSpheres[] = {
            {0, 0, [](Material*) {}},
            {1, 1, Translucent},
            {2, 2, [](Material* m) { m->GetScalars().gAnisotropicMapAlphaMask = 1; }},
            {3, 3, [](Material* m) { m->GetScalars().gAnisotropicMapAlphaMask = 1; }},
            {0, 2, [](Material*) {}},
            {1, 0,
             [](Material* m) {
                 CbPerMaterial& s = m->GetScalars();
                 s.gRimBrightness = 0.8f;
                 s.gRimFresnelMin = 0.2f;
                 s.gRimFresnelMax = 0.9f;
             }},
            {2, 1,
             [](Material* m) {
                 Translucent(m);
                 m->SetColor(kColorRampOuter, 1.0, 0.6, 0.3);
                 m->SetColor(kColorRampMedium, 0.8, 0.3, 0.2);
                 m->SetColor(kColorRampInner, 0.4, 0.1, 0.1);
             }},
            {3, 0, [](Material* m) { m->GetScalars().gLinearSpaceLighting = 1; }},
        };
        constexpr int kCount = int(sizeof(kSpheres) / sizeof(kSpheres[0]));
        AddCamera(0, 0, 75);
        for (const LightCase& c : set.lights) {
            QelLight* light = AddLight(c.type, c.position[0], c.position[1], c.position[2], c.rotation[0],
                                       c.rotation[1], c.rotation[2]);
            light->DecayType.Set(c.decay);
            light->Intensity.Set(c.intensity);
            light->CastLightOnObject.Set(c.on);
            light->OuterAngle.Set(70.0);
            light->InnerAngle.Set(30.0);
        }
        QelSurfacePhong* phongs[kCount] = {};
        for (int i = 0; i < kCount; ++i) {
            const std::string name = "Sphere" + std::to_string(i);
            phongs[i] = AddPhong(("Phong" + name).c_str(), 0.7, 0.5, 0.3);
            std::vector<TangentVertex> vertices;
            std::vector<uint32_t> indices;
            MakeSphere(3.5f, 12, 24, &vertices, &indices, 10.0f * float(i % 4) - 15.0f, 5.0f - 10.0f * float(i / 4),
                       0);
            AddGeometry(name.c_str(), vertices, indices, phongs[i]);
        }
        HideGrid();
        Show();
        for (int i = 0; i < kCount; ++i) {
            auto* material = static_cast<Material*>(renderer->GetDrawObject(phongs[i]));
            ASSERT_NE(material, nullptr);
            CbPerMaterial& s = material->GetScalars();
            s.gDiffuseModel = kSpheres[i].diffuse;
            s.gSpecularModel = kSpheres[i].specular;
            s.gBlendedNormal = 0.5f;
            s.gAnisotropicMapSpreadX = 0.3f;
            s.gAnisotropicMapSpreadY = 0.8f;
            kSpheres[i].extra(material);
        }
    }
};

class LightSetFrameTest : public LightSetTest, public ::testing::WithParamInterface<LightSet> {};

const LightSet kLightSets[] = {
    {"point_spot_directional",
     {{kQelLightPoint, {30, 30, 60}, {0, 0, 0}, kQelLightDecayLinear, 3500.0, true},
      {kQelLightSpot, {0, 40, 40}, {45, 0, 0}, kQelLightDecayNone, 50.0, true},
      {kQelLightDirectional, {0, 0, 0}, {60, 0, 30}, kQelLightDecayNone, 25.0, true}}},
    // The first light is off, so the directional light takes record 0 and the spot record 1.
    {"off_directional_spot",
     {{kQelLightPoint, {-30, 30, 60}, {0, 0, 0}, kQelLightDecayNone, 100.0, false},
      {kQelLightDirectional, {0, 0, 0}, {50, -20, 0}, kQelLightDecayNone, 60.0, true},
      {kQelLightSpot, {-20, 30, 50}, {40, 0, 20}, kQelLightDecayQuadratic, 300000.0, true}}},
    // Nine lights: the shaders take the first eight, so no record ends the list.
    {"nine_lights",
     {{kQelLightPoint, {-40, 40, 50}, {0, 0, 0}, kQelLightDecayNone, 15.0, true},
      {kQelLightSpot, {0, 40, 40}, {45, 0, 0}, kQelLightDecayNone, 20.0, true},
      {kQelLightPoint, {40, -40, 50}, {0, 0, 0}, kQelLightDecayLinear, 1000.0, true},
      {kQelLightDirectional, {0, 0, 0}, {60, 0, 30}, kQelLightDecayNone, 15.0, true},
      {kQelLightPoint, {0, 0, 40}, {0, 0, 0}, kQelLightDecayCubic, 3000000.0, true},
      {kQelLightSpot, {30, 0, 40}, {90, 0, -30}, kQelLightDecayNone, 20.0, true},
      {kQelLightDirectional, {0, 0, 0}, {120, 0, 0}, kQelLightDecayNone, 15.0, true},
      {kQelLightPoint, {-40, -40, 50}, {0, 0, 0}, kQelLightDecayNone, 15.0, true},
      {kQelLightPoint, {0, 60, 10}, {0, 0, 0}, kQelLightDecayNone, 500.0, true}}},
};

TEST_P(LightSetFrameTest, EachModelDrawsAsTheFullShaderDrewIt)
{
    ShowSpheres(GetParam());
    if (HasFatalFailure()) return;
    ExpectFrame(std::string("light_set_") + GetParam().name, Frame());
}

INSTANTIATE_TEST_SUITE_P(Lights, LightSetFrameTest, ::testing::ValuesIn(kLightSets),
                         [](const ::testing::TestParamInfo<LightSet>& info) { return std::string(info.param.name); });

// Material and faceted shading read the same models and lights, faceted shading its own normal.
TEST_F(LightSetTest, MaterialAndFacetedShadingDrawAsTheFullShaderDrewThem)
{
    ShowSpheres(kLightSets[0]);
    if (HasFatalFailure()) return;
    renderer->ShadingMode = kShadingMaterial;
    ExpectFrame("light_set_material", Frame());
    renderer->ShadingMode = kShadingFaceted;
    ExpectFrame("light_set_faceted", Frame());
}

TEST_F(LightSetTest, WithoutLightsEveryModelTakesTheHeadlight)
{
    ShowSpheres(kLightSets[0]);
    if (HasFatalFailure()) return;
    renderer->LightsEnable = false;
    const std::vector<Rgba> headlight = Frame();
    ExpectFrame("light_set_headlight", headlight);
    // And back: a shader built for no lights is not kept once they are on again.
    renderer->LightsEnable = true;
    const std::vector<Rgba> lit = Frame();
    size_t changed = 0;
    for (size_t i = 0; i < lit.size(); ++i) changed += std::abs(lit[i].r - headlight[i].r) > 6;
    EXPECT_GT(changed, 100u);
}

} // namespace
