#include "RenderTestSupport.h"

#include "ui/kernel/Event.h"
#include "ui/kernel/Thread.h"
#include "ui/render/core/RTHandle.h"
#include "ui/render/core/TreeContainer.h"
#include "ui/render/core/TreeRoot.h"

#include <deque>
#include <mutex>
#include <string>
#include <vector>

using namespace Vantorium;
using namespace Vantorium::Render;

namespace {

// Hands off between the two threads in a fixed order: one side signals, the other waits and
// consumes the signal, so every run interleaves alike.
struct Baton {
    Event Signal{false};
    void Pass() { Signal.SetEvent(); }
    void Await()
    {
        Signal.Wait();
        Signal.ResetEvent();
    }
};

// The render thread's command queue: pushed commands wait until the render thread runs them.
class TestQueue : public ThreadCommandQueue {
public:
    void PushThreadCommand(ThreadCommand* command) override
    {
        command->AddRef();
        {
            std::lock_guard<std::mutex> lock(Mutex);
            Commands.push_back(command);
            Log.push_back("posted");
        }
        Arrived.Pass();
    }
    void RunOne()
    {
        Arrived.Await();
        ThreadCommand* c;
        {
            std::lock_guard<std::mutex> lock(Mutex);
            c = Commands.front();
            Commands.pop_front();
            Log.push_back("service");
        }
        c->Execute(nullptr);
        c->Release();
    }
    void Note(const char* what)
    {
        std::lock_guard<std::mutex> lock(Mutex);
        Log.push_back(what);
    }

    std::mutex Mutex;
    std::deque<ThreadCommand*> Commands;
    std::vector<std::string> Log;
    Baton Arrived;
};

constexpr int NodeCount = 50;
constexpr int Frames = 30;

float ValueOf(int frame, int node) { return float(frame * 1000 + node); }

struct Script {
    ContextImpl* Context = nullptr;
    TreeRoot* Root = nullptr;
    std::vector<TreeNode*> Nodes;
    TestQueue Queue;
    Baton Captured, Taken, Wrote, Read;
    // The value of each node in each captured frame, written by the player before it passes the
    // capture on.
    float Expected[Frames + 1][NodeCount] = {};
    int Mismatches = 0;
    int FramesSeen = 0;
    bool HandleValid = true;
};

int32_t RenderThread(Thread*, void* user)
{
    auto* s = static_cast<Script*>(user);
    RecordingNotify notify(&s->Queue);
    RTHandle handle(s->Root);
    for (int frame = 1; frame <= Frames; ++frame) {
        s->Captured.Await();
        s->HandleValid &= handle.NextCapture(&notify);
        s->Taken.Pass();
        // The player writes the next frame now; what this thread reads must stay as captured.
        s->Wrote.Await();
        for (int i = 0; i < NodeCount; ++i) {
            const TreeNode::NodeData* d = s->Nodes[size_t(i)]->GetRenderNodeData();
            if (!d || d->GetMatrix2D().Tx() != s->Expected[frame][i]) ++s->Mismatches;
        }
        ++s->FramesSeen;
        notify.EndFrame();
        s->Read.Pass();
    }
    // The player shuts the context down and waits for this thread to service it.
    s->Queue.RunOne();
    return 0;
}

} // namespace

TEST_F(RenderContextTest, RenderThreadReadsItsFrameWhileThePlayerWritesTheNext)
{
    Script s;
    s.Context = Context;
    s.Root = TreeRoot::Create(Context);
    for (int i = 0; i < NodeCount; ++i) {
        TreeNode* n = TreeContainer::Create(Context);
        s.Root->Add(n);
        s.Nodes.push_back(n);
    }
    auto* render = new Thread(&RenderThread, &s);
    ASSERT_TRUE(render->Start());
    float current[NodeCount] = {};
    auto set = [&](int i, float v) {
        s.Nodes[size_t(i)]->SetMatrix(Matrix2x4::Translation(v, 0));
        current[i] = v;
    };
    for (int frame = 1; frame <= Frames; ++frame) {
        // Frame 1 writes every node; later frames change a few only, leaving the rest to be
        // carried (and copied back into their own data) from earlier frames.
        for (int i = 0; i < NodeCount; ++i)
            if (frame == 1 || (i + frame) % 7 == 0) set(i, ValueOf(frame, i));
        for (int i = 0; i < NodeCount; ++i) s.Expected[frame][i] = current[i];
        ASSERT_TRUE(Context->Capture());
        s.Captured.Pass();
        s.Taken.Await();
        // Write the next frame's values while the render thread reads this one.
        if (frame < Frames)
            for (int i = 0; i < NodeCount; ++i)
                if ((i + frame) % 3 == 0) set(i, -float(frame));
        s.Wrote.Pass();
        s.Read.Await();
    }
    EXPECT_TRUE(Context->IsMultiThreaded());
    Context->Shutdown(true);
    s.Queue.Note("returned");
    EXPECT_TRUE(render->Wait());
    render->Release();
    EXPECT_EQ(s.Mismatches, 0);
    EXPECT_EQ(s.FramesSeen, Frames);
    EXPECT_TRUE(s.HandleValid);
    EXPECT_TRUE(Context->IsShutdownComplete());
    EXPECT_EQ(s.Queue.Log, (std::vector<std::string>{"posted", "service", "returned"}));
    for (TreeNode* n : s.Nodes) n->Release();
    s.Root->Release();
}
