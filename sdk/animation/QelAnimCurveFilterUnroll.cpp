#include "sdk/animation/QelAnimCurveFilterUnroll.h"

#include "sdk/animation/QelAnimCurve.h"
#include "sdk/animation/QelAnimCurveFilterKeySync.h"
#include "sdk/animation/QelAnimCurveNode.h"
#include "sdk/animation/QelAnimCurveZFCurve.h"
#include "sdk/animation/ZFCurve.h"
#include "sdk/animation/ZFCurveFilterUnroll.h"
#include "sdk/animation/ZFCurveNode.h"
#include "sdk/object/QelStatus.h"

#include <cstdio>

namespace {

constexpr float kUnrollPublicOneThird = 1.0f / 3.0f;
// Auto with the time-independent and progressive-clamp bits.
constexpr uint32_t kUnrollPublicAutoMode = 0x6100;

// The three working copies of the curves, destroyed with this record on every path.
struct UnrollPublicTemporaries {
    QelAnimCurve* curves[3] = {nullptr, nullptr, nullptr};
    ~UnrollPublicTemporaries()
    {
        for (QelAnimCurve* c : curves)
            if (c) c->Destroy();
    }
    // Copies with their keys, in the scene of the first curve (or its manager when it is in none).
    bool Make(QelAnimCurve* const sources[3])
    {
        QelScene* scene = sources[0]->GetScene();
        for (int i = 0; i < 3; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "tmp%d", i);
            curves[i] = scene ? QelAnimCurve::Create(scene, name)
                              : QelAnimCurveZFCurve::Create(sources[0]->GetManager(), name);
            if (!curves[i]) return false;
            curves[i]->CopyFrom(*sources[i], true);
        }
        return true;
    }
};

// A flipped key with user tangents would keep slopes meant for the other representation: it
// becomes a flat auto key with neutral weights.
void UnrollPublicForceAuto(const int keys[3], void* userData)
{
    QelAnimCurve* const* curves = static_cast<QelAnimCurve* const*>(userData);
    for (int i = 0; i < 3; ++i) {
        const int k = keys[i];
        if (k < 0) continue;
        QelAnimCurve* c = curves[i];
        if (c->KeyGetInterpolation(k) != ZFCurveKeyFlag::kCubic) continue;
        const uint32_t mode = c->KeyGetTangentMode(k);
        if (mode != ZFCurveKeyFlag::kTangentUser && mode != ZFCurveKeyFlag::kTangentUserBreak) continue;
        c->KeySetTangentMode(k, kUnrollPublicAutoMode);
        c->KeySetLeftSlope(k, 0.0f);
        c->KeySetRightSlope(k, 0.0f);
        c->KeySetLeftWeight(k, kUnrollPublicOneThird, true);
        c->KeySetRightWeight(k, kUnrollPublicOneThird, true);
    }
}

bool UnrollPublicLastKeysFreeOfUserTangents(ZFCurve* const curves[3])
{
    for (int i = 0; i < 3; ++i) {
        const int n = curves[i]->GetKeyCount();
        if (n == 0) continue;
        const uint32_t mode = curves[i]->GetKeyFlags(n - 1) & ZFCurveKeyFlag::kBasicModeMask;
        if (mode == ZFCurveKeyFlag::kTangentUser || mode == ZFCurveKeyFlag::kTangentUserBreak) return false;
    }
    return true;
}

} // namespace

QelAnimCurveFilterUnroll::QelAnimCurveFilterUnroll()
    : mPrecision(ZFCurveNode::GetUnrollPrecision()), mQualityTest(ZFCurveNode::GetUnrollQualityTest())
{
}

void QelAnimCurveFilterUnroll::Reset()
{
    QelAnimCurveFilter::Reset();
    mPrecision = ZFCurveNode::GetUnrollPrecision();
    mQualityTest = ZFCurveNode::GetUnrollQualityTest();
    mForceAutoTangents = false;
    mRotationOrder = 0;
    mLayerType = 0;
}

// Only three curves of one rotation make sense: the single-curve and gathering forms refuse.
bool QelAnimCurveFilterUnroll::NeedApplyToCurve(QelAnimCurve*, QelStatus*) { return false; }
bool QelAnimCurveFilterUnroll::NeedApplyToObject(QelObject*, QelAnimStack*, QelStatus*) { return false; }
bool QelAnimCurveFilterUnroll::NeedApplyToStack(QelAnimStack*, QelStatus*) { return false; }
bool QelAnimCurveFilterUnroll::ApplyToCurve(QelAnimCurve*, QelStatus*) { return false; }
bool QelAnimCurveFilterUnroll::ApplyToObject(QelObject*, QelAnimStack*, QelStatus*) { return false; }
bool QelAnimCurveFilterUnroll::ApplyToStack(QelAnimStack*, QelStatus*) { return false; }

bool QelAnimCurveFilterUnroll::NeedApplyToCurves(QelAnimCurve**, int count, QelStatus* status)
{
    if (status) status->Clear();
    if (count == 3) return true;
    if (status) status->SetCode(kQelStatusFailure);
    return false;
}

