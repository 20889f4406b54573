#include "RenderTestSupport.h"

#include "ui/kernel/LinearHeap.h"
#include "ui/render/core/Matrix4x4.h"
#include "ui/render/core/MeshProvider.h"
#include "ui/render/core/RTHandle.h"
#include "ui/render/core/StateObjects.h"
#include "ui/render/core/TreeContainer.h"
#include "ui/render/core/TreeRoot.h"
#include "ui/render/core/TreeShape.h"
#include "ui/render/image/ShadowFilter.h"
#include "ui/render/image/FilterSet.h"

#include <functional>
#include <string>
#include <vector>

using namespace Vantorium;
using namespace Vantorium::Render;

namespace {

// A leaf with fixed content bounds; its parent bounds follow its matrix. A plain node: it cannot
// be cloned.
class LeafData : public TreeNode::NodeData {
public:
    explicit LeafData(const RectF& content) : NodeData(4), Content(content) {}
    ContextImpl::EntryData* CloneCreate(LinearHeap* heap) const override
    {
        void* mem = heap->Alloc(sizeof(LeafData));
        return mem ? new (mem) LeafData(*this) : nullptr;
    }
    void CopyTo(ContextImpl::EntryData* target) const override { *static_cast<LeafData*>(target) = *this; }
    bool PropagateUp(ContextImpl::Entry* entry) override
    {
        RectF local = Content, parent;
        ExpandByFilters(&local);
        TransformBounds(&parent, local);
        if (local == LocalBounds && parent == ParentBounds) return false;
        auto* d = static_cast<LeafData*>(entry->GetWritableData(TreeNode::Change_Bounds | TreeNode::Change_Matrix));
        d->LocalBounds = local;
        d->ParentBounds = parent;
        return (d->Flags & TreeNode::Flag_Visible) != 0;
    }
    RectF Content;
};

// A leaf that queues itself again from inside its PropagateUp, as a text node does when its
// reflow makes its field refresh, the number of times given.
class RequeueingLeafData : public LeafData {
public:
    RequeueingLeafData(const RectF& content, int requeues) : LeafData(content), Requeues(requeues) {}
    ContextImpl::EntryData* CloneCreate(LinearHeap* heap) const override
    {
        void* mem = heap->Alloc(sizeof(RequeueingLeafData));
        return mem ? new (mem) RequeueingLeafData(*this) : nullptr;
    }
    void CopyTo(ContextImpl::EntryData* target) const override { *static_cast<RequeueingLeafData*>(target) = *this; }
    bool PropagateUp(ContextImpl::Entry* entry) override
    {
        ++Calls;
        if (Requeues > 0) {
            --Requeues;
            static_cast<TreeNode*>(entry)->AddToPropagate();
        }
        return LeafData::PropagateUp(entry);
    }
    int Requeues;
    static inline int Calls = 0;
};

class RenderTree : public RenderContextTest {
protected:
    TreeNode* Leaf(const RectF& content)
    {
        void* mem = Context->GetHeap()->Alloc(sizeof(LeafData), nullptr);
        return static_cast<TreeNode*>(Context->CreateEntry(new (mem) LeafData(content)));
    }
    // Publishes the frame and takes it on this thread; returns the bits the render side saw.
    void Frame()
    {
        ASSERT_TRUE(Context->Capture());
        Notify.EndFrame();
        ASSERT_TRUE(Context->NextCapture(&Notify));
    }
    const TreeContainer::NodeData* ContainerData(TreeContainer* c) const
    {
        return static_cast<const TreeContainer::NodeData*>(c->GetData());
    }
    // The container holds the expected children in order, and no more room than growth leaves.
    void ExpectChildren(TreeContainer* c, const std::vector<TreeNode*>& expected, const std::string& what) const
    {
        ASSERT_EQ(c->GetChildCount(), expected.size()) << what;
        for (size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(c->GetChild(i), expected[i]) << what << " " << i;
        EXPECT_EQ(c->GetChild(expected.size()), nullptr) << what;
        EXPECT_LE(ContainerData(c)->GetCapacity(), 2 * expected.size() + 10) << what;
    }

    RecordingNotify Notify;
};

BlurFilterParams Shadow()
{
    BlurFilterParams p;
    p.Passes = 1;
    p.Color = 0xFF000000;
    return p;
}

} // namespace

TEST_F(RenderTree, ChildrenArrayGrowsAndShrinksThroughItsCapacities)
{
    TreeContainer* c = TreeContainer::Create(Context);
    ASSERT_NE(c, nullptr);
    std::vector<TreeNode*> kids;
    // count after insertion -> capacity (2 means inline)
    const size_t capacities[] = {0, 2, 2, 6, 6, 6, 6, 10, 10, 10, 10, 18, 18, 18, 18, 18, 18, 18, 18};
    for (size_t n = 1; n <= 18; ++n) {
        TreeNode* k = Leaf(RectF{0, 0, 1, 1});
        ASSERT_TRUE(c->Insert(n % 2 ? 0 : c->GetChildCount(), k)); // alternate front and back
        kids.push_back(k);
        EXPECT_EQ(ContainerData(c)->GetCapacity(), capacities[n]) << n;
        EXPECT_EQ(k->GetParent(), c);
        EXPECT_EQ(k->GetRefCount(), 2);
    }
    // Order: odd insertions went to the front.
    EXPECT_EQ(c->GetChild(0), kids[16]);
    EXPECT_EQ(c->GetChild(17), kids[17]);
    // Shrinking: 18 -> 8 children shrinks the block (half the capacity holds them, above 10).
    ASSERT_TRUE(c->Remove(0, 10));
    EXPECT_EQ(c->GetChildCount(), 8u);
    EXPECT_EQ(ContainerData(c)->GetCapacity(), 10u);
    ASSERT_TRUE(c->Remove(2, 4));
    EXPECT_EQ(ContainerData(c)->GetCapacity(), 10u) << "not above 10: kept";
    ASSERT_TRUE(c->Remove(0, 3));
    EXPECT_EQ(c->GetChildCount(), 1u);
    EXPECT_EQ(ContainerData(c)->GetCapacity(), 2u) << "back to inline";
    TreeNode* last = c->GetChild(0);
    ASSERT_TRUE(c->Insert(0, kids[0]->GetParent() ? Leaf(RectF{}) : kids[0]));
    ASSERT_TRUE(c->Remove(0, 1));
    EXPECT_EQ(c->GetChild(0), last);
    for (TreeNode* k : kids) {
        if (k->GetParent() == nullptr) EXPECT_EQ(k->GetRefCount(), 1);
        k->Release();
    }
    c->Release();
}

TEST_F(RenderTree, InsertAndMasksRefuseTheNodeAndItsAncestors)
{
    TreeContainer* a = TreeContainer::Create(Context);
    TreeContainer* b = TreeContainer::Create(Context);
    ASSERT_TRUE(a->Add(b));
    EXPECT_FALSE(a->Add(a));
    EXPECT_FALSE(b->Add(a)) << "a is b's parent";
    EXPECT_EQ(b->GetChildCount(), 0u);
    // A mask's parent is its owner, so the same holds for masks.
    b->SetMaskNode(a);
    a->SetMaskNode(a);
    EXPECT_EQ(b->GetMaskNode(), nullptr);
    EXPECT_EQ(a->GetMaskNode(), nullptr);
    EXPECT_EQ(a->GetParent(), nullptr);
    b->Release();
    a->Release();
}

TEST_F(RenderTree, ACopyForANewFrameKeepsThePreviousChildren)
{
    TreeRoot* root = TreeRoot::Create(Context);
    std::vector<TreeNode*> kids;
    for (int i = 0; i < 4; ++i) {
        kids.push_back(Leaf(RectF{0, 0, 1, 1}));
        root->Add(kids.back());
    }
    Frame();
    const auto* shown = static_cast<const TreeContainer::NodeData*>(root->GetRenderNodeData());
    ASSERT_EQ(shown->GetChildCount(), 4u);
    TreeNode* extra = Leaf(RectF{});
    root->Insert(1, extra);
    root->Remove(3, 1);
    EXPECT_EQ(shown->GetChildCount(), 4u);
    EXPECT_EQ(shown->GetChild(1), kids[1]);
    EXPECT_EQ(shown->GetChild(3), kids[3]);
    EXPECT_EQ(root->GetChild(1), extra);
    Frame();
    EXPECT_EQ(Notify.BitsOf(root) & 0x300u, 0x300u);
    for (TreeNode* k : kids) k->Release();
    extra->Release();
    root->Release();
}

// Children taken from the front and the back in runs, with insertions and frames between: the
// container and every frame the render side took show the children a plain list would hold.
TEST_F(RenderTree, RemovingFromTheEndsKeepsOrderInEveryFrame)
{
    TreeRoot* root = TreeRoot::Create(Context);
    std::vector<TreeNode*> made, expected;
    const auto add = [&](size_t index) {
        made.push_back(Leaf(RectF{0, 0, 1, 1}));
        ASSERT_TRUE(root->Insert(index, made.back()));
        expected.insert(expected.begin() + std::ptrdiff_t(index), made.back());
    };
    for (size_t i = 0; i < 40; ++i) add(i);
    enum Where { Front, Back, Middle };
    struct Step {
        const char* What;
        bool Insert;
        Where At;
        size_t Count;
        bool Frame; // publish a frame afterwards: the next change copies the children
    } steps[] = {
        {"first ones, in place", false, Front, 1, false},
        {"first ones again", false, Front, 1, false},
        {"a run at the front", false, Front, 5, true},
        {"first after a frame", false, Front, 1, false},
        {"last ones", false, Back, 2, false},
        {"append into the room", true, Back, 6, false},
        {"insert after front removals", true, Middle, 3, false},
        {"front to half: the block shrinks", false, Front, 14, true},
        {"insert at the front", true, Front, 2, false},
        {"first ones once more", false, Front, 3, false},
        {"inside", false, Middle, 2, true},
        {"down to two", false, Front, 17, false},
        {"last of two", false, Back, 1, false},
        {"grow again", true, Back, 12, true},
        {"all from the front", false, Front, 12, false},
    };
    for (const Step& s : steps) {
        for (size_t k = 0; k < s.Count; ++k) {
            const size_t n = expected.size();
            const size_t at = s.At == Front ? 0 : s.At == Back ? (s.Insert ? n : n - 1) : n / 2;
            if (s.Insert) {
                add(at);
            } else {
                ASSERT_LT(at, n) << s.What;
                ASSERT_TRUE(root->Remove(at, 1)) << s.What;
                EXPECT_EQ(expected[at]->GetParent(), nullptr) << s.What;
                expected.erase(expected.begin() + std::ptrdiff_t(at));
            }
        }
        ASSERT_NO_FATAL_FAILURE(ExpectChildren(root, expected, s.What));
        if (!s.Frame) continue;
        Frame();
        const auto* shown = static_cast<const TreeContainer::NodeData*>(root->GetRenderNodeData());
        const std::vector<TreeNode*> taken = expected;
        // The change after the frame leaves what the render side took alone.
        ASSERT_TRUE(root->Remove(0, 1)) << s.What;
        expected.erase(expected.begin());
        ASSERT_EQ(shown->GetChildCount(), taken.size()) << s.What;
        for (size_t i = 0; i < taken.size(); ++i) ASSERT_EQ(shown->GetChild(i), taken[i]) << s.What << " " << i;
    }
    EXPECT_EQ(root->GetChildCount(), 0u);
    for (TreeNode* k : made) {
        EXPECT_EQ(k->GetRefCount(), 1);
        k->Release();
    }
    root->Release();
}

// Runs of insertions at the front, mixed with insertions at the end and inside, removals and
// frames: the container and every frame the render side took show the children a plain list
// would hold, each child counted once, and the block stays within its growth bound.
TEST_F(RenderTree, InsertingAtTheFrontKeepsOrderInEveryFrame)
{
    enum Op { Front, Back, Middle, RemoveFront, RemoveBack };
    struct Step {
        const char* What;
        Op At;
        size_t Count;
        bool Frame; // publish a frame afterwards: the next change copies the children
    } steps[] = {
        {"a run at the front from empty", Front, 40, false},
        {"more at the front after a frame", Front, 25, true},
        {"front after a frame", Front, 1, false},
        {"the end", Back, 9, false},
        {"front and end by turns", Front, 1, false},
        {"end", Back, 1, false},
        {"front again", Front, 7, false},
        {"inside", Middle, 5, true},
        {"first ones leave", RemoveFront, 30, false},
        {"front into the room they left", Front, 12, false},
        {"last ones leave", RemoveBack, 20, false},
        {"front while the block is shrunk", Front, 3, true},
        {"down to one", RemoveFront, 56, false},
        {"front into the inline pair", Front, 1, false},
        {"front from inline to a block", Front, 1, false},
        {"a long run at the front", Front, 300, true},
        {"all from the front", RemoveFront, 304, false},
    };
    TreeRoot* root = TreeRoot::Create(Context);
    std::vector<TreeNode*> made, expected;
    for (const Step& s : steps) {
        for (size_t k = 0; k < s.Count; ++k) {
            const size_t n = expected.size();
            if (s.At == RemoveFront || s.At == RemoveBack) {
                ASSERT_GT(n, 0u) << s.What;
                const size_t at = s.At == RemoveFront ? 0 : n - 1;
                ASSERT_TRUE(root->Remove(at, 1)) << s.What;
                expected.erase(expected.begin() + std::ptrdiff_t(at));
                continue;
            }
            const size_t at = s.At == Front ? 0 : s.At == Back ? n : n / 2;
            made.push_back(Leaf(RectF{0, 0, 1, 1}));
            ASSERT_TRUE(root->Insert(at, made.back())) << s.What;
            EXPECT_EQ(made.back()->GetParent(), root) << s.What;
            expected.insert(expected.begin() + std::ptrdiff_t(at), made.back());
        }
        ASSERT_NO_FATAL_FAILURE(ExpectChildren(root, expected, s.What));
        if (!s.Frame) continue;
        Frame();
        const auto* shown = static_cast<const TreeContainer::NodeData*>(root->GetRenderNodeData());
        const std::vector<TreeNode*> taken = expected;
        // An insertion at the front after the frame leaves what the render side took alone.
        made.push_back(Leaf(RectF{0, 0, 1, 1}));
        ASSERT_TRUE(root->Insert(0, made.back())) << s.What;
        expected.insert(expected.begin(), made.back());
        ASSERT_EQ(shown->GetChildCount(), taken.size()) << s.What;
        for (size_t i = 0; i < taken.size(); ++i) ASSERT_EQ(shown->GetChild(i), taken[i]) << s.What << " " << i;
        ASSERT_EQ(root->GetChild(0), made.back()) << s.What;
    }
    while (!expected.empty()) {
        ASSERT_TRUE(root->Remove(0, 1));
        expected.erase(expected.begin());
    }
    for (TreeNode* k : made) {
        EXPECT_EQ(k->GetRefCount(), 1);
        k->Release();
    }
    root->Release();
}

TEST_F(RenderTree, SettersRecordTheirChangeBits)
{
    TreeRoot* root = TreeRoot::Create(Context);
    TreeNode* n = Leaf(RectF{0, 0, 10, 10});
    TreeNode* mask = Leaf(RectF{0, 0, 5, 5});
    root->Add(n);
    root->Add(mask);
    Frame();
    auto* filters = new FilterSet();
    auto* shadow = new ShadowFilter(Shadow(), 0, 1);
    filters->AddFilter(shadow);
    Matrix3x4 m3;
    m3.M[2][3] = 1;
    struct Case {
        const char* What;
        std::function<void()> Set;
        uint32_t Bits; // 0: nothing reported
    } cases[] = {
        {"visible unchanged", [&] { n->SetVisible(true); }, 0},
        {"hidden", [&] { n->SetVisible(false); }, 0x4},
        {"matrix", [&] { n->SetMatrix(Matrix2x4::Translation(5, 0)); }, 0x1 | 0x8},
        {"3D matrix", [&] { n->SetMatrix3D(m3); }, 0x1 | 0x2000 | 0x8},
        {"clear 3D", [&] { n->Clear3D(); }, 0x1 | 0x2000},
        {"edge mode unchanged", [&] { n->SetEdgeMode(0); }, 0},
        {"edge mode", [&] { n->SetEdgeMode(TreeNode::Flag_EdgeOff); }, 0x20},
        {"blend", [&] { n->SetBlendMode(3); }, 0x20000},
        {"scale9", [&] { n->SetScale9Grid(RectF{1, 1, 2, 2}); }, 0x10000},
        {"filters (bounds grow: 0x9)", [&] { n->SetFilters(filters); }, 0x200002 | 0x9},
        {"user data", [&] { n->SetUserDataFloat(2.5f); }, 0x400000},
        {"view matrix", [&] { n->SetViewMatrix3D(m3); }, 0x80000},
        {"projection", [&] { n->SetProjectionMatrix3D(Matrix4x4()); }, 0x100000},
        {"viewport unchanged", [&] { root->SetViewport(Viewport()); }, 0},
        {"viewport", [&] { Viewport v; v.Width = 640; root->SetViewport(v); }, 0x1000},
        {"background unchanged", [&] { root->SetBackgroundColor(0); }, 0},
        {"background", [&] { root->SetBackgroundColor(0xFF102030); }, 0x1000},
    };
    for (const Case& c : cases) {
        c.Set();
        Frame();
        uint32_t bits = 0;
        for (const auto& ch : Notify.Changes)
            if (ch.first == n || ch.first == root) bits |= ch.first == n ? ch.second : ch.second & 0x1000;
        EXPECT_EQ(bits, c.Bits) << c.What;
    }
    // The states and flags the setters left.
    EXPECT_EQ(n->GetBlendMode(), 3u);
    EXPECT_EQ(n->GetScale9Grid(), (RectF{1, 1, 2, 2}));
    EXPECT_EQ(n->GetUserDataFloat(), 2.5f);
    EXPECT_EQ(n->GetUserDataFlag(), 0);
    Matrix3x4 got;
    EXPECT_TRUE(n->GetViewMatrix3D(&got));
    EXPECT_EQ(got, m3);
    const uint16_t flags = n->GetData()->Flags;
    EXPECT_EQ(flags & (TreeNode::Flag_HasFilters | TreeNode::Flag_HasViewMatrix | TreeNode::Flag_HasProjectionMatrix),
              TreeNode::Flag_HasFilters | TreeNode::Flag_HasViewMatrix | TreeNode::Flag_HasProjectionMatrix);
    EXPECT_FALSE(n->IsVisible());
    // Blend 0 and an empty grid remove their states; no filters clears the flag.
    n->SetBlendMode(0);
    n->SetScale9Grid(RectF{});
    n->SetFilters(nullptr);
    n->ClearViewMatrix3D();
    EXPECT_EQ(n->GetState(StateData::State_Blend), nullptr);
    EXPECT_EQ(n->GetState(StateData::State_Scale9), nullptr);
    EXPECT_EQ(n->GetState(StateData::State_Filter), nullptr);
    EXPECT_FALSE(n->GetViewMatrix3D(&got));
    EXPECT_EQ(n->GetData()->Flags & TreeNode::Flag_HasFilters, 0);
    // The render thread still reads the frame it took.
    EXPECT_NE(n->GetRenderNodeData()->States.FindData(StateData::State_Filter), nullptr);
    Frame();

    // A user-data change leaves the displayed copy's value alone.
    n->SetUserDataString("first");
    Frame();
    n->SetUserDataString("second");
    EXPECT_STREQ(n->GetUserDataString(), "second");
    const auto* u = static_cast<const UserDataState::Data*>(
        static_cast<RefCountImpl*>(n->GetRenderNodeData()->States.FindData(StateData::State_UserData)));
    EXPECT_STREQ(u->Text.ToCStr(), "first");

    filters->Release();
    shadow->Release();
    n->Release();
    mask->Release();
    root->Release();
}

TEST_F(RenderTree, ShadowFilterExpandsBoundsAndKeepsInnerBounds)
{
    RectF r{0, 0, 100, 100};
    auto* set = new FilterSet();
    BlurFilterParams p = Shadow();
    auto* shadow = new ShadowFilter(p, 0, 0);
    shadow->Params.OffsetX = 40;
    shadow->Params.OffsetY = -40;
    set->AddFilter(shadow);
    ExpandBoundsByFilters(&r, set);
    EXPECT_EQ(r, (RectF{-30, -70, 170, 130}));

    // Through the propagation pass: a container holding a 100 x 100 leaf.
    TreeContainer* c = TreeContainer::Create(Context);
    TreeNode* leaf = Leaf(RectF{0, 0, 100, 100});
    c->Add(leaf);
    c->SetFilters(set); // cloned: the offsets are recomputed from angle 0 and distance 0
    Frame();
    const TreeNode::NodeData* d = c->GetData();
    EXPECT_EQ(d->LocalBounds, (RectF{-30, -30, 130, 130}));
    EXPECT_EQ(d->ParentBounds, d->LocalBounds);
    auto* inner = static_cast<CountedValue<RectF>*>(static_cast<RefCountImpl*>(d->States.FindData(StateData::State_InnerBounds)));
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->Value, (RectF{0, 0, 100, 100}));
    EXPECT_EQ(Notify.BitsOf(c) & 0x9u, 0x9u);

