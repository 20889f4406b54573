// The six movies the program carries, run in the manager's views: each is initialised and sized
// to the window and lays itself out again on a resize; a click on a control of the HUD, settings,
// menu and about movies reaches the host as that control's callback; the HUD's shading button
// shows the renderer's mode by its frame labels.
#include "tests/viewer/ui/UITestSupport.h"

#include "platform/ui/PlatformKeys.h"
#include "ui/player/ExternalInterface.h"
#include "viewer/ViewerEvent.h"
#include "viewer/render/Renderer.h"
#include "viewer/ui/HUDView.h"

#include <cmath>

using namespace UITest;
using Tessarin::UIViewInstance;

namespace {

// Notes the name of every callback a movie makes, with its first argument when it has one.
class CallbackRecorder : public Wqo::ExternalInterface {
public:
    void Callback(Wqo::MovieImpl*, const char* name, const ExternalValue* args, unsigned count) override
    {
        std::string call = name ? name : "";
        if (count && args[0].GetCode() == ExternalValue::Type_Number) call += "(" + std::to_string(int(args[0].GetNumber())) + ")";
        else if (count && args[0].GetCode() == ExternalValue::Type_Int) call += "(" + std::to_string(args[0].GetInt()) + ")";
        Calls.push_back(call);
    }
    std::vector<std::string> Calls;
};

double Number(const ExternalValue& v)
{
    switch (v.GetCode()) {
    case ExternalValue::Type_Int: return v.GetInt();
    case ExternalValue::Type_UInt: return v.GetUInt();
    case ExternalValue::Type_Number: return v.GetNumber();
    default: return NAN;
    }
}

} // namespace

class MoviesTest : public UIFixture {
protected:
    void SetUp() override
    {
        UIFixture::SetUp();
        // Wide enough for the HUD's top row.
        OpenUI(1024, 768);
    }

    // The centre of a control in window pixels, from its world matrix and its control size.
    static bool Centre(UIViewInstance& view, const char* path, float& x, float& y)
    {
        ExternalValue control, w, h;
        Wqo::ScriptMovieRoot* root = view.GetScriptRoot();
        if (!root || !root->GetVariable(control, path) || !UIViewInstance::IsUsable(control)) return false;
        float m[8];
        if (!control.pObjectInterface->GetWorldMatrix(control.Data, m)) return false;
        if (!control.pObjectInterface->GetMember(control.Data, "controlWidth", &w) ||
            !control.pObjectInterface->GetMember(control.Data, "controlHeight", &h))
            return false;
        x = m[3] + m[0] * float(Number(w)) / 2;
        y = m[7] + m[5] * float(Number(h)) / 2;
        return std::isfinite(x) && std::isfinite(y);
    }
    // The left edge of a display object in window pixels (NaN when missing).
    static float Left(UIViewInstance& view, const char* path)
    {
        ExternalValue object;
        float m[8];
        Wqo::ScriptMovieRoot* root = view.GetScriptRoot();
        if (!root || !root->GetVariable(object, path) || !UIViewInstance::IsUsable(object) ||
            !object.pObjectInterface->GetWorldMatrix(object.Data, m))
            return NAN;
        return m[3];
    }

    // A left click at a window point; the callbacks the movie made meanwhile, the view's own handler
    // kept out of it.
    std::vector<std::string> Click(UIViewInstance& view, float x, float y)
    {
        Wqo::StateBag& states = view.GetMovie()->GetStateBag();
        Vantorium::Ptr<Wqo::ExternalInterface> own =
            states.GetState<Wqo::ExternalInterface>(Wqo::StateBag::State_ExternalInterface);
        auto recorder = Vantorium::Ptr<CallbackRecorder>::Adopt(new CallbackRecorder());
        states.SetState(Wqo::StateBag::State_ExternalInterface, recorder.Get());
        view.HandleEvent(Tessarin::MakeMouseEvent(Tessarin::kEventMouseMove, 0, 0, x, y));
        view.Advance(1.0f / 30);
        view.HandleEvent(Tessarin::MakeMouseEvent(Tessarin::kEventButtonDown, Platform::kButtonLeft, 0, x, y));
        view.Advance(1.0f / 30);
        view.HandleEvent(Tessarin::MakeMouseEvent(Tessarin::kEventButtonUp, Platform::kButtonLeft, 0, x, y));
        view.Advance(1.0f / 30);
        // The pointer leaves, so the next click starts from nothing hovered.
        view.HandleEvent(Tessarin::MakeMouseEvent(Tessarin::kEventMouseMove, 0, 0, 1, 300));
        view.Advance(1.0f / 30);
        states.SetState(Wqo::StateBag::State_ExternalInterface, own.Get());
        return recorder->Calls;
    }
};

