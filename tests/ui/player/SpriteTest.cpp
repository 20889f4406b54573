// Timelines played frame by frame from movies the tests write: display lists and their render
// nodes after each frame, frame navigation both ways, nested sprites, buttons and their states,
// and movie data that asks for impossible things.
#include "InteractiveListSupport.h"
#include "MovieTestSupport.h"

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ui/player/Button.h"
#include "ui/player/MovieMemoryParams.h"
#include "ui/player/PlaceObjectTag.h"
#include "ui/player/ShapeObject.h"
#include "ui/player/Sprite.h"
#include "ui/player/UserEventHandler.h"
#include "ui/render/core/TreeContainer.h"
#include "ui/render/core/TreeNodeData.h"
#include "ui/render/core/TreeRoot.h"

using namespace Vantorium;
using namespace Vantorium::Wqo;
using namespace SwfTest;

namespace {

// Frame 0 places shape 1 at depth 1; frame 1 adds it again at depth 2; frame 2 moves depth 1 and
// removes depth 2.
Bytes ThreeFrames()
{
    return Concat({RectangleShape(1, 2, 200, 100), PlaceObject2(1, 1), ShowFrame(), PlaceObject2(2, 1, 400, 0), ShowFrame(),
                   MoveObject2(1, 100, 0), RemoveObject2(2), ShowFrame(), End()});
}

void ExpectRenderMatchesList(DisplayObjContainer* c)
{
    auto* node = c->GetRenderContainer();
    ASSERT_NE(node, nullptr);
    const DisplayList& list = c->GetDisplayList();
    ASSERT_EQ(node->GetChildCount(), list.GetCount());
    for (size_t i = 0; i < list.GetCount(); ++i) EXPECT_EQ(node->GetChild(i), list.GetAt(i)->PeekRenderNode()) << i;
}

} // namespace

TEST_F(MovieTest, TheRootTimelinePlaysFrameByFrameAndWraps)
{
    MoviePtr movie = Play(ThreeFrames(), 3);
    ASSERT_TRUE(movie);
    Sprite* stage = movie->GetStage();
    ASSERT_NE(stage, nullptr);
    EXPECT_EQ(movie->GetRenderRoot()->GetChildCount(), 2u) << "the stage, then the top-most layer";
    EXPECT_EQ(movie->GetRenderRoot()->GetChild(0), stage->PeekRenderNode());
    const char* expected[] = {"1:1@0", "1:1@0 2:1@400", "1:1@100", "1:1@0", "1:1@0 2:1@400"};
    for (size_t f = 0; f < std::size(expected); ++f) {
        if (f) movie->Advance(0.1f, 2, false);
        EXPECT_EQ(ListOf(stage), expected[f]) << "frame " << f;
        EXPECT_EQ(stage->GetCurrentFrame(), f % 3);
        ExpectRenderMatchesList(stage);
    }
    EXPECT_TRUE(movie->Capture());
}

TEST_F(MovieTest, GotoFrameGoesBackAndForthKeepingObjectsThatStay)
{
    MoviePtr movie = Play(ThreeFrames(), 3);
    ASSERT_TRUE(movie);
    Sprite* stage = movie->GetStage();
    DisplayObject* first = stage->GetDisplayList().GetAtDepth(1);
    struct Step {
        uint32_t Target;
        uint32_t Frame;
        const char* List;
    };
    const Step steps[] = {{2, 2, "1:1@100"}, {0, 0, "1:1@0"}, {1, 1, "1:1@0 2:1@400"}, {9, 2, "1:1@100"},
                          {1, 1, "1:1@0 2:1@400"}, {1, 1, "1:1@0 2:1@400"}};
    for (const Step& s : steps) {
        stage->GotoFrame(s.Target);
        EXPECT_EQ(stage->GetCurrentFrame(), s.Frame) << s.Target;
        EXPECT_EQ(ListOf(stage), s.List) << s.Target;
        EXPECT_EQ(stage->GetDisplayList().GetAtDepth(1), first) << "placed in frame 0, never replaced";
        ExpectRenderMatchesList(stage);
    }
    EXPECT_EQ(stage->GetPlayState(), Sprite::State_Stopped);
    movie->Advance(0.1f, 2, false);
    EXPECT_EQ(stage->GetCurrentFrame(), 1u) << "stopped";
    // Sprites that are not movie clips are not moved by navigation.
    stage->SetStateFlag(DOState_MovieClip, false);
    stage->GotoFrame(0);
    EXPECT_EQ(stage->GetCurrentFrame(), 1u);
}

TEST_F(MovieTest, ReplacingACharacterAtADepthKeepsItsPlaceAndTransform)
{
    MoviePtr movie = Play(Concat({RectangleShape(1, 2, 200, 100), RectangleShape(2, 2, 50, 50), PlaceObject2(1, 1, 300, 0),
                                  ShowFrame(), MoveObject2(1, 300, 0, 2), ShowFrame(), End()}),
                          2);
    ASSERT_TRUE(movie);
    Sprite* stage = movie->GetStage();
    movie->Advance(0.1f, 2, false);
    EXPECT_EQ(ListOf(stage), "1:2@300");
    ExpectRenderMatchesList(stage);
    movie->Advance(0.1f, 2, false);
    EXPECT_EQ(ListOf(stage), "1:1@300") << "back to frame 0 makes the first character again";
}

