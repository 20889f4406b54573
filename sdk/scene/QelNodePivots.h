// QelNodePivots: a node's two pivot sets, source (0) and destination (1). A set stays "default"
// (no record, state 1) until a value other than its slot's default is written; from then on it has
// a QelMalloc'd QelNodePivot record until QelNodePivots::Reset. Vector slots are allocated on first
// write; a missing vector reads as the shared zero vector (unit vector for geometric scaling).
// One shared default record stands for every set without a record; its state field is
// overwritten on each read through Get. Set numbers outside 0..1 are ignored by setters and read
// as the defaults.
#pragma once

#include "sdk/core/QelVector4.h"

struct QelNodePivot {
    enum Slot : int {
        kRotationOffset,
        kRotationPivot,
        kPreRotation,
        kPostRotation,
        kScalingOffset,
        kScalingPivot,
        kGeometricTranslation,
        kGeometricRotation,
        kGeometricScaling,
        kSlotCount,
    };

    QelVector4* vectors[kSlotCount];
    int rotationOrder;
    bool rotationSpaceForLimitOnly;
    int quaternionInterpolation;
    int state;

    // QelMalloc, all slots null, then Reset; null when out of memory.
    static QelNodePivot* Create();
    // Resets and frees; null is accepted.
    static void Destroy(QelNodePivot* pivot);
    // Frees the vectors; order 0, flag false, interpolation 0, state 1.
    void Reset();
    // The stored vector or the slot's shared default.
    const QelVector4& Get(Slot slot) const;
    // The slot's default: (0, 0, 0, 1), or (1, 1, 1, 1) for geometric scaling.
    static const QelVector4& Default(Slot slot);
};

class QelNodePivots {
public:
    QelNodePivots() = default;
    ~QelNodePivots();
    QelNodePivots(const QelNodePivots&) = delete;
    QelNodePivots& operator=(const QelNodePivots&) = delete;

    // The set's record, created when the set is no longer default; the shared default record
    // otherwise. Refreshes the record's state from the set's.
    QelNodePivot& Get(int set);
    // The record or the shared default record, without creating or refreshing anything.
    const QelNodePivot& Peek(int set) const;
    // The set's record; null while the set is default.
    QelNodePivot* GetRecord(int set) const { return Valid(set) ? mRecord[set] : nullptr; }

    // Pivot write rule: nothing while the set is default and x, y, z equal the slot's default;
    // otherwise the set leaves the default state and the vector is stored.
    void SetVector(int set, QelNodePivot::Slot slot, const QelVector4& value);
    void SetRotationOffset(int set, const QelVector4& v) { SetVector(set, QelNodePivot::kRotationOffset, v); }
    void SetRotationPivot(int set, const QelVector4& v) { SetVector(set, QelNodePivot::kRotationPivot, v); }
    void SetPreRotation(int set, const QelVector4& v) { SetVector(set, QelNodePivot::kPreRotation, v); }
    void SetPostRotation(int set, const QelVector4& v) { SetVector(set, QelNodePivot::kPostRotation, v); }
    void SetScalingOffset(int set, const QelVector4& v) { SetVector(set, QelNodePivot::kScalingOffset, v); }
    void SetScalingPivot(int set, const QelVector4& v) { SetVector(set, QelNodePivot::kScalingPivot, v); }
    void SetGeometricTranslation(int set, const QelVector4& v) { SetVector(set, QelNodePivot::kGeometricTranslation, v); }
    void SetGeometricRotation(int set, const QelVector4& v) { SetVector(set, QelNodePivot::kGeometricRotation, v); }
    void SetGeometricScaling(int set, const QelVector4& v) { SetVector(set, QelNodePivot::kGeometricScaling, v); }
    // The same rule on the integer fields, whose default is 0.
    void SetRotationOrder(int set, int order);
    void SetQuaternionInterpolation(int set, int mode);
    // Leaves the default state (even for false) and stores the flag.
    void SetRotationSpaceForLimitOnly(int set, bool on);

    int GetState(int set) const { return Valid(set) ? mState[set] : 1; }
    // State 1 requests are ignored: a set only becomes active here.
    void SetState(int set, int state);
    bool IsDefault(int set) const { return Valid(set) ? mDefault[set] : true; }

    // Records keep their memory but are reset; every set becomes default and inactive again; the
    // shared default record is reset too.
    void Reset();

    static bool Valid(int set) { return set == 0 || set == 1; }

private:
    // Leaves the default state and returns the record, creating it when missing; null when out of
    // memory or for a bad set.
    QelNodePivot* Touch(int set);

    QelNodePivot* mRecord[2] = {nullptr, nullptr};
    int mState[2] = {1, 1};
    bool mDefault[2] = {true, true};
};