TEST_F(MoviesTest, EveryMovieRunsAndLaysItselfOutToTheWindow)
{
    for (int i = 0; i < Tessarin::kViewCount; ++i) {
        UIViewInstance* view = ui->GetView(i);
        ASSERT_NE(view->GetMovie(), nullptr) << "view " << i;
        EXPECT_NE(view->GetScriptRoot(), nullptr) << "view " << i;
    }
    // Initialize(0) and Resize(1024, 768) reached the movies when the manager made them: each placed
    // a control by the window's width. A resize places it again.
    const struct {
        int View;
        const char* Path;
        float (*X)(float width);
    } cases[] = {
        {Tessarin::kViewHUD, "root.SettingsBtn", [](float w) { return w - 80 - 6; }},
        {Tessarin::kViewHUD, "root.TakeList", [](float w) { return w - 170 - 6; }},
        {Tessarin::kViewMenu, "root.BackBtn", [](float w) { return w / 2 - 110; }},
        {Tessarin::kViewAbout, "root.CloseBtn", [](float w) { return w / 2 - 60; }},
    };
    for (const auto& c : cases) EXPECT_EQ(Left(*ui->GetView(c.View), c.Path), c.X(1024)) << c.Path;
    for (int i = 0; i < Tessarin::kViewCount; ++i)
        EXPECT_FALSE(ui->GetView(i)->HandleEvent(Tessarin::MakeWindowEvent(Tessarin::kEventResizeEnd, 1280, 720)));
    for (int i = 0; i < Tessarin::kViewCount; ++i) ui->GetView(i)->Advance(0.0f);
    for (const auto& c : cases) EXPECT_EQ(Left(*ui->GetView(c.View), c.Path), c.X(1280)) << c.Path;
}

