#include "ui/render/text/TreeCacheText.h"

#include "ui/render/core/Renderer2DImpl.h"
#include "ui/render/text/DocView.h"
#include "ui/render/text/TextLayout.h"
#include "ui/render/text/TextPrimitiveBundle.h"
#include "ui/render/text/TreeText.h"

#include <algorithm>
#include <cmath>

namespace Vantorium::Render {

TreeCacheText::TreeCacheText(TreeNode* entry, Renderer2DImpl* renderer, GlyphCache* cache, uint16_t flags)
    : TreeCacheMeshBase(entry, TextPrimitiveBundle::MakeSortKey((flags & NF_3D) != 0), renderer, flags),
      Provider(cache)
{
    Provider.SetTreeUnitPixels(0.05f); // the tree's twips
}

TreeCacheText::~TreeCacheText()
{
    Entry.ClearBundle();
    Provider.DropMeshes();
}

void TreeCacheText::DropMeshes()
{
    if (Entry.pBundle) Entry.pBundle->UpdateMesh(&Entry);
    Provider.DropMeshes();
}

TextMeshProvider* TreeCacheText::GetBuiltProvider()
{
    return (Provider.GetFlags() & TextMeshProvider::Flag_Built) ? &Provider : nullptr;
}

uint32_t TreeCacheText::BuildFlags() const
{
    uint32_t flags;
    if (Flags & NF_InMask) flags = TextMeshProvider::Build_MaskMode;
    else flags = (Flags & NF_EdgeMode) == TreeNode::Flag_EdgeOn ? TextMeshProvider::Build_EdgeAA : 0;
    if (Flags & NF_InScale9) flags |= 8;
    return flags;
}

TextMeshProvider::View3D TreeCacheText::ViewFor3D(Matrix4x4* out) const
{
    TextMeshProvider::View3D view;
    Matrix3x4 world;
    if (!pRoot || Matrix.IsNull() || !Matrix.Is3D() || !Calc3DMatrices(&world, out)) return view;
    const Viewport& v = pRoot->GetViewport();
    const bool turned = (v.Flags & Viewport::Flag_OrientationMask) == 0x10 ||
                        (v.Flags & Viewport::Flag_OrientationMask) == 0x30;
    view.pViewProjection = out;
    view.Width = float(turned ? v.Height : v.Width);
    view.Height = float(turned ? v.Width : v.Height);
    return view;
}

TextMeshProvider* TreeCacheText::BuildProvider()
{
    const auto* data = static_cast<const TreeText::NodeData*>(GetNodeData());
    if (!data || !data->pLayout || !pRoot || Matrix.IsNull()) return nullptr;
    Matrix4x4 vp;
    Provider.BuildFromLayout(data->pLayout, pRenderer, Matrix, BuildFlags(), ViewFor3D(&vp));
    if (!GetBuiltProvider()) return nullptr;
    RefreshShadowData();
    return &Provider;
}

void TreeCacheText::RefreshShadowData()
{
    if (!(Provider.GetFlags() & TextMeshProvider::Flag_TextureGlyphsEx)) return;
    const auto* data = static_cast<const TreeText::NodeData*>(GetNodeData());
    float words[16] = {};
    words[15] = 9.0f;
    const float blur = data && data->pDocView ? data->pDocView->Filter.ShadowBlurX : 0.0f;
    if (blur > 0 && data->pLayout) {
        const RasterParams& p = data->pLayout->GetRasterParams();
        const uint32_t c = p.ShadowColor;
        words[0] = float((c >> 16) & 0xFF) / 255.0f;
        words[1] = float((c >> 8) & 0xFF) / 255.0f;
        words[2] = float(c & 0xFF) / 255.0f;
        words[3] = float(c >> 24) / 255.0f;
        words[4] = 1.0f;
        float ox = p.ShadowOffsetX * -0.05f, oy = p.ShadowOffsetY * -0.05f;
        const float length = std::hypot(ox, oy);
        if (length > 2.0f) {
            ox *= 2.0f / length;
            oy *= 2.0f / length;
        }
        words[8] = ox;
        words[9] = oy;
        words[12] = std::min(blur * 0.05f, 3.0f) * 18.0f;
    }
    Matrix.SetUserData(words, sizeof words);
}

void TreeCacheText::HandleChanges(uint32_t bits)
{
    const TreeNode::NodeData* d = GetNodeData();
    if (!d) return;
    if (bits & TreeNode::Change_Content) DropMeshes();
    if ((bits & TreeNode::Change_EdgeMode) && pEntry) SetEdgeMode(EdgeModeUnder(pParent, d->Flags));
}

void TreeCacheText::SetEdgeMode(uint16_t mode)
{
    const uint16_t before = Flags;
    TreeCacheNode::SetEdgeMode(mode);
    if (Flags != before) DropMeshes();
}

void TreeCacheText::SetMaskSubtreeFlag(uint16_t value)
{
    const uint16_t before = Flags;
    TreeCacheNode::SetMaskSubtreeFlag(value);
    if (Flags != before) DropMeshes();
}

void TreeCacheText::Propagate3DFlag(uint16_t)
{
    const SortKey key = TextPrimitiveBundle::MakeSortKey((Flags & NF_3D) != 0);
    if (!(key == Entry.Key)) {
        Entry.ClearBundle();
        Entry.Key = key;
        if (pRoot && pParent) QueueParent(UF_Chain);
    }
    DropMeshes();
}

uint32_t TreeCacheText::UpdateTransform(const TreeNode::NodeData* data, TreeCacheUpdateParams& params, uint32_t flags)
{
    flags = UpdateTransformBase(data, params, flags | PF_AlphaCull);
    Bounds = data->ParentBounds;
    Flags &= ~NF_BoundsChanged;
    UpdateMatrix(params, flags);
    const auto* text = static_cast<const TreeText::NodeData*>(data);
    const uint16_t keyFlags = text->pLayout ? text->pLayout->GetRasterParams().Glyph.Flags : 0;
    if (flags & UF_Transform) {
        if ((keyFlags & GlyphKey::QuarterPixelSizes) && !Matrix.Is3D()) {
            Matrix2x4 m = Matrix.GetMatrix2D();
            if (!(std::fabs(m.M[0][0]) > 1e-6f && std::fabs(m.M[1][0]) > 1e-6f)) {
                // Text sized in quarter pixels sits on whole pixels.
                m.M[0][3] = std::round(m.M[0][3]);
                m.M[1][3] = std::round(m.M[1][3]);
                Matrix.SetMatrix2D(m);
            }
        }
        Matrix4x4 vp;
        if (Entry.pBundle && GetBuiltProvider() && Provider.NeedsRebuild(Matrix, keyFlags, ViewFor3D(&vp))) {
            DropMeshes();
            return flags;
        }
    }
    if (GetBuiltProvider() && (Provider.GetFlags() & TextMeshProvider::Flag_VectorLayers)) {
        const auto& layers = Provider.GetLayers();
        bool meshesMoved = false;
        for (size_t i = 0; i < layers.GetSize(); ++i) {
            if (layers[i].Kind != TextLayer_VectorGlyph && layers[i].Kind != TextLayer_MaskedVectorGlyph) continue;
            const Mesh* before = layers[i].pMesh;
            Provider.BuildVectorLayer(uint32_t(i), pRenderer, Matrix, BuildFlags());
            meshesMoved = meshesMoved || layers[i].pMesh != before;
        }
        // A new key scale gave other shared meshes: the bundle places the node again.
        if (meshesMoved && Entry.pBundle) Entry.pBundle->UpdateMesh(&Entry);
    }
    if ((flags & UF_Transform) && (Provider.GetFlags() & TextMeshProvider::Flag_Mask)) Provider.UpdateMaskMatrix(Matrix);
    return flags;
}

} // namespace Vantorium::Render
