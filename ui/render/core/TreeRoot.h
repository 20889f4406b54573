// TreeRoot: the root of a movie's render tree: a container with the viewport it is drawn in and the
// background colour (alpha in the top byte).
#pragma once

#include "ui/render/core/TreeContainer.h"
#include "ui/render/core/Viewport.h"

namespace Vantorium::Render {

class TreeRoot : public TreeContainer {
public:
    class NodeData;

    static TreeRoot* Create(ContextImpl* context);

    // No change when equal; else bits 0x1000.
    void SetViewport(const Viewport& viewport);
    void SetBackgroundColor(uint32_t color);
    const Viewport& GetViewport() const;
    uint32_t GetBackgroundColor() const;
};

class TreeRoot::NodeData : public TreeContainer::NodeData {
public:
    NodeData() : TreeContainer::NodeData(Type_Root) {}
    NodeData(const NodeData& other) = default;
    NodeData& operator=(const NodeData& other) = default;

    ContextImpl::EntryData* CloneCreate(LinearHeap* heap) const override;
    void CopyTo(ContextImpl::EntryData* target) const override;

    Render::Viewport VP;
    uint32_t BackgroundColor = 0;
};

} // namespace Vantorium::Render