TEST_F(MovieTest, NestedSpritesPlayTheirOwnTimelines)
{
    const Bytes inner = Concat({PlaceObject2(1, 1), ShowFrame(), MoveObject2(1, 50, 0), ShowFrame(), End()});
    MoviePtr movie = Play(Concat({RectangleShape(1, 2, 200, 100), DefineSprite(5, 2, inner), PlaceObject2(3, 5, 20, 0),
                                  ShowFrame(), End()}));
    ASSERT_TRUE(movie);
    DisplayObject* child = movie->GetStage()->GetDisplayList().GetAtDepth(3);
    ASSERT_NE(child, nullptr);
    ASSERT_TRUE(child->IsSprite());
    auto* sprite = static_cast<Sprite*>(child);
    EXPECT_EQ(ListOf(sprite), "1:1@0");
    movie->Advance(0.1f, 2, false);
    EXPECT_EQ(sprite->GetCurrentFrame(), 1u);
    EXPECT_EQ(ListOf(sprite), "1:1@50");
    movie->Advance(0.1f, 2, false);
    EXPECT_EQ(ListOf(sprite), "1:1@0");
    ExpectRenderMatchesList(sprite);
    EXPECT_EQ(sprite->GetParent(), movie->GetStage());
}

TEST_F(MovieTest, ClipLayersMaskTheDepthsTheyCover)
{
    MoviePtr movie = Play(Concat({RectangleShape(1, 2, 200, 100), PlaceClip(1, 1, 3), PlaceObject2(2, 1), PlaceObject2(3, 1),
                                  PlaceObject2(4, 1), ShowFrame(), RemoveObject2(1), ShowFrame(), End()}),
                          2);
    ASSERT_TRUE(movie);
    Sprite* stage = movie->GetStage();
    DisplayList& list = stage->GetDisplayList();
    auto* node = stage->GetRenderContainer();
    ASSERT_EQ(stage->GetClipGroupCount(), 1u);
    ASSERT_EQ(node->GetChildCount(), 2u) << "the clip's group, then depth 4";
    auto* group = static_cast<Render::TreeContainer*>(node->GetChild(0));
    EXPECT_EQ(group->GetMaskNode(), list.GetAtDepth(1)->PeekRenderNode());
    ASSERT_EQ(group->GetChildCount(), 2u);
    EXPECT_EQ(group->GetChild(0), list.GetAtDepth(2)->PeekRenderNode());
    EXPECT_EQ(group->GetChild(1), list.GetAtDepth(3)->PeekRenderNode());
    EXPECT_EQ(node->GetChild(1), list.GetAtDepth(4)->PeekRenderNode());
    EXPECT_EQ(movie->GetTopMostEntity(50, 50), stage) << "a clip layer is not hit, what it covers is";

    movie->Advance(0.1f, 2, false);
    EXPECT_EQ(stage->GetClipGroupCount(), 0u);
    ExpectRenderMatchesList(stage);
    movie->Advance(0.1f, 2, false);
    EXPECT_EQ(stage->GetClipGroupCount(), 1u) << "back at the first frame";
    EXPECT_EQ(node->GetChildCount(), 2u);
}

namespace {

// The container's render children by depth, a clip's group as [clip: what it masks], a child
// masked by a sibling as child/mask.
std::string ClipLayoutOf(DisplayObjContainer* c)
{
    const DisplayList& list = c->GetDisplayList();
    const auto depthOf = [&](const Render::TreeNode* n) {
        for (size_t i = 0; i < list.GetCount(); ++i)
            if (list.GetAt(i)->PeekRenderNode() == n) return std::to_string(list.GetAt(i)->GetDepth());
        return std::string("?");
    };
    std::string out;
    const auto describe = [&](const auto& self, const Render::TreeContainer* node) -> void {
        for (size_t i = 0; i < node->GetChildCount(); ++i) {
            const Render::TreeNode* child = node->GetChild(i);
            if (!out.empty() && out.back() != '[') out += ' ';
            const Render::TreeNode* mask = child->GetMaskNode();
            const std::string depth = depthOf(child);
            if (mask && depth == "?") {
                out += '[' + depthOf(mask) + ':';
                self(self, static_cast<const Render::TreeContainer*>(child));
                out += ']';
            } else {
                out += depth;
                if (mask) out += '/' + depthOf(mask);
            }
        }
    };
    describe(describe, c->GetRenderContainer());
    return out;
}

} // namespace

