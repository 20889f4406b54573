// The matrix converter: local matrices are composed from the source set and sampled values and
// decomposed against the destination set, then written as keys into temporary curves that replace
// the caller's curves only once every sample is written.
#include "sdk/animation/QelAnimCurveFilterMatrixConverter.h"

#include "sdk/animation/QelAnimCurve.h"
#include "sdk/animation/QelAnimCurveFilterConstantKeyReducer.h"
#include "sdk/animation/QelAnimCurveFilterResample.h"
#include "sdk/animation/QelAnimCurveFilterUnroll.h"
#include "sdk/animation/QelAnimCurveNode.h"
#include "sdk/animation/QelAnimCurveZFCurve.h"
#include "sdk/animation/ZFCurveKey.h"
#include "sdk/animation/ZFCurveNode.h"
#include "sdk/object/QelStatus.h"
#include "sdk/scene/QelRotationOrder.h"
#include "sdk/scene/QelScene.h"

#include <climits>
#include <cstdint>

namespace {

constexpr double kMatrixConverterTolerance = 1e-6;
constexpr const char* kMatrixConverterTempNames[3] = {"tmpDestT", "tmpDestR", "tmpDestS"};

QelAffineMatrix MatrixConverterTranslation(const QelVector4& t)
{
    QelAffineMatrix m;
    m.SetTranslationOnly(t);
    return m;
}

QelAffineMatrix MatrixConverterScaling(const QelVector4& s)
{
    QelAffineMatrix m;
    m.ScaleRows(s);
    return m;
}

QelAffineMatrix MatrixConverterLinear(QelAffineMatrix m)
{
    m.data[12] = m.data[13] = m.data[14] = 0.0;
    return m;
}

// The product of a set around given T, R and S matrices:
// M0 M1 T M2 P M11 M3 R M4 inv(M11) M12 M5 S M6 inv(M12) M7, unused slots left out, P the
// translation part of (Q R Q' M8). Reports whether slot 8, 11 or 12 took part.
QelAffineMatrix MatrixConverterCompose(const QelMatrixConverterSet& set, const QelAffineMatrix& t,
                                       const QelAffineMatrix& r, const QelAffineMatrix& s, bool& movesTranslation)
{
    movesTranslation = set.IsUsed(8) || set.IsUsed(11) || set.IsUsed(12);
    QelAffineMatrix m = set.GetMatrix(0);
    if (set.IsUsed(1)) m *= set.GetMatrix(1);
    m *= t;
    if (set.IsUsed(2)) m *= set.GetMatrix(2);
    if (set.IsUsed(8)) {
        // The scaling offset turns with everything that rotates between it and the translation.
        QelAffineMatrix q = set.IsUsed(3) ? set.GetMatrix(3) : set.UsedOrIdentity(9);
        q *= r;
        if (set.IsUsed(4))
            q *= set.GetMatrix(4);
        else if (set.IsUsed(10))
            q *= set.GetMatrix(10);
        q *= set.GetMatrix(8);
        m *= MatrixConverterTranslation(q.GetTranslation());
    }
    if (set.IsUsed(11)) m *= set.GetMatrix(11);
    if (set.IsUsed(3)) m *= set.GetMatrix(3);
    m *= r;
    if (set.IsUsed(4)) m *= set.GetMatrix(4);
    if (set.IsUsed(11)) m *= set.GetMatrix(11).Inverse();
    if (set.IsUsed(12)) m *= set.GetMatrix(12);
    if (set.IsUsed(5)) m *= set.GetMatrix(5);
    m *= s;
    if (set.IsUsed(6)) m *= set.GetMatrix(6);
    if (set.IsUsed(12)) m *= set.GetMatrix(12).Inverse();
    if (set.IsUsed(7)) m *= set.GetMatrix(7);
    return m;
}

// start + offset, held at the largest time instead of wrapping.
int64_t MatrixConverterAdvance(int64_t start, uint64_t offset)
{
    const uint64_t room = uint64_t(INT64_MAX) - uint64_t(start);
    return offset >= room ? INT64_MAX : int64_t(uint64_t(start) + offset);
}

// Cubic keys keep their auto, TCB and user tangents; anything else is written as auto (cubic) or
// as no tangent mode.
uint32_t MatrixConverterTangentMode(uint32_t interpolation, uint32_t mode)
{
    switch (mode) {
    case ZFCurveKeyFlag::kTangentAuto:
    case ZFCurveKeyFlag::kTangentAutoBreak:
    case ZFCurveKeyFlag::kTangentTCB:
    case ZFCurveKeyFlag::kTangentUser:
    case ZFCurveKeyFlag::kTangentUserBreak: return mode;
    default: return interpolation == ZFCurveKeyFlag::kCubic ? ZFCurveKeyFlag::kTangentAuto : 0u;
    }
}

} // namespace

