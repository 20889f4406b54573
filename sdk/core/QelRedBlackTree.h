// QelRedBlackTree: the SDK's ordered container with unique keys, a map (key and value) or, with a
// void value, a set. Keys are compared only with the instance's order (its less-than; lookups use
// its three-way Compare where it has one); keys are equal when neither is less. Nodes come one by
// one from QelMalloc and go back through QelFree, their payload (key, then value) destroyed with
// them, so QelString keys and tree-valued nodes release what they hold. Invariants: the root is
// black and has no parent, no red node has a red child, every path down to a leaf passes as many
// black nodes. The colour is bits 0-1 of a 32-bit word (0 red, 1 black); other bits are untouched.
#pragma once

#include "sdk/core/QelMemory.h"

#include <concepts>
#include <cstdint>
#include <type_traits>
#include <utility>

// Default order: the key's operator<, addresses compared as unsigned numbers. A key that compares
// itself three ways (a string's Compare) is also compared so, once for each node a lookup passes.
template <typename Key> struct QelRedBlackLess {
    bool operator()(const Key& a, const Key& b) const
    {
        if constexpr (std::is_pointer_v<Key>)
            return reinterpret_cast<uintptr_t>(a) < reinterpret_cast<uintptr_t>(b);
        else
            return a < b;
    }
    int Compare(const Key& a, const Key& b) const
        requires requires(const Key& k) {
            { k.Compare(k.Buffer()) } -> std::same_as<int>;
        }
    {
        return a.Compare(b.Buffer());
    }
};

// An order that also answers below zero, zero or above zero in one call (a Compare member that
// agrees with its less-than) lets lookups ask it once a node instead of up to twice.
template <typename Less, typename Key>
concept QelRedBlackThreeWay = requires(const Less& less, const Key& a, const Key& b) {
    { less.Compare(a, b) } -> std::convertible_to<int>;
};

// A node: payload first (key, then value), then the links and the colour word.
template <typename Key, typename Value> struct QelRedBlackNode {
    template <typename K, typename V>
    QelRedBlackNode(K&& k, V&& v) : key(std::forward<K>(k)), value(std::forward<V>(v))
    {
    }
    Key key;
    Value value;
    QelRedBlackNode* parent = nullptr;
    QelRedBlackNode* left = nullptr;
    QelRedBlackNode* right = nullptr;
    uint32_t colour = 0;
};

template <typename Key> struct QelRedBlackNode<Key, void> {
    template <typename K> explicit QelRedBlackNode(K&& k) : key(std::forward<K>(k)) {}
    Key key;
    QelRedBlackNode* parent = nullptr;
    QelRedBlackNode* left = nullptr;
    QelRedBlackNode* right = nullptr;
    uint32_t colour = 0;
};

