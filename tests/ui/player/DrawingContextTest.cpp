// The drawing API: fills that close themselves, line styles, paths taken for new styles, bitmap
// fills and their matrix, what a drawing adds to its sprite's bounds, hits and render nodes.
#include "MovieTestSupport.h"

#include "ui/player/DrawingContext.h"
#include "ui/player/ImageResource.h"
#include "ui/player/PlaceObjectTag.h"
#include "ui/player/ScriptRootHooks.h"
#include "ui/player/Sprite.h"
#include "ui/render/core/TreeContainer.h"
#include "ui/render/core/TreeShape.h"
#include "ui/render/image/RawImage.h"
#include "ui/render/shapes/ShapeDataFloat.h"

#include <cmath>
#include <cstdarg>
#include <limits>

using namespace Vantorium;
using namespace Vantorium::Wqo;
using namespace SwfTest;

namespace {

class DrawingTest : public LoaderTest {};

// How many straight edges a drawing's shape holds.
int CountLines(const Render::ShapeDataFloat& shape)
{
    Render::ShapeReadState state;
    float p[6];
    uint32_t styles[3];
    int lines = 0;
    while (shape.ReadPathHeader(&state, p, styles) != Render::ShapeDataInterface::Header_End)
        while (int edge = shape.ReadPathEdge(&state, p))
            if (edge == Render::ShapeDataInterface::Edge_Line) ++lines;
    return lines;
}

} // namespace

TEST_F(DrawingTest, FillsCloseBackToTheirStart)
{
    struct Case {
        const char* Name;
        void (*Draw)(DrawingContext&);
        int Lines;
        bool HitInside;
        float HalfLine = 0; // how far the strokes reach past the edges
    };
    const Case cases[] = {
        {"a closed square", [](DrawingContext& d) {
             d.BeginSolidFill(0xFFFF0000);
             d.LineTo(100, 0), d.LineTo(100, 100), d.LineTo(0, 100), d.LineTo(0, 0);
             d.EndFill();
         }, 4, true},
        {"an open square closed by EndFill", [](DrawingContext& d) {
             d.BeginSolidFill(0xFFFF0000);
             d.LineTo(100, 0), d.LineTo(100, 100), d.LineTo(0, 100);
             d.EndFill();
         }, 4, true},
        {"a new fill closes the old one", [](DrawingContext& d) {
             d.BeginSolidFill(0xFFFF0000);
             d.LineTo(100, 0), d.LineTo(100, 100), d.LineTo(0, 100);
             d.BeginSolidFill(0xFF00FF00);
         }, 4, true},
        {"a move closes the fill", [](DrawingContext& d) {
             d.BeginSolidFill(0xFFFF0000);
             d.LineTo(100, 0), d.LineTo(100, 100), d.LineTo(0, 100);
             d.MoveTo(500, 500);
         }, 4, true},
        {"lines without a fill", [](DrawingContext& d) {
             d.SetLineStyle(20, 0xFF000000, false, 0, 0, 0, 3);
             d.LineTo(100, 0), d.LineTo(100, 100), d.LineTo(0, 100);
         }, 3, false, 10},
        {"hairlines keep to their edges", [](DrawingContext& d) {
             d.SetLineStyle(0, 0xFF000000, false, 0, 0, 0, 3);
             d.LineTo(100, 0), d.LineTo(100, 100), d.LineTo(0, 100);
         }, 3, false},
        {"coordinates that are not numbers", [](DrawingContext& d) {
             d.BeginSolidFill(0xFFFF0000);
             d.LineTo(std::numeric_limits<float>::quiet_NaN(), 0), d.LineTo(100, 0), d.LineTo(100, INFINITY);
             d.LineTo(100, 100), d.LineTo(0, 100);
             d.EndFill();
         }, 4, true},
    };
    for (const Case& c : cases) {
        auto d = Ptr<DrawingContext>::Adopt(new DrawingContext(nullptr));
        c.Draw(*d);
        ASSERT_NE(d->GetShape(), nullptr) << c.Name;
        EXPECT_EQ(CountLines(*d->GetShape()), c.Lines) << c.Name;
        EXPECT_EQ(d->HitTest(50, 50), c.HitInside) << c.Name;
        EXPECT_FALSE(d->HitTest(150, 50)) << c.Name;
        const Render::RectF edges = d->GetRectBounds();
        EXPECT_EQ(edges.x1, 0) << c.Name;
        EXPECT_EQ(edges.x2, 100) << c.Name;
        EXPECT_EQ(edges.y2, 100) << c.Name;
        const Render::RectF b = d->GetBounds();
        EXPECT_EQ(b.x1, -c.HalfLine) << c.Name;
        EXPECT_EQ(b.y1, -c.HalfLine) << c.Name;
        EXPECT_EQ(b.x2, 100 + c.HalfLine) << c.Name;
        EXPECT_EQ(b.y2, 100 + c.HalfLine) << c.Name;
    }
}

