// The views over stand-in movies: the root functions every movie receives, the member values the
// HUD, settings, message and loading views push, and the refresh guard.
#include "tests/viewer/ui/UITestSupport.h"

#include "viewer/ViewerEvent.h"
#include "viewer/render/Renderer.h"
#include "viewer/ui/AboutView.h"
#include "viewer/ui/HUDView.h"
#include "viewer/ui/LoadingView.h"
#include "viewer/ui/MenuView.h"
#include "viewer/ui/MessageView.h"
#include "viewer/ui/SettingsView.h"

#include <algorithm>
#include <memory>

using namespace UITest;
using Tessarin::UIViewInstance;

namespace {

template <typename T>
std::unique_ptr<UIViewInstance> Make(Tessarin::UIManager* ui, Tessarin::Viewport* viewport, Vantorium::Wqo::Loader* loader)
{
    return std::make_unique<T>(ui, viewport, loader);
}

using Maker = std::unique_ptr<UIViewInstance> (*)(Tessarin::UIManager*, Tessarin::Viewport*, Vantorium::Wqo::Loader*);
const Maker kMakers[] = {Make<Tessarin::MessageView>, Make<Tessarin::HUDView>,     Make<Tessarin::MenuView>,
                         Make<Tessarin::SettingsView>, Make<Tessarin::LoadingView>, Make<Tessarin::AboutView>};

size_t Count(const std::string& call)
{
    return size_t(std::count(CallLog().begin(), CallLog().end(), call));
}

} // namespace

class UIViewTest : public UIFixture {
protected:
    void SetUp() override
    {
        UIFixture::SetUp();
        OpenUI(64, 48);
        if (IsSkipped()) return;
        UseStandInMovies();
    }
    void TearDown() override
    {
        OnCall() = nullptr;
        UIFixture::TearDown();
    }
};

TEST_F(UIViewTest, EveryMovieIsInitialisedThenSizedAndAnswersTheRootCalls)
{
    for (Maker make : kMakers) {
        CallLog().clear();
        std::unique_ptr<UIViewInstance> view = make(ui, viewport.get(), StandInLoader());
        ASSERT_NE(view->GetMovie(), nullptr);
        ASSERT_GE(CallLog().size(), 2u);
        EXPECT_EQ(CallLog()[0], "root.Initialize(0)");
        EXPECT_EQ(CallLog()[1], "root.Resize(64,48)");
        EXPECT_FALSE(view->IsVisible());
        EXPECT_FALSE(view->IsShown());
        CallLog().clear();
        view->SetDPI(72.0f);
        view->SetScale(0.75f);
        // A resize reaches every movie, visible or not, and is never consumed.
        EXPECT_FALSE(view->HandleEvent(Tessarin::MakeWindowEvent(Tessarin::kEventResizeEnd, 800, 600)));
        EXPECT_EQ(CallLog(), (std::vector<std::string>{"root.SetDPI(72)", "root.SetScale(0.75)", "root.Resize(800,600)"}));
    }
}

TEST_F(UIViewTest, ShowHideAndToggleRunTheHudAndMessageMoviesOwnAnimation)
{
    Tessarin::UIViewInstance* message = ui->GetView(Tessarin::kViewMessage);
    // The manager's message view has no movie; the HUD made here drives its flags.
    Tessarin::HUDView hud(ui, viewport.get(), StandInLoader());
    hud.SetVisible(true);
    CallLog().clear();
    hud.Show();
    EXPECT_TRUE(CallLog().empty()) << "already shown";
    hud.Hide();
    EXPECT_FALSE(hud.IsShown());
    EXPECT_TRUE(hud.IsVisible());
    EXPECT_FALSE(message->IsShown());
    hud.Toggle();
    EXPECT_TRUE(hud.IsShown());
    EXPECT_TRUE(message->IsShown());
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"root.Hide()", "root.Toggle()"}));

    // A base view: hiding a hidden one does nothing; showing shows it.
    Tessarin::MenuView menu(ui, viewport.get(), StandInLoader());
    menu.Hide();
    EXPECT_FALSE(menu.IsVisible());
    menu.Show();
    EXPECT_TRUE(menu.IsVisible());
    EXPECT_TRUE(menu.IsShown());
}