TEST_F(MovieTest, PlacementsUnderClipLayersAreLaidOutOncePerFrame)
{
    // Frame 0 holds a clip at depth 10 over depths up to 20; frame 1 places the case's depths.
    struct Case {
        const char* Name;
        Bytes Clips;
        std::vector<uint16_t> Placed;
        const char* Layout;
    };
    const Case cases[] = {
        {"before the clip", PlaceClip(10, 1, 20), {5}, "5 [10:]"},
        {"inside its range", PlaceClip(10, 1, 20), {11, 15, 20}, "[10: 11 15 20]"},
        {"after its range", PlaceClip(10, 1, 20), {21, 30}, "[10:] 21 30"},
        {"on every side", PlaceClip(10, 1, 20), {30, 5, 15}, "5 [10: 15] 30"},
        {"a clip naming no later object", PlaceClip(10, 1, 65535), {5, 11, 400}, "5 [10: 11 400]"},
        {"nested clips", Concat({PlaceClip(10, 1, 20), PlaceClip(12, 1, 14)}), {11, 13, 15, 25},
         "[10: 11 [12: 13] 15] 25"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Bytes placed;
        for (uint16_t d : c.Placed) placed = Concat({placed, PlaceObject2(d, 1)});
        MoviePtr movie = Play(Concat({RectangleShape(1, 2, 200, 100), c.Clips, ShowFrame(), placed, ShowFrame(), End()}), 2);
        ASSERT_TRUE(movie);
        Sprite* stage = movie->GetStage();
        const uint32_t before = stage->GetClipLayoutCount();
        movie->Advance(0.1f, 2, false);
        EXPECT_EQ(ClipLayoutOf(stage), c.Layout);
        EXPECT_EQ(stage->GetClipLayoutCount() - before, 1u) << "one layout for the frame's placements";
    }
}

TEST_F(MovieTest, ScriptChangesUnderClipLayersAreLaidOutOnceBeforeTheyAreRead)
{
    // A clip at depth 10 over depths up to 20 above 11 and 15; 25 lies past it, 30 is an empty
    // sprite. The list reads 10 11 15 25 30; script children have no depth (-1).
    const Bytes tags = Concat({RectangleShape(1, 2, 200, 100), DefineSprite(5, 1, Concat({ShowFrame(), End()})),
                               PlaceClip(10, 1, 20), PlaceObject2(11, 1), PlaceObject2(15, 1), PlaceObject2(25, 1),
                               PlaceObject2(30, 5), ShowFrame(), End()});
    struct Case {
        const char* Name;
        std::function<void(Sprite*)> Change;
        const char* Layout;
    };
    const auto made = [](Sprite* stage) { return Ptr<DisplayObject>::Adopt(stage->CreateCharacter(1)); };
    const auto at = [](Sprite* stage, int32_t depth) { return stage->GetDisplayList().GetAtDepth(depth); };
    const Case cases[] = {
        {"an add on top", [&](Sprite* s) { s->AddChildAt(made(s).Get(), 5); }, "[10: 11 15] 25 30 -1"},
        {"an add between masked children", [&](Sprite* s) { s->AddChildAt(made(s).Get(), 2); },
         "[10: 11] -1 15 25 30"},
        {"a masked child removed", [&](Sprite* s) { s->RemoveChildAt(1); }, "[10: 15] 25 30"},
        {"the clip layer removed", [&](Sprite* s) { s->RemoveChildAt(0); }, "11 15 25 30"},
        {"the clip layer removed and added back on top",
         [&](Sprite* s) {
             Ptr<DisplayObject> clip = at(s, 10);
             s->RemoveChildAt(0);
             s->AddChildAt(clip.Get(), 4);
         },
         "11 15 25 30 -1"},
        {"a masked child swapped with one past the clip", [&](Sprite* s) { s->SwapChildren(1, 3); }, "[10:] 25 15 11 30"},
        {"a child moved under the clip", [&](Sprite* s) { s->AddChildAt(at(s, 25), 1); }, "[10:] -1 11 15 30"},
        {"a masked child moved into another container",
         [&](Sprite* s) { static_cast<DisplayObjContainer*>(at(s, 30))->AddChildAt(at(s, 11), 0); }, "[10: 15] 25 30"},
        {"many adds and removes",
         [&](Sprite* s) {
             for (int i = 0; i < 1000; ++i) s->AddChildAt(made(s).Get(), 3);
             for (int i = 0; i < 999; ++i) s->RemoveChildAt(3);
         },
         "[10: 11 15] -1 25 30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        MoviePtr movie = Play(tags);
        ASSERT_TRUE(movie);
        Sprite* stage = movie->GetStage();
        ASSERT_EQ(ClipLayoutOf(stage), "[10: 11 15] 25 30");
        const uint32_t before = stage->GetClipLayoutCount();
        c.Change(stage);
        EXPECT_LE(stage->GetClipLayoutCount() - before, 1u) << "the changes wait for a reader";
        EXPECT_EQ(ClipLayoutOf(stage), c.Layout) << "reading the node lays it out";
        EXPECT_EQ(stage->GetClipLayoutCount() - before, 1u);
        movie->Advance(0.1f, 2, false);
        EXPECT_EQ(stage->GetClipLayoutCount() - before, 1u) << "nothing changed since the read";
        // Every child's node has one parent, the container or a group of its own list.
        stage->VisitDescendants([&](DisplayObject* child) {
            const Render::TreeNode* parent = child->PeekRenderNode() ? child->PeekRenderNode()->GetParentNode() : nullptr;
            bool found = false;
            for (const Render::TreeNode* p = parent; p && !found; p = p->GetParentNode())
                found = p == child->GetParent()->PeekRenderNode();
            EXPECT_TRUE(found) << "depth " << child->GetDepth();
            return true;
        });
    }

    // A mask let go while a script's clip layer waits for its layout goes back once.
    {
        MoviePtr movie = Play(Concat({RectangleShape(1, 2, 200, 100), PlaceObject2(1, 1), PlaceObject2(2, 1), ShowFrame(), End()}));
        ASSERT_TRUE(movie);
        Sprite* stage = movie->GetStage();
        at(stage, 1)->SetMask(at(stage, 2));
        Ptr<DisplayObject> clip = made(stage);
        clip->SetClipDepth(5);
        stage->AddChildAt(clip.Get(), 2);
        at(stage, 1)->SetMask(nullptr);
        EXPECT_EQ(ClipLayoutOf(stage), "1 2 -1");
    }

    // Without a reader the frame's advance lays the changes out, once.
    MoviePtr movie = Play(tags);
    ASSERT_TRUE(movie);
    Sprite* stage = movie->GetStage();
    const uint32_t before = stage->GetClipLayoutCount();
    for (int i = 0; i < 1000; ++i) stage->AddChildAt(made(stage).Get(), 1);
    EXPECT_EQ(stage->GetClipLayoutCount(), before);
    movie->Advance(0.1f, 2, false);
    EXPECT_EQ(stage->GetClipLayoutCount() - before, 1u);
    const std::string layout = ClipLayoutOf(stage);
    EXPECT_EQ(layout.substr(0, 6), "[10:] ");
    EXPECT_EQ(layout.substr(layout.size() - 14), "-1 11 15 25 30");
}

namespace {

// What is unsound in the render tree under the movie's root: a node held twice (as a child or
// as a mask) or one whose parent link names another holder. Empty when every node has one place.
std::string RenderTreeFaults(MovieImpl* movie, DisplayObjContainer* stage)
{
    std::map<const Render::TreeNode*, std::string> names;
    stage->VisitDescendants([&](DisplayObject* o) {
        if (o->PeekRenderNode()) names[o->PeekRenderNode()] = "depth " + std::to_string(o->GetDepth());
        return true;
    });
    const auto name = [&](const Render::TreeNode* n) {
        const auto it = names.find(n);
        return it == names.end() ? std::string("a group") : it->second;
    };
    std::map<const Render::TreeNode*, int> held;
    std::string faults;
    const auto walk = [&](const auto& self, const Render::TreeNode* holder, const Render::TreeNode* node) -> void {
        if (node->GetParentNode() != holder) faults += name(node) + " links to another parent; ";
        if (++held[node] > 1) {
            faults += name(node) + " held twice; ";
            return;
        }
        if (const Render::TreeNode* mask = node->GetMaskNode()) self(self, node, mask);
        const uint16_t type = node->GetData()->Type;
        if (type != Render::TreeNode::Type_Container && type != Render::TreeNode::Type_Root) return;
        const auto* c = static_cast<const Render::TreeContainer*>(node);
        for (size_t i = 0; i < c->GetChildCount(); ++i) self(self, node, c->GetChild(i));
    };
    walk(walk, nullptr, movie->GetRenderRoot());
    return faults;
}

} // namespace

TEST_F(MovieTest, ObjectsUnderClipLayersLiftedOrMadeMasksKeepOnePlaceInTheRenderTree)
{
    // A clip at depth 10 over depths up to 20 above 11 and 15; 25 and 30 lie past it.
    const Bytes tags = Concat({RectangleShape(1, 2, 200, 100), PlaceClip(10, 1, 20), PlaceObject2(11, 1), PlaceObject2(15, 1),
                               PlaceObject2(25, 1), PlaceObject2(30, 1), ShowFrame(), End()});
    struct Step {
        std::function<void(MovieImpl*, Sprite*)> Change;
        const char* Layout;
    };
    struct Case {
        const char* Name;
        std::vector<Step> Steps;
    };
    const auto at = [](Sprite* stage, int32_t depth) { return stage->GetDisplayList().GetAtDepth(depth); };
    const auto lift = [&](int32_t depth) {
        return [=](MovieImpl* m, Sprite* s) { EXPECT_TRUE(m->AddTopmostLevelCharacter(at(s, depth))); };
    };
    const auto putBack = [&](int32_t depth) {
        return [=](MovieImpl* m, Sprite* s) { EXPECT_TRUE(m->RemoveTopmostLevelCharacter(at(s, depth))); };
    };
    const auto maskOf = [&](int32_t owner) { return [=](MovieImpl*, Sprite* s) { at(s, owner)->SetMask(at(s, 11)); }; };
    const auto release = [&](int32_t owner) { return [=](MovieImpl*, Sprite* s) { at(s, owner)->SetMask(nullptr); }; };
    const auto removeClip = [](MovieImpl*, Sprite* s) { s->RemoveChildAt(0); };
    const Case cases[] = {
        {"lifted to the top-most layer and put back", {{lift(11), "[10: 15] 25 30"}, {putBack(11), "[10: 11 15] 25 30"}}},
        {"lifted, its clip layer removed, put back",
         {{lift(11), "[10: 15] 25 30"}, {removeClip, "15 25 30"}, {putBack(11), "11 15 25 30"}}},
        {"the clip layer lifted and put back", {{lift(10), "11 15 25 30"}, {putBack(10), "[10: 11 15] 25 30"}}},
        {"the mask of a sibling past the clip, released", {{maskOf(25), "[10: 15] 25/11 30"}, {release(25), "[10: 11 15] 25 30"}}},
        {"the mask of a sibling under the same clip, released",
         {{maskOf(15), "[10: 15/11] 25 30"}, {release(15), "[10: 11 15] 25 30"}}},
        {"a mask whose clip layer is removed, released",
         {{maskOf(25), "[10: 15] 25/11 30"}, {removeClip, "15 25/11 30"}, {release(25), "11 15 25 30"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        MoviePtr movie = Play(tags);
        ASSERT_TRUE(movie);
        Sprite* stage = movie->GetStage();
        ASSERT_EQ(ClipLayoutOf(stage), "[10: 11 15] 25 30");
        for (size_t i = 0; i < c.Steps.size(); ++i) {
            SCOPED_TRACE(i);
            c.Steps[i].Change(movie.Get(), stage);
            EXPECT_EQ(RenderTreeFaults(movie.Get(), stage), "") << "before the layout is read";
            EXPECT_EQ(ClipLayoutOf(stage), c.Steps[i].Layout);
            EXPECT_EQ(RenderTreeFaults(movie.Get(), stage), "");
        }
        movie->Advance(0.1f, 2, false);
        EXPECT_EQ(RenderTreeFaults(movie.Get(), stage), "") << "after a frame";
    }
}

TEST_F(MovieTest, HostileDisplayListTagsNeverBreakTheTimeline)
{
    struct Case {
        const char* Name;
        Bytes Tags;
        const char* List;
    };
    const Bytes shape = RectangleShape(1, 2, 200, 100);
    const Case cases[] = {
        {"an unknown character", Concat({PlaceObject2(1, 77), ShowFrame(), End()}), ""},
        {"a depth placed twice", Concat({shape, PlaceObject2(1, 1), PlaceObject2(1, 1, 500, 0), ShowFrame(), End()}), "1:1@0"},
        {"removing an empty depth", Concat({shape, RemoveObject2(9), PlaceObject2(1, 1), ShowFrame(), End()}), "1:1@0"},
        {"moving an empty depth", Concat({shape, MoveObject2(4, 10, 10), ShowFrame(), End()}), ""},
        {"the top depth", Concat({shape, PlaceObject2(65535, 1), PlaceObject2(0, 1), ShowFrame(), End()}), "0:1@0 65535:1@0"},
        {"a sprite inside itself", Concat({DefineSprite(5, 1, Concat({PlaceObject2(1, 5), ShowFrame(), End()})), PlaceObject2(1, 5), ShowFrame(), End()}),
         "1:5@0"},
        {"two sprites inside each other",
         Concat({DefineSprite(5, 1, Concat({PlaceObject2(1, 6), ShowFrame(), End()})),
                 DefineSprite(6, 1, Concat({PlaceObject2(1, 5), ShowFrame(), End()})), PlaceObject2(1, 5), ShowFrame(), End()}),
         "1:5@0"},
        {"clip layers that overlap or cover nothing",
         Concat({shape, PlaceClip(1, 1, 65535), PlaceClip(2, 1, 1), PlaceObject2(3, 1), RemoveObject2(2), ShowFrame(), End()}),
         "1:1@0 3:1@0"},
        {"a broken place tag", Concat({shape, Tag(26, {0x06, 0x01}), PlaceObject2(2, 1), ShowFrame(), End()}), "2:1@0"},
    };
    for (const Case& c : cases) {
        MoviePtr movie = Play(c.Tags);
        ASSERT_TRUE(movie) << c.Name;
        EXPECT_EQ(ListOf(movie->GetStage()), c.List) << c.Name;
        for (int i = 0; i < 3; ++i) movie->Advance(0.1f, 2, false);
        EXPECT_EQ(ListOf(movie->GetStage()), c.List) << c.Name;
    }
}

TEST_F(MovieTest, ADeepChainOfSpritesStopsAtTheNestingLimit)
{
    // Sprite n places sprite n + 1, a hundred deep.
    Bytes tags;
    for (uint16_t id = 100; id < 200; ++id) tags = Concat({tags, DefineSprite(id, 1, Concat({PlaceObject2(1, id + 1), ShowFrame(), End()}))});
    MoviePtr movie = Play(Concat({tags, PlaceObject2(1, 100), ShowFrame(), End()}));
    ASSERT_TRUE(movie);
    unsigned depth = 0;
    DisplayObjContainer* c = movie->GetStage();
    while (c->GetDisplayList().GetCount()) {
        c = static_cast<DisplayObjContainer*>(c->GetDisplayList().GetAt(0));
        ++depth;
    }
    EXPECT_EQ(depth, DisplayObjContainer::kMaxNesting - 1);
}

TEST_F(MovieTest, ButtonsBuildTheirStatesAndShowThem)
{
    MoviePtr movie = Play(Concat({RectangleShape(1, 2, 200, 100), RectangleShape(2, 2, 300, 100), RectangleShape(3, 2, 400, 100),
                                  DefineButton2(7, {{1, 1, 1}, {2, 2, 1}, {4, 3, 1}, {8, 1, 1}, {3, 3, 2}}),
                                  PlaceObject2(1, 7, 1000, 1000), ShowFrame(), End()}));
    ASSERT_TRUE(movie);
    DisplayObject* object = movie->GetStage()->GetDisplayList().GetAtDepth(1);
    ASSERT_NE(object, nullptr);
    ASSERT_EQ(object->GetObjectType(), DisplayObjectBase::Type_Button);
    auto* button = static_cast<Button*>(object);
    const size_t counts[] = {2, 2, 1, 1};
    for (unsigned s = 0; s < Button::StateCount; ++s) EXPECT_EQ(button->GetStateObjectCount(Button::StateIndex(s)), counts[s]) << s;
    EXPECT_EQ(button->GetStateNode(Button::State_HitTest), nullptr);
    EXPECT_EQ(button->GetStateObject(Button::State_Up, 1)->GetId(), 3u) << "records sorted by depth";

    auto* node = static_cast<Render::TreeContainer*>(button->PeekRenderNode());
    ASSERT_NE(node, nullptr);
    struct Code {
        int Code;
        Button::StateIndex State;
    };
    for (const Code& c : {Code{1, Button::State_Down}, Code{2, Button::State_Over}, Code{0, Button::State_Up}, Code{7, Button::State_Up}}) {
        button->SetStateByCode(c.Code);
        EXPECT_EQ(button->GetState(), c.State) << c.Code;
        ASSERT_EQ(node->GetChildCount(), 1u);
        EXPECT_EQ(node->GetChild(0), button->GetStateNode(c.State)) << c.Code;
    }

    // The pointer drives the states through the hit-test record (shape 1: 200 x 100 twips).
    movie->SetViewport(Viewport(550, 400));
    struct Input {
        int32_t Type;
        float X, Y;
        Button::StateIndex State;
    };
    const Input inputs[] = {
        {MovieImpl::Event_MouseMove, 55, 52, Button::State_Over}, {MovieImpl::Event_MouseDown, 55, 52, Button::State_Down},
        {MovieImpl::Event_MouseMove, 10, 10, Button::State_Up},   {MovieImpl::Event_MouseMove, 56, 51, Button::State_Down},
        {MovieImpl::Event_MouseUp, 56, 51, Button::State_Over},   {MovieImpl::Event_MouseMove, 300, 300, Button::State_Up},
    };
    for (const Input& in : inputs) {
        MovieImpl::Event e;
        e.Type = in.Type;
        e.X = in.X;
        e.Y = in.Y;
        EXPECT_TRUE(movie->HandleEvent(e));
        EXPECT_EQ(button->GetState(), in.State) << in.Type << " at " << in.X << "," << in.Y;
    }
    EXPECT_TRUE(movie->HitTest(55, 52, 3, 0));
    EXPECT_FALSE(movie->HitTest(300, 300, 3, 0));

    // The hand shows over the button; a second pointer is not taken while the count is 1.
    struct Cursors : UserEventHandler {
        void HandleEvent(MovieImpl*, const Event& e) override { Seen.push_back({e.Code, e.MouseIndex, e.CursorType}); }
        std::vector<std::array<uint32_t, 3>> Seen;
    };
    auto cursors = Ptr<Cursors>::Adopt(new Cursors());
    movie->GetStateBag().SetState(StateBag::State_UserEventHandler, cursors.Get());
    MovieImpl::Event e;
    e.Type = MovieImpl::Event_MouseMove;
    e.X = 55, e.Y = 52;
    movie->HandleEvent(e);
    e.X = 300;
    movie->HandleEvent(e);
    e.MouseIndex = 1;
    e.X = 55;
    EXPECT_FALSE(movie->HandleEvent(e));
    movie->SetMouseCursorCount(9);
    EXPECT_EQ(movie->GetMouseCursorCount(), MovieImpl::kMaxControllers);
    EXPECT_TRUE(movie->HandleEvent(e));
    const std::vector<std::array<uint32_t, 3>> expected = {{23, 0, 1}, {23, 0, 0}, {23, 1, 1}};
    EXPECT_EQ(cursors->Seen, expected);

    // A cursor a script asked for stays over the button; back on auto the pointer chooses again.
    cursors->Seen.clear();
    movie->SetMouseCursorType(0, 2);
    e.MouseIndex = 0;
    e.X = 55;
    movie->HandleEvent(e);
    EXPECT_EQ(movie->GetMouseState(0).CursorType, 2u);
    EXPECT_TRUE(cursors->Seen.empty());
    movie->SetMouseCursorType(0, MovieImpl::Cursor_Auto);
    e.X = 56;
    movie->HandleEvent(e);
    EXPECT_EQ(cursors->Seen, (std::vector<std::array<uint32_t, 3>>{{23, 0, 1}}));
    movie->GetStateBag().SetState(StateBag::State_UserEventHandler, nullptr);
}

TEST_F(MovieTest, ButtonRecordsAndTheirStateChildrenAreChargedToTheMemoryBudget)
{
    MovieMemoryParams params = MovieMemoryParams::Defaults();
    params.MemoryBudget = 1 << 20;
    TheLoader->SetMemoryParams(params);
    // A few bytes a record in the file, over a kilobyte a child in each state once made.
    struct Case {
        const char* Name;
        size_t Records;
        uint8_t States;
        bool Made;
    };
    const Case cases[] = {
        {"a hundred records in one state", 100, 1, true},
        {"a hundred records in every state", 100, 15, true},
        {"five thousand records in one state", 5000, 1, false},
        {"two thousand records in every state", 2000, 15, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        {
            std::lock_guard<std::mutex> guard(Log->Mutex);
            Log->Messages.clear();
        }
        std::vector<ButtonRecordDesc> records(c.Records, ButtonRecordDesc{c.States, 1, 1});
        MoviePtr movie = Play(Concat({RectangleShape(1, 2, 200, 100), DefineButton2(7, records), PlaceObject2(1, 7),
                                      PlaceObject2(2, 1), ShowFrame(), End()}));
        ASSERT_TRUE(movie) << Log->All();
        const DisplayList& list = movie->GetStage()->GetDisplayList();
        ASSERT_NE(list.GetAtDepth(2), nullptr) << "the movie goes on";
        DisplayObject* button = list.GetAtDepth(1);
        EXPECT_EQ(button != nullptr, c.Made);
        if (button) EXPECT_EQ(static_cast<Button*>(button)->GetStateObjectCount(Button::State_Up), c.Records);
        EXPECT_EQ(Log->Has("Button 7 in file movie.swf needs"), !c.Made) << Log->All();
        EXPECT_EQ(Log->Has("past the movie memory budget of 1048576 bytes"), !c.Made) << Log->All();
    }
}

TEST_F(MovieTest, SpritesInsideButtonStatesPlay)
{
    const Bytes inner = Concat({PlaceObject2(1, 1), ShowFrame(), MoveObject2(1, 50, 0), ShowFrame(), End()});
    MoviePtr movie = Play(Concat({RectangleShape(1, 2, 200, 100), DefineSprite(5, 2, inner), DefineButton2(7, {{1, 5, 1}, {8, 1, 1}}),
                                  PlaceObject2(1, 7), ShowFrame(), End()}));
    ASSERT_TRUE(movie);
    auto* button = static_cast<Button*>(movie->GetStage()->GetDisplayList().GetAtDepth(1));
    ASSERT_NE(button, nullptr);
    ASSERT_EQ(button->GetStateObjectCount(Button::State_Up), 1u);
    auto* sprite = static_cast<Sprite*>(button->GetStateObject(Button::State_Up, 0));
    ASSERT_TRUE(sprite->IsSprite());
    EXPECT_EQ(sprite->GetParent(), button);
    movie->Advance(0.1f, 2, false);
    EXPECT_EQ(sprite->GetCurrentFrame(), 1u);
    EXPECT_EQ(ListOf(sprite), "1:1@50");
}

TEST_F(MovieTest, TimelineChildrenPlacedInAnyOrderStaySortedAndFoundByDepth)
{
    struct Case {
        const char* Name;
        std::vector<uint16_t> Depths;
        std::vector<uint16_t> Removed;
    };
    const Case cases[] = {
        {"rising", {1, 2, 3, 4, 5}, {}},
        {"falling", {9, 7, 5, 3, 1}, {}},
        {"scrambled with the extremes", {300, 0, 65535, 2, 299, 1}, {}},
        {"placed twice", {4, 2, 4, 2, 6}, {}},
        {"removed inside and at the ends", {5, 1, 3, 7, 9}, {1, 5, 9, 8}},
        {"all removed, then placed again", {2, 1}, {1, 2}},
    };
    for (const Case& c : cases) {
        Bytes tags = RectangleShape(1, 2, 200, 100);
        for (uint16_t d : c.Depths) tags = Concat({tags, PlaceObject2(d, 1)});
        for (uint16_t d : c.Removed) tags = Concat({tags, RemoveObject2(d)});
        if (c.Removed.size() && c.Removed.size() >= c.Depths.size()) tags = Concat({tags, PlaceObject2(3, 1)});
        MoviePtr movie = Play(Concat({tags, ShowFrame(), End()}));
        ASSERT_TRUE(movie) << c.Name;
        Sprite* stage = movie->GetStage();
        std::vector<uint16_t> want(c.Depths);
        std::sort(want.begin(), want.end());
        want.erase(std::unique(want.begin(), want.end()), want.end());
        for (uint16_t d : c.Removed) want.erase(std::remove(want.begin(), want.end(), d), want.end());
        if (want.empty()) want = {3};
        std::string list;
        for (uint16_t d : want) list += (list.empty() ? "" : " ") + std::to_string(d) + ":1@0";
        EXPECT_EQ(ListOf(stage), list) << c.Name;
        const DisplayList& children = stage->GetDisplayList();
        for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(children.FindDepth(want[i]), intptr_t(i)) << c.Name << " " << want[i];
        for (uint16_t d : c.Removed) EXPECT_EQ(children.FindDepth(d), -1) << c.Name << " " << d;
        EXPECT_EQ(children.FindDepth(12345), -1) << c.Name;
        ExpectRenderMatchesList(stage);
    }

    // Out of depth order after a swap, lookups still find every child.
    MoviePtr movie = Play(Concat({RectangleShape(1, 2, 200, 100), PlaceObject2(1, 1), PlaceObject2(2, 1), PlaceObject2(3, 1),
                                  ShowFrame(), End()}));
    ASSERT_TRUE(movie);
    Sprite* stage = movie->GetStage();
    ASSERT_TRUE(stage->SwapChildren(0, 2));
    for (int32_t d = 1; d <= 3; ++d) EXPECT_EQ(stage->GetDisplayList().FindDepth(d), intptr_t(3 - d)) << d;
    // Placing after the swap lands after every child of a lower or equal depth, as it always did.
    PlaceObjectTag tag;
    tag.Flags = PlaceObjectTag::Has_Character;
    tag.Depth = 2;
    tag.CharacterId = 1;
    stage->RemoveTimelineObject(2);
    ASSERT_NE(stage->PlaceTimelineObject(tag, 0), nullptr);
    EXPECT_EQ(ListOf(stage), "3:1@0 1:1@0 2:1@0");
    EXPECT_EQ(stage->GetDisplayList().FindDepth(2), 2);
}

TEST_F(MovieTest, DisplayListInsertRemoveSwapAndFindByName)
{
    MoviePtr movie = Play(Concat({RectangleShape(1, 2, 200, 100), PlaceNamed(1, 1, "a"), PlaceNamed(2, 1, "b", 20), PlaceNamed(3, 1, "c", 40),
                                  ShowFrame(), End()}));
    ASSERT_TRUE(movie);
    Sprite* stage = movie->GetStage();
    DisplayList& list = stage->GetDisplayList();
    ASSERT_EQ(list.GetCount(), 3u);
    ASStringManager& strings = movie->GetStringManager();
    auto name = [&](const char* text) {
        ASString n(strings.GetEmptyStringNode());
        n.AssignNode(strings.CreateStringNode(text));
        return n;
    };
    struct Lookup {
        const char* Name;
        bool CaseSensitive;
        intptr_t Index;
    };
    for (const Lookup& l : {Lookup{"b", true, 1}, Lookup{"B", true, -1}, Lookup{"B", false, 1}, Lookup{"c", true, 2}, Lookup{"zz", false, -1}, Lookup{"", true, -1}}) {
        DisplayObject* found = list.FindByName(name(l.Name), l.CaseSensitive);
        EXPECT_EQ(found ? list.Find(found) : -1, l.Index) << l.Name;
    }
    EXPECT_EQ(list.Find(nullptr), -1);

    EXPECT_TRUE(stage->SwapChildren(0, 2));
    EXPECT_EQ(ListOf(stage), "3:1@40 2:1@20 1:1@0");
    ExpectRenderMatchesList(stage);
    EXPECT_TRUE(stage->SwapChildren(1, 1));
    EXPECT_FALSE(stage->SwapChildren(0, 3));
    list.GetAt(0)->SetStateFlag(DOState_TopmostLevel);
    EXPECT_FALSE(stage->SwapChildren(0, 1)) << "top-most objects are not swapped";
    list.GetAt(0)->SetStateFlag(DOState_TopmostLevel, false);

    Ptr<DisplayObject> moved = list.GetAt(2);
    EXPECT_TRUE(stage->RemoveChildAt(1));
    EXPECT_EQ(ListOf(stage), "3:1@40 1:1@0");
    EXPECT_TRUE(stage->AddChildAt(moved.Get(), 0));
    EXPECT_EQ(ListOf(stage), "-1:1@0 3:1@40") << "re-added by position, without a depth";
    ExpectRenderMatchesList(stage);
    EXPECT_FALSE(stage->AddChildAt(stage, 0)) << "a container cannot hold itself";
    EXPECT_FALSE(stage->RemoveChildAt(5));
    EXPECT_TRUE(stage->Contains(moved.Get()));

    // A top-most object draws in the movie's top layer; its siblings keep their nodes in order.
    auto* layer = static_cast<Render::TreeContainer*>(movie->GetRenderRoot()->GetChild(1));
    stage->SetMatrix(Render::Matrix2x4::Translation(100, 0));
    EXPECT_TRUE(movie->AddTopmostLevelCharacter(list.GetAt(0)));
    EXPECT_FALSE(movie->AddTopmostLevelCharacter(list.GetAt(0)));
    EXPECT_EQ(list.GetAt(0)->PeekRenderNode()->GetData()->GetMatrix2D().Tx(), list.GetAt(0)->GetMatrix().Tx() + 100)
        << "drawn on the top layer with its parents' transforms";
    ASSERT_EQ(layer->GetChildCount(), 1u);
    EXPECT_EQ(layer->GetChild(0), list.GetAt(0)->PeekRenderNode());
    EXPECT_EQ(stage->GetRenderContainer()->GetChildCount(), 1u);
    EXPECT_TRUE(stage->RemoveChildAt(1));
    EXPECT_EQ(stage->GetRenderContainer()->GetChildCount(), 0u);
    EXPECT_TRUE(movie->RemoveTopmostLevelObject(list.GetAt(0)));
    EXPECT_EQ(layer->GetChildCount(), 0u);
    EXPECT_EQ(list.GetAt(0)->PeekRenderNode()->GetData()->GetMatrix2D().Tx(), list.GetAt(0)->GetMatrix().Tx());
    ExpectRenderMatchesList(stage);
    EXPECT_TRUE(movie->AddTopmostLevelCharacter(list.GetAt(0)));
    EXPECT_TRUE(stage->RemoveChildAt(0));
    EXPECT_EQ(movie->GetTopmostLevelCount(), 0u) << "leaving the display list ends it";
    EXPECT_EQ(layer->GetChildCount(), 0u);
}

TEST_F(MovieTest, ChildrenAddedAndRemovedAnywhereKeepTheirIndicesNodesAndListOrder)
{
    // Sprite 10 is empty; shape 1 is a child that takes no input.
    MoviePtr movie = Play(Concat({RectangleShape(1, 2, 20, 20), DefineSprite(10, 1, Concat({ShowFrame(), End()})), ShowFrame(), End()}));
    ASSERT_TRUE(movie);
    Sprite* stage = movie->GetStage();
    const DisplayList& list = stage->GetDisplayList();
    ASSERT_EQ(list.GetCount(), 0u);
    std::vector<Ptr<DisplayObject>> pool;
    for (int i = 0; i < 48; ++i) {
        pool.push_back(Ptr<DisplayObject>::Adopt(stage->CreateCharacter(i % 5 == 4 ? 1 : 10)));
        ASSERT_TRUE(pool.back());
        ASStringManager& strings = movie->GetStringManager();
        ASString name(strings.GetEmptyStringNode());
        name.AssignNode(strings.CreateStringNode(("o" + std::to_string(i)).c_str()));
        pool.back()->SetName(name);
    }
    // Runs of adds and removals at both ends and inside, moves and swaps, against a plain vector.
    std::vector<DisplayObject*> model;
    uint32_t seed = 12345;
    auto next = [&](size_t bound) {
        seed = seed * 1103515245u + 12345u;
        return bound ? size_t((seed >> 8) % bound) : 0;
    };
    enum Op { AddEnd, AddFront, AddInside, RemoveFront, RemoveEnd, RemoveInside, Move, Swap };
    // Phases: grow mostly at the front, shrink mostly from the front, then mixed.
    const std::vector<std::vector<Op>> phases = {{AddFront, AddFront, AddEnd, AddInside},
                                                  {RemoveFront, RemoveFront, RemoveEnd, AddEnd, Move},
                                                  {AddEnd, AddEnd, AddInside, AddFront, Swap},
                                                  {RemoveInside, RemoveEnd, RemoveFront, Move, Swap}};
    for (int round = 0; round < 3; ++round)
        for (const std::vector<Op>& ops : phases)
            for (int step = 0; step < 60; ++step) {
                const Op op = ops[next(ops.size())];
                std::vector<DisplayObject*> outside;
                for (const auto& o : pool)
                    if (std::find(model.begin(), model.end(), o.Get()) == model.end()) outside.push_back(o.Get());
                const size_t n = model.size();
                if (op <= AddInside) {
                    if (outside.empty()) continue;
                    DisplayObject* o = outside[next(outside.size())];
                    const size_t at = op == AddEnd ? n : op == AddFront ? 0 : next(n + 1);
                    ASSERT_TRUE(stage->AddChildAt(o, at));
                    model.insert(model.begin() + ptrdiff_t(at), o);
                } else if (op <= RemoveInside) {
                    if (n == 0) continue;
                    const size_t at = op == RemoveFront ? 0 : op == RemoveEnd ? n - 1 : next(n);
                    ASSERT_TRUE(stage->RemoveChildAt(at));
                    model.erase(model.begin() + ptrdiff_t(at));
                } else if (op == Move) {
                    if (n == 0) continue;
                    const size_t from = next(n), to = next(n + 1);
                    DisplayObject* o = model[from];
                    ASSERT_TRUE(stage->AddChildAt(o, to));
                    model.erase(model.begin() + ptrdiff_t(from));
                    model.insert(model.begin() + ptrdiff_t(from < to ? to - 1 : to), o);
                } else {
                    if (n < 2) continue;
                    const size_t a = next(n), b = next(n);
                    ASSERT_TRUE(stage->SwapChildren(a, b));
                    std::swap(model[a], model[b]);
                }
                ASSERT_EQ(list.GetCount(), model.size());
                for (size_t i = 0; i < model.size(); ++i) {
                    ASSERT_EQ(list.GetAt(i), model[i]) << "round " << round << " step " << step << " at " << i;
                    ASSERT_EQ(list.Find(model[i]), intptr_t(i));
                }
                for (DisplayObject* o : outside)
                    if (std::find(model.begin(), model.end(), o) == model.end()) ASSERT_EQ(list.Find(o), -1);
                ExpectRenderMatchesList(stage);
                const std::string listed = InteractiveListText(*movie);
                ASSERT_EQ(listed.find('!'), std::string::npos) << listed;
                std::string expected = "root";
                for (DisplayObject* o : model)
                    if (o->IsInteractive()) expected += " " + std::string(o->GetName().ToCStr());
                ASSERT_EQ(listed, expected);
            }
}
