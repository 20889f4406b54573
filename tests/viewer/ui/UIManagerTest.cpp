// The UI manager on an offscreen renderer: its visibility sets and the records that change them,
// the interface scale, the movie files it opens and the images it decodes.
#include "tests/viewer/ui/UITestSupport.h"

#include "platform/ui/PlatformKeys.h"
#include "sdk/core/QelMemory.h"
#include "sdk/core/QelPath.h"
#include "viewer/ViewerEvent.h"
#include "viewer/ui/EmbeddedMovies.h"
#include "viewer/ui/MemoryFileOpener.h"

#include <cstdio>
#include <fstream>

using namespace UITest;
using Tessarin::UIManager;

namespace {

std::string Visible(const UIManager& ui)
{
    std::string out;
    for (int i = 0; i < Tessarin::kViewCount; ++i) out += ui.GetView(i)->IsVisible() ? '1' : '0';
    return out;
}

} // namespace

class UIManagerTest : public UIFixture {};

TEST_F(UIManagerTest, VisibilitySetsShowTheirViews)
{
    OpenUI();
    EXPECT_EQ(Visible(*ui), "110000") << "the default set after construction";
    const struct {
        const bool* Set;
        const char* Expected;
    } cases[] = {{Tessarin::kMenuViewSet, "001000"},    {Tessarin::kAboutViewSet, "000001"},
                 {Tessarin::kLoadingViewSet, "000010"}, {Tessarin::kSettingsViewSet, "110100"},
                 {Tessarin::kDefaultViewSet, "110000"}};
    for (const auto& c : cases) {
        ui->SetViewsVisible(c.Set);
        EXPECT_EQ(Visible(*ui), c.Expected);
        for (int i = 0; i < Tessarin::kViewCount; ++i)
            EXPECT_EQ(ui->GetView(i)->IsShown(), ui->GetView(i)->IsVisible()) << c.Expected << " view " << i;
    }
}

TEST_F(UIManagerTest, EscapeAndToggleMenuSwitchBetweenTheMenuAndTheDefaultViews)
{
    OpenUI();
    ui->ToggleMenu();
    EXPECT_EQ(Visible(*ui), "001000");
    ui->ToggleMenu();
    EXPECT_EQ(Visible(*ui), "110000");
    const Tessarin::ViewerEvent escape = Tessarin::MakeKeyEvent(Tessarin::kEventKeyDown, Platform::kKeyEscape, 0);
    viewport->HandleEvent(escape);
    EXPECT_EQ(Visible(*ui), "001000");
    viewport->HandleEvent(escape);
    EXPECT_EQ(Visible(*ui), "110000");
}

TEST_F(UIManagerTest, PointerRecordsNoViewTakesHideTheSettingsAndTheHud)
{
    // Large enough that the HUD's two bars and the settings panel on the right leave the point to
    // the scene.
    OpenUI(800, 600);
    Tessarin::UIViewInstance* hud = ui->GetView(Tessarin::kViewHUD);
    Tessarin::UIViewInstance* message = ui->GetView(Tessarin::kViewMessage);
    // A plain right click toggles the HUD's own show state (and the message view's with it); both
    // stay drawn.
    const auto right = Tessarin::MakeMouseEvent(Tessarin::kEventButtonDown, Platform::kButtonRight, 0, 100, 300);
    viewport->HandleEvent(right);
    EXPECT_FALSE(hud->IsShown());
    EXPECT_FALSE(message->IsShown());
    EXPECT_EQ(Visible(*ui), "110000");
    viewport->HandleEvent(right);
    EXPECT_TRUE(hud->IsShown());
    EXPECT_TRUE(message->IsShown());

    const struct {
        Tessarin::ViewerEvent Event;
        bool HudShown;
    } cases[] = {
        {Tessarin::MakeMouseEvent(Tessarin::kEventButtonDown, Platform::kButtonLeft, 0, 100, 300), true},
        {Tessarin::MakeWindowEvent(Tessarin::kEventNavigationBegin, 0, 0), true},
        {Tessarin::MakeMouseEvent(Tessarin::kEventWheel, 0, 0, 100, 300, 1.0f), false},
    };
    for (const auto& c : cases) {
        ui->SetViewsVisible(Tessarin::kSettingsViewSet);
        hud->Show();
        EXPECT_FALSE(ui->HandleInputEvent(c.Event));
        EXPECT_FALSE(ui->GetView(Tessarin::kViewSettings)->IsVisible()) << c.Event.kind;
        EXPECT_EQ(hud->IsShown(), c.HudShown) << c.Event.kind;
        EXPECT_TRUE(hud->IsVisible());
    }
}

