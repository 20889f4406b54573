#include "sdk/animation/QelAnimCurveFilterGimbleKiller.h"

#include "sdk/animation/QelAnimCurve.h"
#include "sdk/animation/QelAnimCurveFilterKeySync.h"
#include "sdk/animation/QelAnimCurveNode.h"
#include "sdk/animation/ZFCurve.h"
#include "sdk/animation/ZFCurveFilterUnroll.h"
#include "sdk/animation/ZFCurveNode.h"
#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelQuaternion.h"
#include "sdk/object/QelStatus.h"
#include "sdk/scene/QelRotationOrder.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kGimbleDistanceLimit = 75.0;          // degrees squared
constexpr double kGimbleShortestStep = 1.0 / 1200.0;   // seconds
constexpr int kGimbleGrowth = 250;                     // keys of room added at a time
// Inserted keys per source interval. Each one advances at least 1/2400 s, so only spans of
// hours between two keys can reach it; it keeps such input from filling memory.
constexpr int kGimbleMaxInsertions = 1 << 16;
constexpr uint32_t kGimbleKeyMode = ZFCurveKeyFlag::kTangentAuto | ZFCurveKeyFlag::kTimeIndependent;

constexpr const char* kGimbleNotEnoughCurves = "Not enough animation curves";
constexpr const char* kGimbleNoKeys = "No keys";
constexpr const char* kGimbleNotRotation = "Not a Rotation node";
constexpr const char* kGimbleNotAnimated = "Not all channels are animated";
constexpr const char* kGimbleNeedThree = "Need 3 ZFCurve to apply a gimble killer filter";
constexpr const char* kGimbleNotThreeChildren = "CurveNode does not have 3 childs";
constexpr const char* kGimbleAxisNames[3] = {"X", "Y", "Z"};

double GimbleDistance2(const double a[3], const double b[3])
{
    return (a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]);
}

// The value of curve c at time t: its key there, else its evaluation (outside the synchronised
// span the curves need not share key times).
double GimbleValueAt(const ZFCurve* c, QelTime t, int* cursor, int* keyIndex)
{
    *keyIndex = -1;
    const int n = c->GetKeyCount();
    if (n > 0) {
        const double x = c->FindKeyIndex(t, cursor);
        if (x >= 0.0 && x <= double(n - 1)) {
            const int i = int(std::floor(x + 0.5));
            if (c->GetKeyTime(i) == t) {
                *keyIndex = i;
                return c->GetKeyValue(i);
            }
        }
    }
    return c->Evaluate(t, cursor);
}

// The filtered keys of a set of curves (3 Euler curves, a fourth for a quaternion node), built into
// temporaries that this record destroys unless they are taken.
class GimbleWork {
public:
    explicit GimbleWork(int count) : mCount(count) {}
    ~GimbleWork()
    {
        for (ZFCurve*& c : mTemps)
            if (c) ZFCurve::Destroy(c);
    }
    GimbleWork(const GimbleWork&) = delete;
    GimbleWork& operator=(const GimbleWork&) = delete;

    ZFCurve* Get(int i) const { return mTemps[i]; }
    ZFCurve* Take(int i)
    {
        ZFCurve* c = mTemps[i];
        mTemps[i] = nullptr;
        return c;
    }

    // False when memory ran out; no temporaries when first is not a key of the lead curve.
    bool Run(ZFCurve* const sources[], int order, int first);

private:
    bool Write(int o, QelTime time, const double values[4]);
    void Candidate(const QelAffineMatrix& mp, const QelQuaternion& q, double b, const double prev[3], double out[3]);

    int mCount;
    int mOrder = 0;
    ZFCurve* mTemps[4] = {nullptr, nullptr, nullptr, nullptr};
};

bool GimbleWork::Write(int o, QelTime time, const double values[4])
{
    for (int i = 0; i < mCount; ++i) {
        ZFCurve* t = mTemps[i];
        // Blocks come with the room: a slot needs its block as well as a place in the table.
        const int room = std::min(t->GetKeyCapacity(), (t->GetLastBlockIndex() + 1) * ZFCurve::kKeysPerBlock);
        if (o >= room && !t->GrowStorage(o + kGimbleGrowth, false)) return false;
        t->SetKey(o, time, float(values[i]), ZFCurveKeyFlag::kCubic, kGimbleKeyMode, 0.0f, 0.0f, 0, kZFCurveOneThird,
                  kZFCurveOneThird, 0.0f, 0.0f);
        if (t->GetKeyCount() != o + 1) return false;
    }
    return true;
}