    // Moving the leaf propagates up; hiding it leaves the container empty: all-zero bounds.
    leaf->SetMatrix(Matrix2x4::Translation(20, 0));
    Frame();
    EXPECT_EQ(c->GetData()->LocalBounds, (RectF{-10, -30, 150, 130}));
    c->SetFilters(nullptr);
    leaf->SetVisible(false);
    Frame();
    EXPECT_EQ(c->GetData()->LocalBounds, RectF{});
    EXPECT_EQ(c->GetState(StateData::State_InnerBounds), nullptr);
    // Already zero: nothing to report.
    c->AddToPropagate();
    Frame();
    EXPECT_EQ(Notify.BitsOf(c), 0u);
    shadow->Release();
    set->Release();
    leaf->Release();
    c->Release();
}

TEST_F(RenderTree, CloningRootsMasksAndPlainNodes)
{
    TreeRoot* root = TreeRoot::Create(Context);
    TreeContainer* holder = TreeContainer::Create(Context);
    TreeNode* mask = Leaf(RectF{0, 0, 4, 4});
    TreeNode* plain = Leaf(RectF{0, 0, 8, 8});
    root->Add(holder);
    holder->SetMaskNode(mask);
    holder->SetBlendMode(5);
    holder->SetMatrix(Matrix2x4::Translation(3, 3));
    EXPECT_NE(holder->GetData()->Flags & TreeNode::Flag_HasMask, 0);
    EXPECT_NE(mask->GetData()->Flags & TreeNode::Flag_IsMask, 0);
    EXPECT_EQ(mask->GetParent(), holder);

    EXPECT_EQ(plain->Clone(Context), nullptr);
    TreeNode* rootClone = root->Clone(Context);
    ASSERT_NE(rootClone, nullptr);
    EXPECT_EQ(rootClone->GetData()->Type, TreeNode::Type_Container);
    auto* cloneContainer = static_cast<TreeContainer*>(rootClone);
    ASSERT_EQ(cloneContainer->GetChildCount(), 1u);
    TreeNode* holderClone = cloneContainer->GetChild(0);
    EXPECT_NE(holderClone, holder);
    EXPECT_EQ(holderClone->GetBlendMode(), 5u);
    EXPECT_EQ(holderClone->GetData()->GetMatrix2D(), Matrix2x4::Translation(3, 3));
    // The mask is a leaf (not clonable), so the clone has no mask and no mask flag.
    EXPECT_EQ(holderClone->GetMaskNode(), nullptr);
    EXPECT_EQ(holderClone->GetData()->Flags & TreeNode::Flag_HasMask, 0);

    // A clonable mask is cloned with its owner.
    TreeContainer* maskContainer = TreeContainer::Create(Context);
    TreeContainer* owner = TreeContainer::Create(Context);
    owner->SetMaskNode(maskContainer);
    TreeNode* ownerClone = owner->Clone(Context);
    ASSERT_NE(ownerClone, nullptr);
    TreeNode* maskClone = ownerClone->GetMaskNode();
    ASSERT_NE(maskClone, nullptr);
    EXPECT_NE(maskClone, maskContainer);
    EXPECT_EQ(maskClone->GetParent(), ownerClone);
    EXPECT_NE(maskClone->GetData()->Flags & TreeNode::Flag_IsMask, 0);

    ownerClone->Release();
    owner->Release();
    maskContainer->Release();
    rootClone->Release();
    plain->Release();
    holder->Release();
    // Destroying the masked node (its last reference goes with the root) clears the mask's flag
    // and parent.
    root->Release();
    EXPECT_EQ(mask->GetParent(), nullptr);
    EXPECT_EQ(mask->GetData()->Flags & TreeNode::Flag_IsMask, 0);
    EXPECT_EQ(mask->GetState(StateData::State_MaskOwner), nullptr);
    EXPECT_EQ(mask->GetRefCount(), 1);
    mask->Release();
}