// ---- Matrix set --------------------------------------------------------------------------------------

void QelMatrixConverterSet::SetMatrix(int slot, const QelAffineMatrix& matrix)
{
    if (!Valid(slot)) return;
    mMatrices[slot] = matrix;
    mIdentity[slot] = matrix.IsIdentity(kMatrixConverterTolerance);
    if (!mIdentity[slot]) mAllIdentity = false;
}

const QelAffineMatrix& QelMatrixConverterSet::GetMatrix(int slot) const
{
    static const QelAffineMatrix identity;
    return Valid(slot) ? mMatrices[slot] : identity;
}

QelAffineMatrix QelMatrixConverterSet::UsedOrIdentity(int slot) const
{
    return IsUsed(slot) ? mMatrices[slot] : QelAffineMatrix();
}

void QelMatrixConverterSet::Reset()
{
    for (int i = 0; i < kSlotCount; ++i) {
        mMatrices[i].SetIdentity();
        mIdentity[i] = true;
    }
    mAllIdentity = true;
}

bool QelMatrixConverterSet::Equals(const QelMatrixConverterSet& other) const
{
    for (int i = 0; i < kSlotCount; ++i)
        if (mMatrices[i].Compare(other.mMatrices[i], kMatrixConverterTolerance) != 0) return false;
    return true;
}

// ---- Refused forms -------------------------------------------------------------------------------------

bool QelAnimCurveFilterMatrixConverter::NeedApplyToCurve(QelAnimCurve*, QelStatus*) { return false; }
bool QelAnimCurveFilterMatrixConverter::NeedApplyToObject(QelObject*, QelAnimStack*, QelStatus*) { return false; }
bool QelAnimCurveFilterMatrixConverter::NeedApplyToStack(QelAnimStack*, QelStatus*) { return false; }
bool QelAnimCurveFilterMatrixConverter::ApplyToCurve(QelAnimCurve*, QelStatus*) { return false; }
bool QelAnimCurveFilterMatrixConverter::ApplyToObject(QelObject*, QelAnimStack*, QelStatus*) { return false; }
bool QelAnimCurveFilterMatrixConverter::ApplyToStack(QelAnimStack*, QelStatus*) { return false; }

void QelAnimCurveFilterMatrixConverter::Reset()
{
    QelAnimCurveFilter::Reset();
    mStartOnPeriod = true;
    mUnrollRotation = true;
    mReduceConstantKeys = true;
    mEndAtStop = true;
    mConvertTranslation = true;
    mForceConversion = false;
    mQuaternionNode = nullptr;
    mSource.Reset();
    mDestination.Reset();
}

// ---- Composition and decomposition ---------------------------------------------------------------

QelVector4 QelAnimCurveFilterMatrixConverter::LimitTranslation(const QelVector4& t) const
{
    return mTranslationLimits.GetActive() && mConvertTranslation ? mTranslationLimits.Apply(t) : t;
}

QelVector4 QelAnimCurveFilterMatrixConverter::LimitScaling(const QelVector4& s) const
{
    return mScalingLimits.GetActive() ? mScalingLimits.Apply(s) : s;
}

QelAffineMatrix QelAnimCurveFilterMatrixConverter::Compose(const QelVector4& translation, const QelVector4& rotation,
                                                           const QelVector4& scaling)
{
    QelAffineMatrix r;
    QelRotationOrder(mSourceOrder).EulerToMatrix(r, rotation);
    bool movesTranslation = false;
    const QelAffineMatrix m = MatrixConverterCompose(mSource, MatrixConverterTranslation(translation), r,
                                                     MatrixConverterScaling(scaling), movesTranslation);
    if (movesTranslation) mConvertTranslation = true;
    return m;
}