template <typename Key, typename Value = void, typename Less = QelRedBlackLess<Key>> class QelRedBlackTree
{
public:
    using Node = QelRedBlackNode<Key, Value>;
    struct InsertResult {
        Node* node;
        bool inserted;
    };

    static constexpr uint32_t kColourMask = 3u;
    static constexpr uint32_t kRed = 0u;
    static constexpr uint32_t kBlack = 1u;

    QelRedBlackTree() = default;
    ~QelRedBlackTree() { Clear(); }
    QelRedBlackTree(const QelRedBlackTree&) = delete;
    QelRedBlackTree& operator=(const QelRedBlackTree&) = delete;
    // Moves let a tree be the value of another tree's node.
    QelRedBlackTree(QelRedBlackTree&& other) noexcept : mRoot(other.mRoot), mCount(other.mCount)
    {
        other.mRoot = nullptr;
        other.mCount = 0;
    }
    QelRedBlackTree& operator=(QelRedBlackTree&& other) noexcept
    {
        if (this != &other) {
            Clear();
            mRoot = std::exchange(other.mRoot, nullptr);
            mCount = std::exchange(other.mCount, 0);
        }
        return *this;
    }

    // Find-or-insert. A present key gives its node and false, leaving the stored value alone; a new
    // node gives true. When the node cannot be allocated: null and false, the tree unchanged.
    template <typename V>
        requires(!std::is_void_v<Value>)
    InsertResult Insert(const Key& key, V&& value)
    {
        return InsertNode(key, [&](void* block) { return new (block) Node(key, std::forward<V>(value)); });
    }
    InsertResult Insert(const Key& key)
        requires std::is_void_v<Value>
    {
        return InsertNode(key, [&](void* block) { return new (block) Node(key); });
    }

    // The node with an equal key, or null.
    Node* Find(const Key& key) const
    {
        Node* n = mRoot;
        while (n) {
            const int side = Side(key, n->key);
            if (side > 0)
                n = n->right;
            else if (side < 0)
                n = n->left;
            else
                return n;
        }
        return nullptr;
    }

    // The node whose key the order finds equal, or null. The order answers below zero for a key that
    // lies before the one sought and above zero for one after it, so a lookup by part of a key needs
    // no whole key built for it.
    template <typename Order> Node* FindBy(Order order) const
    {
        Node* n = mRoot;
        while (n) {
            const int side = order(n->key);
            if (side < 0)
                n = n->right;
            else if (side > 0)
                n = n->left;
            else
                return n;
        }
        return nullptr;
    }

    // The first node whose key is not less than the key, or null.
    Node* LowerBound(const Key& key) const
    {
        Node* n = mRoot;
        Node* found = nullptr;
        while (n) {
            if (mLess(n->key, key)) {
                n = n->right;
            } else {
                found = n;
                n = n->left;
            }
        }
        return found;
    }

    // Unlinks a node of this tree and rebalances. The node is neither freed nor uncounted: the
    // caller takes it over (RemoveKey is the whole removal).
    void Remove(Node* node)
    {
        if (!node) return;
        if (node->left && node->right) {
            // The successor has no left child: unlink it first, then it takes the node's place.
            Node* s = Leftmost(node->right);
            Remove(s);
            s->colour = (s->colour & ~kColourMask) | (node->colour & kColourMask);
            Replace(node, s);
            s->left = node->left;
            if (s->left) s->left->parent = s;
            s->right = node->right;
            if (s->right) s->right->parent = s;
        } else {
            Node* child = node->left ? node->left : node->right;
            Node* parent = node->parent;
            Replace(node, child);
            if (!IsRed(node)) RebalanceAfterRemove(child, parent);
        }
        node->parent = node->left = node->right = nullptr;
    }

    // Removes and frees the node of this key; false when absent.
    bool RemoveKey(const Key& key)
    {
        Node* node = Find(key);
        if (!node) return false;
        Remove(node);
        --mCount;
        DestroyNode(node);
        return true;
    }

    // In-order iteration: the leftmost node, then successors; null at the end.
    Node* First() const { return mRoot ? Leftmost(mRoot) : nullptr; }
    static Node* Next(const Node* node)
    {
        if (!node) return nullptr;
        if (node->right) return Leftmost(node->right);
        while (node->parent && node == node->parent->right) node = node->parent;
        return node->parent;
    }

    // Destroys every payload and frees every node, children before parents.
    void Clear()
    {
        Node* n = mRoot;
        mRoot = nullptr;
        mCount = 0;
        while (n) {
            if (n->left) {
                n = n->left;
            } else if (n->right) {
                n = n->right;
            } else {
                Node* parent = n->parent;
                if (parent) (parent->left == n ? parent->left : parent->right) = nullptr;
                DestroyNode(n);
                n = parent;
            }
        }
    }

    int GetCount() const { return mCount; }
    uint64_t GetNodeSize() const { return mNodeSize; }

    // Restores the colour rules after a red leaf was linked in; the root ends black.
    void RebalanceAfterInsert(Node* node)
    {
        if (!node) return;
        while (node->parent && IsRed(node->parent)) {
            Node* parent = node->parent;
            Node* grand = parent->parent;
            if (!grand) break;
            if (parent == grand->left) {
                Node* uncle = grand->right;
                if (IsRed(uncle)) {
                    SetColour(parent, kBlack);
                    SetColour(uncle, kBlack);
                    SetColour(grand, kRed);
                    node = grand;
                    continue;
                }
                if (node == parent->right) {
                    node = parent;
                    RotateLeft(node);
                    parent = node->parent;
                }
                SetColour(parent, kBlack);
                SetColour(grand, kRed);
                RotateRight(grand);
            } else {
                Node* uncle = grand->left;
                if (IsRed(uncle)) {
                    SetColour(parent, kBlack);
                    SetColour(uncle, kBlack);
                    SetColour(grand, kRed);
                    node = grand;
                    continue;
                }
                if (node == parent->left) {
                    node = parent;
                    RotateRight(node);
                    parent = node->parent;
                }
                SetColour(parent, kBlack);
                SetColour(grand, kRed);
                RotateLeft(grand);
            }
        }
        SetColour(mRoot, kBlack);
    }

    static bool IsRed(const Node* node) { return node && (node->colour & kColourMask) == kRed; }

private:
    // Where the key lies from a node's key: above zero after it, below zero before it, zero equal.
    int Side(const Key& key, const Key& nodeKey) const
    {
        if constexpr (QelRedBlackThreeWay<Less, Key>) {
            return mLess.Compare(key, nodeKey);
        } else {
            if (mLess(nodeKey, key)) return 1;
            return mLess(key, nodeKey) ? -1 : 0;
        }
    }

    template <typename Make> InsertResult InsertNode(const Key& key, Make make)
    {
        Node* last = nullptr;
        bool right = false;
        for (Node* n = mRoot; n;) {
            last = n;
            const int side = Side(key, n->key);
            if (side > 0) {
                right = true;
                n = n->right;
            } else if (side < 0) {
                right = false;
                n = n->left;
            } else {
                return {n, false};
            }
        }
        void* block = QelMalloc(size_t(mNodeSize));
        if (!block) return {nullptr, false};
        Node* node = make(block);
        ++mCount;
        node->parent = last;
        if (!last)
            mRoot = node;
        else if (right)
            last->right = node;
        else
            last->left = node;
        RebalanceAfterInsert(node);
        return {node, true};
    }

    static void DestroyNode(Node* node)
    {
        node->~Node();
        QelFree(node);
    }

    static Node* Leftmost(Node* node)
    {
        while (node->left) node = node->left;
        return node;
    }
    static Node* Leftmost(const Node* node) { return Leftmost(const_cast<Node*>(node)); }

    static void SetColour(Node* node, uint32_t colour)
    {
        if (node) node->colour = (node->colour & ~kColourMask) | colour;
    }

    // Puts `with` (may be null) where `node` hangs: under node's parent, or at the root.
    void Replace(Node* node, Node* with)
    {
        Node* parent = node->parent;
        if (with) with->parent = parent;
        if (!parent)
            mRoot = with;
        else if (parent->left == node)
            parent->left = with;
        else
            parent->right = with;
    }

    void RotateLeft(Node* x)
    {
        Node* y = x->right;
        x->right = y->left;
        if (y->left) y->left->parent = x;
        Replace(x, y);
        y->left = x;
        x->parent = y;
    }

    void RotateRight(Node* x)
    {
        Node* y = x->left;
        x->left = y->right;
        if (y->right) y->right->parent = x;
        Replace(x, y);
        y->right = x;
        x->parent = y;
    }

    // A black node left the path through x (x may be null; parent is x's parent).
    void RebalanceAfterRemove(Node* x, Node* parent)
    {
        while (x != mRoot && !IsRed(x) && parent) {
            if (x == parent->left) {
                Node* w = parent->right;
                if (IsRed(w)) {
                    SetColour(w, kBlack);
                    SetColour(parent, kRed);
                    RotateLeft(parent);
                    w = parent->right;
                }
                if (!w) break;
                if (!IsRed(w->left) && !IsRed(w->right)) {
                    SetColour(w, kRed);
                    x = parent;
                    parent = x->parent;
                    continue;
                }
                if (!IsRed(w->right)) {
                    SetColour(w->left, kBlack);
                    SetColour(w, kRed);
                    RotateRight(w);
                    w = parent->right;
                }
                SetColour(w, parent->colour & kColourMask);
                SetColour(parent, kBlack);
                SetColour(w->right, kBlack);
                RotateLeft(parent);
                x = mRoot;
                break;
            } else {
                Node* w = parent->left;
                if (IsRed(w)) {
                    SetColour(w, kBlack);
                    SetColour(parent, kRed);
                    RotateRight(parent);
                    w = parent->left;
                }
                if (!w) break;
                if (!IsRed(w->left) && !IsRed(w->right)) {
                    SetColour(w, kRed);
                    x = parent;
                    parent = x->parent;
                    continue;
                }
                if (!IsRed(w->left)) {
                    SetColour(w->right, kBlack);
                    SetColour(w, kRed);
                    RotateLeft(w);
                    w = parent->left;
                }
                SetColour(w, parent->colour & kColourMask);
                SetColour(parent, kBlack);
                SetColour(w->left, kBlack);
                RotateRight(parent);
                x = mRoot;
                break;
            }
        }
        SetColour(x, kBlack);
        SetColour(mRoot, kBlack);
    }

    Node* mRoot = nullptr;
    int mCount = 0;
    uint64_t mNodeSize = sizeof(Node);
    [[no_unique_address]] Less mLess{};
};
