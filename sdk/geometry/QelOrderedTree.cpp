#include "sdk/geometry/QelOrderedTree.h"

#include "sdk/core/QelMemory.h"

#include <cstddef>
#include <cstring>

namespace {

using Node = QelOrderedTreeNode;

constexpr int32_t kRed = 1;
constexpr int32_t kBlack = 0;

bool IsHeader(const Node* node)
{
    // Only the header is red with a parent whose parent is itself (root's parent is the header).
    return node->colour == kRed && node->parent && node->parent->parent == node;
}

Node* Minimum(Node* node)
{
    while (node->left) node = node->left;
    return node;
}

Node* Maximum(Node* node)
{
    while (node->right) node = node->right;
    return node;
}

void RotateLeft(Node* x, Node*& root)
{
    Node* y = x->right;
    x->right = y->left;
    if (y->left) y->left->parent = x;
    y->parent = x->parent;
    if (x == root)
        root = y;
    else if (x == x->parent->left)
        x->parent->left = y;
    else
        x->parent->right = y;
    y->left = x;
    x->parent = y;
}

void RotateRight(Node* x, Node*& root)
{
    Node* y = x->left;
    x->left = y->right;
    if (y->right) y->right->parent = x;
    y->parent = x->parent;
    if (x == root)
        root = y;
    else if (x == x->parent->right)
        x->parent->right = y;
    else
        x->parent->left = y;
    y->right = x;
    x->parent = y;
}

// Links a new node under parent (left or right) and restores the red-black properties.
void LinkAndRebalance(bool insertLeft, Node* x, Node* parent, Node& header)
{
    Node*& root = header.parent;
    x->parent = parent;
    x->left = x->right = nullptr;
    x->colour = kRed;
    if (insertLeft) {
        parent->left = x; // also leftmost = x when parent is the header
        if (parent == &header) {
            header.parent = x;
            header.right = x;
        } else if (parent == header.left) {
            header.left = x;
        }
    } else {
        parent->right = x;
        if (parent == header.right) header.right = x;
    }
    while (x != root && x->parent->colour == kRed) {
        Node* const xpp = x->parent->parent;
        if (x->parent == xpp->left) {
            Node* const y = xpp->right;
            if (y && y->colour == kRed) {
                x->parent->colour = kBlack;
                y->colour = kBlack;
                xpp->colour = kRed;
                x = xpp;
            } else {
                if (x == x->parent->right) {
                    x = x->parent;
                    RotateLeft(x, root);
                }
                x->parent->colour = kBlack;
                xpp->colour = kRed;
                RotateRight(xpp, root);
            }
        } else {
            Node* const y = xpp->left;
            if (y && y->colour == kRed) {
                x->parent->colour = kBlack;
                y->colour = kBlack;
                xpp->colour = kRed;
                x = xpp;
            } else {
                if (x == x->parent->left) {
                    x = x->parent;
                    RotateRight(x, root);
                }
                x->parent->colour = kBlack;
                xpp->colour = kRed;
                RotateLeft(xpp, root);
            }
        }
    }
    root->colour = kBlack;
}

// Unlinks z from the tree and rebalances; answers the node to release.
Node* UnlinkAndRebalance(Node* z, Node& header)
{
    Node*& root = header.parent;
    Node*& leftmost = header.left;
    Node*& rightmost = header.right;
    Node* y = z;
    Node* x = nullptr;
    Node* xParent = nullptr;
    if (!y->left) {
        x = y->right;
    } else if (!y->right) {
        x = y->left;
    } else {
        y = Minimum(y->right);
        x = y->right;
    }
    if (y != z) {
        // Relink the successor y in place of z.
        z->left->parent = y;
        y->left = z->left;
        if (y != z->right) {
            xParent = y->parent;
            if (x) x->parent = y->parent;
            y->parent->left = x;
            y->right = z->right;
            z->right->parent = y;
        } else {
            xParent = y;
        }
        if (root == z)
            root = y;
        else if (z->parent->left == z)
            z->parent->left = y;
        else
            z->parent->right = y;
        y->parent = z->parent;
        const int32_t c = y->colour;
        y->colour = z->colour;
        z->colour = c;
        y = z;
    } else {
        xParent = y->parent;
        if (x) x->parent = y->parent;
        if (root == z)
            root = x;
        else if (z->parent->left == z)
            z->parent->left = x;
        else
            z->parent->right = x;
        if (leftmost == z) leftmost = z->right ? Minimum(x) : z->parent;
        if (rightmost == z) rightmost = z->left ? Maximum(x) : z->parent;
    }
    if (y->colour != kRed) {
        while (x != root && (!x || x->colour == kBlack)) {
            if (x == xParent->left) {
                Node* w = xParent->right;
                if (w->colour == kRed) {
                    w->colour = kBlack;
                    xParent->colour = kRed;
                    RotateLeft(xParent, root);
                    w = xParent->right;
                }
                if ((!w->left || w->left->colour == kBlack) && (!w->right || w->right->colour == kBlack)) {
                    w->colour = kRed;
                    x = xParent;
                    xParent = xParent->parent;
                } else {
                    if (!w->right || w->right->colour == kBlack) {
                        w->left->colour = kBlack;
                        w->colour = kRed;
                        RotateRight(w, root);
                        w = xParent->right;
                    }
                    w->colour = xParent->colour;
                    xParent->colour = kBlack;
                    if (w->right) w->right->colour = kBlack;
                    RotateLeft(xParent, root);
                    break;
                }
            } else {
                Node* w = xParent->left;
                if (w->colour == kRed) {
                    w->colour = kBlack;
                    xParent->colour = kRed;
                    RotateRight(xParent, root);
                    w = xParent->left;
                }
                if ((!w->right || w->right->colour == kBlack) && (!w->left || w->left->colour == kBlack)) {
                    w->colour = kRed;
                    x = xParent;
                    xParent = xParent->parent;
                } else {
                    if (!w->left || w->left->colour == kBlack) {
                        w->right->colour = kBlack;
                        w->colour = kRed;
                        RotateLeft(w, root);
                        w = xParent->left;
                    }
                    w->colour = xParent->colour;
                    xParent->colour = kBlack;
                    if (w->left) w->left->colour = kBlack;
                    RotateRight(xParent, root);
                    break;
                }
            }
        }
        if (x) x->colour = kBlack;
    }
    return y;
}

char* Bytes(const Node* node)
{
    return reinterpret_cast<char*>(const_cast<Node*>(node));
}

const void* KeyAt(const QelOrderedTree* tree, const Node* node)
{
    return Bytes(node) + tree->traits->keyOffset;
}

bool HasValue(const QelTreeTraits* traits)
{
    return traits->valueOffset < traits->nodeSize;
}

// ----- the kit's tables -----

bool LessReference(const void* a, const void* b)
{
    uint64_t x, y;
    std::memcpy(&x, a, 8);
    std::memcpy(&y, b, 8);
    return x < y;
}

bool LessPoint2d(const void* a, const void* b)
{
    double pa[2], pb[2];
    std::memcpy(pa, a, 16);
    std::memcpy(pb, b, 16);
    if (pa[0] < pb[0]) return true;
    if (pb[0] < pa[0]) return false;
    return pa[1] < pb[1];
}

template <size_t N> void CopyKeyBytes(void* destination, const void* source, const QelTreeTraits*)
{
    std::memcpy(destination, source, N);
}

template <size_t N> void CopyValueBytes(void* destination, const void* source)
{
    std::memcpy(destination, source, N);
}

template <size_t N> void ZeroValue(void* destination)
{
    std::memset(destination, 0, N);
}

struct ReferenceIntNode {
    QelOrderedTreeNode links;
    uint64_t key;
    int32_t value;
};
struct ReferenceByteNode {
    QelOrderedTreeNode links;
    uint64_t key;
    uint8_t value;
};
struct ReferenceReferenceNode {
    QelOrderedTreeNode links;
    uint64_t key;
    uint64_t value;
};
struct Point2dNode {
    QelOrderedTreeNode links;
    double key[2];
};

} // namespace

