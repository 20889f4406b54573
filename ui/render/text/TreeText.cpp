#include "ui/render/text/TreeText.h"

#include "ui/kernel/LinearHeap.h"
#include "ui/render/core/Renderer2DImpl.h"
#include "ui/render/core/StateObjects.h"
#include "ui/render/text/TreeCacheText.h"
#include "ui/render/text/DocView.h"
#include "ui/render/text/GlyphCache.h"
#include "ui/render/text/TextFilter.h"
#include "ui/render/text/TextLayout.h"
#include "ui/render/text/TextLayoutWriter.h"

#include <new>
#include <numbers>

namespace Vantorium::Render {

namespace {

template <typename T> void Hold(T** slot, T* value)
{
    if (value) value->AddRef();
    if (*slot) (*slot)->Release();
    *slot = value;
}

// The shadow (or glow) of a filter as a description; false when the filter has none.
void ShadowDesc(const Text::TextFilter& f, TextFilterDesc* out)
{
    out->BlurX = f.ShadowBlurX * 0.05f;
    out->BlurY = f.ShadowBlurY * 0.05f;
    out->Strength = f.ShadowStrength * 100.0f;
    out->Color = (uint32_t(f.ShadowAlpha) << 24) | (f.ShadowColor & 0xFFFFFF);
    out->Flags = uint8_t(f.ShadowFlags);
    out->Angle = f.ShadowAngle * 180.0f / std::numbers::pi_v<float>;
    out->Distance = f.ShadowDistance * 0.05f;
}

} // namespace

TreeText::NodeData::NodeData(const NodeData& o) : TreeNode::NodeData(o), TextFlags(o.TextFlags)
{
    Hold(&pDocView, o.pDocView);
    Hold(&pLayout, o.pLayout);
}

TreeText::NodeData& TreeText::NodeData::operator=(const NodeData& o)
{
    TreeNode::NodeData::operator=(o);
    Hold(&pDocView, o.pDocView);
    Hold(&pLayout, o.pLayout);
    TextFlags = o.TextFlags;
    return *this;
}

TreeText::NodeData::~NodeData()
{
    if (pDocView) pDocView->Release();
    if (pLayout) pLayout->Release();
}

ContextImpl::EntryData* TreeText::NodeData::CloneCreate(LinearHeap* heap) const
{
    CountClone();
    void* mem = heap->Alloc(sizeof(NodeData));
    return mem ? new (mem) NodeData(*this) : nullptr;
}

void TreeText::NodeData::CopyTo(ContextImpl::EntryData* target) const
{
    *static_cast<NodeData*>(target) = *this;
    CountCopy();
}

TreeNode* TreeText::NodeData::CloneNode(ContextImpl* context) const
{
    TreeText* clone = TreeText::Create(context);
    if (!clone) return nullptr;
    auto* d = static_cast<NodeData*>(clone->GetWritableData(Change_Content));
    if (d) {
        CopyForClone(d);
        Hold(&d->pDocView, pDocView);
        Hold(&d->pLayout, pLayout);
        d->TextFlags = TextFlags;
    }
    return clone;
}

bool TreeText::NodeData::PropagateUp(ContextImpl::Entry* entry)
{
    NodeData* data = this;
    if (pDocView) {
        pDocView->ReflowIfDue();
        if (TextFlags & RebuildLayout) {
            Text::TextLayoutWriter writer;
            pDocView->BuildTextLayout(&writer);
            TextLayout* layout = TextLayout::Create(writer);
            if (auto* d = static_cast<NodeData*>(entry->GetWritableData(Change_Content))) {
                data = d;
                if (d->pLayout) d->pLayout->Release();
                d->pLayout = layout;
                d->TextFlags &= ~RebuildLayout;
            } else if (layout) {
                layout->Release();
            }
        }
    }
    RectF inner, local, parent;
    if (data->pLayout) {
        inner = local = data->pLayout->GetBounds();
        data->ExpandByFilters(&local);
        data->TransformBounds(&parent, local);
    }
    if (local == data->LocalBounds && parent == local) return false;
    auto* d = static_cast<NodeData*>(entry->GetWritableData(Change_Bounds));
    if (!d) return false;
    d->LocalBounds = local;
    d->ParentBounds = parent;
    d->SetInnerBoundsState(inner);
    return (d->Flags & Flag_Visible) != 0;
}

TreeCacheNode* TreeText::NodeData::UpdateCache(TreeCacheNode* parent, TreeCacheNode* prev, TreeNode* entry,
                                               uint16_t depth) const
{
    TreeCacheNode* node = TreeCacheNode::Of(entry);
    if (!node) {
        Renderer2DImpl* renderer = parent->GetRenderer();
        if (!renderer || !renderer->GetGlyphCache()) return nullptr;
        uint16_t flags = TreeCacheNode::EdgeModeUnder(parent, Flags);
        flags |= Flags & (Flag_Visible | Flag_IsMask | Flag_3D);
        if ((Flags & Flag_IsMask) || (parent->Flags & TreeCacheNode::NF_InMask)) flags |= TreeCacheNode::NF_InMask;
        if (parent->Flags & TreeCacheNode::NF_InScale9) flags |= TreeCacheNode::NF_InScale9;
        if (parent->Flags & TreeCacheNode::NF_3D) flags |= TreeCacheNode::NF_3D;
        node = new (renderer->GetHeap()) TreeCacheText(entry, renderer, GlyphCache::From(renderer->GetGlyphCache()), flags);
        if (!node) return nullptr;
        entry->SetCacheNode(node);
    }
    node->UpdateInsertion(parent, prev, this, depth);
    return node;
}

TreeText* TreeText::Create(ContextImpl* context)
{
    void* mem = context->GetHeap()->Alloc(sizeof(NodeData), nullptr);
    if (!mem) return nullptr;
    return static_cast<TreeText*>(context->CreateEntry(new (mem) NodeData()));
}

const TreeText::NodeData* TreeText::GetTextData() const { return static_cast<const NodeData*>(GetData()); }

void TreeText::SetDocView(Text::DocView* view)
{
    auto* d = static_cast<NodeData*>(GetWritableData(Change_Content));
    if (d) Hold(&d->pDocView, view);
}

void TreeText::SetLayout(const Text::TextLayoutWriter& writer)
{
    auto* d = static_cast<NodeData*>(GetWritableData(Change_Content));
    if (!d) return;
    TextLayout* layout = TextLayout::Create(writer);
    if (d->pLayout) d->pLayout->Release();
    d->pLayout = layout;
    AddToPropagate();
}

TreeText::NodeData* TreeText::InvalidateLayout()
{
    auto* d = static_cast<NodeData*>(GetWritableData(Change_Content));
    if (!d) return nullptr;
    d->TextFlags |= RebuildLayout;
    AddToPropagate();
    return d;
}

unsigned TreeText::GetFilterDescs(TextFilterDesc* out, unsigned capacity) const
{
    const Text::DocView* view = GetTextData()->pDocView;
    if (!view) return 0;
    const Text::TextFilter& f = view->Filter;
    unsigned n = 0;
    if ((f.BlurX != 0 || f.BlurY != 0) && n < capacity) {
        TextFilterDesc& d = out[n++];
        d = TextFilterDesc{};
        d.Kind = 2;
        d.BlurX = f.BlurX * 0.05f;
        d.BlurY = f.BlurY * 0.05f;
        d.Strength = f.Strength * 100.0f;
    }
    if ((f.ShadowBlurX == 0 && f.ShadowBlurY == 0) || n >= capacity) return n;
    TextFilterDesc& d = out[n++];
    d = TextFilterDesc{};
    ShadowDesc(f, &d);
    if (f.ShadowAngle == 0 && f.ShadowDistance == 0) {
        d.Kind = 3;
        d.Angle = d.Distance = 0;
    } else {
        d.Kind = 1;
    }
    return n;
}

void TreeText::GetDefaultFilterDesc(TextFilterDesc* out)
{
    Text::TextFilter f;
    Text::ResetTextFilter(&f);
    const uint32_t kind = out->Kind;
    ShadowDesc(f, out);
    out->Kind = kind;
}

} // namespace Vantorium::Render
