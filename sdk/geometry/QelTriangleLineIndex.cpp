#include "sdk/geometry/QelTriangleLineIndex.h"

#include "sdk/geometry/QelGeometryConverter.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kLeafSize = 4;
constexpr int kMaxDepth = 128;

bool Finite(const QelVector4& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

double Coordinate(const QelVector4& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

// Whether the whole line meets the box; a zero direction component keeps the line in its slab.
bool LineMeetsBox(const double origin[3], const double direction[3], const double low[3], const double high[3])
{
    double from = -HUGE_VAL, to = HUGE_VAL;
    for (int a = 0; a < 3; ++a) {
        if (direction[a] == 0.0) {
            if (origin[a] < low[a] || origin[a] > high[a]) return false;
            continue;
        }
        double t1 = (low[a] - origin[a]) / direction[a];
        double t2 = (high[a] - origin[a]) / direction[a];
        if (t1 > t2) std::swap(t1, t2);
        if (t1 > from) from = t1;
        if (t2 < to) to = t2;
        if (from > to) return false;
    }
    return true;
}

} // namespace

bool QelTriangleLineIndex::Add(int number, const QelVector4& v0, const QelVector4& v1, const QelVector4& v2)
{
    return mTriangles.Add(Triangle{{v0, v1, v2}, number}) >= 0;
}

bool QelTriangleLineIndex::Build()
{
    mOrder.Clear();
    mUnbounded.Clear();
    mNodes.Clear();
    const int count = mTriangles.GetCount();
    for (int i = 0; i < count; ++i) {
        const Triangle& t = mTriangles[i];
        const bool finite = Finite(t.corner[0]) && Finite(t.corner[1]) && Finite(t.corner[2]);
        if ((finite ? mOrder.Add(i) : mUnbounded.Add(i)) < 0) return false;
    }
    if (mOrder.GetCount() == 0) return true;

    // Boxes padded by a millionth of the triangle's size and of its distance from the origin:
    // far beyond the rounding of the exact test, so no crossing it accepts is ever skipped.
    QelArray<double> boxes, centres;
    if (!boxes.Resize(6 * count) || !centres.Resize(3 * count)) return false;
    for (int k = 0; k < mOrder.GetCount(); ++k) {
        const int i = mOrder[k];
        const Triangle& t = mTriangles[i];
        double extent = 0, reach = 0;
        for (int a = 0; a < 3; ++a) {
            double low = Coordinate(t.corner[0], a), high = low;
            for (int c = 1; c < 3; ++c) {
                low = std::min(low, Coordinate(t.corner[c], a));
                high = std::max(high, Coordinate(t.corner[c], a));
            }
            boxes[6 * i + a] = low;
            boxes[6 * i + 3 + a] = high;
            centres[3 * i + a] = 0.5 * (low + high);
            extent = std::max(extent, high - low);
            reach = std::max({reach, std::fabs(low), std::fabs(high)});
        }
        const double pad = 1e-6 * extent + 1e-9 * (reach + 1.0);
        for (int a = 0; a < 3; ++a) {
            boxes[6 * i + a] -= pad;
            boxes[6 * i + 3 + a] += pad;
        }
    }

    struct Task {
        int node, begin, end, depth;
    };
    QelArray<Task> tasks;
    if (mNodes.Add(Node{}) < 0 || tasks.Add(Task{0, 0, mOrder.GetCount(), 0}) < 0) return false;
    int* order = mOrder.GetArray();
    while (tasks.GetCount() > 0) {
        const Task task = tasks.RemoveLast();
        Node node{};
        for (int a = 0; a < 3; ++a) {
            node.low[a] = HUGE_VAL;
            node.high[a] = -HUGE_VAL;
        }
        double centreLow[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, centreHigh[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
        node.firstNumber = INT32_MAX;
        for (int k = task.begin; k < task.end; ++k) {
            const int i = order[k];
            for (int a = 0; a < 3; ++a) {
                node.low[a] = std::min(node.low[a], boxes[6 * i + a]);
                node.high[a] = std::max(node.high[a], boxes[6 * i + 3 + a]);
                centreLow[a] = std::min(centreLow[a], centres[3 * i + a]);
                centreHigh[a] = std::max(centreHigh[a], centres[3 * i + a]);
            }
            node.firstNumber = std::min(node.firstNumber, mTriangles[i].number);
        }
        node.begin = task.begin;
        node.end = task.end;
        node.left = node.right = -1;
        if (task.end - task.begin > kLeafSize && task.depth + 1 < kMaxDepth / 2) {
            int axis = 0;
            for (int a = 1; a < 3; ++a)
                if (centreHigh[a] - centreLow[a] > centreHigh[axis] - centreLow[axis]) axis = a;
            const int middle = task.begin + (task.end - task.begin) / 2;
            std::nth_element(order + task.begin, order + middle, order + task.end, [&](int x, int y) {
                return centres[3 * x + axis] < centres[3 * y + axis];
            });
            node.left = mNodes.Add(Node{});
            node.right = mNodes.Add(Node{});
            if (node.left < 0 || node.right < 0) return false;
            if (tasks.Add(Task{node.left, task.begin, middle, task.depth + 1}) < 0 ||
                tasks.Add(Task{node.right, middle, task.end, task.depth + 1}) < 0)
                return false;
        }
        mNodes[task.node] = node;
    }
    return true;
}

bool QelTriangleLineIndex::Test(const Triangle& triangle, const QelVector4& origin, const QelVector4& direction,
                                Hit& hit) const
{
    double t, u, v;
    if (!QelRayTriangleIntersect(origin, direction, triangle.corner[0], triangle.corner[1], triangle.corner[2], t, u, v))
        return false;
    hit.number = triangle.number;
    hit.t = t;
    hit.u = u;
    hit.v = v;
    return true;
}

QelTriangleLineIndex::Hit QelTriangleLineIndex::ScanAll(const QelVector4& origin, const QelVector4& direction) const
{
    Hit hit;
    // Triangles were added in number order.
    for (int i = 0; i < mTriangles.GetCount(); ++i)
        if (Test(mTriangles[i], origin, direction, hit)) return hit;
    return hit;
}

QelTriangleLineIndex::Hit QelTriangleLineIndex::FirstHit(const QelVector4& origin, const QelVector4& direction) const
{
    if (!Finite(origin) || !Finite(direction)) return ScanAll(origin, direction);
    Hit best;
    for (int k = 0; k < mUnbounded.GetCount(); ++k) {
        const Triangle& t = mTriangles[mUnbounded[k]];
        if (best.number >= 0 && t.number >= best.number) break;
        Hit hit;
        if (Test(t, origin, direction, hit)) best = hit;
    }
    if (mNodes.GetCount() == 0) return best;
    const double o[3] = {origin.x, origin.y, origin.z};
    const double d[3] = {direction.x, direction.y, direction.z};
    int stack[kMaxDepth];
    int top = 0;
    stack[top++] = 0;
    while (top > 0) {
        const Node& node = mNodes[stack[--top]];
        if (best.number >= 0 && node.firstNumber >= best.number) continue;
        if (!LineMeetsBox(o, d, node.low, node.high)) continue;
        if (node.left < 0) {
            for (int k = node.begin; k < node.end; ++k) {
                const Triangle& t = mTriangles[mOrder[k]];
                if (best.number >= 0 && t.number >= best.number) continue;
                Hit hit;
                if (Test(t, origin, direction, hit)) best = hit;
            }
            continue;
        }
        // The child holding the lower numbers goes last, so it is looked at first.
        const Node& left = mNodes[node.left];
        const Node& right = mNodes[node.right];
        if (left.firstNumber <= right.firstNumber) {
            stack[top++] = node.right;
            stack[top++] = node.left;
        } else {
            stack[top++] = node.left;
            stack[top++] = node.right;
        }
    }
    return best;
}
