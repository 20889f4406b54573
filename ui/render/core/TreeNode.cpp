#include "ui/render/core/TreeNode.h"

#include "ui/render/core/Matrix4x4.h"
#include "ui/render/core/StateObjects.h"
#include "ui/render/core/TreeNodeData.h"
#include "ui/render/image/FilterSet.h"

namespace Vantorium::Render {

using namespace StateData;

namespace {

// Sets a new counted object as a state; the bag takes its own reference.
template <typename T> bool SetCounted(StateBag& bag, uint32_t type, T* object)
{
    if (!object) return false;
    const bool set = bag.SetState(GetInterface(type), static_cast<RefCountImpl*>(object));
    object->Release();
    return set;
}

template <typename T> T* CountedState(const StateBag& bag, uint32_t type)
{
    return static_cast<T*>(static_cast<RefCountImpl*>(bag.FindData(type)));
}

} // namespace

const TreeNode::NodeData* TreeNode::GetData() const { return static_cast<const NodeData*>(GetCurrentData()); }

const TreeNode::NodeData* TreeNode::GetRenderNodeData() const { return static_cast<const NodeData*>(GetRenderData()); }

TreeNode::NodeData* TreeNode::Writable(uint32_t bits) { return static_cast<NodeData*>(GetWritableData(bits)); }

void TreeNode::AddToPropagate()
{
    if (ContextImpl* ctx = GetContext()) ctx->AddToPropagate(this);
}

bool TreeNode::IsVisible() const { return (GetData()->Flags & Flag_Visible) != 0; }

void TreeNode::SetVisible(bool visible)
{
    if (IsVisible() == visible) return;
    NodeData* d = Writable(Change_Visible);
    if (!d) return;
    d->Flags = visible ? (d->Flags | Flag_Visible) : (d->Flags & ~Flag_Visible);
    if (TreeNode* parent = GetParentNode()) parent->AddToPropagate();
}

void TreeNode::SetMatrix(const Matrix2x4& m)
{
    NodeData* d = Writable(Change_Matrix);
    if (!d) return;
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 4; ++c) d->M.M[r][c] = m.M[r][c];
    AddToPropagate();
}

void TreeNode::SetMatrix3D(const Matrix3x4& m)
{
    NodeData* d = Writable(Change_Matrix | (GetData()->Is3D() ? 0 : Change_3D));
    if (!d) return;
    d->M = m;
    d->Flags |= Flag_3D;
    AddToPropagate();
}

void TreeNode::Clear3D()
{
    NodeData* d = Writable(Change_Matrix | (GetData()->Is3D() ? Change_3D : 0));
    if (!d) return;
    d->M.SetIdentity();
    d->Flags &= ~Flag_3D;
}

void TreeNode::SetCxform(const Cxform& cx)
{
    if (GetData()->ColorTransform == cx) return;
    if (NodeData* d = Writable(Change_Cxform)) d->ColorTransform = cx;
}

void TreeNode::SetEdgeMode(uint16_t mode)
{
    mode &= Flag_EdgeModeMask;
    if ((GetData()->Flags & Flag_EdgeModeMask) == mode) return;
    if (NodeData* d = Writable(Change_EdgeMode)) d->Flags = uint16_t((d->Flags & ~Flag_EdgeModeMask) | mode);
}

void TreeNode::SetBlendMode(uint32_t mode)
{
    NodeData* d = Writable(Change_Blend);
    if (!d) return;
    if (mode == 0) d->States.RemoveState(State_Blend);
    else d->States.SetState(GetInterface(State_Blend), reinterpret_cast<void*>(uintptr_t(mode)));
}

uint32_t TreeNode::GetBlendMode() const { return uint32_t(reinterpret_cast<uintptr_t>(GetData()->States.FindData(State_Blend))); }

void TreeNode::SetScale9Grid(const RectF& rect)
{
    NodeData* d = Writable(Change_Scale9);
    if (!d) return;
    if (rect.IsEmpty()) d->States.RemoveState(State_Scale9);
    else SetCounted(d->States, State_Scale9, new (AutoHeap(d)) Scale9GridRect(rect));
}

RectF TreeNode::GetScale9Grid() const
{
    const auto* grid = CountedState<Scale9GridRect>(GetData()->States, State_Scale9);
    return grid ? grid->Value : RectF{};
}

void TreeNode::SetFilters(const FilterSet* filters)
{
    if (filters && filters->GetFilterCount() > 0) {
        FilterSet* copy = filters->Clone(true, GetContext()->GetHeap());
        if (!copy) return;
        NodeData* d = Writable(Change_Filter | Change_Cxform);
        if (!d) {
            copy->Release();
            return;
        }
        if (SetCounted(d->States, State_Filter, copy)) d->Flags |= Flag_HasFilters;
    } else {
        if (!(GetData()->Flags & Flag_HasFilters)) return;
        NodeData* d = Writable(Change_Filter | Change_Cxform);
        if (!d) return;
        d->States.RemoveState(State_Filter);
        d->Flags &= ~Flag_HasFilters;
    }
    AddToPropagate();
}

TreeNode* TreeNode::GetMaskNode() const { return static_cast<TreeNode*>(GetData()->States.FindData(State_MaskNode)); }