TEST_F(UIManagerTest, InterfaceScaleAndListPositionsConvertBothWays)
{
    const struct {
        float Scale;
        int Position;
    } cases[] = {{0.5f, 0}, {0.75f, 1}, {1.0f, 2}, {1.25f, 3}, {1.5f, 4}};
    for (const auto& c : cases) {
        EXPECT_EQ(UIManager::ScaleToPosition(c.Scale), c.Position);
        EXPECT_EQ(UIManager::PositionToScale(c.Position), c.Scale);
    }
    for (float other : {0.0f, 0.7f, 2.0f, -1.0f}) EXPECT_EQ(UIManager::ScaleToPosition(other), 2) << other;
    for (int other : {-1, 5, 100}) EXPECT_EQ(UIManager::PositionToScale(other), 1.0f) << other;

    OpenUI();
    viewport->SetInterfaceScale(0.75f);
    EXPECT_EQ(ui->GetInterfaceScale(), 0.75f);
    EXPECT_EQ(viewport->GetInterfaceScale(), 0.75f);
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"5:16"}));
}

TEST_F(UIManagerTest, MovieFilesBesideTheProgramWinOverTheBuiltInOnes)
{
    OpenUI();
    auto opener = Vantorium::Ptr<Tessarin::MemoryFileOpener>::Adopt(new Tessarin::MemoryFileOpener());
    auto builtIn = [](const char* name) {
        for (int i = 0; i < Tessarin::kEmbeddedMoviesCount; ++i)
            if (std::strcmp(Tessarin::kEmbeddedMovies[i].name, name) == 0) return true;
        return false;
    };
    // Built-in names match exactly: another case or a folder in front finds nothing.
    const struct {
        const char* Name;
        bool Found;
    } cases[] = {{"about.swf", builtIn("about.swf")},     {"hud.swf", builtIn("hud.swf")},
                 {"loading.swf", builtIn("loading.swf")}, {"menu.swf", builtIn("menu.swf")},
                 {"message.swf", builtIn("message.swf")}, {"settings.swf", builtIn("settings.swf")},
                 {"HUD.swf", false},                      {"movies/hud.swf", false},
                 {"other.swf", false},                    {"", false}};
    for (const auto& c : cases) {
        auto file = Vantorium::Ptr<Vantorium::File>::Adopt(opener->OpenFile(c.Name));
        EXPECT_EQ(bool(file), c.Found) << c.Name;
        if (file) EXPECT_TRUE(file->IsValid()) << c.Name;
    }
    // A file beside the program is read from there (a name no test of the six uses).
    const QelString path = QelPathUtils::Join(QelPathUtils::GetApplicationFolder().Buffer(), "bridge-test-movie.swf", true);
    {
        std::ofstream out(path.Buffer(), std::ios::binary);
        out << "FWS";
    }
    auto file = Vantorium::Ptr<Vantorium::File>::Adopt(opener->OpenFile("bridge-test-movie.swf"));
    ASSERT_TRUE(file);
    char head[4] = {};
    EXPECT_EQ(file->Read(head, 4), 3);
    EXPECT_STREQ(head, "FWS");
    file = nullptr;
    std::remove(path.Buffer());
}