QelOrderedTreeNode* QelTreeLowerBound(const QelOrderedTree* tree, const void* key)
{
    Node* result = tree->End();
    Node* node = tree->header.parent;
    while (node) {
        if (!tree->traits->less(KeyAt(tree, node), key)) {
            result = node;
            node = node->left;
        } else {
            node = node->right;
        }
    }
    return result;
}

QelOrderedTreeNode* QelTreeUpperBound(const QelOrderedTree* tree, const void* key)
{
    Node* result = tree->End();
    Node* node = tree->header.parent;
    while (node) {
        if (tree->traits->less(key, KeyAt(tree, node))) {
            result = node;
            node = node->left;
        } else {
            node = node->right;
        }
    }
    return result;
}

bool QelTreeInsertPosition(const QelOrderedTree* tree, const void* key, QelOrderedTreeNode** parent)
{
    Node* y = tree->End();
    Node* x = tree->header.parent;
    bool left = true;
    while (x) {
        y = x;
        left = tree->traits->less(key, KeyAt(tree, x));
        x = left ? x->left : x->right;
    }
    *parent = y;
    return left;
}

void QelTreeRecycleSubtree(QelOrderedTree* tree, QelOrderedTreeNode* node)
{
    // Right subtree first, then the node, then on down its left side; iterative down the left
    // spine so that the depth of the recursion is the tree's height.
    while (node) {
        if (node->right) QelTreeRecycleSubtree(tree, node->right);
        Node* left = node->left;
        node->right = tree->freeNodes;
        tree->freeNodes = node;
        node = left;
    }
}

