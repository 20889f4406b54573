// Intrusive two-way radix trees over 64-bit keys, as the heap engines use them for free ranges,
// large blocks and segments. Each node carries its own key; the path from the root to a node is
// chosen by the key's bits from the top down, so the depth is bounded by the key width and no
// balancing is done. Nodes live in the memory they describe, so the trees never allocate.
//
// Invariants: the root's Parent points at the tree head (so a node is linked exactly when its
// Parent is not null); every node below a node at depth d shares the first d bits of the walk
// cursor; a node's own key may lie anywhere in its subtree's range.
//
// The multi tree keeps nodes with equal keys in a ring; only one node per ring is linked into the
// tree, the others have null Parent and children. The walk cursor may start shifted (trees whose
// keys all share their top bits walk from the first bit that differs).
//
// Node fields are read and written through MetaLoad/MetaStore because free blocks, where many of
// these nodes live, are poisoned in a sanitizer build.
#pragma once

#include "ui/kernel/HeapPoison.h"

#include <cstdint>

namespace Vantorium {

struct RadixNode {
    RadixNode* Parent;
    RadixNode* Child[2];
};

struct RadixTreeHead {
    RadixNode* Root = nullptr;
};

// Traits: static uint64_t Key(const RadixNode*); for multi trees also RingNext, RingPrev,
// SetRingNext and SetRingPrev over the ring links of the record that embeds the node.
template <typename Traits, bool Multi> class RadixTree {
public:
    static void Init(RadixTreeHead* head) { head->Root = nullptr; }
    static bool IsEmpty(const RadixTreeHead* head) { return head->Root == nullptr; }
    static bool IsLinked(const RadixNode* n) { return Ld(&n->Parent) != nullptr; }

    static void Insert(RadixTreeHead* head, RadixNode* n, unsigned shift = 0)
    {
        St(&n->Child[0], (RadixNode*)nullptr);
        St(&n->Child[1], (RadixNode*)nullptr);
        if constexpr (Multi) {
            Traits::SetRingNext(n, n);
            Traits::SetRingPrev(n, n);
        }
        if (!head->Root) {
            head->Root = n;
            St(&n->Parent, AsNode(head));
            return;
        }
        const uint64_t key = Traits::Key(n);
        uint64_t cursor = key << shift;
        RadixNode* at = head->Root;
        for (;;) {
            if constexpr (Multi) {
                if (Traits::Key(at) == key) {
                    // Joins the ring just before the tree node, unlinked from the tree.
                    RadixNode* prev = Traits::RingPrev(at);
                    Traits::SetRingNext(n, at);
                    Traits::SetRingPrev(n, prev);
                    Traits::SetRingNext(prev, n);
                    Traits::SetRingPrev(at, n);
                    St(&n->Parent, (RadixNode*)nullptr);
                    return;
                }
            }
            const unsigned bit = unsigned(cursor >> 63);
            cursor <<= 1;
            RadixNode* next = Ld(&at->Child[bit]);
            if (!next) {
                St(&at->Child[bit], n);
                St(&n->Parent, at);
                return;
            }
            at = next;
        }
    }

    static void Remove(RadixTreeHead* head, RadixNode* n)
    {
        RadixNode* parent = Ld(&n->Parent);
        if constexpr (Multi) {
            RadixNode* next = Traits::RingNext(n);
            if (next != n) {
                RadixNode* prev = Traits::RingPrev(n);
                Traits::SetRingNext(prev, next);
                Traits::SetRingPrev(next, prev);
                if (parent) {
                    // The ring's successor takes the node's place in the tree.
                    St(&next->Parent, parent);
                    ReplaceChild(head, parent, n, next);
                    for (int i = 0; i < 2; ++i) {
                        RadixNode* c = Ld(&n->Child[i]);
                        St(&next->Child[i], c);
                        if (c) St(&c->Parent, next);
                    }
                }
                Clear(n);
                return;
            }
        }
        // A leaf below the node, reached by Child[1] first, takes the node's place.
        RadixNode* leaf = nullptr;
        for (RadixNode* at = n;;) {
            RadixNode* c = Ld(&at->Child[1]);
            if (!c) c = Ld(&at->Child[0]);
            if (!c) break;
            leaf = at = c;
        }
        if (leaf) ReplaceChild(head, Ld(&leaf->Parent), leaf, nullptr);
        if (parent) {
            ReplaceChild(head, parent, n, leaf);
            if (leaf) {
                St(&leaf->Parent, parent);
                for (int i = 0; i < 2; ++i) {
                    RadixNode* c = Ld(&n->Child[i]);
                    St(&leaf->Child[i], c);
                    if (c) St(&c->Parent, leaf);
                }
            }
        }
        Clear(n);
    }

    static RadixNode* Find(const RadixTreeHead* head, uint64_t key, unsigned shift = 0)
    {
        uint64_t cursor = key << shift;
        for (RadixNode* at = head->Root; at;) {
            if (Traits::Key(at) == key) return at;
            const unsigned bit = unsigned(cursor >> 63);
            cursor <<= 1;
            at = Ld(&at->Child[bit]);
        }
        return nullptr;
    }

    // The node with the smallest key at or above key, or null.
    static RadixNode* LowerBound(const RadixTreeHead* head, uint64_t key, unsigned shift = 0)
    {
        return Bound<true>(head, key, shift);
    }

    // The node with the largest key at or below key, or null.
    static RadixNode* UpperBound(const RadixTreeHead* head, uint64_t key, unsigned shift = 0)
    {
        return Bound<false>(head, key, shift);
    }

    // The node with the smallest key, or null.
    static RadixNode* First(const RadixTreeHead* head)
    {
        RadixNode* best = nullptr;
        for (RadixNode* at = head->Root; at;) {
            if (!best || Traits::Key(at) < Traits::Key(best)) best = at;
            RadixNode* c = Ld(&at->Child[0]);
            at = c ? c : Ld(&at->Child[1]);
        }
        return best;
    }

    // Visits every node: a subtree's Child[0] side, then the node and the rest of its ring, then
    // its Child[1] side. The visitor must not change the tree.
    template <typename Visitor> static void Visit(const RadixTreeHead* head, Visitor&& visit)
    {
        VisitFrom(head->Root, visit);
    }

    static RadixNode* Ld(RadixNode* const* field) { return MetaLoad(field); }
    static void St(RadixNode** field, RadixNode* value) { MetaStore(field, value); }

private:
    // Lower: the nearest key at or above key; the subtree holding larger keys (Child[1]) beside the
    // walk is the fallback, searched along its smallest keys. Upper is the mirror image.
    template <bool Lower> static RadixNode* Bound(const RadixTreeHead* head, uint64_t key, unsigned shift)
    {
        constexpr unsigned away = Lower ? 1 : 0;
        RadixNode* best = nullptr;
        uint64_t bestDistance = ~uint64_t(0);
        auto consider = [&](RadixNode* at) {
            const uint64_t k = Traits::Key(at);
            if (Lower ? k < key : k > key) return false;
            const uint64_t d = Lower ? k - key : key - k;
            if (d < bestDistance) {
                best = at;
                bestDistance = d;
            }
            return d == 0;
        };
        RadixNode* fallback = nullptr;
        uint64_t cursor = key << shift;
        for (RadixNode* at = head->Root; at;) {
            if (consider(at)) return best;
            const unsigned bit = unsigned(cursor >> 63);
            cursor <<= 1;
            RadixNode* beside = Ld(&at->Child[away]);
            if (bit != away && beside) fallback = beside;
            at = Ld(&at->Child[bit]);
        }
        for (RadixNode* at = fallback; at;) {
            consider(at);
            RadixNode* c = Ld(&at->Child[1 - away]);
            at = c ? c : Ld(&at->Child[away]);
        }
        return best;
    }

    static RadixNode* AsNode(const RadixTreeHead* head)
    {
        return reinterpret_cast<RadixNode*>(const_cast<RadixTreeHead*>(head));
    }

    static void ReplaceChild(RadixTreeHead* head, RadixNode* parent, RadixNode* old, RadixNode* with)
    {
        if (parent == AsNode(head)) {
            head->Root = with;
            return;
        }
        if (Ld(&parent->Child[0]) == old) St(&parent->Child[0], with);
        else St(&parent->Child[1], with);
    }

    static void Clear(RadixNode* n)
    {
        St(&n->Parent, (RadixNode*)nullptr);
        St(&n->Child[0], (RadixNode*)nullptr);
        St(&n->Child[1], (RadixNode*)nullptr);
    }

    template <typename Visitor> static void VisitFrom(RadixNode* at, Visitor& visit)
    {
        if (!at) return;
        VisitFrom(Ld(&at->Child[0]), visit);
        if constexpr (Multi) {
            RadixNode* member = at;
            do {
                RadixNode* next = Traits::RingNext(member);
                visit(member);
                member = next;
            } while (member != at);
        } else {
            visit(at);
        }
        VisitFrom(Ld(&at->Child[1]), visit);
    }
};

} // namespace Vantorium
