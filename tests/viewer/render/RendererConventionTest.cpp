#include "tests/viewer/render/RenderTestScene.h"

namespace {

using namespace ViewerTest;
using namespace Tessarin;

bool IsGrey(const Rgba& p)
{
    return p.r == 128 && p.g == 128 && p.b == 128;
}

// Direct3D's conventions as the renderer meets them on the OpenGL layer: row-vector matrices
// with the translation in row 3, depth 0 near to 1 far, counter-clockwise front faces, viewports
// counted from the top-left.
class ConventionTest : public RenderSceneFixture {
protected:
    QelNode* Quad(const char* name, double r, double g, double b, float z, bool clockwise = false)
    {
        QelSurfaceLambert* lambert = QelSurfaceLambert::CreateInContainer(scene, name);
        WriteVector(lambert->DiffuseColor, r, g, b);
        WriteVector(lambert->AmbientColor, 0, 0, 0);
        std::vector<TangentVertex> vertices;
        std::vector<uint32_t> indices;
        MakeQuad(5, z, true, &vertices, &indices);
        if (clockwise)
            for (size_t i = 0; i < indices.size(); i += 3) std::swap(indices[i + 1], indices[i + 2]);
        return AddGeometry(name, vertices, indices, lambert);
    }
};

TEST_F(ConventionTest, TranslationRowMovesTheNodeRight)
{
    AddCamera(0, 0, 40);
    QelNode* node = Quad("Red", 1, 0, 0, 0);
    WriteVector(node->LclTranslation, 10, 0, 0);
    HideGrid();
    Show();
    const std::vector<Rgba> pixels = Frame();
    EXPECT_TRUE(IsGrey(At(pixels, 32, 32)));
    EXPECT_GT(At(pixels, 50, 32).r, 150);
}

TEST_F(ConventionTest, TheNearerSurfaceWinsWhateverTheOrder)
{
    AddCamera(0, 0, 40);
    // The near (blue) quad is drawn first, the far (red) one after it.
    Quad("Near", 0, 0, 1, 5);
    Quad("Far", 1, 0, 0, -5);
    HideGrid();
    Show();
    const Rgba middle = At(Frame(), 32, 32);
    EXPECT_GT(middle.b, 150);
    EXPECT_LT(middle.r, 40);
}

TEST_F(ConventionTest, ClockwiseFacesAreBackFaces)
{
    AddCamera(0, 0, 40);
    Quad("Back", 0, 1, 0, 0, true);
    HideGrid();
    Show();
    EXPECT_TRUE(IsGrey(At(Frame(), 32, 32)));
    renderer->CullingEnable = false;
    // Seen from behind the quad is lit from behind: dark, but drawn.
    EXPECT_FALSE(IsGrey(At(Frame(), 32, 32)));
}

TEST_F(ConventionTest, TheAxisTripodSitsBottomLeft)
{
    Open(160, 160);
    AddCamera(0, 0, 40);
    HideGrid();
    Show();
    renderer->ShowAxis = true;
    const std::vector<Rgba> pixels = Frame();
    // Everything the tripod draws lies in the 80-pixel square at the bottom left.
    size_t inside = 0, outside = 0;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            if (IsGrey(At(pixels, x, y))) continue;
            (x < 80 && y >= height - 80 ? inside : outside) += 1;
        }
    EXPECT_GT(inside, 20u);
    EXPECT_EQ(outside, 0u);
    // Looking down -z, x runs right in red and y up in green from the square's centre.
    EXPECT_GT(At(pixels, 55, 120).r, 200);
    EXPECT_GT(std::max(At(pixels, 39, 100).g, At(pixels, 40, 100).g), 200);
}

} // namespace