const QelTreeTraits QelReferenceToIntTraits = {
    int32_t(sizeof(ReferenceIntNode)), int32_t(offsetof(ReferenceIntNode, key)), int32_t(offsetof(ReferenceIntNode, value)),
    &LessReference, &CopyKeyBytes<8>, &CopyValueBytes<4>, &ZeroValue<4>, nullptr, nullptr,
    &QelTreeRecycleSubtree, &QelTreeLowerBound, &QelTreeUpperBound, &QelTreeInsertPosition};

const QelTreeTraits QelReferenceToByteTraits = {
    int32_t(sizeof(ReferenceByteNode)), int32_t(offsetof(ReferenceByteNode, key)), int32_t(offsetof(ReferenceByteNode, value)),
    &LessReference, &CopyKeyBytes<8>, &CopyValueBytes<1>, &ZeroValue<1>, nullptr, nullptr,
    &QelTreeRecycleSubtree, &QelTreeLowerBound, &QelTreeUpperBound, &QelTreeInsertPosition};

const QelTreeTraits QelReferenceToReferenceTraits = {
    int32_t(sizeof(ReferenceReferenceNode)), int32_t(offsetof(ReferenceReferenceNode, key)),
    int32_t(offsetof(ReferenceReferenceNode, value)), &LessReference, &CopyKeyBytes<8>, &CopyValueBytes<8>,
    &ZeroValue<8>, nullptr, nullptr, &QelTreeRecycleSubtree, &QelTreeLowerBound, &QelTreeUpperBound,
    &QelTreeInsertPosition};

const QelTreeTraits QelPoint2dSetTraits = {
    int32_t(sizeof(Point2dNode)), int32_t(offsetof(Point2dNode, key)), int32_t(sizeof(Point2dNode)),
    &LessPoint2d, &CopyKeyBytes<16>, nullptr, nullptr, nullptr, nullptr,
    &QelTreeRecycleSubtree, &QelTreeLowerBound, &QelTreeUpperBound, &QelTreeInsertPosition};

namespace {

// A node from the free-node list or the allocator, key and value filled; null when out of memory.
Node* MakeNode(QelOrderedTree* tree, const void* key, const void* value)
{
    Node* node = tree->freeNodes;
    if (node) {
        tree->freeNodes = node->right;
    } else {
        node = static_cast<Node*>(QelMalloc(size_t(tree->traits->nodeSize)));
        if (!node) return nullptr;
    }
    const QelTreeTraits* t = tree->traits;
    t->copyKey(Bytes(node) + t->keyOffset, key, t);
    if (HasValue(t)) {
        if (value && t->copyValue)
            t->copyValue(Bytes(node) + t->valueOffset, value);
        else if (t->initValue)
            t->initValue(Bytes(node) + t->valueOffset);
    }
    return node;
}

Node* LinkNew(QelOrderedTree* tree, bool left, Node* parent, const void* key, const void* value)
{
    Node* node = MakeNode(tree, key, value);
    if (!node) return nullptr;
    LinkAndRebalance(left, node, parent, tree->header);
    ++tree->count;
    return node;
}

// Left of the parent when the parent is the header or the key orders before the parent's key.
bool GoesLeft(const QelOrderedTree* tree, Node* parent, const void* key)
{
    return parent == tree->End() || tree->traits->less(key, KeyAt(tree, parent));
}

} // namespace

