// QelLimits: the per-axis range record of one transform kind (translation, rotation or scaling)
// that a node keeps in its transform state. Flag bits: 0 active, 1-3 minimum active for x, y, z,
// 4-6 maximum active for x, y, z; bit 7 stays clear. Plain value: copied by assignment.
// Apply looks only at bits 1 to 6; bit 0 is for the owner (for rotation it gates the rotation
// order and pre/post rotation in evaluation).
#pragma once

#include "sdk/core/QelDouble4.h"
#include "sdk/core/QelVector4.h"

#include <cstdint>

class QelLimits {
public:
    bool GetActive() const { return (mFlags & 0x1) != 0; }
    void SetActive(bool active) { SetBit(0, active); }

    bool GetMinXActive() const { return GetBit(1); }
    bool GetMinYActive() const { return GetBit(2); }
    bool GetMinZActive() const { return GetBit(3); }
    void SetMinXActive(bool on) { SetBit(1, on); }
    void SetMinYActive(bool on) { SetBit(2, on); }
    void SetMinZActive(bool on) { SetBit(3, on); }
    void GetMinActive(bool& x, bool& y, bool& z) const { x = GetBit(1), y = GetBit(2), z = GetBit(3); }
    void SetMinActive(bool x, bool y, bool z) { SetBit(1, x), SetBit(2, y), SetBit(3, z); }

    bool GetMaxXActive() const { return GetBit(4); }
    bool GetMaxYActive() const { return GetBit(5); }
    bool GetMaxZActive() const { return GetBit(6); }
    void SetMaxXActive(bool on) { SetBit(4, on); }
    void SetMaxYActive(bool on) { SetBit(5, on); }
    void SetMaxZActive(bool on) { SetBit(6, on); }
    void GetMaxActive(bool& x, bool& y, bool& z) const { x = GetBit(4), y = GetBit(5), z = GetBit(6); }
    void SetMaxActive(bool x, bool y, bool z) { SetBit(4, x), SetBit(5, y), SetBit(6, z); }

    // True when any of bits 1 to 6 is set.
    bool GetAnyMinMaxActive() const { return (mFlags & 0x7E) != 0; }

    const QelDouble3& GetMin() const { return mMin; }
    const QelDouble3& GetMax() const { return mMax; }
    void SetMin(const QelDouble3& minimum) { mMin = minimum; }
    void SetMax(const QelDouble3& maximum) { mMax = maximum; }

    uint8_t GetFlags() const { return mFlags; }

    // x, y, z raised to the active minimums, then lowered to the active maximums (so a minimum
    // above its maximum yields the maximum); w is passed through.
    void Apply(QelVector4& out, const QelVector4& v) const;
    QelVector4 Apply(const QelVector4& v) const
    {
        QelVector4 out;
        Apply(out, v);
        return out;
    }

    // Axis conversion: target axis k takes the range of source axis sourceAxis[k]; where sign[k]
    // is negative the range is mirrored (new minimum = -old maximum, new maximum = -old minimum)
    // and the minimum- and maximum-active flags trade places with the values they guard. False,
    // and nothing changed, for an axis index outside 0 to 2.
    bool ConvertAxes(const int sourceAxis[3], const int sign[3]);

private:
    bool GetBit(int bit) const { return (mFlags >> bit & 1) != 0; }
    void SetBit(int bit, bool on)
    {
        mFlags = on ? uint8_t(mFlags | 1u << bit) : uint8_t(mFlags & ~(1u << bit));
    }

    uint8_t mFlags = 0;
    QelDouble3 mMin;
    QelDouble3 mMax;
};

class QelNode;

// QelNodeLimits: the three limit records of one node (kind 0 translation, 1 rotation, 2 scaling)
// together with the node values the joint-limit vocabulary of files ties to them: rotation type
// (the source rotation order), rotation axis (the source post-rotation), default rotation (the
// source pre-rotation) and a bone axis length. The node is not owned and must outlive this
// object. Other kinds are ignored by setters and read as neutral values.
class QelNodeLimits {
public:
    explicit QelNodeLimits(QelNode* node) : mNode(node) {}

    // Automatic means the kind is not limited: the record's active bit is the negation.
    void SetAutomatic(int kind, bool on);
    bool GetAutomatic(int kind) const;
    // Enabled means any minimum or maximum is active; setting it turns all six on or off.
    void SetEnabled(int kind, bool on);
    bool GetEnabled(int kind) const;
    // Translation and scaling: minimum = maximum = v. Rotation: the source pre-rotation.
    void SetDefault(int kind, const QelVector4& v);
    QelVector4 GetDefault(int kind) const;
    // Vectors handed out have w = 1.
    void SetMin(int kind, const QelVector4& v);
    QelVector4 GetMin(int kind) const;
    void SetMax(int kind, const QelVector4& v);
    QelVector4 GetMax(int kind) const;

    // Type 0 is spheric XYZ, any other Euler XYZ.
    void SetRotationType(int type);
    int GetRotationType() const;
    int IsRotationSpheric() const;
    void SetRotationAxis(const QelVector4& v);
    QelVector4 GetRotationAxis() const;
    void SetAxisLength(double length) { mAxisLength = length; }
    double GetAxisLength() const { return mAxisLength; }

    // Fixes the kinds that are not active to the node's pose at the infinite time: translation and
    // scaling ranges collapse onto the current values; rotation gets a frame whose X axis runs
    // along the bone, as pre- and post-rotation. Nothing for a null node, one without parent, or
    // when all three records are active.
    void FreezeToCurrentPose(QelNode* node);
    // The longest child translation of the node's own kind (skeleton type, marker, no attribute),
    // else of any child, else the geometry axis.
    static void ComputeBoneAxis(QelVector4& out, QelNode* node);
    // The control point farthest from the origin; zero without geometry or points.
    static void ComputeGeometryAxis(QelVector4& out, QelNode* node);

private:
    QelLimits* Record(int kind) const;
    void Changed() const;

    QelNode* mNode;
    double mAxisLength = 1.0;
};