TEST_F(RenderTree, ShapesHoldTheirMeshProvider)
{
    class Provider : public MeshProvider_RCImpl, public MeshProvider {
    public:
        void AddRef() override { MeshProvider_RCImpl::AddRef(); }
        void Release() override { MeshProvider_RCImpl::Release(); }
        bool BuildLayerMesh(MeshBase*, VertexOutput*, uint32_t) override { return false; }
    };
    auto* provider = new Provider();
    TreeShape* shape = TreeShape::Create(Context);
    shape->SetShape(provider);
    EXPECT_EQ(provider->GetRefCount(), 2);
    Frame();
    EXPECT_EQ(Notify.BitsOf(shape) & 0x80000400u, 0x80000400u);
    shape->SetMeshProvider(nullptr);
    EXPECT_EQ(provider->GetRefCount(), 2) << "the displayed copy still holds it";
    Frame();
    Frame();
    EXPECT_EQ(provider->GetRefCount(), 1);
    shape->Release();
    provider->Release();
}

// A node queued again while the propagation pass runs goes through in the same capture, and stays
// free to be queued by later changes: before, it kept its queued mark on a list no one walked and
// was never propagated again (the HUD's time labels froze on their first text).
TEST_F(RenderTree, ANodeQueuedAgainDuringPropagationIsPropagatedThenAndLater)
{
    TreeContainer* root = TreeContainer::Create(Context);
    void* mem = Context->GetHeap()->Alloc(sizeof(RequeueingLeafData), nullptr);
    auto* leaf = static_cast<TreeNode*>(Context->CreateEntry(new (mem) RequeueingLeafData(RectF{0, 0, 10, 10}, 1)));
    root->Add(leaf);
    RequeueingLeafData::Calls = 0;
    Frame();
    EXPECT_EQ(RequeueingLeafData::Calls, 2) << "the second queuing is handled in the same capture";
    EXPECT_EQ(root->GetData()->LocalBounds, (RectF{0, 0, 10, 10}));

    for (int move = 1; move <= 3; ++move) {
        SCOPED_TRACE(move);
        leaf->SetMatrix(Matrix2x4::Translation(float(10 * move), 0));
        Frame();
        EXPECT_EQ(root->GetData()->LocalBounds, (RectF{float(10 * move), 0, float(10 * move + 10), 10}));
    }
    EXPECT_EQ(RequeueingLeafData::Calls, 5);
    leaf->Release();
    root->Release();
}
