// Internal to the curve-node sources: bounded depth-first walks over a curve-node tree with an
// explicit stack (trees read from files may be arbitrarily deep), the shared name record, and the
// allocation of nodes through the SDK allocator.
#pragma once

#include "sdk/animation/ZFCurveNode.h"
#include "sdk/core/QelString.h"

struct ZFCurveNodeNameRecord {
    QelString mName;
    QelString mUserName;
    const ZFCurveNodeType* mType = nullptr;
    int32_t mRefCount = 1;
};

struct ZFCurveNodeWalk {
    struct Entry {
        const ZFCurveNode* node;
        const uint8_t* mask;
    };

    // Visits the node's own curve first, then the children in order (mask: one byte per child, the
    // child receiving the mask from its position on; null = everything). With layers, each visited
    // node's next layer is walked with the same mask after the node's own subtree. fn(node, mask)
    // returns false to stop. Returns false when the stack could not grow (the walk is cut short).
    template <class F>
    static bool Visit(const ZFCurveNode* root, const uint8_t* mask, bool withLayers, F&& fn)
    {
        if (!root) return true;
        QelArray<Entry> stack;
        if (stack.Add(Entry{root, mask}) < 0) return false;
        while (stack.GetCount() > 0) {
            const Entry e = stack[stack.GetCount() - 1];
            stack.RemoveAt(stack.GetCount() - 1);
            if (!fn(e.node, e.mask)) return true;
            if (withLayers && e.node->mNextLayer && stack.Add(Entry{e.node->mNextLayer, e.mask}) < 0) return false;
            for (int i = e.node->mChildren.GetCount() - 1; i >= 0; --i) {
                if (e.mask && !e.mask[i]) continue;
                if (stack.Add(Entry{e.node->mChildren[i], e.mask ? e.mask + i : nullptr}) < 0) return false;
            }
        }
        return true;
    }

    // Whether the walk considers the node's own curve under its mask.
    static bool UsesCurve(const ZFCurveNode* node, const uint8_t* mask)
    {
        return node->mCurve && (!mask || mask[0]);
    }
};
