#include "sdk/animation/QelAnimCurveFilterResample.h"

#include "sdk/animation/QelAnimCurve.h"
#include "sdk/animation/QelAnimCurveNode.h"
#include "sdk/animation/QelAnimCurveZFCurve.h"
#include "sdk/animation/ZFCurve.h"
#include "sdk/core/QelMemory.h"
#include "sdk/io/QelIOSettings.h"
#include "sdk/object/QelStatus.h"

#include <climits>
#include <cmath>

namespace {

constexpr const char* kResampleBadPeriod = "Bad period";
constexpr const char* kResampleBadInterval = "Bad interval";
constexpr const char* kResampleNoChange = "No key were changed by filter";
constexpr const char* kResampleNoKey = "No key to be filtered";
constexpr const char* kResampleScaleNoChange = "FilterScale, No key were changed by filter";
constexpr const char* kResampleTwoCurves = "This filter only works on 2 curves";

// The sampling rate the scale compensation uses when the settings give none (frames per second).
constexpr double kResampleDefaultRate = 30.0;
// The largest number of samples a curve can hold (its key indices are 32-bit).
constexpr uint64_t kResampleMaxSamples = uint64_t(INT_MAX) - 2;

void ResampleFailCode(QelStatus* status, int code)
{
    if (status) status->SetCode(code);
}

ZFCurve* ResampleCoreOf(QelAnimCurve* curve)
{
    ZFCurve* core = nullptr;
    return QelAnimCurveFilter::GetZFCurves(&curve, 1, &core) == 1 ? core : nullptr;
}

// Samples start, start + period, ... up to stop, plus stop itself; false when they would not fit
// a curve. The difference is taken unsigned, so spans across the whole time range do not wrap.
bool ResampleCountFits(QelTime start, QelTime stop, QelTime period)
{
    const uint64_t span = uint64_t(stop.Get()) - uint64_t(start.Get());
    return span / uint64_t(period.Get()) + 2 <= kResampleMaxSamples;
}

int64_t ResampleSaturatedAdd(int64_t a, int64_t b)
{
    int64_t r = 0;
    if (!__builtin_add_overflow(a, b, &r)) return r;
    return b > 0 ? QelTime::kInfinite : QelTime::kMinusInfinite;
}

// The sampling rate of the import settings, the default rate without settings.
double ResampleSamplingRate(const QelIOSettings* settings)
{
    if (!settings) return kResampleDefaultRate;
    return settings->GetDoubleProp("Import|IncludeGrp|Animation|SamplingPanel|CurveFilterSamplingRate",
                                   kResampleDefaultRate);
}

// A temporary copy of a curve with its keys, destroyed with this record.
struct ResampleTemporaryCurve {
    QelAnimCurve* curve = nullptr;
    explicit ResampleTemporaryCurve(QelAnimCurve* source)
    {
        QelScene* scene = source->GetScene();
        curve = scene ? QelAnimCurve::Create(scene, "") : QelAnimCurveZFCurve::Create(source->GetManager(), "");
        if (curve) curve->CopyFrom(*source, true);
    }
    ~ResampleTemporaryCurve()
    {
        if (curve) curve->Destroy();
    }
    ResampleTemporaryCurve(const ResampleTemporaryCurve&) = delete;
    ResampleTemporaryCurve& operator=(const ResampleTemporaryCurve&) = delete;
};

} // namespace

// ---- Resample ------------------------------------------------------------------------------------

QelAnimCurveFilterResample::QelAnimCurveFilterResample() : mPeriod(DefaultPeriod()) {}

QelTime QelAnimCurveFilterResample::DefaultPeriod()
{
    QelTime period;
    period.SetTime(0, 0, 0, 1, 0, QelTimeMode::Default);
    return period;
}

void QelAnimCurveFilterResample::Reset()
{
    QelAnimCurveFilter::Reset();
    mStartOnPeriod = false;
    mPeriod = DefaultPeriod();
    mKeepKeyTypes = false;
}