void QelAnimCurveFilterMatrixConverter::Decompose(const QelAffineMatrix& matrix, QelVector4& translation,
                                                  QelVector4& rotation, QelVector4& scaling) const
{
    if (mDestination.IsAllIdentity()) {
        scaling = matrix.GetScaling();
        const QelAffineMatrix unscaled = matrix * MatrixConverterScaling(scaling).Inverse();
        rotation = unscaled.GetRotation();
        translation = matrix.GetTranslation();
    } else {
        // Solve matrix = Pre T Mid(R, S) Post for the destination set: the linear part fixes R and
        // S, and T is what is left once the rest is composed with them.
        const QelMatrixConverterSet& d = mDestination;
        QelAffineMatrix pre = d.GetMatrix(0);
        if (d.IsUsed(1)) pre *= d.GetMatrix(1);
        const QelAffineMatrix post = d.UsedOrIdentity(7);
        QelAffineMatrix before = d.UsedOrIdentity(2) * d.UsedOrIdentity(11) * d.UsedOrIdentity(3);
        QelAffineMatrix between = d.UsedOrIdentity(4);
        if (d.IsUsed(11)) between *= d.GetMatrix(11).Inverse();
        between *= d.UsedOrIdentity(12) * d.UsedOrIdentity(5);
        QelAffineMatrix after = d.UsedOrIdentity(6);
        if (d.IsUsed(12)) after *= d.GetMatrix(12).Inverse();
        before = MatrixConverterLinear(before);
        between = MatrixConverterLinear(between);
        after = MatrixConverterLinear(after);

        const QelAffineMatrix inner = MatrixConverterLinear(pre.Inverse() * matrix * post.Inverse());
        // R B S, with B the linear part between rotation and scaling.
        const QelAffineMatrix rbs = before.Inverse() * inner * after.Inverse();
        scaling = rbs.GetScaling();
        const QelAffineMatrix r = rbs * MatrixConverterScaling(scaling).Inverse() * between.Inverse();
        rotation = r.GetRotation();

        QelAffineMatrix pureRotation;
        pureRotation.SetTRS(QelVector4(0, 0, 0, 0), rotation, QelVector4(1, 1, 1, 0));
        bool movesTranslation = false;
        const QelAffineMatrix rest = MatrixConverterCompose(d, QelAffineMatrix(), pureRotation,
                                                            MatrixConverterScaling(scaling), movesTranslation);
        const QelAffineMatrix t = pre.Inverse() * matrix * rest.Inverse() * pre;
        translation = t.GetTranslation();
    }
    translation.w = rotation.w = scaling.w = 0.0;
    if (mDestinationOrder != 0) {
        QelAffineMatrix r;
        r.SetTRS(QelVector4(0, 0, 0, 0), rotation, QelVector4(1, 1, 1, 0));
        QelRotationOrder(mDestinationOrder).MatrixToEuler(rotation, r);
        rotation.w = 0.0;
    }
}

// ---- Nine curves ---------------------------------------------------------------------------------------

// The temporaries of one conversion; destroyed with the sampler whatever path is taken.
struct QelAnimCurveFilterMatrixConverter::Sampler {
    QelAnimCurve* temps[kCurveCount] = {};
    bool bracketsOpen = false;

    ~Sampler()
    {
        for (QelAnimCurve* temp : temps) {
            if (!temp) continue;
            if (bracketsOpen) temp->KeyModifyEnd();
            temp->Destroy();
        }
    }
    void CloseBrackets()
    {
        if (!bracketsOpen) return;
        for (QelAnimCurve* temp : temps) temp->KeyModifyEnd();
        bracketsOpen = false;
    }
};

bool QelAnimCurveFilterMatrixConverter::ApplyToCurves(QelAnimCurve** curves, int count, QelStatus* status)
{
    if (status) status->Clear();
    if (count != kCurveCount) {
        ReportFailure(status, "9 curves required");
        return false;
    }
    QelMatrixConverterValues values;
    return ApplyToCurves(curves, values, status);
}