bool QelAnimCurveFilterUnroll::CheckNode(QelAnimCurveNode* node, bool apply, QelAnimCurve* curves[3], QelStatus* status)
{
    if (status) status->Clear();
    if (!node || !node->IsAnimated(false)) {
        ReportFailure(status, "At least one of the 3 channels should have one or more animation keys");
        return false;
    }
    ZFCurveNode* tree = node->GetZFCurveNode(false);
    if (!tree) return false;
    mLayerType = tree->GetLayerType();
    if (mLayerType != ZFCurveNode::kLayerRotation) {
        node->ReleaseZFCurveNode();
        ReportFailure(status, "Not an Euler rotation node");
        return false;
    }
    if (apply) mRotationOrder = tree->GetRotationOrder();
    node->ReleaseZFCurveNode();
    int found = 0;
    for (int c = 0, n = node->GetChannelsCount(); c < n; ++c) {
        QelAnimCurve* curve = node->GetCurve(c);
        if (!curve) continue;
        if (found < 3) curves[found] = curve;
        ++found;
    }
    if (found != 3) {
        ReportFailure(status, "Number of animation curves is not 3");
        return false;
    }
    return true;
}

bool QelAnimCurveFilterUnroll::NeedApplyToCurveNode(QelAnimCurveNode* node, QelStatus* status)
{
    QelAnimCurve* curves[3] = {nullptr, nullptr, nullptr};
    return CheckNode(node, false, curves, status);
}

bool QelAnimCurveFilterUnroll::ApplyToCurveNode(QelAnimCurveNode* node, QelStatus* status)
{
    QelAnimCurve* curves[3] = {nullptr, nullptr, nullptr};
    if (!CheckNode(node, true, curves, status)) return false;
    return ApplyToCurves(curves, 3, nullptr);
}

bool QelAnimCurveFilterUnroll::ApplyToCurves(QelAnimCurve** curves, int count, QelStatus* status)
{
    if (status) status->Clear();
    if (!curves || count != 3) {
        ReportFailure(status, "Number of animation curves is not 3");
        return false;
    }
    if (!curves[0] || !curves[1] || !curves[2]) {
        ReportFailure(status, "Not enough animation curves found");
        return false;
    }
    ZFCurve* originals[3];
    if (QelAnimCurveFilter::GetZFCurves(curves, 3, originals) != 3) {
        ReportFailure(status, "Not enough animation curves found");
        return false;
    }
    QelTime first, last;
    bool keyed = false;
    for (int i = 0; i < 3; ++i) {
        const int n = curves[i]->KeyGetCount();
        if (n == 0) continue;
        const QelTime a = curves[i]->KeyGetTime(0), b = curves[i]->KeyGetTime(n - 1);
        if (!keyed || a < first) first = a;
        if (!keyed || b > last) last = b;
        keyed = true;
    }
    if (!keyed) {
        ReportFailure(status, "No keys");
        return false;
    }
    const QelTime s0 = mStart > first ? mStart : first;
    const QelTime s1 = mStop < last ? mStop : last;

    ZFCurveFilterUnroll::UnrollSettings settings;
    settings.order = mRotationOrder;
    settings.qualityTest = mQualityTest;
    settings.precision = mPrecision;
    QelAnimCurveFilterKeySync sync;
    sync.SetStart(mStart);
    sync.SetStop(mStop);
    // Over every key of the curves, with no flip, the write-back puts each unrolled value in its
    // own key and touches nothing else: the first key has none before it to join and the last none
    // after it to shift. Only a last key with user tangents could lose a slope's sign to a flipped
    // join after the span, so such curves take the copies.
    const int from = int(curves[0]->KeyFind(s0));
    const int to = int(curves[0]->KeyFind(s1));
    const bool inPlace =
        from != -1 && mStart <= first && mStop >= last && UnrollPublicLastKeysFreeOfUserTangents(originals);
    // Keys the in-place pass keeps as they are showed themselves aligned on the way: the alignment
    // walk below is needed only when that pass cannot decide.
    if (inPlace && ZFCurveFilterUnroll::UnrollKeptInPlace(originals, from, to, settings)) return true;
    // Aligned keys are synchronised keys; the key-by-key check through the curves is spared.
    const bool unsynchronized =
        !ZFCurveFilterUnroll::KeysAligned(originals) && sync.NeedApplyToCurves(curves, 3, nullptr);
    if (!unsynchronized) {
        if (inPlace && ZFCurveFilterUnroll::UnrollInPlace(originals, from, to, settings, true)) return true;
        // Curves that unrolling would leave as they are (a reader's keys often are continuous
        // already) stay untouched: no copies, no write-back.
        if (from != -1 && !ZFCurveFilterUnroll::UnrollWouldChange(originals, from, to, settings)) return true;
    }

    UnrollPublicTemporaries temporaries;
    if (!temporaries.Make(curves)) {
        if (status) status->SetCode(kQelStatusInsufficientMemory);
        return false;
    }
    if (unsynchronized) sync.ApplyToCurves(temporaries.curves, 3, nullptr);

    const int j = int(temporaries.curves[0]->KeyFind(s0));
    const int e = int(temporaries.curves[0]->KeyFind(s1));
    if (j == -1) {
        ReportFailure(status, "No key to be filtered");
        return false;
    }
    ZFCurve* work[3];
    if (QelAnimCurveFilter::GetZFCurves(temporaries.curves, 3, work) != 3) {
        if (status) status->SetCode(kQelStatusInsufficientMemory);
        return false;
    }
    if (mForceAutoTangents) {
        settings.onFlip = UnrollPublicForceAuto;
        settings.userData = temporaries.curves;
    }
    ZFCurveFilterUnroll::UnrollKeys(work, j, e, settings);
    // One key in the span (or a reversed span): the curves stay as they are.
    if (e <= j) return true;

    if (mLayerType == ZFCurveNode::kLayerRotation) {
        ZFCurveFilterUnroll::PasteEuler(mRotationOrder, originals, work, mStart, mStop);
    } else {
        for (int i = 0; i < 3; ++i) originals[i]->ReplaceRange(work[i], mStart, mStop, false, true, QelTime(0));
    }
    return true;
}