bool QelAnimCurveFilterResample::ApplyToCurve(QelAnimCurve* curve, QelStatus* status)
{
    if (status) status->Clear();
    if (mPeriod.Get() <= 0) {
        ReportFailure(status, kResampleBadPeriod);
        return false;
    }
    ZFCurve* core = curve ? ResampleCoreOf(curve) : nullptr;
    if (!core) {
        ResampleFailCode(status, kQelStatusInvalidParameter);
        return false;
    }
    const int n = core->GetKeyCount();
    QelTime start = mStart, stop = mStop;
    if (start.Get() <= QelTime::kMinusInfinite) {
        if (n == 0) {
            ReportFailure(status, kResampleBadInterval);
            return false;
        }
        start = core->GetKeyTime(0);
    }
    if (stop.Get() >= QelTime::kInfinite) {
        if (n == 0) {
            ReportFailure(status, kResampleBadInterval);
            return false;
        }
        stop = core->GetKeyTime(n - 1);
    }
    if (mStartOnPeriod && start.Get() % mPeriod.Get() != 0) {
        const int64_t below = start.Get() / mPeriod.Get() * mPeriod.Get();
        if (below > 0) start = QelTime(ResampleSaturatedAdd(below, mPeriod.Get()));
    }
    if (start >= stop) {
        ReportFailure(status, kResampleBadInterval);
        return false;
    }
    if (!ResampleCountFits(start, stop, mPeriod)) {
        ReportFailure(status, kResampleBadPeriod);
        return false;
    }
    // Nothing to sample from: the keyless curve keeps its default value alone.
    if (n == 0) return true;

    ZFCurve* full = ZFCurve::Create();
    ZFCurve* samples = ZFCurve::Create();
    bool done = false;
    if (full && samples) {
        full->CopyFrom(core, true);
        samples->CopyFrom(core, false);
        if (mKeepKeyTypes)
            full->ResampleKeepTangents(samples, start, stop, mPeriod, true);
        else
            full->Resample(samples, start, stop, mPeriod, ZFCurveKeyFlag::kCubic, ZFCurveKeyFlag::kTangentAuto, true);
        // No samples means the storage could not be had: the curve stays as it was.
        if (samples->GetKeyCount() > 0) {
            full->MergeKeys(samples, core);
            done = true;
        }
    }
    if (full) ZFCurve::Destroy(full);
    if (samples) ZFCurve::Destroy(samples);
    if (!done) ResampleFailCode(status, kQelStatusInsufficientMemory);
    return done;
}

// ---- Time shift ------------------------------------------------------------------------------------

bool QelAnimCurveFilterTSS::ApplyToCurve(QelAnimCurve* curve, QelStatus* status)
{
    if (status) status->Clear();
    if (mShift.Get() == 0) {
        ReportFailure(status, kResampleNoChange);
        return false;
    }
    if (!curve || curve->KeyGetCount() == 0) {
        ReportFailure(status, kResampleNoKey);
        return false;
    }
    // Every key moves by the same amount, so checking the two outer keys covers them all; a key
    // pushed past the time range would wrap around and break the key order.
    const int n = curve->KeyGetCount();
    int64_t first = 0, last = 0;
    if (__builtin_add_overflow(curve->KeyGetTime(0).Get(), mShift.Get(), &first) ||
        __builtin_add_overflow(curve->KeyGetTime(n - 1).Get(), mShift.Get(), &last) ||
        first < QelTime::kMinusInfinite) {
        ReportFailure(status, kResampleNoChange);
        return false;
    }
    curve->KeyModifyBegin();
    for (int i = 0; i < n; ++i) curve->KeySetTime(i, QelTime(curve->KeyGetTime(i).Get() + mShift.Get()));
    curve->KeyModifyEnd();
    return true;
}

bool QelAnimCurveFilterTSS::ApplyToCurves(QelAnimCurve** curves, int count, QelStatus*)
{
    return QelAnimCurveFilter::ApplyToCurves(curves, count, nullptr);
}

bool QelAnimCurveFilterTSS::ApplyToCurveNode(QelAnimCurveNode* node, QelStatus*)
{
    return QelAnimCurveFilter::ApplyToCurveNode(node, nullptr);
}

bool QelAnimCurveFilterTSS::ApplyToObject(QelObject* object, QelAnimStack* stack, QelStatus*)
{
    return QelAnimCurveFilter::ApplyToObject(object, stack, nullptr);
}

bool QelAnimCurveFilterTSS::ApplyToStack(QelAnimStack* stack, QelStatus*)
{
    return QelAnimCurveFilter::ApplyToStack(stack, nullptr);
}

// ---- Value scale ------------------------------------------------------------------------------------

void QelAnimCurveFilterScale::Reset()
{
    QelAnimCurveFilter::Reset();
    mFactor = 1.0;
}

