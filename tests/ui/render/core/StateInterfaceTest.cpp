#include "RenderTestSupport.h"

#include "ui/render/core/StateData.h"
#include "ui/render/core/TreeShape.h"

using namespace Vantorium;
using namespace Vantorium::Render;
using namespace Vantorium::Render::StateData;

using RenderStateInterfaces = RenderContextTest;

// Which reference kinds touch which counts: counted data follows every add and all but the
// tree-node release; tree nodes ignore copies.
TEST_F(RenderStateInterfaces, EachKindChangesTheCountsOfItsTable)
{
    struct Counted : RefCountImpl {};
    auto* data = new Counted;
    TreeShape* node = TreeShape::Create(Context);
    ASSERT_NE(node, nullptr);
    const struct {
        uint32_t Type;
        bool IsNode;
        unsigned Kind;
        int Add, Release;
    } rows[] = {
        {State_Scale9, false, StateRefFull, 1, -1},      {State_Filter, false, StateRefCopy, 1, -1},
        {State_ViewMatrix, false, StateRefTreeNodes, 1, 0}, {State_ProjectionMatrix, false, StateRefFull, 1, -1},
        {State_UserData, false, StateRefCopy, 1, -1},    {State_InnerBounds, false, StateRefTreeNodes, 1, 0},
        {State_MaskNode, true, StateRefFull, 1, -1},     {State_MaskNode, true, StateRefCopy, 0, 0},
        {State_MaskNode, true, StateRefTreeNodes, 1, -1}, {State_OrigScale9Parent, true, StateRefFull, 1, -1},
        {State_OrigScale9Parent, true, StateRefCopy, 0, 0}, {State_OrigScale9Parent, true, StateRefTreeNodes, 1, -1},
    };
    for (const auto& r : rows) {
        Interface* iface = GetInterface(r.Type);
        ASSERT_NE(iface, nullptr);
        void* target = r.IsNode ? static_cast<void*>(static_cast<ContextImpl::Entry*>(node)) : data;
        auto count = [&]() -> int64_t { return r.IsNode ? node->GetRefCount() : data->GetRefCount(); };
        const int64_t before = count();
        iface->AddRef(target, r.Kind);
        EXPECT_EQ(count(), before + r.Add) << r.Type << " kind " << r.Kind;
        iface->Release(target, r.Kind);
        EXPECT_EQ(count(), before + r.Add + r.Release) << r.Type << " kind " << r.Kind;
        if (count() > before) data->Release();
    }
    node->Release();
    data->Release();
}