namespace {

// An uncompressed TGA: 2 x 2, bottom-up rows of blue, green, red (and alpha).
std::vector<uint8_t> Tga(int bits, bool topDown)
{
    std::vector<uint8_t> b = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, uint8_t(bits),
                              uint8_t((bits == 32 ? 8 : 0) | (topDown ? 0x20 : 0))};
    // Stored rows: first the bottom row unless top-down.
    const uint8_t pixels[4][4] = {{0, 0, 255, 10}, {0, 255, 0, 20}, {255, 0, 0, 30}, {255, 255, 255, 40}};
    for (const auto& p : pixels)
        for (int i = 0; i < bits / 8; ++i) b.push_back(p[i]);
    return b;
}

} // namespace

TEST_F(UIManagerTest, DecodeImageGivesRgbaRowsTopFirstAndRefusesWhatItCannotRead)
{
    OpenUI();
    const struct {
        int Bits;
        bool TopDown;
        std::vector<uint8_t> Expected;
    } cases[] = {
        {24, false, {0, 0, 255, 255, 255, 255, 255, 255, 255, 0, 0, 255, 0, 255, 0, 255}},
        {32, true, {255, 0, 0, 10, 0, 255, 0, 20, 0, 0, 255, 30, 255, 255, 255, 40}},
    };
    for (const auto& c : cases) {
        const std::vector<uint8_t> file = Tga(c.Bits, c.TopDown);
        Tessarin::DecodedImage* image = nullptr;
        ASSERT_EQ(ui->DecodeImage(&image, file.data(), int(file.size())), 0) << c.Bits;
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->width, 2);
        EXPECT_EQ(image->height, 2);
        EXPECT_EQ(image->bitsPerPixel, 32);
        ASSERT_EQ(image->byteSize, 16);
        EXPECT_EQ(std::vector<uint8_t>(image->pixels, image->pixels + 16), c.Expected) << c.Bits;
        QelFree(image->pixels);
        QelFree(image);
    }
    // Junk, a header with no pixels after it, and pixels cut short: nothing is returned.
    std::vector<uint8_t> cut = Tga(32, false);
    cut.resize(cut.size() - 5);
    const std::vector<uint8_t> junk = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
    std::vector<uint8_t> headerOnly = Tga(24, false);
    headerOnly.resize(18);
    for (const auto& bytes : {junk, headerOnly, cut}) {
        Tessarin::DecodedImage* image = nullptr;
        EXPECT_EQ(ui->DecodeImage(&image, bytes.data(), int(bytes.size())), 1) << bytes.size();
        EXPECT_EQ(image, nullptr);
    }
    Tessarin::DecodedImage* image = nullptr;
    EXPECT_EQ(ui->DecodeImage(&image, nullptr, 10), 1);
}

TEST_F(UIManagerTest, TheOverlayStepLeavesTheNextFrameAsItWas)
{
    OpenUI();
    // The overlay's frame runs at the end of each frame; what it binds or sets must not change
    // how the next frame's scene is drawn, also after a resize.
    std::vector<uint8_t> frames[3];
    for (int i = 0; i < 3; ++i) {
        if (i == 2) {
            viewport->HandleEvent(Tessarin::MakeWindowEvent(Tessarin::kEventResizeBegin, 64, 48));
            viewport->HandleEvent(Tessarin::MakeWindowEvent(Tessarin::kEventResizeEnd, 64, 48));
        }
        viewport->Update(0.0f);
        renderer->DrawFrame();
        frames[i].resize(64 * 48 * 4);
        ASSERT_TRUE(renderer->ReadPixels(frames[i].data(), 64, 48));
    }
    EXPECT_EQ(frames[0], frames[1]);
    EXPECT_EQ(frames[0], frames[2]);
    EXPECT_TRUE(ui->IsReady());
}
