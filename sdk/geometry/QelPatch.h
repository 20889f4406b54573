// QelPatch: a parametric surface patch over a U count x V count grid of control points held by the
// geometry base, with a patch type per direction, display steps, closed and cap flags and a
// surface display mode. InitControlPoints refuses negative counts and grids larger than the
// geometry base can hold, leaving the patch as it was. The content stream puts 34 bytes of patch
// members (little-endian, packed) before the geometry base's own content.
#pragma once

#include "sdk/geometry/QelGeometry.h"

enum QelPatchType : int {
    kQelPatchBezier = 0,
    kQelPatchBezierQuadric = 1,
    kQelPatchCardinal = 2,
    kQelPatchBSpline = 3,
    kQelPatchLinear = 4,
};

class QelPatch : public QelGeometry {
public:
    static QelClassId ClassId;
    // Bytes of patch members at the head of the content stream.
    static constexpr int kContentHeaderSize = 34;

    static QelPatch* Create(QelManager* manager, const char* name);
    // Null for a null container or one without manager.
    static QelPatch* CreateInContainer(QelObject* container, const char* name);
    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source);

    QelClassId GetClassId() const override { return ClassId; }
    // From a patch of exactly this class: Reset, the other's members, points sized to the grid,
    // then the geometry's copy (points, layers, pivot, deformers).
    QelObject& Copy(const QelObject& other) override;
    bool ContentWriteTo(QelStream& stream) const override;
    // False on a short read or a header no patch could have written (a type outside 0..4, a
    // negative count, a grid too large); the patch members change only once the header is sound.
    bool ContentReadFrom(const QelStream& stream) override;
    void Construct(const QelObject* source) override;
    void Destruct(bool recursive) override;
    QelAttributeType GetAttributeType() const override { return QelAttributeType::Patch; }

    // Sizes the control points to uCount x vCount (existing points kept), then stores the four.
    // False, with nothing changed, for a negative count, a grid larger than the geometry base
    // holds, or when the points cannot be sized.
    bool InitControlPoints(int uCount, QelPatchType uType, int vCount, QelPatchType vType);
    // The geometry base's count forms stay reachable, for callers that size points themselves.
    using QelGeometryBase::InitControlPoints;

    void SetStep(int uStep, int vStep)
    {
        mUStep = uStep;
        mVStep = vStep;
    }
    void SetClosed(bool uClosed, bool vClosed)
    {
        mUClosed = uClosed;
        mVClosed = vClosed;
    }
    void SetUCapped(bool first, bool second)
    {
        mUCappedFirst = first;
        mUCappedSecond = second;
    }
    void SetVCapped(bool first, bool second)
    {
        mVCappedFirst = first;
        mVCappedSecond = second;
    }
    void SetSurfaceMode(int mode) { mSurfaceMode = mode; }
    // Types 4 and 4, counts and steps 0, flags false, display mode 4. Control points stay.
    void Reset();

    QelPatchType GetPatchUType() const { return mUType; }
    QelPatchType GetPatchVType() const { return mVType; }
    int GetUCount() const { return mUCount; }
    int GetVCount() const { return mVCount; }
    int GetUStep() const { return mUStep; }
    int GetVStep() const { return mVStep; }
    bool GetUClosed() const { return mUClosed; }
    bool GetVClosed() const { return mVClosed; }
    bool GetUCappedFirst() const { return mUCappedFirst; }
    bool GetUCappedSecond() const { return mUCappedSecond; }
    bool GetVCappedFirst() const { return mVCappedFirst; }
    bool GetVCappedSecond() const { return mVCappedSecond; }
    int GetSurfaceMode() const { return mSurfaceMode; }

protected:
    QelPatch(QelManager* manager, const char* name) : QelGeometry(manager, name) {}
    ~QelPatch() override = default;

private:
    QelPatchType mUType = kQelPatchLinear;
    QelPatchType mVType = kQelPatchLinear;
    int mUCount = 0;
    int mVCount = 0;
    int mUStep = 0;
    int mVStep = 0;
    bool mUClosed = false;
    bool mVClosed = false;
    bool mUCappedFirst = false;
    bool mUCappedSecond = false;
    bool mVCappedFirst = false;
    bool mVCappedSecond = false;
    int mSurfaceMode = 4;
};