// The rotation a fraction b of the way from mp along the rotation q, as the Euler triple nearest prev.
void GimbleWork::Candidate(const QelAffineMatrix& mp, const QelQuaternion& q, double b, const double prev[3],
                           double out[3])
{
    QelAffineMatrix step;
    step.SetQuaternionRotation(QelQuaternion(b * q.x, b * q.y, b * q.z, b * q.w + 1.0 - b));
    QelVector4 angles;
    QelRotationOrder::MatrixToEuler(mOrder, angles, mp * step);
    const double raw[3] = {angles.x, angles.y, angles.z};
    ZFCurveFilterUnroll::ClosestStep(mOrder, raw, prev, out);
}

bool GimbleWork::Run(ZFCurve* const sources[], int order, int first)
{
    mOrder = order;
    const ZFCurve* lead = sources[0];
    const int n = lead->GetKeyCount();
    if (first < 0 || first >= n) return true;
    for (int i = 0; i < mCount; ++i) {
        if (!(mTemps[i] = ZFCurve::Create())) return false;
        mTemps[i]->CopyFrom(sources[i], false);
        if (!mTemps[i]->GrowStorage(n - first, false)) return false;
    }
    int cursors[4] = {0, 0, 0, 0};
    double prev[4] = {0.0, 0.0, 0.0, 0.0};
    // Key `first` as it stands: copied where the curve has a key there.
    const QelTime firstTime = lead->GetKeyTime(first);
    for (int i = 0; i < mCount; ++i) {
        int key = -1;
        prev[i] = GimbleValueAt(sources[i], firstTime, &cursors[i], &key);
        if (key >= 0) {
            if (!mTemps[i]->SetKeyFrom(0, sources[i], key)) return false;
        } else {
            mTemps[i]->SetKey(0, firstTime, float(prev[i]), ZFCurveKeyFlag::kCubic, kGimbleKeyMode, 0.0f, 0.0f, 0,
                              kZFCurveOneThird, kZFCurveOneThird, 0.0f, 0.0f);
            if (mTemps[i]->GetKeyCount() != 1) return false;
        }
    }
    for (int i = 0; i < mCount; ++i) mTemps[i]->BeginChanges();
    struct Brackets {
        GimbleWork* work;
        ~Brackets()
        {
            for (int i = 0; i < work->mCount; ++i)
                if (work->mTemps[i]) work->mTemps[i]->EndChanges();
        }
    } brackets{this};

    double tp = firstTime.GetSeconds();
    QelTime lastWritten = firstTime;
    int o = 1;
    for (int k = first + 1; k < n; ++k) {
        const QelTime kTime = lead->GetKeyTime(k);
        const double tk = kTime.GetSeconds();
        double next[4];
        for (int i = 0; i < mCount; ++i) {
            int key;
            next[i] = GimbleValueAt(sources[i], kTime, &cursors[i], &key);
        }
        QelAffineMatrix mn;
        QelRotationOrder::EulerToMatrix(order, mn, QelVector4(next[0], next[1], next[2], 0.0));
        ZFCurveFilterUnroll::ClosestStep(order, next, prev, next);
        for (int inserted = 0; inserted < kGimbleMaxInsertions && GimbleDistance2(next, prev) >= kGimbleDistanceLimit &&
                               tk - tp >= kGimbleShortestStep;
             ++inserted) {
            QelAffineMatrix mp;
            QelRotationOrder::EulerToMatrix(order, mp, QelVector4(prev[0], prev[1], prev[2], 0.0));
            QelQuaternion q = (mp.Inverse() * mn).GetQuaternionFromRotation();
            // q and -q are the same rotation; only the one with w >= 0 is the short way from mp.
            if (q.w < 0.0) q = -q;
            double b = 0.5;
            double m[4] = {0.0, 0.0, 0.0, 0.0};
            Candidate(mp, q, b, prev, m);
            double t = (1.0 - b) * tp + b * tk;
            while (GimbleDistance2(m, prev) >= kGimbleDistanceLimit && t - tp >= kGimbleShortestStep) {
                b *= 0.5;
                Candidate(mp, q, b, prev, m);
                t = (1.0 - b) * tp + b * tk;
            }
            QelTime time;
            time.SetSeconds(t);
            // Rounding at far times could repeat a tick; key times must keep increasing.
            if (!(time > lastWritten && time < kTime)) break;
            if (!Write(o, time, m)) return false;
            ++o;
            for (int i = 0; i < 3; ++i) prev[i] = m[i];
            tp = t;
            lastWritten = time;
            ZFCurveFilterUnroll::ClosestStep(order, next, prev, next);
        }
        if (!Write(o, kTime, next)) return false;
        ++o;
        for (int i = 0; i < 3; ++i) prev[i] = next[i];
        tp = tk;
        lastWritten = kTime;
    }
    return true;
}

