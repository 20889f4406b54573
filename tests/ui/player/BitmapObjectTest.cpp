// Bitmap objects: an image shown at its pixel size in twips, the points it covers, and the render
// node it builds, a shape with one clipped bitmap fill over the image's rectangle.
#include "MovieTestSupport.h"

#include "ui/player/BitmapObject.h"
#include "ui/player/ImageResource.h"
#include "ui/player/Sprite.h"
#include "ui/render/core/TreeContainer.h"
#include "ui/render/core/TreeShape.h"
#include "ui/render/image/RawImage.h"

using namespace Vantorium;
using namespace Vantorium::Wqo;
using namespace SwfTest;

namespace {

Ptr<ImageResource> Picture(unsigned w, unsigned h)
{
    auto image = Ptr<Render::RawImage>::Adopt(Render::RawImage::Create(Render::Image_R8G8B8A8, 1, {w, h}, 0));
    return Ptr<ImageResource>::Adopt(new ImageResource(image.Get(), ImageResource::Use_Bitmap));
}

} // namespace

TEST_F(MovieTest, BitmapObjectsCoverTheirImageInTwips)
{
    MoviePtr movie = Play(Concat({ShowFrame(), End()}));
    ASSERT_TRUE(movie);
    struct Case {
        unsigned W, H;
        float X, Y;
        bool Hit;
    };
    const Case cases[] = {
        {4, 3, 0, 0, true},   {4, 3, 80, 60, true},    {4, 3, 40, 30, true}, {4, 3, 80.5f, 30, false},
        {4, 3, -0.5f, 30, false}, {4, 3, 40, 61, false}, {1, 1, 20, 20, true}, {1, 1, 21, 0, false},
    };
    for (const Case& c : cases) {
        auto bitmap = Ptr<BitmapObject>::Adopt(new BitmapObject(movie.Get(), movie->GetMovieDef(), nullptr,
                                                                BitmapObject::LoadedImageId, Picture(c.W, c.H).Get()));
        EXPECT_EQ(bitmap->GetObjectType(), DisplayObjectBase::Type_Bitmap);
        const Render::RectF b = bitmap->GetBoundsLocal();
        EXPECT_EQ(b.x2 - b.x1, float(c.W * 20));
        EXPECT_EQ(b.y2 - b.y1, float(c.H * 20));
        EXPECT_EQ(bitmap->PointTestLocal(c.X, c.Y, true), c.Hit) << c.W << "x" << c.H << " at " << c.X << "," << c.Y;
    }

    // Without an image it covers nothing, whatever its matrix.
    auto empty = Ptr<BitmapObject>::Adopt(new BitmapObject(movie.Get(), movie->GetMovieDef(), nullptr, 0, nullptr));
    const Render::RectF none = empty->GetBounds(Render::Matrix2x4::Scaling(2, 2));
    EXPECT_EQ(none.x2 - none.x1, 0.0f);
    EXPECT_FALSE(empty->PointTestLocal(0, 0, true));

    // Bounds follow the matrix given.
    auto scaled = Ptr<BitmapObject>::Adopt(
        new BitmapObject(movie.Get(), movie->GetMovieDef(), nullptr, 0, Picture(4, 3).Get()));
    const Render::RectF b = scaled->GetBounds(Render::Matrix2x4::Scaling(2, 0.5f));
    EXPECT_EQ(b.x2, 160.0f);
    EXPECT_EQ(b.y2, 30.0f);
}

TEST_F(MovieTest, BitmapObjectsDrawTheirImageWithOneClippedFill)
{
    MoviePtr movie = Play(Concat({ShowFrame(), End()}));
    ASSERT_TRUE(movie);
    Sprite* stage = movie->GetStage();
    for (bool smooth : {true, false}) {
        Ptr<ImageResource> picture = Picture(4, 3);
        auto bitmap = Ptr<BitmapObject>::Adopt(
            new BitmapObject(movie.Get(), movie->GetMovieDef(), nullptr, BitmapObject::LoadedImageId, picture.Get()));
        bitmap->SetSmoothing(smooth);
        ASSERT_TRUE(stage->AddChildAt(bitmap.Get(), 0));
        Render::TreeNode* node = bitmap->GetRenderNode();
        ASSERT_NE(node, nullptr);
        const DrawingContext* drawing = bitmap->GetDrawing();
        ASSERT_NE(drawing, nullptr);
        EXPECT_EQ(static_cast<Render::TreeNode*>(drawing->GetRenderNode()), node);
        EXPECT_EQ(stage->GetRenderContainer()->GetChild(0), node);
        EXPECT_NE(drawing->GetRenderNode()->GetMeshProvider(), nullptr) << "drawn as soon as made";
        ASSERT_EQ(drawing->GetFillStyleCount(), 1u);
        const Render::FillStyle* fill = drawing->GetFillStyle(0);
        ASSERT_TRUE(fill && fill->pFill);
        EXPECT_EQ(fill->pFill->pImage.Get(), picture->GetImage());
        EXPECT_EQ(fill->pFill->FillMode(), Render::ComplexFill::FillModeForBitmapType(smooth ? 0x41 : 0x43));
        const Render::RectF b = drawing->GetBounds();
        EXPECT_EQ(b.x2, 80.0f);
        EXPECT_EQ(b.y2, 60.0f);
        stage->RemoveChildAt(0);
    }
}
