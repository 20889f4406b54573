#include "ScriptTestSupport.h"

#include "tests/ui/kernel/KernelTestSupport.h"
#include "ui/kernel/MemoryHeap.h"
#include "ui/render/image/BlurFilter.h"
#include "ui/render/image/FilterSet.h"
#include "ui/render/text/Paragraph.h"
#include "ui/script/CallFrameStack.h"
#include "ui/script/MovieHeapContext.h"
#include "ui/script/MovieHeapLimitHandler.h"

#include <functional>
#include <new>
#include <vector>

using namespace Vantorium;
using namespace Vantorium::Wqo;

class MovieHeaps : public ::testing::Test {
protected:
    void SetUp() override { Vantorium::System::Init(Vantorium::SysAllocMalloc::GetSystemSingleton()); }
    void TearDown() override { Vantorium::System::Destroy(); }
};

TEST_F(MovieHeaps, TheLimitHandlerGrowsInStepsAndCollectsPastThem)
{
    using Step = MovieHeapLimitHandler::Step;
    const struct {
        const char* Name;
        uint64_t Footprint, Limit, Requested, UserLimit, AtCollect;
        int Nesting;
        bool Set, Collect, Postpone;
        uint64_t NewLimit;
        bool Refuse = false;
    } cases[] = {
        // growth = footprint x 0.5; a user limit keeps a sixteenth for raising the error (1609: 1509 for the heap)
        {"grows by the step and the request", 1000, 1000, 10, 0, 0, 0, false, true, false, 0},
        {"little added since the collection", 1000, 1000, 10, 0, 600, 0, true, false, false, 1510},
        {"within the user limit", 1000, 1000, 10, 1610, 600, 0, true, false, false, 1510},
        {"short of a step past the user limit: up to it", 1000, 1000, 10, 1609, 600, 0, true, false, false, 1509},
        {"reallocating short of a step: up to it", 1000, 1000, 10, 1609, 600, 1, true, false, false, 1509},
        {"a step added past the user limit", 1000, 1000, 10, 1609, 500, 0, false, true, false, 0},
        {"the request past the user limit", 1000, 1000, 510, 1609, 600, 0, false, true, false, 0},
        {"reallocating: the next frame collects", 1000, 1000, 10, 1609, 500, 1, false, false, true, 0},
        {"reallocating within the step", 1000, 1000, 10, 0, 600, 1, true, false, false, 1510},
        {"reallocating past the user limit", 1000, 1000, 600, 1609, 600, 1, false, false, false, 0, true},
        // The request is what the footprint would pass the limit by: 1400 + 200 is past 1509.
        {"reallocating past the user limit above the footprint", 1000, 1400, 200, 1609, 500, 1, false, false, false, 0, true},
        {"reallocating up to the user limit above the footprint", 1000, 1400, 109, 1609, 500, 1, false, false, true, 0},
    };
    for (const auto& c : cases) {
        MovieHeapLimitHandler handler(nullptr, c.UserLimit, 0.5f);
        handler.SetFootprintAtCollect(c.AtCollect);
        handler.ReallocDepth = c.Nesting;
        const Step s = handler.Decide(c.Footprint, c.Limit, c.Requested);
        EXPECT_EQ(s.SetLimit, c.Set) << c.Name;
        EXPECT_EQ(s.Collect, c.Collect) << c.Name;
        EXPECT_EQ(s.Postpone, c.Postpone) << c.Name;
        EXPECT_EQ(s.Refuse, c.Refuse) << c.Name;
        if (c.Set) {
            EXPECT_EQ(s.NewLimit, c.NewLimit) << c.Name;
        }
    }

    // After a collection (footprint 1000 -> after), limit 1000, request 100; the user limits
    // keep their sixteenth (1280: 1200 for the heap).
    const struct {
        uint64_t After, UserLimit, Current;
        bool Set, Refuse;
        uint64_t NewLimit;
        uint64_t Requested = 100;
    } settle[] = {
        {900, 0, 0, false, false, 0},          // no user limit: the limit stays
        {900, 5000, 0, false, false, 0},       // room under it: stays
        {800, 1280, 1111, true, false, 1200},  // the collection freed the request's room: up to the caller's limit
        {950, 1280, 1111, true, false, 1200},  // freed 50 of 100: the rest fits under it, up to it too
        {950, 1120, 1111, true, false, 1050},  // just fits
        {950, 1109, 1111, false, true, 0},     // that would pass the caller's limit: refused
        // A small request: the collection must leave a thirty-second of the room (1092: 1024, 32).
        {990, 1092, 1111, true, false, 1024, 10},   // leaves 34: up to the caller's limit
        {995, 1092, 1111, false, true, 0, 10},      // leaves 29: the next collection would follow at once
    };
    for (const auto& c : settle) {
        MovieHeapLimitHandler handler(nullptr, c.UserLimit, 0.5f);
        handler.SetCurrentLimit(c.Current);
        const Step s = handler.Settle(1000, 1000, c.Requested, c.After);
        EXPECT_EQ(s.SetLimit, c.Set) << c.After << " " << c.UserLimit;
        EXPECT_EQ(s.Refuse, c.Refuse) << c.After << " " << c.UserLimit;
        if (c.Set) {
            EXPECT_EQ(s.NewLimit, c.NewLimit) << c.After;
        }
    }
}

