// QelTransformState: the transform inputs a node keeps for evaluation, mirroring its source pivot
// set, rotation order, inherit type and limits. Each offset/pivot vector carries a flag bit that is
// set exactly when its x, y or z is not 0 (NaN counts as not 0), and pre/post-rotation are kept as
// Euler XYZ matrices with a bit telling they are not the identity; the setters keep both in step,
// so evaluation skips every term whose bit is clear. The operations below are the arithmetic node
// evaluation composes local and global matrices from; products A * B apply B first.
#pragma once

#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelVector4.h"
#include "sdk/scene/QelLimits.h"
#include "sdk/scene/QelRotationOrder.h"

#include <cstdint>

// Pre- and post-rotation as matrices, with the rotation order applied between them.
class QelRotationState {
public:
    enum : uint8_t { kPreRotation = 0x1, kPostRotation = 0x2 };

    // Euler XYZ degrees.
    void SetPreRotation(const QelVector4& angles);
    void SetPostRotation(const QelVector4& angles);
    bool HasPreRotation() const { return (mFlags & kPreRotation) != 0; }
    bool HasPostRotation() const { return (mFlags & kPostRotation) != 0; }
    QelAffineMatrix GetPreRotationMatrix() const { return mPre; }
    QelAffineMatrix GetPostRotationMatrix() const { return mPost; }
    // 0 to 5 the Euler orders, 6 spheric.
    QelRotationOrder& GetRotationOrder() { return mOrder; }
    const QelRotationOrder& GetRotationOrder() const { return mOrder; }
    void SetRotationOrder(int order) { mOrder.SetOrder(order); }

    // Pre * R(angles in the order) * inverse(Post), the terms whose bit is clear skipped.
    void RotationToMatrix(QelAffineMatrix& out, const QelVector4& angles) const;
    // The exact inverse: the order's angles of inverse(Pre) * M * Post.
    void MatrixToRotation(QelVector4& out, const QelAffineMatrix& matrix) const;

    // True while every field holds its initial value, bit for bit.
    bool IsDefault() const;

private:
    uint8_t mFlags = 0;
    QelAffineMatrix mPre;
    QelAffineMatrix mPost;
    QelRotationOrder mOrder;
};

class QelTransformState {
public:
    enum : uint8_t {
        kRotationOffset = 0x1,
        kRotationPivot = 0x2,
        kScalingOffset = 0x4,
        kScalingPivot = 0x8,
    };

    int GetInheritType() const { return mInheritType; }
    void SetInheritType(int type) { mInheritType = type; }

    QelLimits& GetTranslationLimits() { return mTranslationLimits; }
    QelLimits& GetRotationLimits() { return mRotationLimits; }
    QelLimits& GetScalingLimits() { return mScalingLimits; }
    const QelLimits& GetTranslationLimits() const { return mTranslationLimits; }
    const QelLimits& GetRotationLimits() const { return mRotationLimits; }
    const QelLimits& GetScalingLimits() const { return mScalingLimits; }

    QelRotationOrder& GetRotationOrder() { return mRotation.GetRotationOrder(); }
    const QelRotationOrder& GetRotationOrder() const { return mRotation.GetRotationOrder(); }
    void SetRotationOrder(int order) { mRotation.SetRotationOrder(order); }
    int GetRotationSpaceForLimitOnly() const { return mRotationSpaceForLimitOnly; }
    void SetRotationSpaceForLimitOnly(bool on) { mRotationSpaceForLimitOnly = on ? 1 : 0; }

    void SetRotationOffset(const QelVector4& v) { SetVector(mRotationOffset, v, kRotationOffset); }
    void SetRotationPivot(const QelVector4& v) { SetVector(mRotationPivot, v, kRotationPivot); }
    void SetScalingOffset(const QelVector4& v) { SetVector(mScalingOffset, v, kScalingOffset); }
    void SetScalingPivot(const QelVector4& v) { SetVector(mScalingPivot, v, kScalingPivot); }
    const QelVector4& GetRotationOffset() const { return mRotationOffset; }
    const QelVector4& GetRotationPivot() const { return mRotationPivot; }
    const QelVector4& GetScalingOffset() const { return mScalingOffset; }
    const QelVector4& GetScalingPivot() const { return mScalingPivot; }
    bool HasRotationOffset() const { return (mFlags & kRotationOffset) != 0; }
    bool HasRotationPivot() const { return (mFlags & kRotationPivot) != 0; }
    bool HasScalingOffset() const { return (mFlags & kScalingOffset) != 0; }
    bool HasScalingPivot() const { return (mFlags & kScalingPivot) != 0; }

