#include "RenderTestSupport.h"

#include "ui/render/core/RTHandle.h"
#include "ui/render/core/TreeContainer.h"
#include "ui/render/core/TreeRoot.h"
#include "ui/render/image/BlurFilter.h"
#include "ui/render/image/FilterSet.h"

#include <iterator>
#include <map>
#include <random>
#include <vector>

using namespace Vantorium;
using namespace Vantorium::Render;

namespace {

class RenderContext : public RenderContextTest {
protected:
    bool Take() { return Context->NextCapture(&Notify); }
    void EndRenderFrame() { Notify.EndFrame(); }

    RecordingNotify Notify;
};

const TreeNode::NodeData* Shown(TreeNode* n) { return n->GetRenderNodeData(); }

} // namespace

TEST_F(RenderContext, ANodeCreatedAndDestroyedInOneFrameIsNeverReported)
{
    TreeContainer* keep = TreeContainer::Create(Context);
    TreeContainer* gone = TreeContainer::Create(Context);
    ContextImpl::Entry* address = gone;
    gone->Release();
    TreeContainer* next = TreeContainer::Create(Context);
    EXPECT_EQ(static_cast<ContextImpl::Entry*>(next), address) << "the freed entry is taken first";
    next->Release();
    ASSERT_TRUE(Context->Capture());
    ASSERT_TRUE(Take());
    ASSERT_EQ(Notify.Changes.size(), 1u);
    EXPECT_EQ(Notify.Changes[0].first, keep);
    EXPECT_EQ(Notify.Changes[0].second, ContextImpl::Change_Created);
    EXPECT_TRUE(Notify.Destroyed.empty());
    keep->Release();
}

TEST_F(RenderContext, TwoCapturesWithoutATakeMergeTheirChanges)
{
    TreeRoot* root = TreeRoot::Create(Context);
    TreeNode* a = TreeContainer::Create(Context);
    TreeNode* b = TreeContainer::Create(Context);
    root->Add(a);
    root->Add(b);
    ASSERT_TRUE(Context->Capture());
    ASSERT_TRUE(Take());
    EndRenderFrame();

    a->SetMatrix(Matrix2x4::Translation(1, 0)); // frame 2: a
    b->SetVisible(false);                        // frame 2: b
    ASSERT_TRUE(Context->Capture());
    a->SetEdgeMode(TreeNode::Flag_EdgeOn);       // frame 3: a again
    TreeNode* c = TreeContainer::Create(Context); // frame 3: new
    root->Add(c);
    ASSERT_TRUE(Context->Capture());
    ASSERT_TRUE(Take());
    EXPECT_EQ(Notify.BitsOf(a), 0x1u | 0x20u);
    EXPECT_EQ(Notify.BitsOf(b), 0x4u);
    EXPECT_EQ(Notify.BitsOf(c), ContextImpl::Change_Created);
    EXPECT_EQ(Shown(a)->GetMatrix2D(), Matrix2x4::Translation(1, 0));
    EXPECT_EQ(Shown(a)->Flags & TreeNode::Flag_EdgeModeMask, TreeNode::Flag_EdgeOn);
    EXPECT_EQ(Shown(b)->Flags & TreeNode::Flag_Visible, 0);
    EXPECT_EQ(static_cast<const TreeContainer::NodeData*>(Shown(root))->GetChildCount(), 3u);
    c->Release();
    b->Release();
    a->Release();
    root->Release();
}

TEST_F(RenderContext, MergingSpansManyChangeChunks)
{
    // 63 records fill a chunk: 300 changed nodes in each of two frames cross several.
    TreeRoot* root = TreeRoot::Create(Context);
    std::vector<TreeNode*> nodes;
    for (int i = 0; i < 300; ++i) {
        nodes.push_back(TreeContainer::Create(Context));
        root->Add(nodes.back());
    }
    ASSERT_TRUE(Context->Capture());
    ASSERT_TRUE(Take());
    EndRenderFrame();
    for (int i = 0; i < 300; ++i) nodes[size_t(i)]->SetEdgeMode(TreeNode::Flag_EdgeOn);
    ASSERT_TRUE(Context->Capture());
    for (int i = 0; i < 300; i += 2) nodes[size_t(i)]->SetBlendMode(2);
    ASSERT_TRUE(Context->Capture());
    ASSERT_TRUE(Take());
    for (int i = 0; i < 300; ++i) {
        ASSERT_EQ(Notify.BitsOf(nodes[size_t(i)]), i % 2 ? 0x20u : 0x20020u) << i;
        EXPECT_EQ(Shown(nodes[size_t(i)])->Flags & TreeNode::Flag_EdgeModeMask, TreeNode::Flag_EdgeOn);
    }
    for (TreeNode* n : nodes) n->Release();
    root->Release();
}

