// Keyboard, mouse, navigation and window records as the viewport handles them.
#include "tests/viewer/ViewportTestSupport.h"

#include "platform/ui/PlatformKeys.h"
#include "viewer/ViewerEvent.h"
#include "viewer/render/Renderer.h"
#include "viewer/ui/UIManager.h"

namespace {

using namespace ViewerTest;
using namespace Tessarin;
using namespace Platform;

ViewerEvent KeyEvent(uint32_t key, uint32_t modifiers = 0, int kind = kEventKeyDown)
{
    return MakeKeyEvent(kind, key, modifiers);
}

ViewerEvent MouseEvent(int kind, uint32_t buttons, uint32_t modifiers = 0, float x = 32, float y = 24)
{
    return MakeMouseEvent(kind, buttons, modifiers, x, y);
}

class ViewportInputTest : public ViewportFixture {
protected:
    void OpenScene()
    {
        Open();
        if (IsSkipped()) return;
        ASSERT_TRUE(LoadBuilt([](QelScene* scene) {
            AddQuad(scene, "Floor", 100);
            AddStack(scene, "One", 0.0, 2.0);
            AddStack(scene, "Two", 0.0, 3.0);
        }));
        manipulator = viewport->GetCameraManipulator();
        ASSERT_NE(manipulator, nullptr);
        manipulator->Smooth.Set(false);
        // The overlay takes presses on its bars, which cover a window this small: these tests are
        // about the view under it.
        if (UIManager* ui = viewport->GetUIManager()) {
            const bool none[kViewCount] = {};
            ui->SetViewsVisible(none);
        }
    }
    QelVector4 CameraPosition()
    {
        viewport->Update(0.0f);
        const QelDouble3 p = renderer->GetCurrentCamera()->GetNode(0)->LclTranslation.Get<QelDouble3>();
        return QelVector4(p.data[0], p.data[1], p.data[2], 1.0);
    }
    QelCameraManipulator* manipulator = nullptr;
};

TEST_F(ViewportInputTest, KeysActOnKeyDownWithExactlyTheirModifiers)
{
    OpenScene();
    const uint32_t kDigit = kKey0;
    const uint32_t kLetter = kKeyA - 'A';
    const struct {
        uint32_t modifiers;
        uint32_t key;
        int shading; // the shading mode afterwards
    } shading[] = {
        {0, kDigit + 4, 0}, {0, kKeyF1 + 1, 1}, {0, kDigit + 5, 2}, {0, kKeyF1, 0}, {0, kKeyF1 + 2, 2},
        {0, kDigit + 6, 3}, {0, kKeyF1 + 3, 3},
        // The keypad's digits do nothing; Caps and Num Lock and the right-hand bit do not matter.
        {0, kKeyPad0 + 4, 3}, {kModCapsLock | kModNumLock, kKeyF1 + 1, 1}, {kModShift | kModRightHand, kKeyF1 + 3, 1},
        {kModControl, kDigit + 4, 1},
    };
    for (const auto& c : shading) {
        viewport->HandleEvent(KeyEvent(c.key, c.modifiers));
        EXPECT_EQ(renderer->ShadingMode, c.shading) << c.key << " " << c.modifiers;
    }
    // Key up never acts.
    viewport->HandleEvent(KeyEvent(kDigit + 4, 0, kEventKeyUp));
    EXPECT_EQ(renderer->ShadingMode, 1);

    const bool lights = renderer->LightsEnable, shadows = renderer->ShadowsEnable;
    viewport->HandleEvent(KeyEvent(kDigit + 7));
    viewport->HandleEvent(KeyEvent(kKeyF1 + 5));
    EXPECT_EQ(renderer->LightsEnable, !lights);
    EXPECT_EQ(renderer->ShadowsEnable, !shadows);
    const bool tessellation = renderer->TessellationEnable;
    viewport->HandleEvent(KeyEvent(kKeyF1 + 6));
    EXPECT_EQ(renderer->TessellationEnable, !tessellation);
    viewport->HandleEvent(KeyEvent(kKeyF1, kModShift));
    EXPECT_TRUE(renderer->WireframeOverlayEnable);
    viewport->HandleEvent(KeyEvent(kDigit + 4, kModShift));
    EXPECT_FALSE(renderer->WireframeOverlayEnable);
    viewport->HandleEvent(KeyEvent(kLetter + 'D'));
    EXPECT_EQ(renderer->DisplayMode, 2);

    // Playback keys.
    viewport->HandleEvent(KeyEvent(kKeySpace));
    EXPECT_TRUE(viewport->IsPlaying());
    viewport->HandleEvent(KeyEvent(kKeyEnter));
    EXPECT_FALSE(viewport->IsPlaying());
    viewport->HandleEvent(KeyEvent(kKeyEnter, kModAlt)); // nothing is bound to Alt+Enter
    EXPECT_FALSE(viewport->IsPlaying());
    const QelTime frame(QelTime::GetTicksPerFrame());
    viewport->HandleEvent(KeyEvent(kKeyRight));
    viewport->HandleEvent(KeyEvent(kKeyPeriod));
    viewport->HandleEvent(KeyEvent(kKeyPeriod, kModAlt));
    EXPECT_EQ(viewport->GetCurrentTime(), frame * 3);
    viewport->HandleEvent(KeyEvent(kKeyComma));
    viewport->HandleEvent(KeyEvent(kKeyComma, kModAlt));
    EXPECT_EQ(viewport->GetCurrentTime(), frame);
    viewport->HandleEvent(KeyEvent(kKeyEnd));
    EXPECT_EQ(viewport->GetCurrentTime(), Seconds(2.0));
    viewport->HandleEvent(KeyEvent(kKeyHome));
    EXPECT_EQ(viewport->GetCurrentTime(), QelTime(0));
    viewport->HandleEvent(KeyEvent(kKeyRight, kModControl));
    EXPECT_EQ(viewport->GetCurrentTime(), Seconds(2.0));
    viewport->HandleEvent(KeyEvent(kKeyLeft, kModControl));
    EXPECT_EQ(viewport->GetCurrentTime(), QelTime(0));
    viewport->HandleEvent(KeyEvent(kKeyRight));
    viewport->HandleEvent(KeyEvent(kKeyBackspace));
    EXPECT_EQ(viewport->GetCurrentTime(), QelTime(0));

    // Takes, cameras, the dialog.
    viewport->HandleEvent(KeyEvent(kLetter + 'T'));
    EXPECT_EQ(viewport->GetTakeIndex(), 1);
    viewport->HandleEvent(KeyEvent(kLetter + 'C'));
    EXPECT_EQ(viewport->GetCameraIndex(), 1);
    TakeEvents();
    viewport->HandleEvent(KeyEvent(kLetter + 'O', kModControl));
    viewport->HandleEvent(KeyEvent(kLetter + 'O'));
    viewport->HandleEvent(KeyEvent(kKeyEscape)); // the menu's; there is no UI here
    EXPECT_EQ(TakeEvents(), std::vector<std::string>{"2"});
}

TEST_F(ViewportInputTest, FrameAllMovesTheCameraToTheScene)
{
    // A file opens framed; after a dolly away, F frames again to the same place, and A keeps it.
    OpenScene();
    const QelVector4 framedAtOpen = CameraPosition();
    for (int notch = 0; notch < 3; ++notch) viewport->HandleEvent(MakeMouseEvent(kEventWheel, 0, 0, 32, 24, -1.0f));
    const QelVector4 before = CameraPosition();
    ASSERT_GT((before - framedAtOpen).Length(), 1.0);
    viewport->HandleEvent(KeyEvent(kKeyA + ('F' - 'A')));
    const QelVector4 framed = CameraPosition();
    EXPECT_GT((framed - before).Length(), 1.0);
    EXPECT_LT((framed - framedAtOpen).Length(), 1e-6);
    viewport->HandleEvent(KeyEvent(kKeyA));
    EXPECT_LT((CameraPosition() - framed).Length(), 1e-6);
}

TEST_F(ViewportInputTest, MouseButtonsAndModifiersPickTheCameraOperation)
{
    OpenScene();
    const struct {
        uint32_t buttons;
        uint32_t modifiers;
        int operation;
    } cases[] = {
        {kButtonLeft, 0, kQelManipulateOrbit},
        {kButtonLeft, kModShift | kModControl, kQelManipulateOrbit},
        {kButtonLeft, kModAlt, kQelManipulateOrbit},
        {kButtonLeft, kModControl | kModAlt, kQelManipulateOrbit},
        {kButtonLeft, kModShift, kQelManipulatePan},
        {kButtonLeft, kModControl, kQelManipulateDolly},
        {kButtonLeft, kModShift | kModAlt, kQelManipulateNone},
        {kButtonLeft, kModShift | kModControl | kModAlt, kQelManipulateNone},
        {kButtonRight, 0, kQelManipulateNone},
        {kButtonRight, kModAlt, kQelManipulateDolly},
        {kButtonRight, kModShift, kQelManipulateNone},
        {kButtonMiddle, 0, kQelManipulatePan},
        {kButtonMiddle, kModAlt, kQelManipulatePan},
        {kButtonMiddle, kModShift, kQelManipulateNone},
        {kButtonMiddle, kModControl, kQelManipulateNone},
        {kButtonLeft | kButtonRight, 0, kQelManipulateNone},
        {kButtonExtra1, 0, kQelManipulateNone},
    };
    for (const auto& c : cases) {
        viewport->HandleEvent(MouseEvent(kEventButtonDown, c.buttons, c.modifiers));
        EXPECT_EQ(manipulator->GetOperation(), c.operation) << c.buttons << " " << c.modifiers;
        EXPECT_EQ(viewport->IsNavigating(), c.operation != kQelManipulateNone);
        // Alt with the right button inverts the vertical direction until the release.
        EXPECT_EQ(manipulator->InvertY.Get<bool>(), c.buttons == kButtonRight && c.modifiers == kModAlt);
        viewport->HandleEvent(MouseEvent(kEventButtonUp, 0));
        EXPECT_EQ(manipulator->GetOperation(), kQelManipulateNone);
        EXPECT_FALSE(manipulator->InvertY.Get<bool>());
    }
}

TEST_F(ViewportInputTest, DragsWheelAndNavigationMoveTheCamera)
{
    OpenScene();
    QelVector4 position = CameraPosition();
    // A move without an operation does nothing; with one, it orbits.
    viewport->HandleEvent(MouseEvent(kEventMouseMove, 0, 0, 50, 24));
    EXPECT_LT((CameraPosition() - position).Length(), 1e-9);
    viewport->HandleEvent(MouseEvent(kEventButtonDown, kButtonLeft));
    viewport->HandleEvent(MouseEvent(kEventMouseMove, kButtonLeft, 0, 50, 24));
    viewport->HandleEvent(MouseEvent(kEventButtonUp, 0, 0, 50, 24));
    EXPECT_GT((CameraPosition() - position).Length(), 1.0);

    // One notch away from the user dollies towards the interest.
    position = CameraPosition();
    viewport->HandleEvent(MakeMouseEvent(kEventWheel, 0, 0, 32, 24, 1.0f));
    const QelVector4 closer = CameraPosition();
    EXPECT_GT((closer - position).Length(), 1.0);

    // Navigation records pan and dolly together.
    ViewerEvent nav;
    nav.kind = kEventNavigationBegin;
    nav.word[0].f = 10;
    nav.word[1].f = 10;
    viewport->HandleEvent(nav);
    EXPECT_EQ(manipulator->GetOperation(), kQelManipulatePanAndDolly);
    nav.kind = kEventNavigationDrag;
    nav.word[0].f = 30;
    nav.word[2].f = 5;
    viewport->HandleEvent(nav);
    nav.kind = kEventNavigationEnd;
    viewport->HandleEvent(nav);
    EXPECT_EQ(manipulator->GetOperation(), kQelManipulateNone);
    EXPECT_GT((CameraPosition() - closer).Length(), 1e-6);
}

TEST_F(ViewportInputTest, AResizeReachesTheRendererAndTheManipulator)
{
    OpenScene();
    viewport->HandleEvent(MakeWindowEvent(kEventResizeBegin, 1, 1));
    EXPECT_FALSE(renderer->IsReady());
    viewport->HandleEvent(MakeWindowEvent(kEventResizeEnd, 80, 30));
    EXPECT_TRUE(renderer->IsReady());
    EXPECT_EQ(renderer->GetWidth(), 80);
    EXPECT_EQ(renderer->GetHeight(), 30);
    EXPECT_EQ(manipulator->ViewportWidth.Get<float>(), 80.0f);
    EXPECT_EQ(manipulator->ViewportHeight.Get<float>(), 30.0f);
}

TEST_F(ViewportInputTest, RecordsBeforeTheRendererAreDropped)
{
    Open(false);
    ASSERT_TRUE(viewport->Load(nullptr));
    viewport->HandleEvent(KeyEvent(kKeySpace));
    EXPECT_FALSE(viewport->IsPlaying());
    viewport->HandleEvent(MouseEvent(kEventButtonDown, kButtonLeft));
    EXPECT_FALSE(viewport->IsNavigating());
}

} // namespace