bool QelAnimCurveFilterScale::ApplyToCurve(QelAnimCurve* curve, QelStatus* status)
{
    if (status) status->Clear();
    if (mFactor == 0.0 || mFactor == 1.0) {
        ReportFailure(status, kResampleScaleNoChange);
        return false;
    }
    if (!curve) {
        ResampleFailCode(status, kQelStatusInvalidParameter);
        return false;
    }
    if (curve->KeyGetCount() == 0) return true;
    const int a = GetStartKeyIndex(*curve);
    const int b = GetStopKeyIndex(*curve);
    if (a < 0 || b < a) return true;
    const float factor = float(mFactor);
    const bool negative = mFactor < 0.0;

    // The slopes are read before the values change: an auto key's slope follows its neighbours'
    // values, so reading it afterwards would already see it mirrored.
    const int count = b - a + 1;
    float* slopes = nullptr;
    if (negative) {
        slopes = static_cast<float*>(QelMalloc(sizeof(float) * 2 * size_t(count)));
        if (!slopes) {
            ResampleFailCode(status, kQelStatusInsufficientMemory);
            return false;
        }
        for (int i = a; i <= b; ++i) {
            slopes[2 * (i - a)] = curve->KeyGetLeftSlope(i);
            slopes[2 * (i - a) + 1] = curve->KeyGetRightSlope(i);
        }
    }
    curve->KeyModifyBegin();
    for (int i = a; i <= b; ++i) curve->KeyScaleValue(i, factor);
    if (negative) {
        for (int i = a; i <= b; ++i) {
            if (curve->KeyGetInterpolation(i) != ZFCurveKeyFlag::kCubic) continue;
            const uint32_t mode = curve->KeyGetTangentMode(i);
            if (!(mode & (ZFCurveKeyFlag::kTangentUser | ZFCurveKeyFlag::kTangentAuto))) continue;
            curve->KeySetRightSlope(i, -slopes[2 * (i - a) + 1]);
            curve->KeySetLeftSlope(i, -slopes[2 * (i - a)]);
        }
    }
    curve->KeyModifyEnd();
    QelFree(slopes);
    return true;
}

bool QelAnimCurveFilterScale::ApplyToCurveNode(QelAnimCurveNode* node, QelStatus* status)
{
    if (!node) return false;
    bool result = true;
    for (int c = 0, n = node->GetChannelsCount(); c < n; ++c) {
        const float value = node->GetChannelValue(c, 0.0f);
        node->SetChannelValue(c, double(value) * mFactor);
        // Every channel's curve is filtered, also after one refused.
        if (QelAnimCurve* curve = node->GetCurve(c)) result = ApplyToCurve(curve, status) && result;
    }
    return result;
}

// ---- Scale compensation ------------------------------------------------------------------------------

bool QelAnimCurveFilterScaleCompensate::ApplyToCurve(QelAnimCurve*, QelStatus* status)
{
    if (status) status->Clear();
    ReportFailure(status, kResampleTwoCurves);
    return false;
}

bool QelAnimCurveFilterScaleCompensate::ApplyWithIOSettings(QelAnimCurve** curves, int count,
                                                             QelIOSettings* ioSettings, QelStatus* status)
{
    if (status) status->Clear();
    if (!curves || count != 2) {
        ReportFailure(status, kResampleTwoCurves);
        return false;
    }
    QelAnimCurve* child = curves[0];
    QelAnimCurve* parent = curves[1];
    // Without the parent's curve there is nothing to divide by.
    if (!child || !parent) return false;
    ZFCurve* childCore = ResampleCoreOf(child);
    if (!childCore) return false;

    bool keyed = false;
    QelTime start, stop;
    for (QelAnimCurve* c : {child, parent}) {
        const int n = c->KeyGetCount();
        if (n == 0) continue;
        const QelTime a = c->KeyGetTime(0), b = c->KeyGetTime(n - 1);
        if (!keyed || a < start) start = a;
        if (!keyed || b > stop) stop = b;
        keyed = true;
    }
    if (!keyed) return true;

    const double rate = ResampleSamplingRate(ioSettings);
    QelTime period;
    if (rate > 0.0 && std::isfinite(rate)) period.SetSeconds(1.0 / rate);
    if (period.Get() <= 0) {
        ReportFailure(status, kResampleBadPeriod);
        return false;
    }
    start = QelTime(start.Get() / period.Get() * period.Get());
    stop = QelTime(stop.Get() / period.Get() * period.Get());
    if (!ResampleCountFits(start, stop, period)) {
        ReportFailure(status, kResampleBadPeriod);
        return false;
    }

    ResampleTemporaryCurve original(child);
    ZFCurve* originalCore = original.curve ? ResampleCoreOf(original.curve) : nullptr;
    if (!originalCore) {
        ResampleFailCode(status, kQelStatusInsufficientMemory);
        return false;
    }
    originalCore->ResampleKeepTangents(childCore, start, stop, period, false);

    int childCursor = 0, parentCursor = 0;
    child->KeyModifyBegin();
    for (int i = 0, n = child->KeyGetCount(); i < n; ++i) {
        const QelTime t = child->KeyGetTime(i);
        const float f = original.curve->Evaluate(t, &childCursor);
        float g = parent->Evaluate(t, &parentCursor);
        // A vanishing parent scale is held at 1e-6 of its sign instead of dividing by zero.
        if (std::fabs(g) <= 1e-6f) g = g < 0.0f ? -1e-6f : 1e-6f;
        if (std::fabs(g - 1.0f) > 1e-6f) child->KeySetValue(i, f / g);
    }
    child->KeyModifyEnd();
    return true;
}
