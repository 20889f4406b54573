#include "tests/ui/render/core/RenderTestSupport.h"
#include "tests/ui/render/text/TextTestSupport.h"

#include "ui/render/core/ContextImpl.h"
#include "ui/render/text/DocView.h"
#include "ui/render/text/TextLayout.h"
#include "ui/render/text/TextLayoutWriter.h"
#include "ui/render/text/TreeText.h"

#include <cmath>
#include <numbers>

using namespace Vantorium;
using namespace Vantorium::Render;

using TextNodes = RenderContextTest;

namespace {

Text::TextLayoutWriter& WriterOf(Text::TextLayoutWriter& w, RectF bounds)
{
    w.Bounds = bounds;
    return w;
}

// A document view of the fixed font with its allocator and font manager.
struct ViewRig {
    ViewRig()
    {
        Alloc = new Text::Allocator(nullptr, 0);
        Fonts = new FixedFontManager();
        View = new Text::DocView(Alloc, Fonts, nullptr);
        Text::TextFormat f;
        f.ResetToDefaults();
        f.SetFontName("Fixed");
        f.FontSize = 400;
        View->GetDocument()->SetDefaultTextFormat(f);
        View->SetFrame({0, 0, 4000, 2000}, 0);
    }
    ~ViewRig()
    {
        View->Release();
        Fonts->Release();
        Alloc->Release();
    }
    Text::Allocator* Alloc;
    FixedFontManager* Fonts;
    Text::DocView* View;
};

} // namespace

TEST_F(TextNodes, TakeTheirBoundsFromTheLayout)
{
    TreeText* node = TreeText::Create(Context);
    ASSERT_NE(node, nullptr);
    Text::TextLayoutWriter w;
    node->SetLayout(WriterOf(w, RectF{0, 0, 400, 200}));
    ASSERT_TRUE(Context->Capture());
    EXPECT_EQ(node->GetTextData()->LocalBounds, (RectF{0, 0, 400, 200}));
    EXPECT_EQ(node->GetTextData()->ParentBounds, (RectF{0, 0, 400, 200}));
    ASSERT_NE(node->GetTextData()->pLayout, nullptr);

    // Without a document view, invalidating only marks the layout; it stays as it is.
    const TextLayout* before = node->GetTextData()->pLayout;
    ASSERT_NE(node->InvalidateLayout(), nullptr);
    ASSERT_TRUE(Context->Capture());
    EXPECT_EQ(node->GetTextData()->pLayout, before);
    EXPECT_EQ(node->GetTextData()->TextFlags & TreeText::RebuildLayout, uint32_t(TreeText::RebuildLayout));
    // Unchanged bounds under the identity report no change.
    auto* data = const_cast<TreeText::NodeData*>(node->GetTextData());
    EXPECT_FALSE(data->PropagateUp(node));
    node->Release();
}

TEST_F(TextNodes, RebuildTheLayoutFromTheirDocumentView)
{
    TreeText* node = TreeText::Create(Context);
    ViewRig rig;
    Text::DocView* view = rig.View;
    view->SetPlainText("Hello");
    node->SetDocView(view);
    node->InvalidateLayout();
    ASSERT_TRUE(Context->Capture());
    const TreeText::NodeData* d = node->GetTextData();
    ASSERT_NE(d->pLayout, nullptr);
    EXPECT_EQ(d->TextFlags & TreeText::RebuildLayout, 0u);
    EXPECT_EQ(d->LocalBounds, d->pLayout->GetBounds());
    EXPECT_FALSE(d->LocalBounds.IsEmpty());
    node->Release();
}

TEST_F(TextNodes, DescribeTheirBlurAndShadow)
{
    TreeText* node = TreeText::Create(Context);
    ViewRig rig;
    Text::DocView* view = rig.View;
    node->SetDocView(view);
    TextFilterDesc out[2];
    EXPECT_EQ(node->GetFilterDescs(out, 2), 0u);
    Text::TextFilter& f = view->Filter;
    f.BlurX = 40;
    f.BlurY = 20;
    f.Strength = 2;
    f.ShadowBlurX = f.ShadowBlurY = 80;
    f.ShadowColor = 0x123456;
    f.ShadowAlpha = 0x80;
    f.ShadowAngle = std::numbers::pi_v<float> / 2;
    f.ShadowDistance = 100;
    ASSERT_EQ(node->GetFilterDescs(out, 2), 2u);
    EXPECT_EQ(out[0].Kind, 2u);
    EXPECT_FLOAT_EQ(out[0].BlurX, 2);
    EXPECT_FLOAT_EQ(out[0].Strength, 200);
    EXPECT_EQ(out[1].Kind, 1u);
    EXPECT_FLOAT_EQ(out[1].BlurX, 4);
    EXPECT_EQ(out[1].Color, 0x80123456u);
    EXPECT_FLOAT_EQ(out[1].Angle, 90);
    EXPECT_FLOAT_EQ(out[1].Distance, 5);
    // Capacity 1 keeps the blur only; no angle and no distance make the shadow a glow.
    EXPECT_EQ(node->GetFilterDescs(out, 1), 1u);
    f.ShadowAngle = f.ShadowDistance = 0;
    f.BlurX = f.BlurY = 0;
    ASSERT_EQ(node->GetFilterDescs(out, 2), 1u);
    EXPECT_EQ(out[0].Kind, 3u);

    TextFilterDesc def;
    def.Kind = 7;
    TreeText::GetDefaultFilterDesc(&def);
    EXPECT_EQ(def.Kind, 7u);
    EXPECT_EQ(def.Color, 0xFF000000u);
    EXPECT_EQ(def.Flags, 0x80);
    EXPECT_FLOAT_EQ(def.Angle, 45);
    EXPECT_FLOAT_EQ(def.Distance, 0.2f);
    EXPECT_FLOAT_EQ(def.Strength, 100);
    node->Release();
}