TEST_F(RenderContext, AnUnchangedNodeGetsTheDisplayedValuesInItsOwnData)
{
    TreeRoot* root = TreeRoot::Create(Context);
    TreeNode* n = TreeContainer::Create(Context);
    root->Add(n);
    ASSERT_TRUE(Context->Capture());
    ASSERT_TRUE(Take());
    EndRenderFrame();
    const auto counters = ContextImpl::GetDataCounters();
    n->SetMatrix(Matrix2x4::Translation(7, 7)); // frame N: a copy
    EXPECT_EQ(ContextImpl::GetDataCounters().Clones, counters.Clones + 1);
    EXPECT_NE(n->GetCurrentData(), n->GetNativeData());
    ASSERT_TRUE(Context->Capture());
    ASSERT_TRUE(Take());
    EndRenderFrame();
    ASSERT_TRUE(Context->Capture()); // unchanged: the native data receives the copy's values
    EXPECT_EQ(ContextImpl::GetDataCounters().Copies, counters.Copies + 1);
    const auto* native = static_cast<const TreeNode::NodeData*>(n->GetNativeData());
    EXPECT_EQ(native->GetMatrix2D(), Matrix2x4::Translation(7, 7));
    ASSERT_TRUE(Take());
    EndRenderFrame();
    ASSERT_TRUE(Context->Capture()); // the retired copy is destroyed; current points at native
    EXPECT_EQ(n->GetCurrentData(), n->GetNativeData());
    EXPECT_GE(ContextImpl::GetDataCounters().Destroys, counters.Destroys + 1);
    n->Release();
    root->Release();
}

TEST_F(RenderContext, ASecondTakeInOneRenderFrameTakesNothing)
{
    TreeRoot* root = TreeRoot::Create(Context);
    RTHandle handle(root);
    EXPECT_EQ(handle.GetState(), RTHandle::State_Created);
    EXPECT_EQ(handle.GetRenderEntry(), nullptr);
    ASSERT_TRUE(Context->Capture());
    ASSERT_TRUE(handle.NextCapture(&Notify));
    EXPECT_EQ(handle.GetRenderEntry(), root);
    EXPECT_EQ(Notify.Changes.size(), 1u);
    root->SetBackgroundColor(0xFF00FF00);
    ASSERT_TRUE(Context->Capture());
    Notify.Changes.clear();
    EXPECT_TRUE(handle.NextCapture(&Notify)) << "still valid";
    EXPECT_TRUE(Notify.Changes.empty()) << "nothing taken twice in one render frame";
    EXPECT_EQ(static_cast<const TreeRoot::NodeData*>(Shown(root))->BackgroundColor, 0u);
    EndRenderFrame();
    EXPECT_TRUE(handle.NextCapture(&Notify));
    EXPECT_EQ(Notify.BitsOf(root), 0x1000u);
    EXPECT_EQ(static_cast<const TreeRoot::NodeData*>(Shown(root))->BackgroundColor, 0xFF00FF00u);
    root->Release();
}