TEST_F(MovieHeaps, AContextStartsSmallWithDefaultTuningAndGrowsToItsUserLimit)
{
    MovieHeapContext::HeapParams params;
    params.Desc.FootprintLimit = 1u << 20;
    Ptr<MovieHeapContext> context = Ptr<MovieHeapContext>::Adopt(MovieHeapContext::Create("Test", params, false));
    ASSERT_TRUE(context);
    MemoryHeap* heap = context->GetHeap();
    EXPECT_EQ(heap->GetDesc().FootprintLimit, MovieHeapContext::DefaultInitialLimit);
    EXPECT_EQ(context->GetCollector()->GetRootThreshold(), 1000u);
    EXPECT_EQ(context->GetLimitHandler().GetUserLimit(), 1u << 20);
    std::vector<void*> blocks;
    for (int i = 0; i < 64; ++i) {
        void* b = heap->Alloc(8192);
        if (!b) break;
        blocks.push_back(b);
    }
    EXPECT_EQ(blocks.size(), 64u) << "the limit rose past its first 128 KiB";
    EXPECT_GT(heap->GetDesc().FootprintLimit, MovieHeapContext::DefaultInitialLimit);
    EXPECT_LE(heap->GetDesc().FootprintLimit, uint64_t(1u << 20) + (1u << 16));
    void* huge = heap->Alloc(4u << 20);
    EXPECT_EQ(huge, nullptr) << "nothing past the user limit";
    for (void* b : blocks) heap->Free(b);

    // On segment freed with the current limit at the user limit: nothing changes.
    MovieHeapLimitHandler handler(nullptr, 4096, 0.5f);
    handler.SetCurrentLimit(4096);
    handler.OnSegmentFreed(heap, 100);
    EXPECT_EQ(handler.GetCurrentLimit(), 4096u);
}

TEST_F(MovieHeaps, GrowingStoresLetTheLimitHandlerFreeMemoryBeforeTheyReallocate)
{
    // Each store grows its block past what a small block holds (one that grows in place up to
    // 2 KiB), past a limit that garbage fills: the handler hears of it before the reallocation,
    // frees the garbage and the store grows. Told only from within the reallocation, it could
    // free nothing and refuse.
    const GrowthCase cases[] = {
        {"call frame table", [](MemoryHeap* heap, std::function<void()> garbage) {
             CallFrameStack frames(heap);
             const size_t full = CallFrameStack::FramesPerChunk * CallFrameStack::TableGrowth * 3;
             for (size_t i = 0; i < full; ++i)
                 if (!frames.Push()) return false;
             garbage();
             return frames.Push() != nullptr && frames.GetTableCapacity() == CallFrameStack::TableGrowth * 4 &&
                    frames.GetFrameCount() == full + 1;
         }},
        {"paragraph text", [](MemoryHeap* heap, std::function<void()> garbage) {
             void* place = heap->Alloc(sizeof(Render::Text::Paragraph));
             auto* p = new (place) Render::Text::Paragraph(heap);
             char16_t* text = p->InsertGap(0, 100);
             bool grew = text != nullptr;
             if (grew) {
                 text[0] = u'a';
                 garbage();
                 grew = p->InsertGap(100, 1000) != nullptr && p->CharAt(0) == u'a';
             }
             p->~Paragraph();
             heap->Free(place);
             return grew;
         }},
        {"filter set", [](MemoryHeap* heap, std::function<void()> garbage) {
             auto* set = new (heap) Render::FilterSet();
             auto* blur = new Render::BlurFilter(Render::BlurFilterParams{});
             bool grew = set->AddFilter(blur);
             garbage();
             while (grew && set->GetFilterCount() < 300) grew = set->AddFilter(blur);
             grew = grew && set->GetFilter(0) == blur;
             set->Release();
             blur->Release();
             return grew;
         }},
    };
    ExpectGrowthFreesGarbageFirst(cases, "movie", 8192);
}