// A quaternion node's span is replaced with the inserted keys scaled from the length of the
// rotation at the start to the one at the stop.
void GimbleReplaceQuaternion(ZFCurve* const targets[4], const ZFCurve* const sources[4], QelTime start, QelTime stop)
{
    double q0 = 0.0, q1 = 0.0;
    for (int i = 0; i < 4; ++i) {
        const double a = targets[i]->Evaluate(start), b = targets[i]->Evaluate(stop);
        q0 += a * a;
        q1 += b * b;
    }
    const float r0 = float(std::sqrt(q0)), r1 = float(std::sqrt(q1));
    for (int i = 0; i < 4; ++i) targets[i]->ReplaceRangeBlended(sources[i], start, stop, r0, r1, false, true, QelTime(0));
}

} // namespace

// ---- Public filter ----------------------------------------------------------------------------------

bool QelAnimCurveFilterGimbleKiller::NeedApplyToCurve(QelAnimCurve*, QelStatus*) { return false; }
bool QelAnimCurveFilterGimbleKiller::NeedApplyToObject(QelObject*, QelAnimStack*, QelStatus*) { return false; }
bool QelAnimCurveFilterGimbleKiller::NeedApplyToStack(QelAnimStack*, QelStatus*) { return false; }
bool QelAnimCurveFilterGimbleKiller::ApplyToCurve(QelAnimCurve*, QelStatus*) { return false; }
bool QelAnimCurveFilterGimbleKiller::ApplyToObject(QelObject*, QelAnimStack*, QelStatus*) { return false; }
bool QelAnimCurveFilterGimbleKiller::ApplyToStack(QelAnimStack*, QelStatus*) { return false; }

bool QelAnimCurveFilterGimbleKiller::NeedApplyToCurves(QelAnimCurve**, int count, QelStatus*) { return count == 3; }

void QelAnimCurveFilterGimbleKiller::Reset()
{
    QelAnimCurveFilter::Reset();
    mLayerType = 0;
    mSynchronizeKeys = true;
}

bool QelAnimCurveFilterGimbleKiller::CheckNode(QelAnimCurveNode* node, bool apply, QelAnimCurve* curves[4], int& count,
                                               QelStatus* status)
{
    if (status) status->Clear();
    count = 0;
    if (!node || !node->IsAnimated(false)) {
        ReportFailure(status, kGimbleNotAnimated);
        return false;
    }
    ZFCurveNode* tree = node->GetZFCurveNode(false);
    if (!tree) return false;
    mLayerType = tree->GetLayerType();
    if (mLayerType != ZFCurveNode::kLayerRotation && mLayerType != ZFCurveNode::kLayerQuaternion) {
        node->ReleaseZFCurveNode();
        ReportFailure(status, kGimbleNotRotation);
        return false;
    }
    if (apply) mRotationOrder = tree->GetRotationOrder();
    node->ReleaseZFCurveNode();
    for (int c = 0, n = node->GetChannelsCount(); c < n; ++c) {
        QelAnimCurve* curve = node->GetCurve(c);
        if (!curve) continue;
        if (count < 4) curves[count] = curve;
        ++count;
    }
    if (count != (mLayerType == ZFCurveNode::kLayerQuaternion ? 4 : 3)) {
        ReportFailure(status, kGimbleNotEnoughCurves);
        return false;
    }
    return true;
}

bool QelAnimCurveFilterGimbleKiller::NeedApplyToCurveNode(QelAnimCurveNode* node, QelStatus* status)
{
    QelAnimCurve* curves[4] = {nullptr, nullptr, nullptr, nullptr};
    int count = 0;
    return CheckNode(node, false, curves, count, status);
}

bool QelAnimCurveFilterGimbleKiller::ApplyToCurveNode(QelAnimCurveNode* node, QelStatus* status)
{
    QelAnimCurve* curves[4] = {nullptr, nullptr, nullptr, nullptr};
    int count = 0;
    if (!CheckNode(node, true, curves, count, status)) return false;
    return ApplyToCurves(curves, count, nullptr);
}