void TreeNode::SetMaskNode(TreeNode* mask)
{
    if (mask) {
        // A node cannot mask itself or one of its ancestors: the parent chain would close.
        for (TreeNode* n = this; n; n = n->GetParentNode())
            if (n == mask) return;
        if (mask->GetContext() != GetContext()) return;
    }
    NodeData* d = Writable(Change_Mask);
    if (!d) return;
    if (TreeNode* old = GetMaskNode(); old && old != mask) {
        if (NodeData* md = old->Writable(Change_IsMask)) {
            md->Flags &= ~Flag_IsMask;
            md->States.RemoveState(State_MaskOwner);
        }
        old->SetParent(nullptr);
        d->States.RemoveState(State_MaskNode);
        d->Flags &= ~Flag_HasMask;
    }
    if (mask) {
        NodeData* md = mask->Writable(Change_IsMask);
        if (!md) return;
        if (!d->States.SetState(GetInterface(State_MaskNode), mask)) return;
        mask->SetParent(this);
        md->Flags |= Flag_IsMask;
        md->States.SetState(GetInterface(State_MaskOwner), this);
        d->Flags |= Flag_HasMask;
    }
    AddToPropagate();
}

void TreeNode::SetOrigScale9Parent(TreeNode* node)
{
    NodeData* d = Writable(Change_Scale9);
    if (!d) return;
    if (node) {
        if (d->States.SetState(GetInterface(State_OrigScale9Parent), node)) d->Flags |= Flag_HasOrigScale9Parent;
    } else {
        d->States.RemoveState(State_OrigScale9Parent);
        d->Flags &= ~Flag_HasOrigScale9Parent;
    }
    AddToPropagate();
}

void TreeNode::SetViewMatrix3D(const Matrix3x4& m)
{
    NodeData* d = Writable(Change_ViewMatrix);
    if (d && SetCounted(d->States, State_ViewMatrix, new (AutoHeap(d)) Matrix3x4Ref(m))) d->Flags |= Flag_HasViewMatrix;
}

void TreeNode::ClearViewMatrix3D()
{
    NodeData* d = Writable(Change_ViewMatrix);
    if (!d) return;
    d->States.RemoveState(State_ViewMatrix);
    d->Flags &= ~Flag_HasViewMatrix;
}

void TreeNode::SetProjectionMatrix3D(const Matrix4x4& m)
{
    NodeData* d = Writable(Change_ProjectionMatrix);
    if (d && SetCounted(d->States, State_ProjectionMatrix, new (AutoHeap(d)) Matrix4x4Ref(m)))
        d->Flags |= Flag_HasProjectionMatrix;
}

void TreeNode::ClearProjectionMatrix3D()
{
    NodeData* d = Writable(Change_ProjectionMatrix);
    if (!d) return;
    d->States.RemoveState(State_ProjectionMatrix);
    d->Flags &= ~Flag_HasProjectionMatrix;
}

bool TreeNode::GetViewMatrix3D(Matrix3x4* out) const
{
    const auto* m = CountedState<Matrix3x4Ref>(GetData()->States, State_ViewMatrix);
    if (m) *out = m->Value;
    return m != nullptr;
}

bool TreeNode::GetProjectionMatrix3D(Matrix4x4* out) const
{
    const auto* m = CountedState<Matrix4x4Ref>(GetData()->States, State_ProjectionMatrix);
    if (m) *out = m->Value;
    return m != nullptr;
}

namespace {

// The node's user data, ready to be written. Data shared with an earlier frame's copy (which the
// render thread may be reading) is copied first instead of being changed in place.
UserDataState::Data* WritableUserData(TreeNode::NodeData* d)
{
    auto* data = CountedState<UserDataState::Data>(d->States, State_UserData);
    if (data && data->GetRefCount() == 1) return data;
    auto* fresh = new (AutoHeap(d)) UserDataState::Data();
    if (!fresh) return nullptr;
    if (data) {
        fresh->Text = data->Text;
        fresh->Float = data->Float;
        fresh->Flag = data->Flag;
        fresh->SetMask = data->SetMask;
    }
    if (!SetCounted(d->States, State_UserData, fresh)) return nullptr;
    return fresh;
}

} // namespace

void TreeNode::SetUserDataFlag(int32_t flag)
{
    if (NodeData* d = Writable(Change_UserData))
        if (UserDataState::Data* u = WritableUserData(d)) {
            u->Flag = flag;
            u->SetMask |= UserDataState::Data::Set_Flag;
        }
}

void TreeNode::SetUserDataFloat(float value)
{
    if (NodeData* d = Writable(Change_UserData))
        if (UserDataState::Data* u = WritableUserData(d)) {
            u->Float = value;
            u->SetMask |= UserDataState::Data::Set_Float;
        }
}

void TreeNode::SetUserDataString(const char* text)
{
    if (NodeData* d = Writable(Change_UserData))
        if (UserDataState::Data* u = WritableUserData(d)) {
            u->Text = text ? text : "";
            u->SetMask |= UserDataState::Data::Set_String;
        }
}

uint8_t TreeNode::GetUserDataFlag() const
{
    const auto* u = CountedState<UserDataState::Data>(GetData()->States, State_UserData);
    return u ? uint8_t(u->Flag) : 0;
}

float TreeNode::GetUserDataFloat() const
{
    const auto* u = CountedState<UserDataState::Data>(GetData()->States, State_UserData);
    return u ? u->Float : 0.0f;
}

const char* TreeNode::GetUserDataString() const
{
    const auto* u = CountedState<UserDataState::Data>(GetData()->States, State_UserData);
    return u ? u->Text.ToCStr() : nullptr;
}

void* TreeNode::GetState(uint32_t type) const { return GetData()->States.FindData(type); }

void TreeNode::CopyPropertiesFrom(TreeNode* source)
{
    if (source == this) return;
    auto* d = static_cast<NodeData*>(GetWritableData(Change_Matrix | Change_Cxform));
    if (!d) return;
    d->CopyPropertiesFrom(this, source);
}

TreeNode* TreeNode::Clone(ContextImpl* context)
{
    const NodeData* d = GetData();
    TreeNode* clone = d->CloneNode(context);
    if (clone) d->CloneProperties(clone, context);
    return clone;
}

} // namespace Vantorium::Render