    // Euler XYZ degrees, kept as rotation matrices.
    void SetPreRotation(const QelVector4& angles) { mRotation.SetPreRotation(angles); }
    void SetPostRotation(const QelVector4& angles) { mRotation.SetPostRotation(angles); }
    bool HasPreRotation() const { return mRotation.HasPreRotation(); }
    bool HasPostRotation() const { return mRotation.HasPostRotation(); }
    QelRotationState& GetRotationState() { return mRotation; }
    const QelRotationState& GetRotationState() const { return mRotation; }

    // The translation the offsets and pivots add to a node's translation, for its local rotation R
    // and scaling S (translations of R ignored, S read on its diagonal): rotation offset + rotation
    // pivot + R (scaling offset + scaling pivot - S scaling pivot - rotation pivot).
    void ComputePivotTerm(QelVector4& out, const QelAffineMatrix& rotation, const QelAffineMatrix& scaling) const;
    // translation + and - the pivot term; w of translation is kept.
    void AddPivotTerm(QelVector4& out, const QelVector4& translation, const QelAffineMatrix& rotation,
                      const QelAffineMatrix& scaling) const;
    void RemovePivotTerm(QelVector4& out, const QelVector4& translation, const QelAffineMatrix& rotation,
                         const QelAffineMatrix& scaling) const;

    // With the rotation limits active ("RotationActive") and either the rotation space applying to
    // more than limits or force set: the rotation state's conversion (order, pre and post
    // rotation); otherwise plain Euler XYZ.
    void RotationToMatrix(QelAffineMatrix& out, const QelVector4& angles, bool force) const;
    void MatrixToRotation(QelVector4& out, const QelAffineMatrix& matrix, bool force) const;

    // The global scale-shear part from the parent's Sp, the local scaling Sl and rotation Rl (their
    // translations ignored) by inherit type: 0 Sp * Sl; 1 inverse(Rl) * Sp * Rl * Sl; 2 inverse(Rl)
    // * Sp * inverse(S(parent local scaling)) * Rl * Sl. Other inherit types leave out as it was.
    void ComposeGlobalScaling(QelAffineMatrix& out, const QelAffineMatrix& parentScaleShear,
                              const QelAffineMatrix& localScaling, const QelAffineMatrix& localRotation,
                              const QelVector4& parentLocalScaling) const;
    // translation(t) * Rg * Sg; other inherit types leave out as it was.
    void ComposeGlobalMatrix(QelAffineMatrix& out, const QelVector4& translation, const QelAffineMatrix& rotation,
                             const QelAffineMatrix& scaling) const;

    // True when x, y or z is not 0 (NaN included).
    static bool IsNotZero(const QelVector4& v) { return !(v.x == 0.0 && v.y == 0.0 && v.z == 0.0); }

    // True while every field holds its initial value, bit for bit (-0 and NaN payloads count as
    // written), so a state found default can be stood for by a fresh one.
    bool IsDefault() const;
    // The state of a node never written: what every field starts at.
    static const QelTransformState& Default();

private:
    void SetVector(QelVector4& slot, const QelVector4& v, uint8_t bit)
    {
        slot = v;
        mFlags = IsNotZero(v) ? uint8_t(mFlags | bit) : uint8_t(mFlags & ~bit);
    }

    uint8_t mFlags = 0;
    int mInheritType = 0;
    QelVector4 mRotationOffset;
    QelVector4 mRotationPivot;
    QelVector4 mScalingOffset;
    QelVector4 mScalingPivot;
    QelLimits mTranslationLimits;
    QelLimits mRotationLimits;
    QelLimits mScalingLimits;
    int mRotationSpaceForLimitOnly = 0;
    QelRotationState mRotation;
};
