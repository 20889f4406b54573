// Internal to the curve-node sources: bounded depth-first walks over a curve-node tree with an
// explicit stack (trees read from files may be arbitrarily deep), the shared name record, the
// nesting bound of the recursive operations and their value buffers.
#pragma once

#include "sdk/animation/ZFCurveNode.h"
#include "sdk/core/QelMemory.h"
#include "sdk/core/QelString.h"

#include <cstring>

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

// Evaluation and value writes nest through children, layers, time warps and rotation
// interpolation; trees read from files can be deep or (through time warps) cyclic, so the nesting
// is bounded: what lies deeper than kMaxDepth is left out.
struct ZFCurveNodeDepthGuard {
    static inline thread_local int tDepth = 0;
    bool ok;
    ZFCurveNodeDepthGuard() : ok(++tDepth <= ZFCurveNode::kMaxDepth) {}
    ~ZFCurveNodeDepthGuard() { --tDepth; }
    ZFCurveNodeDepthGuard(const ZFCurveNodeDepthGuard&) = delete;
    ZFCurveNodeDepthGuard& operator=(const ZFCurveNodeDepthGuard&) = delete;
    // Levels a call made now may still descend.
    static int Remaining() { return ZFCurveNode::kMaxDepth - tDepth; }
};

// A zeroed value buffer: a few doubles on the stack, more from the SDK allocator. size is 0 when
// the allocation failed.
struct ZFCurveNodeValueBuffer {
    double local[16];
    double* data = local;
    int size = 0;
    explicit ZFCurveNodeValueBuffer(int n)
    {
        std::memset(local, 0, sizeof(local));
        if (n > 16) {
            data = static_cast<double*>(QelCalloc(size_t(n), sizeof(double)));
            if (!data) {
                data = local;
                n = 0;
            }
        }
        size = n < 0 ? 0 : n;
    }
    ~ZFCurveNodeValueBuffer()
    {
        if (data != local) QelFree(data);
    }
    ZFCurveNodeValueBuffer(const ZFCurveNodeValueBuffer&) = delete;
    ZFCurveNodeValueBuffer& operator=(const ZFCurveNodeValueBuffer&) = delete;
};

// The time a time-warp tree maps the time to: its first value read as seconds (the time itself
// when the tree writes nothing or a NaN, saturated at the infinite times).
QelTime ZFCurveNodeWarpTime(ZFCurveNode* warp, QelTime time, bool useCache);
