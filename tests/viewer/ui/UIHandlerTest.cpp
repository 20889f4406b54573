// The movies' callbacks: every name with its argument type reaches its viewport setter and the
// registry value; calls without a name, with the wrong argument count or with an argument that
// cannot be read as the setting's type change nothing.
#include "tests/viewer/ui/UITestSupport.h"

#include "viewer/render/Renderer.h"
#include "viewer/ui/AboutViewHandler.h"
#include "viewer/ui/HUDViewHandler.h"
#include "viewer/ui/MenuViewHandler.h"
#include "viewer/ui/SettingsViewHandler.h"

#include <functional>

using namespace UITest;

namespace {

enum class Arg { None, Bool, Int, Number, Text };

ExternalValue MakeArg(Arg kind, double value)
{
    ExternalValue v;
    switch (kind) {
    case Arg::Bool: v.SetBoolean(value != 0); break;
    case Arg::Int: v.SetInt(int32_t(value)); break;
    case Arg::Number: v.SetNumber(value); break;
    case Arg::Text: v.SetString("1"); break;
    case Arg::None: break;
    }
    return v;
}

std::string Flag(bool on) { return on ? "on" : "off"; }

} // namespace

class UIHandlerTest : public UIFixture {
protected:
    void SetUp() override
    {
        UIFixture::SetUp();
        OpenUI();
        if (IsSkipped()) return;
        Record(Tessarin::kEventOpenDialog, "2");
        ASSERT_TRUE(LoadBuilt([](QelScene* scene) {
            AddCamera(scene, "First");
            AddCamera(scene, "Second");
            AddStack(scene, "Sway", 0.0, 2.0);
            AddStack(scene, "Spin", 0.0, 4.0);
        }));
        TakeEvents();
    }
    void Call(Vantorium::Wqo::ExternalInterface& handler, const char* name, Arg kind, double value)
    {
        const ExternalValue arg = MakeArg(kind, value);
        handler.Callback(nullptr, name, kind == Arg::None ? nullptr : &arg, kind == Arg::None ? 0u : 1u);
    }
};

