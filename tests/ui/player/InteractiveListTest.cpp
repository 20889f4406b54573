// The movie's interactive list as timelines and container operations change the display lists:
// order (parents first, children in child order), removed and unloaded objects off it, objects
// outliving their movie.
#include "InteractiveListSupport.h"
#include "MovieTestSupport.h"

#include "ui/player/Sprite.h"

#include <functional>

using namespace Vantorium;
using namespace Vantorium::Wqo;
using namespace SwfTest;

namespace {

DisplayObject* ListChild(DisplayObjContainer* c, const char* name)
{
    ASString n(c->GetMovieImpl()->GetStringManager());
    n = name;
    return c->GetChildByName(n);
}

// Sprite 10 is empty; sprite 11 holds a shape and two sprite 10s named "a1" and "a2". The root
// places "a" (11) and "b" (10), then "c" between them, removes "a", and places "d" (11) where "a"
// was.
Bytes ListTimeline()
{
    return Concat({RectangleShape(1, 2, 100, 100), DefineSprite(10, 1, Concat({ShowFrame(), End()})),
                   DefineSprite(11, 1, Concat({PlaceObject2(1, 1), PlaceNamed(2, 10, "a1"), PlaceNamed(3, 10, "a2"), ShowFrame(), End()})),
                   PlaceNamed(1, 11, "a"), PlaceNamed(3, 10, "b"), PlaceObject2(5, 1), ShowFrame(),
                   PlaceNamed(2, 10, "c"), ShowFrame(),
                   RemoveObject2(1), ShowFrame(),
                   PlaceNamed(1, 11, "d"), ShowFrame(), End()});
}

} // namespace

TEST_F(MovieTest, TheInteractiveListFollowsTheTimelineBothWays)
{
    MoviePtr movie = Play(ListTimeline(), 4);
    ASSERT_TRUE(movie);
    Sprite* root = movie->GetStage();
    ASSERT_NE(root, nullptr);
    struct Step {
        int Goto; // -1: the next frame
        const char* List;
    } steps[] = {
        {-1, "root a a1 a2 c b"},
        {-1, "root c b"},
        {-1, "root d a1 a2 c b"},
        {0, "root a a1 a2 b"},
        {3, "root d a1 a2 c b"},
    };
    EXPECT_EQ(InteractiveListText(*movie), "root a a1 a2 b");
    for (const Step& s : steps) {
        if (s.Goto < 0) movie->Advance(0.1f, 1, false);
        else root->GotoFrame(uint32_t(s.Goto));
        EXPECT_EQ(InteractiveListText(*movie), s.List) << "frame " << root->GetCurrentFrame();
    }
    EXPECT_EQ(movie->GetInteractiveCount(), 6u);
}

TEST_F(MovieTest, ContainerOperationsKeepChildOrderAndRemovedObjectsLeave)
{
    MoviePtr movie = Play(ListTimeline(), 4);
    ASSERT_TRUE(movie);
    Sprite* root = movie->GetStage();
    movie->Advance(0.1f, 1, false);
    ASSERT_EQ(InteractiveListText(*movie), "root a a1 a2 c b");
    auto* a = static_cast<DisplayObjContainer*>(ListChild(root, "a"));
    DisplayObject* c = ListChild(root, "c");
    ASSERT_TRUE(a && c);

    struct Step {
        const char* What;
        std::function<bool()> Change;
        const char* List;
    } steps[] = {
        {"c into a at 0", [&] { return a->AddChildAt(c, 0); }, "root a c a1 a2 b"},
        // a holds c, its shape, a1 and a2.
        {"c and a1 swapped", [&] { return a->SwapChildren(0, 2); }, "root a a1 c a2 b"},
        {"c to the end", [&] { return a->AddChildAt(c, 4); }, "root a a1 a2 c b"},
        {"a to the top of the root", [&] { return root->AddChildAt(a, root->GetDisplayList().GetCount()); }, "root b a a1 a2 c"},
        {"b removed", [&] { return root->RemoveChildAt(root->GetDisplayList().Find(ListChild(root, "b"))); }, "root a a1 a2 c"},
        {"a removed with its children", [&] { return root->RemoveChildAt(root->GetDisplayList().Find(a)); }, "root"},
    };
    Ptr<DisplayObjContainer> keepA(a);
    for (const Step& s : steps) {
        EXPECT_TRUE(s.Change()) << s.What;
        EXPECT_EQ(InteractiveListText(*movie), s.List) << s.What;
    }
    // "b" is gone for good; nothing of it may stay behind on the list.
    movie->Advance(0.1f, 1, false);
    movie->Advance(0.1f, 1, false);
    EXPECT_EQ(InteractiveListText(*movie), "root d a1 a2") << "the timeline places its next child";
}