TEST_F(RenderContext, DestroyingARootKillsItsHandle)
{
    // Destroyed in a later frame: the handle dies at the take that reports the destruction.
    TreeRoot* root = TreeRoot::Create(Context);
    RTHandle handle(root);
    ASSERT_TRUE(Context->Capture());
    ASSERT_TRUE(handle.NextCapture(&Notify));
    EndRenderFrame();
    root->Release();
    EXPECT_EQ(handle.GetState(), RTHandle::State_Valid);
    ASSERT_TRUE(Context->Capture());
    EXPECT_FALSE(handle.NextCapture(&Notify));
    EXPECT_EQ(handle.GetState(), RTHandle::State_Dead);
    ASSERT_EQ(Notify.Destroyed.size(), 1u);
    EXPECT_EQ(Notify.Destroyed[0], static_cast<ContextImpl::Entry*>(root));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(root->GetCacheNode()), ContextImpl::CacheNode_Reported);

    // Created and destroyed in one frame: dead at once.
    TreeRoot* brief = TreeRoot::Create(Context);
    RTHandle briefHandle(brief);
    brief->Release();
    EXPECT_EQ(briefHandle.GetState(), RTHandle::State_Dead);
    EXPECT_FALSE(briefHandle.NextCapture(&Notify));
}

TEST_F(RenderContext, APageWhoseEntriesAreAllFreedGoesBackToTheHeap)
{
    TreeRoot* root = TreeRoot::Create(Context); // keeps the first page alive
    ASSERT_TRUE(Context->Capture());
    ASSERT_TRUE(Take());
    EndRenderFrame();
    const uint64_t before = GlobalHeap->GetUsedSize();
    std::vector<TreeNode*> nodes;
    for (unsigned i = 0; i < 2 * ContextImpl::EntriesPerPage; ++i) nodes.push_back(TreeContainer::Create(Context));
    EXPECT_NE(nodes.back()->GetPage(), root->GetPage());
    for (int f = 0; f < 2; ++f) {
        ASSERT_TRUE(Context->Capture());
        ASSERT_TRUE(Take());
        EndRenderFrame();
    }
    const uint64_t withPages = GlobalHeap->GetUsedSize();
    for (TreeNode* n : nodes) n->Release();
    // Destroyed entries are finished when their frame retires.
    for (int f = 0; f < 3; ++f) {
        ASSERT_TRUE(Context->Capture());
        ASSERT_TRUE(Take());
        EndRenderFrame();
    }
    EXPECT_EQ(Notify.Destroyed.size(), nodes.size()) << "each destruction reported once";
    const uint64_t after = GlobalHeap->GetUsedSize();
    EXPECT_LT(after, withPages - 2 * 4096);
    EXPECT_LE(after, before + 3 * 4096) << "at most a few spare page tables stay";
    root->Release();
}

TEST_F(RenderContext, ACaptureThatCannotAllocateKeepsTheFrameCurrent)
{
    // The context works in a heap of its own whose limit is then used up.
    struct Refuse : MemoryHeap::LimitHandler {
        bool OnLimitExceeded(MemoryHeap*, uint64_t) override { return false; }
    } refuse;
    MemoryHeap::HeapDesc desc;
    MemoryHeap* heap = GlobalHeap->CreateHeap("context", desc);
    ASSERT_NE(heap, nullptr);
    heap->SetLimitHandler(&refuse);
    auto* context = new ContextImpl(heap);
    TreeRoot* root = TreeRoot::Create(context);
    TreeNode* child = TreeContainer::Create(context);
    root->Add(child);
    ASSERT_TRUE(context->Capture());
    ASSERT_TRUE(context->NextCapture(&Notify));
    EndRenderFrame();
    child->SetVisible(false);

    heap->SetLimit(heap->GetFootprint());
    std::vector<void*> filler;
    for (uint64_t size : {4096u, 512u, 64u, 16u})
        for (void* p; filler.size() < 100000 && (p = heap->Alloc(size, nullptr));) filler.push_back(p);
    EXPECT_FALSE(heap->Alloc(16, nullptr));

    const uint64_t frame = context->GetFrameNumber();
    EXPECT_FALSE(context->Capture());
    EXPECT_EQ(context->GetFrameNumber(), frame);
    EXPECT_TRUE(context->HasChanges());
    Notify.Changes.clear();
    EndRenderFrame();
    EXPECT_TRUE(context->NextCapture(&Notify));
    EXPECT_TRUE(Notify.Changes.empty()) << "nothing was published";
    EXPECT_NE(Shown(child)->Flags & TreeNode::Flag_Visible, 0);

    for (void* p : filler) heap->Free(p);
    heap->SetLimitHandler(nullptr);
    EXPECT_TRUE(context->Capture());
    EndRenderFrame();
    EXPECT_TRUE(context->NextCapture(&Notify));
    EXPECT_EQ(Notify.BitsOf(child), 0x4u);
    EXPECT_EQ(Shown(child)->Flags & TreeNode::Flag_Visible, 0);
    child->Release();
    root->Release();
    delete context;
    heap->Release();
}

