// The resource library's bind protocol across threads: one caller creates a keyed resource while
// another waits for it; a cancelled creation fails both; a released resource leaves the library.
#include "LoaderTestSupport.h"

#include "ui/player/MovieDataDef.h"
#include "ui/player/ResourceWeakLib.h"

#include <future>
#include <thread>

using namespace Vantorium;
using Wqo::ResourceWeakLib;

namespace {

class KeyedResource : public Wqo::Resource {
public:
    explicit KeyedResource(const Wqo::ResourceKey& key) : Key(key) {}
    Wqo::ResourceKey GetKey() override { return Key; }
    uint32_t GetResourceTypeCode() const override { return RT_Image; }
    Wqo::ResourceKey Key;
};

struct WaiterResult {
    int State = 0;
    Wqo::Resource* Got = nullptr;
};

// Binds the key on another thread, reports the bind's answer, then waits for the resource.
std::thread StartWaiter(Wqo::ResourceLib* lib, const Wqo::ResourceKey& key, std::promise<int>* bound, WaiterResult* out)
{
    return std::thread([=] {
        ResourceWeakLib::BindHandle h;
        out->State = lib->BindResourceKey(&h, key);
        bound->set_value(out->State);
        out->Got = h.GetResource();
    });
}

} // namespace

TEST_F(LoaderTest, SecondBinderWaitsForTheFirstAndGetsWhatItMade)
{
    Ptr<Wqo::ResourceLib> lib = Ptr<Wqo::ResourceLib>::Adopt(new Wqo::ResourceLib());
    const Wqo::ResourceKey key = Wqo::MovieDataDef::CreateMovieFileKey("shared.swf", 7);
    ResourceWeakLib::BindHandle creator;
    ASSERT_EQ(lib->BindResourceKey(&creator, key), ResourceWeakLib::Resolve_NeedsCreate);

    std::promise<int> bound;
    WaiterResult waiter;
    std::thread t = StartWaiter(lib.Get(), key, &bound, &waiter);
    EXPECT_EQ(bound.get_future().get(), ResourceWeakLib::Resolve_Waiting);
    Ptr<KeyedResource> made = Ptr<KeyedResource>::Adopt(new KeyedResource(key));
    creator.ResolveResource(made.Get());
    t.join();
    EXPECT_EQ(waiter.Got, made.Get());
    if (waiter.Got) waiter.Got->Release();

    // Now present: a third bind gets it at once.
    ResourceWeakLib::BindHandle third;
    EXPECT_EQ(lib->BindResourceKey(&third, key), ResourceWeakLib::Resolve_Available);
    Ptr<Wqo::Resource> got = Ptr<Wqo::Resource>::Adopt(third.GetResource());
    EXPECT_EQ(got.Get(), made.Get());
}

TEST_F(LoaderTest, CancelledSlotGivesEveryBinderNull)
{
    Ptr<Wqo::ResourceLib> lib = Ptr<Wqo::ResourceLib>::Adopt(new Wqo::ResourceLib());
    const Wqo::ResourceKey key = Wqo::MovieDataDef::CreateMovieFileKey("broken.swf", 0);
    ResourceWeakLib::BindHandle creator;
    ASSERT_EQ(lib->BindResourceKey(&creator, key), ResourceWeakLib::Resolve_NeedsCreate);
    std::promise<int> bound;
    WaiterResult waiter;
    std::thread t = StartWaiter(lib.Get(), key, &bound, &waiter);
    EXPECT_EQ(bound.get_future().get(), ResourceWeakLib::Resolve_Waiting);
    creator.CancelResolve("cannot read movie");
    t.join();
    EXPECT_EQ(waiter.Got, nullptr);
    EXPECT_EQ(creator.GetResource(), nullptr);
    EXPECT_STREQ(creator.GetSlot()->GetMessage().ToCStr(), "cannot read movie");
    // The key is free again.
    ResourceWeakLib::BindHandle again;
    EXPECT_EQ(lib->BindResourceKey(&again, key), ResourceWeakLib::Resolve_NeedsCreate);
}

TEST_F(LoaderTest, AbandonedCreationAndReleasedResourcesLeaveTheLibrary)
{
    Ptr<Wqo::ResourceLib> lib = Ptr<Wqo::ResourceLib>::Adopt(new Wqo::ResourceLib());
    const Wqo::ResourceKey key = Wqo::MovieDataDef::CreateMovieFileKey("a.swf", 1);
    {
        ResourceWeakLib::BindHandle creator;
        ASSERT_EQ(lib->BindResourceKey(&creator, key), ResourceWeakLib::Resolve_NeedsCreate);
    }
    EXPECT_EQ(lib->GetWeakLib()->GetCount(), 0u) << "a creator that gave up frees the key";
    {
        ResourceWeakLib::BindHandle creator;
        ASSERT_EQ(lib->BindResourceKey(&creator, key), ResourceWeakLib::Resolve_NeedsCreate);
        Ptr<KeyedResource> made = Ptr<KeyedResource>::Adopt(new KeyedResource(key));
        creator.ResolveResource(made.Get());
        EXPECT_EQ(made->pLib, lib->GetWeakLib());
        EXPECT_EQ(lib->GetWeakLib()->GetCount(), 1u);
    }
    EXPECT_EQ(lib->GetWeakLib()->GetCount(), 0u) << "the last release unlists it";
    ResourceWeakLib::BindHandle empty;
    EXPECT_EQ(lib->BindResourceKey(&empty, Wqo::ResourceKey()), ResourceWeakLib::Resolve_Failed);
}