TEST_F(MoviesTest, AClickOnEachControlArrivesAsItsCallback)
{
    const struct {
        int View;
        const bool* Set;
        const char* Path;
        const char* Callback;
    } cases[] = {
        {Tessarin::kViewHUD, Tessarin::kDefaultViewSet, "root.WireframeOverlayCb", "OnWireframeOverlayCbPress"},
        {Tessarin::kViewHUD, Tessarin::kDefaultViewSet, "root.LightsCb", "OnLightsCbPress"},
        {Tessarin::kViewHUD, Tessarin::kDefaultViewSet, "root.FrameAllBtn", "OnFrameAllBtnPress"},
        {Tessarin::kViewHUD, Tessarin::kDefaultViewSet, "root.OpenBtn", "OnOpenBtnPress"},
        {Tessarin::kViewHUD, Tessarin::kDefaultViewSet, "root.RewindBtn", "OnRewindBtnPress"},
        {Tessarin::kViewHUD, Tessarin::kDefaultViewSet, "root.StepBackBtn", "OnStepBackBtnPress"},
        {Tessarin::kViewHUD, Tessarin::kDefaultViewSet, "root.PlayBtn", "OnPlayBtnPress"},
        {Tessarin::kViewHUD, Tessarin::kDefaultViewSet, "root.StepForwardBtn", "OnStepForwardBtnPress"},
        {Tessarin::kViewHUD, Tessarin::kDefaultViewSet, "root.FastForwardBtn", "OnFastForwardBtnPress"},
        {Tessarin::kViewHUD, Tessarin::kDefaultViewSet, "root.LoopCb", "OnLoopCbPress"},
        {Tessarin::kViewHUD, Tessarin::kDefaultViewSet, "root.SettingsBtn", "OnSettingsBtnPress"},
        {Tessarin::kViewSettings, Tessarin::kSettingsViewSet, "root.SettingsPanel.ShowGridCb", "OnShowGridCbPress"},
        {Tessarin::kViewSettings, Tessarin::kSettingsViewSet, "root.SettingsPanel.ShowAxisCb", "OnShowAxisCbPress"},
        {Tessarin::kViewSettings, Tessarin::kSettingsViewSet, "root.SettingsPanel.ShowStatisticsCb",
         "OnShowStatisticsCbPress"},
        {Tessarin::kViewSettings, Tessarin::kSettingsViewSet, "root.SettingsPanel.ShadowsCb", "OnShadowsCbPress"},
        {Tessarin::kViewSettings, Tessarin::kSettingsViewSet, "root.SettingsPanel.SnapOnFramesCb", "OnSnapOnFramesCbPress"},
        {Tessarin::kViewSettings, Tessarin::kSettingsViewSet, "root.SettingsPanel.DeformationsCb", "OnDeformationsCbPress"},
        {Tessarin::kViewSettings, Tessarin::kSettingsViewSet, "root.SettingsPanel.VerticalSyncCb", "OnVerticalSyncCbPress"},
        {Tessarin::kViewSettings, Tessarin::kSettingsViewSet, "root.SettingsPanel.CullingCb", "OnCullingCbPress"},
        {Tessarin::kViewMenu, Tessarin::kMenuViewSet, "root.WebsiteBtn", "OnWebsiteBtnPress"},
        {Tessarin::kViewMenu, Tessarin::kMenuViewSet, "root.SamplesBtn", "OnSamplesBtnPress"},
        {Tessarin::kViewMenu, Tessarin::kMenuViewSet, "root.HelpBtn", "OnHelpBtnPress"},
        {Tessarin::kViewMenu, Tessarin::kMenuViewSet, "root.PrivacyBtn", "OnPrivacyBtnPress"},
        {Tessarin::kViewMenu, Tessarin::kMenuViewSet, "root.AboutBtn", "OnAboutBtnPress"},
        {Tessarin::kViewMenu, Tessarin::kMenuViewSet, "root.BackBtn", "OnBackBtnPress"},
        {Tessarin::kViewAbout, Tessarin::kAboutViewSet, "root.CloseBtn", "Close"},
    };
    for (const auto& c : cases) {
        ui->SetViewsVisible(c.Set);
        UIViewInstance& view = *ui->GetView(c.View);
        float x = 0, y = 0;
        ASSERT_TRUE(Centre(view, c.Path, x, y)) << c.Path;
        EXPECT_EQ(Click(view, x, y), std::vector<std::string>{c.Callback}) << c.Path << " at " << x << "," << y;
    }
    // A click on no control reports nothing.
    ui->SetViewsVisible(Tessarin::kMenuViewSet);
    EXPECT_TRUE(Click(*ui->GetView(Tessarin::kViewMenu), 5, 5).empty());
}

TEST_F(MoviesTest, TheShadingButtonShowsTheModeByLabelAndAsksForTheNext)
{
    UIViewInstance& hud = *ui->GetView(Tessarin::kViewHUD);
    float x = 0, y = 0;
    ExternalValue button;
    ASSERT_TRUE(hud.GetScriptRoot()->GetVariable(button, "root.ShadingModeBtn"));
    float m[8];
    ASSERT_TRUE(button.pObjectInterface->GetWorldMatrix(button.Data, m));
    for (int mode = 0; mode < 4; ++mode) {
        renderer->ShadingMode = mode;
        hud.Refresh();
        EXPECT_EQ(Member(hud, "root.ShadingModeBtn", "currentLabel"), Tessarin::HUDView::ShadingLabel(mode));
        EXPECT_EQ(Member(hud, "root.ShadingModeBtn", "currentFrame"), std::to_string(mode + 1));
        ExternalValue width, height;
        button.pObjectInterface->GetMember(button.Data, "width", &width);
        button.pObjectInterface->GetMember(button.Data, "height", &height);
        x = m[3] + float(Number(width)) / 2;
        y = m[7] + float(Number(height)) / 2;
        EXPECT_EQ(Click(hud, x, y), std::vector<std::string>{"OnShadingModeListPress(" + std::to_string((mode + 1) % 4) + ")"})
            << Tessarin::HUDView::ShadingLabel(mode);
    }
}