TEST_F(RenderContext, ShutdownOnTheRenderingThreadReleasesTheRenderer)
{
    TreeRoot* root = TreeRoot::Create(Context);
    RTHandle handle(root);
    ASSERT_TRUE(Context->Capture());
    ASSERT_TRUE(handle.NextCapture(&Notify));
    EXPECT_TRUE(Notify.IsRegistered(Context));
    root->SetCacheNode(reinterpret_cast<void*>(uintptr_t(0x100)));
    Context->Shutdown(true);
    EXPECT_FALSE(Notify.IsRegistered(Context));
    EXPECT_TRUE(Context->IsShutdownComplete());
    ASSERT_EQ(Notify.Flushed.size(), 1u);
    EXPECT_EQ(Notify.Flushed[0], static_cast<ContextImpl::Entry*>(root));
    EXPECT_EQ(handle.GetState(), RTHandle::State_Dead);
    EXPECT_FALSE(Context->Capture());
    EXPECT_FALSE(handle.NextCapture(&Notify));
    root->SetCacheNode(nullptr);
    root->Release();
}

TEST_F(RenderContext, CaptureNotifiesHearEveryStep)
{
    struct Recorder : ContextImpl::ContextCaptureNotify {
        void OnCapture() override { Log += "c"; }
        void OnNextCapture(ContextImpl::RenderNotify*) override { Log += "n"; }
        void OnShutdown(bool wait) override { Log += wait ? "W" : "w"; }
        std::string Log;
    } recorder;
    ContextImpl other(GlobalHeap);
    Context->AddCaptureNotify(&recorder);
    other.RemoveCaptureNotify(&recorder); // not its own: ignored
    Context->SetPendingExternalChanges();
    EXPECT_TRUE(Context->HasChanges());
    ASSERT_TRUE(Context->Capture());
    ASSERT_TRUE(Take());
    EXPECT_FALSE(Context->HasChanges()) << "the take clears pending external changes";
    Context->ForceUpdateImages();
    ASSERT_TRUE(Context->Capture());
    EndRenderFrame();
    ASSERT_TRUE(Take());
    EXPECT_TRUE(Notify.Forced);
    Context->Shutdown(true);
    EXPECT_EQ(recorder.Log, "cncnW");
    Context->RemoveCaptureNotify(&recorder);
}

TEST_F(RenderContext, DestroyingAContextFreesEveryVersionOfLiveNodes)
{
    // Nodes are left alive with copies in every snapshot role: every copy and every node's own
    // data is destroyed once (the sanitizer's leak check covers their states).
    const auto before = ContextImpl::GetDataCounters();
    auto* context = new ContextImpl(GlobalHeap);
    auto* filters = new FilterSet();
    auto* blur = new BlurFilter([] {
        BlurFilterParams p;
        p.BlurX = p.BlurY = 40;
        return p;
    }());
    filters->AddFilter(blur);
    TreeRoot* root = TreeRoot::Create(context);
    TreeNode* a = TreeContainer::Create(context);
    root->Add(a);
    a->SetFilters(filters);
    a->SetUserDataString("kept");
    ASSERT_TRUE(context->Capture());
    ASSERT_TRUE(context->NextCapture(&Notify)); // displayed
    EndRenderFrame();
    a->SetMatrix(Matrix2x4::Translation(1, 0));
    ASSERT_TRUE(context->Capture()); // captured
    a->SetMatrix(Matrix2x4::Translation(2, 0)); // current
    delete context; // unregisters from Notify too: its destructor would otherwise touch freed memory
    const auto after = ContextImpl::GetDataCounters();
    EXPECT_GT(after.Clones, before.Clones);
    EXPECT_EQ(after.Destroys - before.Destroys, after.Clones - before.Clones + 2) << "two nodes' own data";
    filters->Release();
    blur->Release();
}