bool QelAnimCurveFilterMatrixConverter::ApplyToCurves(QelAnimCurve** curves, QelMatrixConverterValues& values,
                                                      QelStatus* status)
{
    if (status) status->Clear();
    if (!curves) {
        ReportFailure(status, "9 curves required");
        return false;
    }
    bool anyKey = false;
    for (int k = 0; k < kCurveCount; ++k) {
        if (!curves[k]) {
            ReportFailure(status, "9 curves required");
            return false;
        }
        anyKey = anyKey || curves[k]->KeyGetCount() > 0;
    }

    // The sampling plan, decided before anything is made so that a refusal changes nothing.
    int64_t start = 0, stop = 0, limit = 0;
    uint64_t loopCount = 0;
    const int64_t period = mPeriod.Get();
    if (anyKey) {
        if (period <= 0) {
            ReportFailure(status, "Bad period");
            return false;
        }
        bool first = true;
        int64_t earliest = 0, latest = 0;
        for (int k = 0; k < kCurveCount; ++k) {
            const int n = curves[k]->KeyGetCount();
            if (n <= 0) continue;
            const int64_t a = curves[k]->KeyGetTime(0).Get(), b = curves[k]->KeyGetTime(n - 1).Get();
            earliest = first || a < earliest ? a : earliest;
            latest = first || b > latest ? b : latest;
            first = false;
        }
        stop = latest < mStop.Get() ? latest : mStop.Get();
        start = earliest < stop ? earliest : stop;
        if (start < mStart.Get()) start = mStart.Get();
        if (mStartOnPeriod) start = start / period * period;
        const int64_t tolerance = int64_t(0.025 * double(period));
        limit = stop > INT64_MIN + tolerance ? stop - tolerance : INT64_MIN;
        if (start < limit) {
            const uint64_t span = uint64_t(limit) - uint64_t(start);
            loopCount = span / uint64_t(period) + (span % uint64_t(period) != 0 ? 1 : 0);
        }
        // One sample per loop step plus the last one, each a key of a curve.
        if (loopCount > uint64_t(INT_MAX - 2)) {
            ReportFailure(status, "Too many samples");
            return false;
        }
    }

    Sampler sampler;
    QelScene* scene = curves[0]->GetScene();
    for (int k = 0; k < kCurveCount; ++k) {
        const char* name = kMatrixConverterTempNames[k / 3];
        sampler.temps[k] = scene ? QelAnimCurve::Create(scene, name)
                                 : QelAnimCurveZFCurve::Create(curves[0]->GetManager(), name);
        if (!sampler.temps[k]) {
            if (status) status->SetCode(kQelStatusInsufficientMemory);
            return false;
        }
        sampler.temps[k]->CopyFrom(*curves[k], false);
    }

    // The statics.
    QelMatrixConverterValues converted;
    {
        const QelVector4 s = LimitScaling(values.scaling);
        const QelVector4 r = LimitRotation(values.rotation);
        const QelVector4 t = LimitTranslation(values.translation);
        Decompose(Compose(t, r, s), converted.translation, converted.rotation, converted.scaling);
    }

    if (anyKey) {
        const int sampleCount = int(loopCount) + 1;
        for (QelAnimCurve* temp : sampler.temps) {
            temp->ResizeKeyBuffer(sampleCount);
            temp->KeyModifyBegin();
        }
        sampler.bracketsOpen = true;
        if (mQuaternionNode) {
            if (ZFCurveNode* tree = mQuaternionNode->GetZFCurveNode()) {
                tree->SetRotationOrder(mDestinationOrder);
                for (int c = 0; c < tree->GetCount(); ++c)
                    if (ZFCurveNode* child = tree->Get(c)) child->SetRotationOrder(mDestinationOrder);
            }
        }

        const double periodSeconds = mPeriod.GetSeconds();
        const QelRotationOrder destinationOrder(mDestinationOrder);
        int cursors[kCurveCount] = {};
        float previous[kCurveCount] = {};
        QelVector4 previousRotation(0, 0, 0, 0);
        for (int i = 0; i < sampleCount; ++i) {
            QelTime t;
            if (loopCount == 0)
                t = QelTime(mEndAtStop ? stop : MatrixConverterAdvance(start, uint64_t(period)));
            else if (uint64_t(i) < loopCount)
                t = QelTime(int64_t(uint64_t(start) + uint64_t(i) * uint64_t(period)));
            else
                t = QelTime(mEndAtStop ? stop : MatrixConverterAdvance(start, loopCount * uint64_t(period)));

            float sampled[kCurveCount];
            for (int k = 0; k < kCurveCount; ++k) sampled[k] = curves[k]->Evaluate(t, &cursors[k]);
            QelVector4 s = LimitScaling(QelVector4(sampled[6], sampled[7], sampled[8], 0));
            QelVector4 r(sampled[3], sampled[4], sampled[5], 0);
            if (mQuaternionNode) {
                double angles[3] = {};
                mQuaternionNode->Evaluate(angles, t);
                r = QelVector4(angles[0], angles[1], angles[2], 0);
            }
            r = LimitRotation(r);
            const QelVector4 tr = LimitTranslation(QelVector4(sampled[0], sampled[1], sampled[2], 0));

            uint32_t interpolation[kCurveCount], tangent[kCurveCount];
            for (int k = 0; k < kCurveCount; ++k) {
                const double at = curves[k]->KeyFind(t, &cursors[k]);
                if (at < 0.0) {
                    interpolation[k] = ZFCurveKeyFlag::kCubic;
                    tangent[k] = ZFCurveKeyFlag::kTangentAuto;
                } else {
                    const int key = int(at);
                    interpolation[k] = curves[k]->KeyGetInterpolation(key);
                    tangent[k] = MatrixConverterTangentMode(interpolation[k], curves[k]->KeyGetTangentMode(key));
                }
            }

            QelVector4 outT, outR, outS;
            Decompose(Compose(tr, r, s), outT, outR, outS);
            const double out[kCurveCount] = {outT.x, outT.y, outT.z, outR.x, outR.y, outR.z, outS.x, outS.y, outS.z};
            for (int k = 0; k < kCurveCount; ++k) {
                sampler.temps[k]->KeySetAll(i, t, float(out[k]), interpolation[k], tangent[k], 0.0f, 0.0f, 0,
                                            kZFCurveOneThird, kZFCurveOneThird, 0.0f, 0.0f);
                // The key buffer could not grow: nothing has reached the caller's curves yet.
                if (sampler.temps[k]->KeyGetCount() != i + 1) {
                    if (status) status->SetCode(kQelStatusInsufficientMemory);
                    return false;
                }
            }

            // Slopes follow the rotation that is nearest the previous sample's.
            const QelVector4 read(sampler.temps[3]->KeyGetValue(i), sampler.temps[4]->KeyGetValue(i),
                                  sampler.temps[5]->KeyGetValue(i), 0);
            QelVector4 rotation;
            destinationOrder.ClosestEuler(rotation, read, previousRotation);
            previousRotation = rotation;
            float current[kCurveCount];
            for (int k = 0; k < kCurveCount; ++k) current[k] = sampler.temps[k]->KeyGetValue(i);
            current[3] = float(rotation.x);
            current[4] = float(rotation.y);
            current[5] = float(rotation.z);
            if (i > 0) {
                for (int k = 0; k < kCurveCount; ++k) {
                    if ((tangent[k] & ZFCurveKeyFlag::kTangentUserBreak) == 0) continue;
                    const float slope = float((double(current[k]) - double(previous[k])) / periodSeconds);
                    sampler.temps[k]->KeySetRightSlope(i - 1, slope);
                    sampler.temps[k]->KeySetLeftSlope(i, slope);
                }
            }
            for (int k = 0; k < kCurveCount; ++k) previous[k] = current[k];
            if (i == 0) {
                converted.translation = outT;
                converted.rotation = rotation;
                converted.scaling = outS;
            }
        }
        sampler.CloseBrackets();
    }

    for (int k = 0; k < kCurveCount; ++k) {
        if (k < kRotationX && !mConvertTranslation) continue;
        curves[k]->CopyFrom(*sampler.temps[k], true);
    }
    values = converted;
    return true;
}