TEST_F(DrawingTest, LineStylesPathsAndClear)
{
    auto d = Ptr<DrawingContext>::Adopt(new DrawingContext(nullptr));
    EXPECT_FALSE(d->AcquirePath(true)) << "nothing drawn yet";
    d->SetLineStyle(0, 0xFF000000, true, 0x2, 0x40, 0x20, 4);
    d->SetLineStyle(-5, 0x80000000, false, 0, 0, 0, 3);
    d->SetLineStyle(10, 0x00FFFFFF, false, 0, 0, 0, 3);
    ASSERT_EQ(d->GetLineStyleCount(), 2u) << "alpha 0 means no line";
    EXPECT_EQ(d->GetLineStyle(0)->Width, 1) << "a width of 0 becomes 1";
    EXPECT_EQ(d->GetLineStyle(0)->Flags, 0x2u | 0x40u | 0x20u | 1u);
    EXPECT_EQ(d->GetLineStyle(1)->Width, 1);
    EXPECT_EQ(d->CreateLineComplexFill(), nullptr) << "no line now";
    d->SetLineStyle(10, 0xFF000000, false, 0, 0, 0, 3);
    EXPECT_NE(d->CreateLineComplexFill(), nullptr);
    d->LineTo(10, 10);
    EXPECT_TRUE(d->HitTest(7, 3)) << "within half the width of the line";
    EXPECT_FALSE(d->HitTest(9, 1));
    EXPECT_TRUE(d->AcquirePath(true));
    d->CurveTo(20, 0, 30, 10);
    EXPECT_EQ(d->GetX(), 30);
    Render::ComplexFill* gradient = d->BeginGradientFill();
    ASSERT_NE(gradient, nullptr);
    EXPECT_TRUE(gradient->FillMatrix.IsIdentity());
    EXPECT_EQ(d->GetFillStyleCount(), 1u);
    d->Clear();
    EXPECT_TRUE(d->IsEmpty());
    EXPECT_EQ(d->GetFillStyleCount(), 0u);
    EXPECT_EQ(d->GetLineStyleCount(), 0u);
    EXPECT_FALSE(d->HitTest(5, 5));
}

TEST_F(DrawingTest, BitmapFillsTakeTheirModeAndAnInvertedTwipsMatrix)
{
    auto image = Ptr<Render::RawImage>::Adopt(Render::RawImage::Create(Render::Image_R8G8B8A8, 1, {4, 4}, 0));
    ASSERT_TRUE(image);
    auto resource = Ptr<ImageResource>::Adopt(new ImageResource(image.Get(), ImageResource::Use_Bitmap));
    auto empty = Ptr<ImageResource>::Adopt(new ImageResource(nullptr, ImageResource::Use_Bitmap));
    auto d = Ptr<DrawingContext>::Adopt(new DrawingContext(nullptr));
    const Render::Matrix2x4 pixels = Render::Matrix2x4::Translation(5, 0);
    EXPECT_FALSE(d->BeginBitmapFill(0x44, resource.Get(), pixels));
    EXPECT_FALSE(d->BeginBitmapFill(0x40, empty.Get(), pixels, Log.Get()));
    EXPECT_TRUE(Log->Has("ImageCreator is null in BeginBitmapFill"));
    EXPECT_FALSE(d->IsFillOpen());
    for (uint8_t type = 0x40; type <= 0x43; ++type) {
        ASSERT_TRUE(d->BeginBitmapFill(type, resource.Get(), pixels));
        const Render::FillStyle* f = d->GetFillStyle(d->GetFillStyleCount() - 1);
        ASSERT_TRUE(f && f->pFill);
        EXPECT_EQ(f->pFill->FillMode(), Render::ComplexFill::FillModeForBitmapType(type));
        EXPECT_EQ(f->pFill->pImage.Get(), image.Get());
        float x, y;
        f->pFill->FillMatrix.TransformPoint(100, 0, &x, &y);
        EXPECT_FLOAT_EQ(x, 0) << "100 twips in is the image's left edge, 5 pixels right";
        EXPECT_TRUE(d->IsFillOpen());
    }
}