bool QelAnimCurveFilterGimbleKiller::ApplyToCurves(QelAnimCurve** curves, int count, QelStatus* status)
{
    if (status) status->Clear();
    const bool quaternion = mLayerType == ZFCurveNode::kLayerQuaternion;
    ZFCurve* originals[4] = {nullptr, nullptr, nullptr, nullptr};
    if (!curves || count != (quaternion ? 4 : 3) || QelAnimCurveFilter::GetZFCurves(curves, count, originals) != count) {
        ReportFailure(status, kGimbleNotEnoughCurves);
        return false;
    }
    if (originals[0]->GetKeyCount() == 0) {
        ReportFailure(status, kGimbleNoKeys);
        return false;
    }
    if (mSynchronizeKeys) {
        QelAnimCurveFilterKeySync sync;
        sync.SetStart(mStart);
        sync.SetStop(mStop);
        if (sync.NeedApplyToCurves(curves, count, nullptr)) sync.ApplyToCurves(curves, count, nullptr);
    }
    GimbleWork work(count);
    if (!work.Run(originals, mRotationOrder, GetStartKeyIndex(*curves[0]))) {
        if (status) status->SetCode(kQelStatusInsufficientMemory);
        return false;
    }
    if (!work.Get(0)) {
        ReportFailure(status, kGimbleNoKeys);
        return false;
    }
    ZFCurve* temps[4] = {work.Get(0), work.Get(1), work.Get(2), count > 3 ? work.Get(3) : nullptr};
    if (mLayerType == ZFCurveNode::kLayerRotation) {
        ZFCurveFilterUnroll::PasteEuler(mRotationOrder, originals, temps, mStart, mStop);
    } else if (quaternion) {
        GimbleReplaceQuaternion(originals, temps, mStart, mStop);
    } else {
        for (int i = 0; i < count; ++i) originals[i]->ReplaceRange(temps[i], mStart, mStop, false, true, QelTime(0));
    }
    return true;
}

// ---- Core filter ----------------------------------------------------------------------------------------

void ZFCurveFilterGimbleKiller::Reset()
{
    ZFCurveFilter::Reset();
    mSynchronizeKeys = true;
}

bool ZFCurveFilterGimbleKiller::Apply(ZFCurve*)
{
    ReportFailure(kGimbleNeedThree);
    return false;
}

bool ZFCurveFilterGimbleKiller::Apply(ZFCurve** curves, int count)
{
    if (!curves || count != 3 || !curves[0] || !curves[1] || !curves[2]) {
        ReportFailure(kGimbleNeedThree);
        return false;
    }
    // The node form does the work on a fresh node, whose rotation order is 0.
    return ApplyOnRotationCurves(curves, 0);
}

bool ZFCurveFilterGimbleKiller::Apply(ZFCurveNode* node, bool)
{
    mStatus.Clear();
    if (!node || node->GetCount() != 3) {
        ReportFailure(kGimbleNotThreeChildren);
        return false;
    }
    if (node->GetLayerType() != ZFCurveNode::kLayerRotation) {
        ReportFailure(kGimbleNotRotation);
        return false;
    }
    ZFCurve* curves[3];
    GetRotationCurves(node, curves);
    if (!curves[0] || curves[0]->GetKeyCount() == 0) {
        ReportFailure(kGimbleNoKeys);
        return false;
    }
    if (!curves[1] || !curves[2]) {
        ReportFailure(kGimbleNotThreeChildren);
        return false;
    }
    if (mSynchronizeKeys) {
        ZFCurveFilterKeySync sync;
        sync.SetStart(mStart);
        sync.SetStop(mStop);
        if (sync.NeedApply(curves, 3)) sync.Apply(curves, 3);
    }
    GimbleWork work(3);
    if (!work.Run(curves, node->GetRotationOrder(), GetStartKeyIndex(*curves[0]))) {
        mStatus.SetCode(kQelStatusInsufficientMemory);
        return false;
    }
    if (!work.Get(0)) {
        ReportFailure(kGimbleNoKeys);
        return false;
    }
    // A copy of the node carrying the filtered curves is pasted over the span.
    ZFCurveNode* copy = node->Clone(false);
    if (!copy) {
        mStatus.SetCode(kQelStatusInsufficientMemory);
        return false;
    }
    for (int i = 0; i < 3; ++i)
        if (ZFCurveNode* child = copy->FindDescendant(kGimbleAxisNames[i])) child->SetCurve(work.Take(i), true);
    node->Paste(copy, mStart, mStop, false, true, QelTime(0));
    ZFCurveNode::Destroy(copy);
    return true;
}
