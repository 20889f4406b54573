// The loading view's tips: a shuffled order fixed when the view is made, tip 0 always last,
// tessellation tips skipped on hardware without tessellation, and the wrap after all 55.
#include "tests/viewer/ui/UITestSupport.h"

#include "viewer/render/Renderer.h"
#include "viewer/ui/LoadingView.h"

#include <set>

using Tessarin::LoadingView;

class LoadingViewTest : public UITest::UIFixture {};

TEST_F(LoadingViewTest, TipsComeInAShuffledOrderWithTipZeroLastAndWrapAfterAll)
{
    OpenUI();
    // No loader: the view has no movie, its tips work all the same.
    LoadingView view(ui, viewport.get(), nullptr);
    const QelArray<int64_t>& order = view.GetTipOrder();
    ASSERT_EQ(order.GetCount(), LoadingView::kTipCount);
    std::set<int64_t> seen;
    for (int i = 0; i < order.GetCount(); ++i) seen.insert(order[i]);
    EXPECT_EQ(seen.size(), size_t(LoadingView::kTipCount));
    EXPECT_EQ(*seen.begin(), 0);
    EXPECT_EQ(*seen.rbegin(), LoadingView::kTipCount - 1);
    EXPECT_EQ(order[LoadingView::kTipCount - 1], 0);

    std::vector<std::string> shown;
    for (int i = 0; i < LoadingView::kTipCount + 2; ++i) shown.push_back(view.NextTip().Buffer());
    for (int i = 0; i < LoadingView::kTipCount; ++i)
        EXPECT_EQ(shown[size_t(i)], std::string("Tip: ") + LoadingView::kTips[order[i]]) << i;
    EXPECT_EQ(shown[size_t(LoadingView::kTipCount - 1)], std::string("Tip: ") + LoadingView::kTips[0]);
    EXPECT_EQ(shown[size_t(LoadingView::kTipCount)], shown[0]) << "the order starts again";
    EXPECT_EQ(shown[size_t(LoadingView::kTipCount + 1)], shown[1]);
}

TEST_F(LoadingViewTest, TessellationTipsAreSkippedWithoutTessellation)
{
    OpenUI();
    renderer->DisableTessellationSupport();
    LoadingView view(ui, viewport.get(), nullptr);
    std::set<std::string> shown;
    // 50 other tips: every showing is one of them, and a full round shows each once.
    for (int i = 0; i < 50; ++i) {
        const std::string tip = view.NextTip().Buffer();
        EXPECT_EQ(QelString(tip.c_str()).ToLower().Find("tessellation"), -1) << tip;
        shown.insert(tip);
    }
    EXPECT_EQ(shown.size(), 50u);
    for (int index : {17, 18, 19, 20, 46})
        EXPECT_EQ(shown.count(std::string("Tip: ") + LoadingView::kTips[index]), 0u) << index;
    EXPECT_EQ(view.GetTipCursor(), 0) << "one round of the order, the skipped tips included";
}