void QelOrderedTree::Init(const QelTreeTraits* treeTraits)
{
    header.left = header.right = &header;
    header.parent = nullptr;
    header.colour = kRed;
    count = 0;
    traits = treeTraits;
    freeNodes = nullptr;
}

bool QelOrderedTree::CopyInit(const QelOrderedTree& source)
{
    Init(source.traits);
    return CopyFrom(source);
}

void QelOrderedTree::Clear()
{
    if (count > 0) traits->destroySubtree(this, header.parent);
    header.left = header.right = &header;
    header.parent = nullptr;
    count = 0;
}

void QelOrderedTree::ReleaseNodes()
{
    if (count > 0) traits->destroySubtree(this, header.parent);
}

void QelOrderedTree::FreeNodeList()
{
    while (freeNodes) {
        Node* node = freeNodes;
        freeNodes = node->right;
        QelFree(node);
    }
}

void QelOrderedTree::Destroy()
{
    // The header is emptied as well so that a destroyed tree is an empty one.
    Clear();
    FreeNodeList();
}

QelOrderedTreeNode* QelOrderedTree::Next(const QelOrderedTreeNode* node)
{
    Node* x = const_cast<Node*>(node);
    if (IsHeader(x)) return x->left; // past the end wraps to the leftmost
    if (x->right) return Minimum(x->right);
    Node* y = x->parent;
    while (x == y->right) {
        x = y;
        y = y->parent;
    }
    // At the root of a one-sided tree y is the header and x its rightmost.
    return x->right != y ? y : x;
}

QelOrderedTreeNode* QelOrderedTree::Prev(const QelOrderedTreeNode* node)
{
    Node* x = const_cast<Node*>(node);
    if (IsHeader(x)) return x->right;
    if (x->left) return Maximum(x->left);
    Node* y = x->parent;
    while (x == y->left) {
        x = y;
        y = y->parent;
    }
    return y;
}

QelOrderedTreeNode* QelOrderedTree::LowerBound(const void* key) const
{
    return traits->lowerBound(this, key);
}

QelOrderedTreeNode* QelOrderedTree::UpperBound(const void* key) const
{
    return traits->upperBound(this, key);
}

QelOrderedTreeRange QelOrderedTree::EqualRange(const void* key) const
{
    return {LowerBound(key), UpperBound(key)};
}

int32_t QelOrderedTree::CountKey(const void* key) const
{
    const QelOrderedTreeRange range = EqualRange(key);
    int32_t n = 0;
    for (Node* node = range.first; node != range.last; node = Next(node)) ++n;
    return n;
}

QelOrderedTreeNode* QelOrderedTree::Find(const void* key) const
{
    Node* node = LowerBound(key);
    if (node == End() || traits->less(key, KeyAt(this, node))) return End();
    return node;
}

QelOrderedTreeNode* QelOrderedTree::Insert(const void* key, const void* value, bool* inserted)
{
    if (inserted) *inserted = false;
    Node* parent = nullptr;
    const bool left = traits->insertPosition(this, key, &parent);
    Node* neighbour = parent;
    if (left) {
        if (parent == End() || parent == header.left) {
            Node* node = LinkNew(this, true, parent, key, value);
            if (node && inserted) *inserted = true;
            return node;
        }
        neighbour = Prev(parent);
    }
    if (traits->less(KeyAt(this, neighbour), key)) {
        Node* node = LinkNew(this, GoesLeft(this, parent, key), parent, key, value);
        if (node && inserted) *inserted = true;
        return node;
    }
    return neighbour;
}

