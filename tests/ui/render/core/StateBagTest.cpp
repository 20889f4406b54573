#include "RenderTestSupport.h"

#include "ui/render/core/StateBag.h"

#include <functional>
#include <memory>

using namespace Vantorium::Render;

using RenderStateBag = KernelTest;

namespace {

void* D(char c) { return reinterpret_cast<void*>(uintptr_t(c - 'a')); }

} // namespace

// Every transition of a bag with the reference calls it makes, in call order.
TEST_F(RenderStateBag, TransitionsAddAndReleaseWithTheirModes)
{
    std::vector<std::string> log;
    CountingInterface t1(1, &log), t2(2, &log), t3(3, &log);
    StateBag bag;
    struct Step {
        const char* What;
        std::function<bool()> Do;
        size_t Count;
        const char* Log;
    } steps[] = {
        {"set into empty", [&] { return bag.SetState(&t1, D('a')); }, 1, "+0a"},
        {"replace single", [&] { return bag.SetState(&t1, D('b')); }, 1, "+0b -0a"},
        {"second state: the single one moves with its reference", [&] { return bag.SetState(&t2, D('c')); }, 2, "+0c"},
        {"third state: the block is copied", [&] { return bag.SetState(&t3, D('d')); }, 3, "+1b +1c +0d -1b -1c"},
        {"replace in an unshared block", [&] { return bag.SetState(&t2, D('e')); }, 3, "+0e -0c"},
        {"remove from three", [&] { return bag.RemoveState(1); }, 2, "+1e +1d -2b -1b -1e -1d"},
        {"remove from two", [&] { return bag.RemoveState(3); }, 1, "+1e -2d -1e -1d"},
        {"remove an absent type", [&] { return !bag.RemoveState(1); }, 1, ""},
        {"remove the single state", [&] { return bag.RemoveState(2); }, 0, "-0e"},
    };
    for (const Step& s : steps) {
        log.clear();
        EXPECT_TRUE(s.Do()) << s.What;
        EXPECT_EQ(bag.GetCount(), s.Count) << s.What;
        EXPECT_EQ(CountingInterface::Join(log), s.Log) << s.What;
    }
    StateBag::Pair p;
    EXPECT_FALSE(bag.Find(2, &p));
}

TEST_F(RenderStateBag, CopiesCountPerCopyAndAssignmentShares)
{
    CountingInterface t1(1), t2(2);
    auto bag = std::make_unique<StateBag>();
    bag->SetState(&t1, D('a'));
    t1.Log.clear();
    {
        StateBag copy(*bag);
        EXPECT_EQ(t1.Take(), "+1a");
        StateBag assigned;
        assigned = copy;
        EXPECT_EQ(t1.Take(), "+1a");
    }
    EXPECT_EQ(t1.Take(), "-1a -1a");
    bag->SetState(&t2, D('b'));
    t1.Log.clear(), t2.Log.clear();
    {
        StateBag copy(*bag);
        EXPECT_EQ(t1.Take() + "|" + t2.Take(), "+1a|+1b");
        StateBag shared;
        shared = *bag; // shares the block: no calls
        EXPECT_EQ(t1.Take() + "|" + t2.Take(), "|");
        // Replacing a state of a shared block copies the block and leaves the other holder's data.
        shared.SetState(&t2, D('c'));
        EXPECT_EQ(reinterpret_cast<uintptr_t>(bag->FindData(2)), 1u);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(shared.FindData(2)), 2u);
        t1.Log.clear(), t2.Log.clear();
    }
    // copy's block (a, b) and shared's block (a, c) are released with mode 1.
    EXPECT_EQ(t1.Take() + "|" + t2.Take(), "-1a -1a|-1c -1b");
    t1.Log.clear(), t2.Log.clear();
    bag->ReleaseNodes();
    EXPECT_EQ(t1.Take() + "|" + t2.Take(), "-2a|-2b");
    EXPECT_EQ(bag->GetCount(), 2u) << "ReleaseNodes leaves the bag as it is";
    bag.reset();
    EXPECT_EQ(t1.Take() + "|" + t2.Take(), "-1a|-1b");
}
