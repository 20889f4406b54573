// TreeNode: a node of the render tree, as the player thread sees it. A TreeNode is its context
// entry; what it shows and where lives in its node data, copied on write once per frame. Every
// setter records change bits through GetWritableData so the render thread learns exactly what
// changed; setters marked in TreeNodeData.h's table also queue the node for bounds propagation.
// A setter whose copy cannot be allocated changes nothing.
#pragma once

#include "ui/render/core/ContextEntry.h"
#include "ui/render/core/RectF.h"

#include <cstdint>

namespace Vantorium::Render {

class FilterSet;
struct Matrix2x4;
struct Matrix3x4;
struct Matrix4x4;
struct Cxform;

class TreeNode : public ContextImpl::Entry {
public:
    class NodeData;

    enum NodeType : uint16_t { Type_Root = 1, Type_Container = 2, Type_Shape = 3, Type_Text = 5 };

    enum Flags : uint16_t {
        Flag_Visible = 0x0001,
        Flag_EdgeModeMask = 0x000C,
        Flag_EdgeOn = 0x0004,
        Flag_EdgeOff = 0x0008,
        Flag_EdgeOffSubtree = 0x000C,
        Flag_HasMask = 0x0010,
        Flag_IsMask = 0x0020,
        Flag_3D = 0x0200,
        Flag_HasFilters = 0x0400,
        Flag_HasViewMatrix = 0x0800,
        Flag_HasProjectionMatrix = 0x1000,
        Flag_HasOrigScale9Parent = 0x2000,
    };

    enum Changes : uint32_t {
        Change_Matrix = 0x1,
        Change_Cxform = 0x2,
        Change_Visible = 0x4,
        Change_Bounds = 0x8,
        Change_MorphRatio = 0x10,
        Change_EdgeMode = 0x20,
        Change_IsMask = 0x80,
        Change_ChildrenInserted = 0x100,
        Change_ChildrenRemoved = 0x200,
        Change_Content = 0x400,
        Change_Viewport = 0x1000,
        Change_3D = 0x2000,
        Change_Scale9 = 0x10000,
        Change_Blend = 0x20000,
        Change_Mask = 0x40000,
        Change_ViewMatrix = 0x80000,
        Change_ProjectionMatrix = 0x100000,
        Change_Filter = 0x200000,
        Change_UserData = 0x400000,
        Change_AllStates = 0xFF0000,
        Change_Created = 0x80000000,
    };

    // Current data (player thread) and displayed data (render thread).
    const NodeData* GetData() const;
    const NodeData* GetRenderNodeData() const;
    TreeNode* GetParentNode() const { return static_cast<TreeNode*>(GetParent()); }

    void AddToPropagate();

    void SetVisible(bool visible);
    bool IsVisible() const;
    void SetMatrix(const Matrix2x4& m);
    void SetMatrix3D(const Matrix3x4& m);
    void Clear3D();
    void SetCxform(const Cxform& cx);
    void SetEdgeMode(uint16_t mode);
    void SetBlendMode(uint32_t mode);
    // Modes that mix an object's whole picture with what lies below, so that its content is
    // composed in a layer of its own first. Alpha and erase too: the picture's alpha, once, keeps
    // or drops the layer they are drawn in.
    static bool BlendModeComposesFirst(uint32_t mode) { return mode >= 2 && mode <= 14; }
    void SetScale9Grid(const RectF& rect);
    void SetFilters(const FilterSet* filters);
    void SetMaskNode(TreeNode* mask);
    void SetOrigScale9Parent(TreeNode* node);
    void SetViewMatrix3D(const Matrix3x4& m);
    void ClearViewMatrix3D();
    void SetProjectionMatrix3D(const Matrix4x4& m);
    void ClearProjectionMatrix3D();
    void SetUserDataFlag(int32_t flag);
    void SetUserDataFloat(float value);
    void SetUserDataString(const char* text);

    uint8_t GetUserDataFlag() const;
    float GetUserDataFloat() const;
    const char* GetUserDataString() const;
    RectF GetScale9Grid() const;
    bool GetViewMatrix3D(Matrix3x4* out) const;
    bool GetProjectionMatrix3D(Matrix4x4* out) const;
    // The data word of a state of the current data, or null.
    void* GetState(uint32_t type) const;
    uint32_t GetBlendMode() const;
    TreeNode* GetMaskNode() const;

    void CopyPropertiesFrom(TreeNode* source);
    // A copy of the node and its subtree in context (with one reference), or null: a plain node
    // cannot be cloned, a root clones into a container.
    TreeNode* Clone(ContextImpl* context);
    TreeNode* CloneInto(ContextImpl* context) { return Clone(context); }

protected:
    NodeData* Writable(uint32_t bits);
};

} // namespace Vantorium::Render