QelOrderedTreeNode* QelOrderedTree::InsertHint(QelOrderedTreeNode* hint, const void* key, const void* value)
{
    Node* const end = End();
    if (hint == end) {
        if (count > 0 && traits->less(KeyAt(this, header.right), key))
            return LinkNew(this, false, header.right, key, value);
        return Insert(key, value);
    }
    if (traits->less(key, KeyAt(this, hint))) {
        if (hint == header.left) return LinkNew(this, true, hint, key, value);
        Node* before = Prev(hint);
        if (traits->less(KeyAt(this, before), key)) {
            if (!before->right) return LinkNew(this, false, before, key, value);
            return LinkNew(this, true, hint, key, value);
        }
        return Insert(key, value);
    }
    if (traits->less(KeyAt(this, hint), key)) {
        if (hint == header.right) return LinkNew(this, false, hint, key, value);
        Node* after = Next(hint);
        if (traits->less(key, KeyAt(this, after))) {
            if (!hint->right) return LinkNew(this, false, hint, key, value);
            return LinkNew(this, true, after, key, value);
        }
        return Insert(key, value);
    }
    return hint; // an equal key
}

QelOrderedTreeNode* QelOrderedTree::InsertMulti(const void* key, const void* value)
{
    // Equal keys go to the right, after the ones already there.
    Node* parent = End();
    Node* x = header.parent;
    while (x) {
        parent = x;
        x = traits->less(key, KeyAt(this, x)) ? x->left : x->right;
    }
    return LinkNew(this, GoesLeft(this, parent, key), parent, key, value);
}

QelOrderedTreeNode* QelOrderedTree::InsertMultiHint(QelOrderedTreeNode* hint, const void* key, const void* value)
{
    Node* const end = End();
    if (hint == end) {
        if (count > 0 && !traits->less(key, KeyAt(this, header.right)))
            return LinkNew(this, false, header.right, key, value);
        return InsertMulti(key, value);
    }
    if (!traits->less(KeyAt(this, hint), key)) {
        // key <= hint: fits right before the hint when the predecessor is not greater.
        if (hint == header.left) return LinkNew(this, true, hint, key, value);
        Node* before = Prev(hint);
        if (!traits->less(key, KeyAt(this, before))) {
            if (!before->right) return LinkNew(this, false, before, key, value);
            return LinkNew(this, true, hint, key, value);
        }
    }
    return InsertMulti(key, value);
}

void* QelOrderedTree::Subscript(const void* key)
{
    Node* node = LowerBound(key);
    if (node == End() || traits->less(key, KeyAt(this, node))) {
        node = InsertHint(node, key, nullptr);
        if (!node) return nullptr;
    }
    return ValueOf(node);
}

void QelOrderedTree::EraseNode(QelOrderedTreeNode* node)
{
    if (!node || node == End() || count <= 0) return;
    Node* y = UnlinkAndRebalance(node, header);
    if (traits->destroyKey) traits->destroyKey(Bytes(y) + traits->keyOffset);
    if (HasValue(traits) && traits->destroyValue) traits->destroyValue(Bytes(y) + traits->valueOffset);
    y->right = freeNodes;
    freeNodes = y;
    --count;
}

void QelOrderedTree::EraseRange(QelOrderedTreeNode* first, QelOrderedTreeNode* last)
{
    if (first == header.left && last == End()) {
        Clear();
        return;
    }
    while (first != last) {
        Node* next = Next(first);
        EraseNode(first);
        first = next;
    }
}

int32_t QelOrderedTree::EraseKey(const void* key)
{
    const QelOrderedTreeRange range = EqualRange(key);
    const int32_t before = count;
    EraseRange(range.first, range.last);
    return before - count;
}

bool QelOrderedTree::CopyFrom(const QelOrderedTree& source)
{
    if (&source == this) return true;
    Clear();
    for (Node* node = source.header.left; node != source.End(); node = Next(node)) {
        const void* value = HasValue(traits) ? Bytes(node) + source.traits->valueOffset : nullptr;
        if (!InsertMultiHint(End(), KeyAt(&source, node), value)) return false;
    }
    return true;
}

void* QelOrderedTree::KeyOf(const QelOrderedTreeNode* node) const
{
    return Bytes(node) + traits->keyOffset;
}

void* QelOrderedTree::ValueOf(const QelOrderedTreeNode* node) const
{
    return Bytes(node) + traits->valueOffset;
}

int32_t QelOrderedTree::FreeNodeCount() const
{
    int32_t n = 0;
    for (Node* node = freeNodes; node; node = node->right) ++n;
    return n;
}
