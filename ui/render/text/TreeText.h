// TreeText: a render-tree node that draws text: its data holds the document view that formats the
// text and the text layout built from it (or a layout given ready-made). The propagation pass
// rebuilds a layout marked stale and takes the node's bounds from it, grown by the node's filters.
// The text field code also reads the field's blur and shadow back as filter descriptions.
#pragma once

#include "ui/render/core/TreeNodeData.h"

#include <cstdint>

namespace Vantorium::Render {

class TextLayout;
namespace Text {
class DocView;
class TextLayoutWriter;
} // namespace Text

// One filter of a text field as the text field code sees it: kind 1 drop shadow, 2 blur, 3 glow;
// blurs and distance in pixels, strength in percent, angle in degrees.
struct TextFilterDesc {
    uint32_t Kind = 0;
    float BlurX = 0;
    float BlurY = 0;
    float Strength = 0;
    uint32_t Color = 0;
    uint8_t Flags = 0;
    float Angle = 0;
    float Distance = 0;
};

class TreeText : public TreeNode {
public:
    class NodeData;
    enum TextFlagBits : uint32_t { RebuildLayout = 0x01 };

    static TreeText* Create(ContextImpl* context);

    void SetDocView(Text::DocView* view);
    // The node shows a layout built from the writer.
    void SetLayout(const Text::TextLayoutWriter& writer);
    // The layout is rebuilt from the document view before the next bounds are computed.
    NodeData* InvalidateLayout();
    // Blur first, then the shadow (or glow); the count written.
    unsigned GetFilterDescs(TextFilterDesc* out, unsigned capacity) const;
    // The shadow of a freshly reset filter; the kind is left as it is.
    static void GetDefaultFilterDesc(TextFilterDesc* out);

    const NodeData* GetTextData() const;
};

class TreeText::NodeData : public TreeNode::NodeData {
public:
    NodeData() : TreeNode::NodeData(Type_Text) {}
    NodeData(const NodeData& other);
    NodeData& operator=(const NodeData& other);
    ~NodeData() override;

    ContextImpl::EntryData* CloneCreate(LinearHeap* heap) const override;
    void CopyTo(ContextImpl::EntryData* target) const override;
    TreeNode* CloneNode(ContextImpl* context) const override;
    bool PropagateUp(ContextImpl::Entry* entry) override;
    // The node's tree-cache node; none while the renderer has no glyph cache.
    TreeCacheNode* UpdateCache(TreeCacheNode* parent, TreeCacheNode* prev, TreeNode* entry,
                               uint16_t depth) const override;

    Text::DocView* pDocView = nullptr; // counted
    TextLayout* pLayout = nullptr;     // counted
    uint32_t TextFlags = 0;
};

} // namespace Vantorium::Render