TEST_F(UIHandlerTest, EveryCallbackReachesItsSetterAndRegistryValue)
{
    Tessarin::Renderer& r = *renderer;
    Tessarin::Viewport& v = *viewport;
    Tessarin::HUDViewHandler hud(&v);
    Tessarin::SettingsViewHandler settings(&v);
    const struct {
        bool Hud;
        const char* Name;
        Arg Kind;
        double Value;
        std::function<std::string()> Read;
        std::string Expected;
        std::vector<std::string> Events;
    } cases[] = {
        {true, "OnCameraListChange", Arg::Int, 1, [&] { return std::to_string(v.GetCameraIndex()); }, "1", {}},
        {true, "OnShadingModeListPress", Arg::Int, 1, [&] { return std::to_string(r.ShadingMode); }, "1", {"5:9"}},
        {true, "OnWireframeOverlayCbPress", Arg::Bool, 1, [&] { return Flag(r.WireframeOverlayEnable); }, "on", {"5:10"}},
        {true, "OnLightsCbPress", Arg::Bool, 0, [&] { return Flag(r.LightsEnable); }, "off", {"5:7"}},
        {true, "OnTessellationCbPress", Arg::Bool, 0, [&] { return Flag(r.TessellationEnable); }, "off", {"5:11"}},
        {true, "OnTakeListChange", Arg::Int, 1, [&] { return std::to_string(v.GetTakeIndex()); }, "1", {}},
        {true, "OnLoopCbPress", Arg::Bool, 0, [&] { return Flag(v.GetLoopEnable()); }, "off", {"5:1"}},
        {true, "OnTimeSliderChange", Arg::Number, 30.4, [&] { return std::to_string(int(v.GetCurrentFrame())); }, "30", {}},
        {true, "OnPlayBtnPress", Arg::None, 0, [&] { return Flag(v.IsPlaying()); }, "on", {}},
        {true, "OnPlayBtnPress", Arg::None, 0, [&] { return Flag(v.IsPlaying()); }, "off", {}},
        // The take's end in frames depends on the SDK's time mode, so the end is read back as such.
        {true, "OnFastForwardBtnPress", Arg::None, 0,
         [&] {
             QelTime start, end;
             v.GetTimeSpan(start, end);
             return v.GetCurrentTime() == end ? std::string("end") : std::to_string(v.GetCurrentFrame());
         },
         "end", {}},
        {true, "OnRewindBtnPress", Arg::None, 0, [&] { return std::to_string(int(v.GetCurrentFrame())); }, "0", {}},
        {true, "OnStepForwardBtnPress", Arg::None, 0, [&] { return std::to_string(int(v.GetCurrentFrame())); }, "1", {}},
        {true, "OnStepBackBtnPress", Arg::None, 0, [&] { return std::to_string(int(v.GetCurrentFrame())); }, "0", {}},
        {true, "OnOpenBtnPress", Arg::None, 0, [] { return std::string(); }, "", {"2"}},
        {true, "OnSettingsBtnPress", Arg::None, 0,
         [&] { return Flag(ui->GetView(Tessarin::kViewSettings)->IsVisible()); }, "on", {}},
        {true, "OnFrameAllBtnPress", Arg::None, 0, [] { return std::string(); }, "", {}},
        {false, "OnShowGridCbPress", Arg::Bool, 0, [&] { return Flag(r.ShowGrid); }, "off", {"5:3"}},
        {false, "OnShowAxisCbPress", Arg::Bool, 1, [&] { return Flag(r.ShowAxis); }, "on", {"5:4"}},
        {false, "OnShowStatisticsCbPress", Arg::Bool, 1, [&] { return Flag(r.ShowStatistics); }, "on", {"5:5"}},
        {false, "OnDisplayModeListChange", Arg::Int, 2, [&] { return std::to_string(r.DisplayMode); }, "2", {"5:6"}},
        {false, "OnShadingModeListChange", Arg::Int, 0, [&] { return std::to_string(r.ShadingMode); }, "0", {"5:9"}},
        {false, "OnWireframeOverlayCbPress", Arg::Bool, 0, [&] { return Flag(r.WireframeOverlayEnable); }, "off", {"5:10"}},
        {false, "OnLightsCbPress", Arg::Bool, 1, [&] { return Flag(r.LightsEnable); }, "on", {"5:7"}},
        {false, "OnShadowsCbPress", Arg::Bool, 0, [&] { return Flag(r.ShadowsEnable); }, "off", {"5:8"}},
        {false, "OnTessellationCbPress", Arg::Bool, 1, [&] { return Flag(r.TessellationEnable); }, "on", {"5:11"}},
        {false, "OnTessellationModeListChange", Arg::Int, 0, [&] { return std::to_string(r.TessellationMode); }, "0", {"5:12"}},
        {false, "OnTessellationFactorSliderChange", Arg::Number, 7.5,
         [&] { return std::to_string(r.TessellationFactor); }, std::to_string(7.5f), {"5:13"}},
        {false, "OnTimeModeListChange", Arg::Int, 0, [&] { return std::to_string(v.GetTimeProtocol()); }, "0", {"5:0"}},
        {false, "OnSnapOnFramesCbPress", Arg::Bool, 0, [&] { return Flag(v.GetSnapOnFramesEnable()); }, "off", {"5:2"}},
        {false, "OnDeformationsCbPress", Arg::Bool, 0, [&] { return Flag(r.DeformationsEnable); }, "off", {"5:14"}},
        {false, "OnInterfaceScaleListChange", Arg::Int, 4, [&] { return std::to_string(ui->GetInterfaceScale()); },
         std::to_string(1.5f), {"5:16"}},
        {false, "OnVerticalSyncCbPress", Arg::Bool, 0, [&] { return Flag(r.GetVerticalSyncEnable()); }, "off", {"5:15"}},
        {false, "OnCullingCbPress", Arg::Bool, 0, [&] { return Flag(r.CullingEnable); }, "off", {"5:17"}},
    };
    for (const auto& c : cases) {
        Call(c.Hud ? static_cast<Vantorium::Wqo::ExternalInterface&>(hud) : settings, c.Name, c.Kind, c.Value);
        EXPECT_EQ(c.Read(), c.Expected) << c.Name;
        EXPECT_EQ(TakeEvents(), c.Events) << c.Name;
    }
}