TEST_F(MovieTest, ADrawingSitsBelowTheChildrenAndReachesItsNodeOnAdvance)
{
    MoviePtr movie = Play(Concat({RectangleShape(1, 2, 200, 100), PlaceObject2(1, 1, 1000, 0), ShowFrame(), End()}));
    ASSERT_TRUE(movie);
    Sprite* stage = movie->GetStage();
    DrawingContext* d = stage->GetDrawingContext();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(stage->GetDrawingContext(), d) << "made once";
    d->BeginSolidFill(0xFF00FF00);
    d->MoveTo(-100, -100);
    d->LineTo(0, -100), d->LineTo(0, 0), d->LineTo(-100, 0);
    d->EndFill();

    auto* node = stage->GetRenderContainer();
    ASSERT_EQ(node->GetChildCount(), 2u);
    EXPECT_EQ(node->GetChild(0), d->GetRenderNode());
    EXPECT_EQ(d->GetRenderNode()->GetMeshProvider(), nullptr) << "not before the advance";
    movie->Advance(0, 2, true);
    EXPECT_NE(d->GetRenderNode()->GetMeshProvider(), nullptr);
    EXPECT_FALSE(d->IsChanged());

    // Children keep their places above the drawing.
    PlaceObjectTag tag;
    tag.Flags = PlaceObjectTag::Has_Character;
    tag.Depth = 0;
    tag.CharacterId = 1;
    ASSERT_NE(stage->PlaceTimelineObject(tag, 0), nullptr);
    ASSERT_EQ(node->GetChildCount(), 3u);
    EXPECT_EQ(node->GetChild(0), d->GetRenderNode());
    EXPECT_EQ(node->GetChild(1), stage->GetDisplayList().GetAt(0)->PeekRenderNode());
    EXPECT_TRUE(stage->SwapChildren(0, 1));
    EXPECT_EQ(node->GetChild(2), stage->GetDisplayList().GetAt(1)->PeekRenderNode());
    stage->RemoveChildAt(0);
    EXPECT_EQ(node->GetChild(0), d->GetRenderNode());
    EXPECT_EQ(node->GetChildCount(), 2u);

    const Render::RectF b = stage->GetBounds(Render::Matrix2x4());
    EXPECT_EQ(b.x1, -100);
    EXPECT_EQ(b.x2, 200) << "the shape at 1000 was removed";
    EXPECT_TRUE(stage->PointTestLocal(-50, -50, true));
    EXPECT_EQ(movie->GetDrawingContextCount(), 1u);
}

namespace {

// A memory budget of so many bytes, counted on one account.
class RoomBudget : public ScriptRootHooks {
public:
    bool Invoke(MovieImpl*, const char*, const char*, va_list) override { return false; }
    bool ChargeOutside(uint64_t bytes, HeldBytes*& account) override
    {
        account = nullptr;
        if (bytes > Room) return false;
        Room -= bytes;
        Account->Add(bytes);
        account = Account.Get();
        return true;
    }
    uint64_t Room = 0;
    Ptr<HeldBytes> Account = Ptr<HeldBytes>::Adopt(new HeldBytes);
};

} // namespace