TEST_F(UIViewTest, TheHudListsCamerasAndTakesAndShowsTheSwitches)
{
    ASSERT_TRUE(LoadBuilt([](QelScene* scene) {
        for (int i = 0; i < 12; ++i) AddCamera(scene, ("Camera" + std::to_string(i)).c_str());
    }));
    renderer->DisableTessellationSupport();
    Tessarin::HUDView hud(ui, viewport.get(), StandInLoader());
    CallLog().clear();
    hud.SetVisible(true);
    const int cameras = viewport->GetCameraCount();
    ASSERT_GE(cameras, 12);
    std::string names;
    for (int i = 0; i < cameras; ++i) names += (i ? "|" : "") + std::string(viewport->GetCameraName(i).Buffer());
    EXPECT_EQ(Items(hud, "root.CameraList"), names);
    EXPECT_EQ(Member(hud, "root.CameraList", "menuRowCount"), "10");
    EXPECT_EQ(Member(hud, "root.CameraList", "selectedIndex"), std::to_string(viewport->GetCameraIndex()));
    EXPECT_EQ(Items(hud, "root.TakeList"), "Take 001") << "a scene without takes";
    EXPECT_EQ(Member(hud, "root.TakeList", "menuRowCount"), "1");
    EXPECT_EQ(Member(hud, "root.TakeList", "selectedIndex"), "0");
    EXPECT_EQ(Count("invalidateData()"), 2u);
    EXPECT_EQ(Count("validateNow()"), 2u);
    EXPECT_EQ(Member(hud, "root.TessellationCb", "enabled"), "false");
    EXPECT_EQ(Member(hud, "root.LightsCb", "selected"), renderer->LightsEnable ? "true" : "false");
    EXPECT_EQ(Member(hud, "root.LoopCb", "selected"), "true");
    EXPECT_EQ(Member(hud, "root.TimeSlider", "snapping"), "true");
    EXPECT_EQ(Member(hud, "root.TimeSlider", "snapInterval"), "1");

    viewport->Play();
    hud.Advance(0.0f);
    EXPECT_EQ(Member(hud, "root.PlayBtn", "selected"), "") << "a button that shows nothing is not written";
    ExternalValue button, selected;
    ASSERT_TRUE(hud.GetScriptRoot()->GetVariable(button, "root.PlayBtn"));
    selected.SetBoolean(false);
    button.pObjectInterface->SetMember(button.Data, "selected", selected);
    hud.Advance(0.0f);
    EXPECT_EQ(Member(hud, "root.PlayBtn", "selected"), "true");
    EXPECT_EQ(Member(hud, "root.TimeLabel", "text"), viewport->GetCurrentTimeText());
    EXPECT_EQ(Member(hud, "root.TimeRemainingLabel", "text"), viewport->GetEndTimeText());
}

TEST_F(UIViewTest, TheHudShadingButtonUsesOneLabelPerMode)
{
    const char* const expected[] = {"wireframe", "faceted", "shaded", "textured"};
    for (int mode = 0; mode < 4; ++mode) EXPECT_STREQ(Tessarin::HUDView::ShadingLabel(mode), expected[mode]);
    EXPECT_EQ(Tessarin::HUDView::ShadingLabel(-1), nullptr);
    EXPECT_EQ(Tessarin::HUDView::ShadingLabel(4), nullptr);
}

