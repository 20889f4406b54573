// QelOrderedTree: the triangulation kit's red-black tree, a map or a set whose key and value
// handling comes from a constant QelTreeTraits table. The header is shaped like a node: its left
// link is the leftmost node, its right link the rightmost, its parent link the root; an empty
// tree points both ends at the header and has no root. Released nodes wait on a free-node list
// (linked through their right link) and are reused before the allocator is asked; they go back
// to the allocator only in FreeNodeList or Destroy. An insertion whose node cannot be allocated
// answers null and leaves the tree unchanged.
#pragma once

#include <cstdint>

struct QelOrderedTree;

struct QelOrderedTreeNode {
    QelOrderedTreeNode* left;
    QelOrderedTreeNode* right;
    QelOrderedTreeNode* parent;
    int32_t colour; // 1 red, 0 black
};

struct QelTreeTraits {
    int32_t nodeSize;
    int32_t keyOffset;
    int32_t valueOffset; // equal to nodeSize for a set
    bool (*less)(const void* a, const void* b);
    void (*copyKey)(void* destination, const void* source, const QelTreeTraits* traits);
    void (*copyValue)(void* destination, const void* source);
    void (*initValue)(void* destination);
    void (*destroyKey)(void* key);
    void (*destroyValue)(void* value);
    void (*destroySubtree)(QelOrderedTree* tree, QelOrderedTreeNode* node);
    QelOrderedTreeNode* (*lowerBound)(const QelOrderedTree* tree, const void* key);
    QelOrderedTreeNode* (*upperBound)(const QelOrderedTree* tree, const void* key);
    bool (*insertPosition)(const QelOrderedTree* tree, const void* key, QelOrderedTreeNode** parent);
};

// The kit's tables: reference keys compare as unsigned 64-bit numbers.
extern const QelTreeTraits QelReferenceToIntTraits;       // vertex index map
extern const QelTreeTraits QelReferenceToByteTraits;      // face marks
extern const QelTreeTraits QelReferenceToReferenceTraits; // mesh copy maps
extern const QelTreeTraits QelPoint2dSetTraits;           // x, then y, exact

struct QelOrderedTreeRange {
    QelOrderedTreeNode* first;
    QelOrderedTreeNode* last;
};

struct QelOrderedTree {
    QelOrderedTreeNode header; // left = leftmost, right = rightmost, parent = root, colour red
    int32_t count;
    const QelTreeTraits* traits;
    QelOrderedTreeNode* freeNodes;

    void Init(const QelTreeTraits* treeTraits);
    bool CopyInit(const QelOrderedTree& source);
    void Clear();
    void ReleaseNodes();
    void FreeNodeList();
    void Destroy();

    QelOrderedTreeNode* Begin() const { return header.left; }
    QelOrderedTreeNode* End() const { return const_cast<QelOrderedTreeNode*>(&header); }
    QelOrderedTreeNode* Root() const { return header.parent; }
    static QelOrderedTreeNode* Next(const QelOrderedTreeNode* node);
    static QelOrderedTreeNode* Prev(const QelOrderedTreeNode* node);

    QelOrderedTreeNode* LowerBound(const void* key) const;
    QelOrderedTreeNode* UpperBound(const void* key) const;
    QelOrderedTreeRange EqualRange(const void* key) const;
    int32_t CountKey(const void* key) const;
    QelOrderedTreeNode* Find(const void* key) const;

    // value may be null: the node's value then gets the init value.
    QelOrderedTreeNode* Insert(const void* key, const void* value, bool* inserted = nullptr);
    QelOrderedTreeNode* InsertHint(QelOrderedTreeNode* hint, const void* key, const void* value);
    QelOrderedTreeNode* InsertMulti(const void* key, const void* value);
    QelOrderedTreeNode* InsertMultiHint(QelOrderedTreeNode* hint, const void* key, const void* value);
    void* Subscript(const void* key);

    void EraseNode(QelOrderedTreeNode* node);
    void EraseRange(QelOrderedTreeNode* first, QelOrderedTreeNode* last);
    int32_t EraseKey(const void* key);
    bool CopyFrom(const QelOrderedTree& source);

    void* KeyOf(const QelOrderedTreeNode* node) const;
    void* ValueOf(const QelOrderedTreeNode* node) const;
    // Number of nodes waiting on the free-node list.
    int32_t FreeNodeCount() const;
};

// The generic search operations behind every table's lowerBound, upperBound and insertPosition.
QelOrderedTreeNode* QelTreeLowerBound(const QelOrderedTree* tree, const void* key);
QelOrderedTreeNode* QelTreeUpperBound(const QelOrderedTree* tree, const void* key);
bool QelTreeInsertPosition(const QelOrderedTree* tree, const void* key, QelOrderedTreeNode** parent);
// The kit's destroy subtree: every node of the subtree onto the tree's free-node list.
void QelTreeRecycleSubtree(QelOrderedTree* tree, QelOrderedTreeNode* node);