TEST_F(MovieTest, LevelsJoinTheListAtTheEndAndLeaveItWithTheirObjects)
{
    MoviePtr movie = Play(ListTimeline(), 4);
    ASSERT_TRUE(movie);
    ASSERT_NE(movie->CreateLevelMovie(movie->GetMovieDef(), 1), nullptr);
    EXPECT_EQ(InteractiveListText(*movie), "root a a1 a2 b root a a1 a2 b");
    ASSERT_TRUE(movie->ReleaseLevelMovie(1));
    EXPECT_EQ(InteractiveListText(*movie), "root a a1 a2 b");
}

TEST_F(MovieTest, AContainerAddedAgainBringsBackItsWholeSubtree)
{
    // "holder" (12) holds a looping two-frame clip (13) and a button (7) covering 100 x 100 pixels.
    const Bytes tags =
        Concat({RectangleShape(1, 2, 100, 100), DefineButton2(7, {{9, 1, 1}}),
                DefineSprite(13, 2, Concat({PlaceObject2(1, 1), ShowFrame(), ShowFrame(), End()})),
                DefineSprite(12, 1, Concat({PlaceNamed(1, 13, "clip"), PlaceNamed(2, 7, "btn"), ShowFrame(), End()})),
                PlaceNamed(1, 12, "holder"), ShowFrame(), End()});
    MoviePtr movie = Play(tags);
    ASSERT_TRUE(movie);
    Sprite* root = movie->GetStage();
    Ptr<DisplayObjContainer> holder(static_cast<DisplayObjContainer*>(ListChild(root, "holder")));
    ASSERT_TRUE(holder);
    auto* clip = static_cast<Sprite*>(ListChild(holder.Get(), "clip"));
    DisplayObject* btn = ListChild(holder.Get(), "btn");
    ASSERT_TRUE(clip && btn);
    ASSERT_EQ(InteractiveListText(*movie), "root holder clip btn");

    ASSERT_TRUE(root->RemoveChildAt(root->GetDisplayList().Find(holder.Get())));
    EXPECT_EQ(InteractiveListText(*movie), "root");
    EXPECT_TRUE(clip->IsUnloading() && btn->IsUnloading());
    ASSERT_TRUE(root->AddChildAt(holder.Get(), 0));

    EXPECT_EQ(InteractiveListText(*movie), "root holder clip btn");
    for (const DisplayObject* o : {static_cast<DisplayObject*>(holder.Get()), static_cast<DisplayObject*>(clip), btn})
        EXPECT_FALSE(o->IsUnloading()) << o->GetName().ToCStr();
    EXPECT_EQ(movie->GetTopMostEntity(50, 50), btn);
    const uint32_t frame = clip->GetCurrentFrame();
    movie->Advance(0.1f, 1, false);
    EXPECT_NE(clip->GetCurrentFrame(), frame) << "the clip inside plays on";
    movie->Advance(0.1f, 1, false);
    EXPECT_EQ(clip->GetCurrentFrame(), frame);
}