TEST_F(UIViewTest, TheSettingsPanelListsItsChoicesAndFollowsTheTessellationMode)
{
    viewport->SetInterfaceScale(0.75f);
    Tessarin::SettingsView settings(ui, viewport.get(), StandInLoader());
    const struct {
        const char* Path;
        const char* Items;
    } lists[] = {{"root.SettingsPanel.DisplayModeList", "Presentation|Models Only|All"},
                 {"root.SettingsPanel.ShadingModeList", "Wireframe|Faceted|Shaded|Textured"},
                 {"root.SettingsPanel.TessellationModeList", "Static|Dynamic"},
                 {"root.SettingsPanel.TimeModeList", "Timecode|Frames"},
                 {"root.SettingsPanel.InterfaceScaleList", "50%|75%|100%|125%|150%"}};
    for (const auto& l : lists) EXPECT_EQ(Items(settings, l.Path), l.Items) << l.Path;
    EXPECT_EQ(Member(settings, "root.SettingsPanel.InterfaceScaleList", "selectedIndex"), "1");

    const struct {
        int Mode;
        float Factor;
        const char* Minimum;
        const char* Maximum;
        const char* Step;
        const char* Label;
    } modes[] = {{1, 16.0f, "4", "128", "1", "16 pixels"}, {0, 2.5f, "1", "32", "0.1", "2.5"}};
    for (const auto& m : modes) {
        renderer->TessellationMode = m.Mode;
        renderer->TessellationFactor = m.Factor;
        settings.Refresh();
        EXPECT_EQ(Member(settings, "root.SettingsPanel.TessellationFactorSlider", "minimum"), m.Minimum);
        EXPECT_EQ(Member(settings, "root.SettingsPanel.TessellationFactorSlider", "maximum"), m.Maximum);
        EXPECT_EQ(Member(settings, "root.SettingsPanel.TessellationFactorSlider", "snapInterval"), m.Step);
        EXPECT_EQ(Member(settings, "root.SettingsPanel.TessellationFactorSlider", "snapping"), "true");
        EXPECT_EQ(Member(settings, "root.SettingsPanel.TessellationFactor", "text"), m.Label);
        EXPECT_EQ(Member(settings, "root.SettingsPanel.TessellationModeList", "selectedIndex"), std::to_string(m.Mode));
    }
    renderer->ShadingMode = 2;
    renderer->DisableTessellationSupport();
    settings.Refresh();
    EXPECT_EQ(Member(settings, "root.SettingsPanel.ShadingModeList", "selectedIndex"), "2");
    for (const char* path : {"root.SettingsPanel.TessellationCb", "root.SettingsPanel.TessellationModeList",
                             "root.SettingsPanel.TessellationFactorSlider"})
        EXPECT_EQ(Member(settings, path, "enabled"), "false") << path;
}

TEST_F(UIViewTest, TheMessageViewWritesTheStatisticsOnlyWhenAsked)
{
    const struct {
        bool Show;
        int Mode;
        int32_t Milliseconds;
        const char* Expected;
    } cases[] = {{true, 1, 16, "Empty Scene\n60.0fps (16ms)\n0 polygons\n"},
                 {true, 2, 0, "Empty Scene\n60.0fps (<1ms)\n0 polygons\n"},
                 {true, 0, 16, ""},
                 {false, 1, 16, ""}};
    Tessarin::MessageView message(ui, viewport.get(), StandInLoader());
    EXPECT_FALSE(message.IsInputEnabled());
    message.SetVisible(true);
    for (const auto& c : cases) {
        renderer->ShowStatistics = c.Show;
        renderer->DisplayMode = c.Mode;
        renderer->SetFrameStatistics(60.0f, c.Milliseconds);
        ASSERT_TRUE(message.Advance(0.0f));
        EXPECT_EQ(Member(message, "root.StatisticsLabel", "text"), c.Expected);
    }
    // Pointer input never reaches the message movie.
    EXPECT_FALSE(message.HandleEvent(Tessarin::MakeMouseEvent(Tessarin::kEventButtonDown, 1, 0, 1, 1)));
}

TEST_F(UIViewTest, TheLoadingViewShowsProgressAndOneTipPerShowing)
{
    Tessarin::LoadingView loading(ui, viewport.get(), StandInLoader());
    loading.SetVisible(true);
    const std::string first = Member(loading, "root.TipLabel", "text");
    EXPECT_EQ(first.rfind("Tip: ", 0), 0u) << first;
    loading.Refresh();
    EXPECT_NE(Member(loading, "root.TipLabel", "text"), first);
    ASSERT_TRUE(loading.Advance(0.0f));
    EXPECT_EQ(Member(loading, "root.TitleLabel", "text"), "Loading...");
    EXPECT_EQ(Member(loading, "root.ProgressBar", "value"), "0");
}