TEST_F(UIHandlerTest, ArgumentsAreReadByTheTypeTheSettingHas)
{
    Tessarin::Renderer& r = *renderer;
    Tessarin::HUDViewHandler hud(viewport.get());
    Tessarin::SettingsViewHandler settings(viewport.get());
    // A Number for a position and an int or a Number for a switch are converted.
    Call(settings, "OnDisplayModeListChange", Arg::Number, 2.0);
    EXPECT_EQ(r.DisplayMode, 2);
    Call(settings, "OnShowGridCbPress", Arg::Int, 0);
    EXPECT_FALSE(r.ShowGrid);
    Call(settings, "OnTessellationFactorSliderChange", Arg::Int, 20);
    EXPECT_EQ(r.TessellationFactor, 20.0f);
    TakeEvents();

    // What cannot be read as the type, a missing name and the wrong argument count change nothing.
    ExternalValue nan, text, huge, object;
    nan.SetNumber(std::nan(""));
    text.SetString("2");
    huge.SetNumber(1e12);
    object.Type = ExternalValue::Type_Object;
    for (const ExternalValue* bad : {&nan, &text, &object}) {
        settings.Callback(nullptr, "OnDisplayModeListChange", bad, 1);
        settings.Callback(nullptr, "OnShowGridCbPress", bad, 1);
        hud.Callback(nullptr, "OnTimeSliderChange", bad, 1);
    }
    settings.Callback(nullptr, "OnDisplayModeListChange", &huge, 1);
    ExternalValue one;
    one.SetInt(1);
    settings.Callback(nullptr, nullptr, &one, 1);
    hud.Callback(nullptr, nullptr, nullptr, 0);
    settings.Callback(nullptr, "OnShowGridCbPress", nullptr, 0);
    hud.Callback(nullptr, "OnPlayBtnPress", &one, 1);
    hud.Callback(nullptr, "OnLightsCbPress", nullptr, 0);
    settings.Callback(nullptr, "onshowgridcbpress", &one, 1);
    EXPECT_EQ(r.DisplayMode, 2);
    EXPECT_FALSE(r.ShowGrid);
    EXPECT_FALSE(viewport->IsPlaying());
    EXPECT_EQ(viewport->GetCurrentFrame(), 0.0);
    EXPECT_EQ(TakeEvents(), std::vector<std::string>{});
}

TEST_F(UIHandlerTest, TheMenuAndAboutMoviesOpenPagesAndSwitchScreens)
{
    std::vector<std::string> pages;
    Tessarin::EventHandler handler;
    handler.context = &pages;
    handler.callback = [](void* list, void* text) {
        static_cast<std::vector<std::string>*>(list)->push_back(static_cast<const char*>(text));
        return true;
    };
    viewport->Register(Tessarin::kEventOpenUrl, handler);
    Tessarin::MenuViewHandler menu(viewport.get());
    Tessarin::AboutViewHandler about(viewport.get());
    for (const char* name : {"OnWebsiteBtnPress", "OnSamplesBtnPress", "OnPrivacyBtnPress", "OnHelpBtnPress"})
        menu.Callback(nullptr, name, nullptr, 0);
    ASSERT_EQ(pages.size(), 4u);
    for (const std::string& page : pages) EXPECT_EQ(page.rfind("https://", 0), 0u) << page;

    auto visible = [&] {
        std::string out;
        for (int i = 0; i < Tessarin::kViewCount; ++i) out += ui->GetView(i)->IsVisible() ? '1' : '0';
        return out;
    };
    ui->ToggleMenu();
    menu.Callback(nullptr, "OnAboutBtnPress", nullptr, 0);
    EXPECT_EQ(visible(), "000001");
    about.Callback(nullptr, "close", nullptr, 0);
    about.Callback(nullptr, nullptr, nullptr, 0);
    EXPECT_EQ(visible(), "000001") << "names compare exactly";
    about.Callback(nullptr, "Close", nullptr, 0);
    EXPECT_EQ(visible(), "110000");
    ui->ToggleMenu();
    menu.Callback(nullptr, "OnBackBtnPress", nullptr, 0);
    EXPECT_EQ(visible(), "110000");
}