TEST_F(DrawingTest, TheShapeBuiltForTheRenderSideCountsAgainstTheBudgetUntilItIsLetGo)
{
    // 1000 segments built into the shape the node draws: its bytes are charged before it is
    // handed over, a budget without room for them leaves the node's shape as it was and the
    // changes pending, and they come back when the drawing goes.
    RoomBudget budget;
    auto drawing = Ptr<DrawingContext>::Adopt(new DrawingContext(nullptr));
    drawing->SetAccount(budget.Account.Get());
    const auto draw = [&](int segments) {
        drawing->BeginSolidFill(0xFF00FF00);
        for (int i = 0; i < segments; ++i) drawing->LineTo(float(i % 7), float(i % 11));
        drawing->EndFill();
    };
    draw(1000);
    budget.Room = 1000;
    EXPECT_FALSE(drawing->UpdateRenderNode(&budget)) << "8000 bytes of points do not fit 1000";
    EXPECT_TRUE(drawing->IsChanged());
    EXPECT_EQ(budget.Account->Get(), 0u);

    budget.Room = 1 << 20;
    ASSERT_TRUE(drawing->UpdateRenderNode(&budget));
    EXPECT_FALSE(drawing->IsChanged());
    const uint64_t first = budget.Account->Get();
    EXPECT_GT(first, 8000u);
    EXPECT_EQ(CountLines(*drawing->GetShape()), 1001) << "the segments and the fill's closing edge";

    draw(1000);
    budget.Room = 0;
    EXPECT_FALSE(drawing->UpdateRenderNode(&budget));
    EXPECT_EQ(budget.Account->Get(), first) << "the shape handed over stays, and its charge";

    drawing = nullptr;
    EXPECT_EQ(budget.Account->Get(), 0u);
}

TEST_F(DrawingTest, AShapeBuiltForAHitTestIsAdmittedByTheBudgetBeforeItIsMade)
{
    // A square with 400 segments on one side hit tested at its middle, then moved away and tested where it
    // was: a shape is built for a test only when the budget has room for it (without a budget
    // a drawing on an account never builds one); else the shape last built answers, and not
    // where the drawing has moved from.
    struct Case {
        const char* Name;
        bool WithBudget;
        uint64_t Room;
        bool FirstHit;      // no shape built before
        bool MovedHits;     // the square built at first, moved since
    };
    const Case cases[] = {
        {"room", true, 1 << 20, true, true},
        {"no room", true, 0, false, false},
        {"no budget", false, 1 << 20, false, false},
    };
    for (const Case& c : cases) {
        RoomBudget budget;
        auto drawing = Ptr<DrawingContext>::Adopt(new DrawingContext(nullptr));
        drawing->SetAccount(budget.Account.Get());
        const auto square = [&](float at) {
            drawing->Clear();
            drawing->BeginSolidFill(0xFF00FF00);
            drawing->MoveTo(at, 0);
            for (int i = 1; i <= 400; ++i) drawing->LineTo(at + float(i) / 4, 0);
            drawing->LineTo(at + 100, 100);
            drawing->LineTo(at, 100);
            drawing->EndFill();
        };
        square(0);
        ScriptRootHooks* given = c.WithBudget ? &budget : nullptr;
        budget.Room = c.Room;
        EXPECT_EQ(drawing->HitTest(50, 50, given), c.FirstHit) << c.Name;
        EXPECT_EQ(budget.Account->Get() > 0, c.FirstHit) << c.Name << ": charged only for a shape built";
        const uint64_t charged = budget.Account->Get();

        // The first shape built with room to spare, the square moves and the room goes.
        budget.Room = 1 << 20;
        ASSERT_TRUE(drawing->HitTest(50, 50, &budget)) << c.Name;
        const uint64_t built = budget.Account->Get();
        EXPECT_TRUE(charged == 0 || charged == built) << c.Name;
        square(1000);
        budget.Room = c.Room;
        EXPECT_EQ(drawing->HitTest(1050, 50, given), c.MovedHits) << c.Name;
        EXPECT_FALSE(drawing->HitTest(50, 50, given)) << c.Name;
        EXPECT_EQ(budget.Account->Get(), built) << c.Name << ": the shape kept is the one counted";
        drawing = nullptr;
        EXPECT_EQ(budget.Account->Get(), 0u) << c.Name;
    }
}
