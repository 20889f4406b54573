// TreeContainer: a render-tree node with children, and its node data. The children array is two
// words with copy on write: none; one or two children inline; or a counted block {count, entries}
// in the heap holding the data, whose capacity word 0 marks it shared with another copy (the next
// change copies it). A child reference is one entry reference; the container is the child's
// parent.
#pragma once

#include "ui/render/core/TreeNode.h"
#include "ui/render/core/TreeNodeData.h"

namespace Vantorium::Render {

class TreeContainer : public TreeNode {
public:
    class NodeData;

    static TreeContainer* Create(ContextImpl* context);

    // Inserts child at index (bits 0x100); the child gains a reference and this parent (it is not
    // taken from a previous parent). False when an allocation fails, or for the container itself or
    // one of its ancestors (the tree would close into a cycle).
    bool Insert(size_t index, TreeNode* child);
    bool Add(TreeNode* child);
    // Removes count children at index (bits 0x200); each loses its parent and one reference.
    bool Remove(size_t index, size_t count);
    size_t GetChildCount() const;
    TreeNode* GetChild(size_t index) const;
};

class TreeContainer::NodeData : public TreeNode::NodeData {
public:
    // Two words: see TreeContainer.
    struct Children {
        uintptr_t Word0 = 0;
        uintptr_t Word1 = 0;
    };

    explicit NodeData(uint16_t type = Type_Container) : TreeNode::NodeData(type) {}
    NodeData(const NodeData& other);
    NodeData& operator=(const NodeData& other);
    ~NodeData() override;

    ContextImpl::EntryData* CloneCreate(LinearHeap* heap) const override;
    void CopyTo(ContextImpl::EntryData* target) const override;
    void ReleaseNodes() override;
    bool PropagateUp(ContextImpl::Entry* entry) override;
    TreeNode* CloneNode(ContextImpl* context) const override;
    void CloneProperties(TreeNode* clone, ContextImpl* context) const override;
    TreeCacheNode* UpdateCache(TreeCacheNode* parent, TreeCacheNode* prev, TreeNode* entry,
                               uint16_t depth) const override;

    static size_t GetChildCount(const Children& children);
    size_t GetChildCount() const { return GetChildCount(Kids); }
    TreeNode* GetChild(size_t index) const;
    size_t GetCapacity() const;
    bool InsertChild(size_t index, TreeNode* child);
    bool RemoveChildren(size_t index, size_t count);
    // The next change copies the block (after propagation of a node changed this frame).
    void MarkChildrenShared();

    Children Kids;

private:
    struct Block;
    Block* GetBlock() const;
    Block* NewBlock(size_t capacity);
    static void ReleaseBlock(Block* block);
    void ShareFrom(const Children& other);
    void ReleaseChildren();
};

} // namespace Vantorium::Render