TEST_F(RenderContext, ARendererReleasesItsContextsWhenDestroyed)
{
    auto* notify = new RecordingNotify();
    TreeRoot* root = TreeRoot::Create(Context);
    ASSERT_TRUE(Context->Capture());
    ASSERT_TRUE(Context->NextCapture(notify));
    root->SetCacheNode(reinterpret_cast<void*>(uintptr_t(0x200)));
    EXPECT_TRUE(notify->IsRegistered(Context));
    delete notify; // its destructor runs the render-side release of every context
    EXPECT_FALSE(Context->IsShutdownComplete()) << "the context itself goes on";
    ASSERT_TRUE(Context->Capture());
    auto* next = new RecordingNotify();
    ASSERT_TRUE(Context->NextCapture(next));
    EXPECT_TRUE(next->IsRegistered(Context));
    next->ReleaseAllContexts();
    EXPECT_FALSE(next->IsRegistered(Context));
    ASSERT_EQ(next->Flushed.size(), 1u);
    EXPECT_EQ(next->Flushed[0], static_cast<ContextImpl::Entry*>(root));
    delete next;
    root->SetCacheNode(nullptr);
    root->Release();
}

TEST_F(RenderContext, RandomFramesAlwaysShowTheLastCapturedValues)
{
    // Random creation, destruction, changes, captures and takes; after every take each node alive
    // at the last capture and still alive reads, on the render side, the value it had then.
    std::mt19937 random(2024);
    TreeRoot* root = TreeRoot::Create(Context);
    std::map<TreeNode*, float> live;
    std::map<TreeNode*, float> atCapture;
    float next = 1;
    int checks = 0;
    for (int step = 0; step < 4000; ++step) {
        const unsigned op = random() % 100;
        if (op < 20 || live.empty()) {
            TreeNode* n = TreeContainer::Create(Context);
            ASSERT_NE(n, nullptr);
            n->SetMatrix(Matrix2x4::Translation(next, 0));
            root->Add(n);
            n->Release(); // the root holds it
            live[n] = next++;
        } else if (op < 35) {
            auto it = std::next(live.begin(), long(random() % live.size()));
            const auto* d = static_cast<const TreeContainer::NodeData*>(root->GetData());
            for (size_t i = 0; i < d->GetChildCount(); ++i)
                if (d->GetChild(i) == it->first) {
                    root->Remove(i, 1);
                    break;
                }
            live.erase(it);
        } else if (op < 80) {
            auto it = std::next(live.begin(), long(random() % live.size()));
            it->first->SetMatrix(Matrix2x4::Translation(next, 0));
            it->second = next++;
        } else if (op < 92) {
            ASSERT_TRUE(Context->Capture());
            atCapture = live;
        } else {
            EndRenderFrame();
            ASSERT_TRUE(Take());
            for (const auto& [node, value] : atCapture) {
                if (!live.count(node)) continue;
                ASSERT_EQ(node->GetRenderNodeData()->GetMatrix2D().Tx(), value) << "step " << step;
                ++checks;
            }
        }
    }
    EXPECT_GT(checks, 1000);
    root->Release();
}

// A context one renderer took and another takes next is on the second's list alone: each
// renderer's end of frame and release walk only the contexts it holds.
TEST_F(RenderContext, AContextTakenByAnotherRendererLeavesTheFirstRenderersList)
{
    RecordingNotify other;
    ContextImpl second(GlobalHeap);
    ASSERT_TRUE(Context->Capture());
    ASSERT_TRUE(Take());
    ASSERT_TRUE(second.Capture());
    ASSERT_TRUE(second.NextCapture(&Notify));
    ASSERT_TRUE(Context->Capture());
    ASSERT_TRUE(Context->NextCapture(&other, 0));
    EXPECT_TRUE(other.IsRegistered(Context));
    EXPECT_FALSE(Notify.IsRegistered(Context));
    EXPECT_TRUE(Notify.IsRegistered(&second));
    EndRenderFrame();
    other.EndFrame();
    Notify.ReleaseAllContexts();
    EXPECT_FALSE(Notify.IsRegistered(&second));
    EXPECT_TRUE(other.IsRegistered(Context)) << "released by the renderer that holds it only";
}