// ---- Three curve nodes ----------------------------------------------------------------------------------

bool QelAnimCurveFilterMatrixConverter::NeedApplyToCurveNodes(QelAnimCurveNode** nodes, QelStatus* status)
{
    if (status) status->Clear();
    return nodes && nodes[0] && nodes[1] && nodes[2];
}

bool QelAnimCurveFilterMatrixConverter::ApplyToCurveNodes(QelAnimCurveNode** nodes, QelStatus* status)
{
    if (status) status->Clear();
    mQuaternionNode = nullptr;
    if (!NeedApplyToCurveNodes(nodes, nullptr)) return false;

    // Counted before anything is made, so a refused set of nodes gains no curves.
    for (int n = 0; n < 3; ++n) {
        if (nodes[n]->GetChannelsCount() != 3) {
            ReportFailure(status, "Not enough curves provided");
            return false;
        }
    }
    QelAnimCurve* curves[kCurveCount] = {};
    bool created[kCurveCount] = {};
    for (int n = 0, k = 0; n < 3; ++n) {
        for (int c = 0; c < 3; ++c, ++k) {
            curves[k] = nodes[n]->GetCurve(c);
            if (curves[k]) continue;
            curves[k] = nodes[n]->CreateCurve(nodes[n]->GetName(), c);
            created[k] = curves[k] != nullptr;
            if (curves[k]) continue;
            for (int j = 0; j < k; ++j) {
                if (!created[j]) continue;
                nodes[j / 3]->DisconnectFromChannel(curves[j], j % 3);
                curves[j]->Destroy();
            }
            ReportFailure(status, "Not enough curves provided");
            return false;
        }
    }

    const bool same = mSource.Equals(mDestination) && !mForceConversion && mSourceOrder == mDestinationOrder;
    bool result = false;
    bool failed = false;
    if (!same) {
        QelMatrixConverterValues values;
        QelVector4* triples[3] = {&values.translation, &values.rotation, &values.scaling};
        for (int n = 0; n < 3; ++n) {
            double read[3];
            for (int c = 0; c < 3; ++c) {
                const QelProperty channel = nodes[n]->GetChannel(c);
                read[c] = channel.IsValid() ? channel.Get<double>() : (n == 2 ? 1.0 : 0.0);
                if (n == 2 && read[c] <= kMatrixConverterTolerance && read[c] >= -kMatrixConverterTolerance)
                    read[c] = 1.0;
            }
            *triples[n] = QelVector4(read[0], read[1], read[2], 0);
        }
        if (nodes[1]->GetQuaternionInterpolation() != 0) mQuaternionNode = nodes[1];
        result = ApplyToCurves(curves, values, status);
        mQuaternionNode = nullptr;
        failed = !result;
        if (result) {
            for (int n = 0; n < 3; ++n) {
                nodes[n]->SetChannelValue(0, triples[n]->x);
                nodes[n]->SetChannelValue(1, triples[n]->y);
                nodes[n]->SetChannelValue(2, triples[n]->z);
            }
        }
    }

    // After a failed conversion the curves are as they were: only what was made for it goes.
    if (!failed) {
        if (mUnrollRotation) {
            if (ZFCurveNode* tree = nodes[1]->GetZFCurveNode()) {
                tree->SetRotationOrder(mDestinationOrder);
                for (int c = 0; c < tree->GetCount(); ++c)
                    if (ZFCurveNode* child = tree->Get(c)) child->SetRotationOrder(mDestinationOrder);
            }
            QelAnimCurveFilterUnroll unroll;
            unroll.SetForceAutoTangents(true);
            unroll.ApplyToCurveNode(nodes[1]);
            QelAnimCurveFilterResample resample;
            resample.SetKeepKeyTypes(true);
            resample.SetPeriod(mPeriod);
            resample.SetStartOnPeriod(mStartOnPeriod);
            resample.ApplyToCurveNode(nodes[1], status);
            nodes[1]->ReleaseZFCurveNode();
        }
        if (mReduceConstantKeys) {
            QelAnimCurveFilterConstantKeyReducer reducer;
            reducer.ApplyToCurves(curves, kCurveCount, status);
        }
    }

    for (int n = 0; n < 3; ++n) {
        for (int c = 0; c < 3; ++c) {
            QelAnimCurve* curve = nodes[n]->GetCurve(c);
            if (!curve || curve->KeyGetCount() > 0) continue;
            nodes[n]->DisconnectFromChannel(curve, c);
            curve->Destroy();
        }
    }
    if (same) ReportFailure(status, "No key were changed by filter");
    return result;
}
