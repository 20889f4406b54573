#include "sdk/animation/QelAnimCurveFilterConstantKeyReducer.h"

#include "sdk/animation/QelAnimCurve.h"
#include "sdk/animation/QelAnimCurveNode.h"
#include "sdk/animation/QelAnimCurveZFCurve.h"
#include "sdk/animation/ZFCurve.h"
#include "sdk/animation/ZFCurveNode.h"
#include "sdk/animation/ZFCurveNodeWalk.h"
#include "sdk/animation/ZFCurvePools.h"
#include "sdk/core/QelMemory.h"
#include "sdk/io/QelIOSettings.h"
#include "sdk/object/QelStatus.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace {

constexpr const char* kCstKeyRedNoKey = "No key to be filtered";

// The reduction shared by both levels. Keys is an accessor over one curve: Count, Value, Flat
// (the tangent part of the key test) and AllFlat (the same over a range), InBand (of a value),
// RemoveRange and ClearAll (the last key gone, the value it held kept as the curve's default value).
struct CstKeyRedOptions {
    double tolerance;
    bool keepFirstAndLast;
    bool keepOne;
    bool autoTangentsOnly;
};

// Each key's value in the span, read once, and its flatness, read once when first asked for: the
// scan tests every key of a flat run against its two neighbours on each side, and most tests of a
// moving curve fail on the value alone. A removal changes the flatness only of the keys that meet
// across the gap it leaves; those are read again.
template <class Keys> class CstKeyRedSnapshot {
public:
    CstKeyRedSnapshot(const Keys& keys, int a, int b, bool autoTangentsOnly)
        : mKeys(keys), mFirst(a), mLast(b), mAutoTangentsOnly(autoTangentsOnly)
    {
        const size_t n = b >= a ? size_t(b - a + 1) : 0;
        // The values are written whole by the curve's read: no zeros first.
        mValues = std::make_unique_for_overwrite<float[]>(n);
        mFlat.assign(n, kUnread);
        if (n > 0) mKeys.Values(a, b, mValues.get());
    }

    float Value(int i) const { return mValues[size_t(i - mFirst)]; }
    bool Flat(int i)
    {
        unsigned char& flat = mFlat[size_t(i - mFirst)];
        if (flat == kUnread) flat = mKeys.Flat(i, mAutoTangentsOnly) ? kFlat : kNotFlat;
        return flat == kFlat;
    }

    // Keys first..last were removed and the span now ends at b. The backward scan reaches no key
    // past `first` again; the key moved there and the keys before it, whose tangents may lean on
    // it, are read from the curve as it now is.
    void Removed(int first, int b)
    {
        mLast = b;
        const int from = first - 3 > mFirst ? first - 3 : mFirst;
        const int to = first < mLast ? first : mLast;
        for (int i = from; i <= to; ++i) {
            mValues[size_t(i - mFirst)] = mKeys.Value(i);
            mFlat[size_t(i - mFirst)] = kUnread;
        }
    }

private:
    static constexpr unsigned char kUnread = 0, kFlat = 1, kNotFlat = 2;

    const Keys& mKeys;
    int mFirst;
    int mLast;
    bool mAutoTangentsOnly;
    std::unique_ptr<float[]> mValues;
    std::vector<unsigned char> mFlat;
};

// The band is tested before the tangents: both must hold for every key, so the order changes
// only how soon a failing key is found.
template <class Keys>
bool CstKeyRedBandHolds(const CstKeyRedSnapshot<Keys>& snapshot, int k, int a, int b, double low, double high)
{
    const int top = k + 2 < b ? k + 2 : b;
    const int bottom = k - 2 > a ? k - 2 : a;
    for (int i = top; i >= bottom; --i)
        if (!Keys::InBand(snapshot.Value(i), low, high)) return false;
    return true;
}

template <class Keys>
bool CstKeyRedTest(CstKeyRedSnapshot<Keys>& snapshot, int k, int a, int b, double low, double high)
{
    if (!CstKeyRedBandHolds(snapshot, k, a, b, low, high)) return false;
    const int top = k + 2 < b ? k + 2 : b;
    const int bottom = k - 2 > a ? k - 2 : a;
    for (int i = top; i >= bottom; --i)
        if (!snapshot.Flat(i)) return false;
    return true;
}

// A span that holds no key time (inverted, or wholly before the first or after the last key)
// leaves the curve alone: its index range would name a key outside the span.
bool CstKeyRedSpanMissesKeys(QelTime start, QelTime stop, QelTime first, QelTime last)
{
    return start > stop || stop < first || start > last;
}

// The scan runs from the last key to the first and removes each flat run as it finds it: later
// tests see the tangents the removals left. Removing keys moves every key after them, so on a
// long curve the keys well past the scan (it reads two keys ahead, and tangents reach one key
// further) are set aside, records and all, and put back at the end: a removal then moves a
// window of keys, not the rest of the curve. The keys are the same, so the result is too.
class CstKeyRedTail {
public:
    // Keys kept after the scan position, and how many keys past those a parking takes at once.
    // Every removal moves the keys up to the parked ones, so a short chunk keeps that move within
    // a block or two of records; a parking costs about what it moves once.
    static constexpr int kMargin = 8;
    static constexpr int kChunk = 64;

    explicit CstKeyRedTail(ZFCurve* curve) : mCurve(curve) {}
    ~CstKeyRedTail() { Restore(); }
    CstKeyRedTail(const CstKeyRedTail&) = delete;
    CstKeyRedTail& operator=(const CstKeyRedTail&) = delete;

    int Count() const { return mParked; }

    // Parks the keys after position + kMargin once a chunk of them has gathered.
    void Park(int position)
    {
        if (!mCurve) return;
        const int count = mCurve->GetKeyCount();
        const int first = position + kMargin + 1;
        // Keys out of time order could not be put back: such a curve is left whole.
        if (count - first < kChunk || mCurve->GetKeyTime(first) < mCurve->GetKeyTime(first - 1)) return;
        // TakeTail writes every key of the chunk: its slots are raw storage, as a key's time would
        // otherwise be set to zero first.
        Chunk chunk{ChunkKeys(static_cast<ZFCurveKey*>(QelMalloc(sizeof(ZFCurveKey) * size_t(count - first)))),
                    count - first};
        // Out of memory the keys stay where they are: parking only saves moves.
        if (!chunk.keys) return;
        mCurve->TakeTail(first, chunk.keys.get());
        mChunks.push_back(std::move(chunk));
        mParked += count - first;
    }

    void Restore()
    {
        for (auto it = mChunks.rbegin(); it != mChunks.rend(); ++it) {
            // Out of memory: the keys are lost, and their records let go.
            if (!mCurve->PutTail(it->keys.get(), it->count))
                for (int k = 0; k < it->count; ++k) ZFCurveReleaseKeyAttr(it->keys[size_t(k)].mAttr);
        }
        mChunks.clear();
        mParked = 0;
    }

private:
    struct FreeKeys {
        void operator()(ZFCurveKey* keys) const { QelFree(keys); }
    };
    using ChunkKeys = std::unique_ptr<ZFCurveKey[], FreeKeys>;
    struct Chunk {
        ChunkKeys keys;
        int count;
    };
    ZFCurve* mCurve;
    std::vector<Chunk> mChunks; // in key order, the latest keys first
    int mParked = 0;
};

// Whether every key of the span holds the same value and is flat: constant channels (a joint's
// translation or scale in most capture files) then pass every test, and the tests read each key
// five times.
template <class Keys> bool CstKeyRedAllFlatAndEqual(const Keys& keys, int a, int b, const CstKeyRedOptions& options)
{
    if (b < a || !(options.tolerance >= 0.0)) return false;
    const float v = keys.Value(b);
    for (int i = a; i < b; ++i)
        if (!(keys.Value(i) == v)) return false;
    return keys.AllFlat(a, b, options.autoTangentsOnly);
}

template <class Keys>
void CstKeyRedReduce(Keys& keys, int a, int b, const CstKeyRedOptions& options)
{
    int n = b;
    int lowest = a;
    if (options.keepFirstAndLast) {
        n = b - 1;
        lowest = a + 1;
        if (n < 0) return;
    }
    if (n >= lowest && CstKeyRedAllFlatAndEqual(keys, a, b, options)) {
        // The scan would pass every test: one run from n down to lowest, nothing removed before it.
        const int run = n - lowest + 1;
        if (run != keys.Count()) keys.RemoveRange(lowest, n);
        else if (!options.keepOne) keys.ClearAll();
        else if (b > a) keys.RemoveRange(a + 1, b);
        return;
    }
    CstKeyRedTail tail(keys.Count() > CstKeyRedTail::kMargin + CstKeyRedTail::kChunk ? keys.Core() : nullptr);
    CstKeyRedSnapshot<Keys> snapshot(keys, a, b, options.autoTangentsOnly);
    while (n >= lowest) {
        // A key with a neighbour out of its band starts no run (the test below would fail on the
        // band before it reads a tangent): most keys of a moving curve, passed over here without
        // the set-up of a run.
        while (n >= lowest) {
            const double v = double(snapshot.Value(n));
            if (CstKeyRedBandHolds(snapshot, n, a, b, v - options.tolerance, v + options.tolerance)) break;
            --n;
        }
        if (n < lowest) break;
        const double v = double(snapshot.Value(n));
        const double low = v - options.tolerance;
        const double high = v + options.tolerance;
        int run = 0;
        int end = n;
        bool failed = false;
        while (n >= lowest) {
            // Inside a run the band and the curve stay as they are, and the test at n looks at the
            // keys the passed test at n + 1 looked at, less its top one, plus key n - 2.
            const int entering = n - 2;
            const bool pass = run == 0 ? CstKeyRedTest(snapshot, n, a, b, low, high)
                                       : entering < a || (Keys::InBand(snapshot.Value(entering), low, high) &&
                                                          snapshot.Flat(entering));
            if (!pass) {
                failed = true;
                break;
            }
            end = n;
            ++run;
            --n;
        }
        // The key that failed does not start the next run.
        if (failed) --n;
        if (run == 0) continue;
        if (run != keys.Count() + tail.Count()) {
            // Parked only when a removal comes: a curve without runs is not copied.
            tail.Park(end + run - 1);
            keys.RemoveRange(end, end + run - 1);
            snapshot.Removed(end, b - run);
        } else if (options.keepOne) {
            tail.Restore();
            if (b > a) keys.RemoveRange(a + 1, b);
        } else {
            tail.Restore();
            keys.ClearAll();
        }
        b -= run;
    }
}

// Public curves: values widened to double against double limits.
struct CstKeyRedPublicKeys {
    QelAnimCurve& curve;
    const ZFCurve* peek = static_cast<const QelAnimCurveZFCurve&>(curve).PeekZFCurve();

    int Count() const { return curve.KeyGetCount(); }
    float Value(int i) const { return peek ? peek->GetKeyValue(i) : 0.0f; }
    void Values(int first, int last, float* out) const
    {
        if (peek) peek->GetKeyValues(first, last, out);
        else std::fill(out, out + (last - first + 1), 0.0f);
    }
    // The public key getters forward to the core curve: it is read directly, not a call a field.
    bool Flat(int i, bool autoTangentsOnly) const { return peek && peek->IsFlatKey(i, autoTangentsOnly); }
    bool AllFlat(int first, int last, bool autoTangentsOnly) const
    {
        return peek && peek->AreFlatKeys(first, last, autoTangentsOnly);
    }
    static bool InBand(float value, double low, double high)
    {
        const double wide = double(value);
        return low <= wide && wide <= high;
    }
    void RemoveRange(int first, int last) { curve.KeyRemoveRange(first, last); }
    ZFCurve* Core() { return static_cast<QelAnimCurveZFCurve&>(curve).GetZFCurve(); }
    void ClearAll()
    {
        // A curve without keys evaluates to its default value: keep the flat value there.
        const float value = curve.KeyGetValue(0);
        curve.KeyClear();
        if (ZFCurve* core = static_cast<QelAnimCurveZFCurve&>(curve).GetZFCurve()) core->SetDefaultValue(value);
    }
};

// Core curves: the limits rounded to single precision first.
struct CstKeyRedCoreKeys {
    ZFCurve& curve;

    int Count() const { return curve.GetKeyCount(); }
    float Value(int i) const { return curve.GetKeyValue(i); }
    void Values(int first, int last, float* out) const { curve.GetKeyValues(first, last, out); }
    bool Flat(int i, bool autoTangentsOnly) const { return curve.IsFlatKey(i, autoTangentsOnly); }
    bool AllFlat(int first, int last, bool autoTangentsOnly) const
    {
        return curve.AreFlatKeys(first, last, autoTangentsOnly);
    }
    static bool InBand(float value, double low, double high) { return float(low) <= value && value <= float(high); }
    void RemoveRange(int first, int last) { curve.RemoveKeyRange(first, last); }
    ZFCurve* Core() { return &curve; }
    void ClearAll()
    {
        const float value = curve.GetKeyValue(0);
        curve.ClearKeys();
        curve.SetDefaultValue(value);
    }
};

// Precision kinds chosen from a curve node's name or its parent's, tried in this order; they index
// the filters' precision arrays {rotation, scaling, translation, other}.
enum CstKeyRedKind { kCstKeyRedRotation, kCstKeyRedScaling, kCstKeyRedTranslation, kCstKeyRedOther };

struct CstKeyRedNameRule {
    CstKeyRedKind kind;
    const char* shortName;
    const char* longName;
};

constexpr CstKeyRedNameRule kCstKeyRedNameRules[] = {
    {kCstKeyRedRotation, "R", "Lcl Rotation"},
    {kCstKeyRedScaling, "S", "Lcl Scaling"},
    {kCstKeyRedTranslation, "T", "Lcl Translation"},
};

bool CstKeyRedNameIs(const char* name, const CstKeyRedNameRule& rule)
{
    return name && (std::strcmp(name, rule.shortName) == 0 || std::strcmp(name, rule.longName) == 0);
}

CstKeyRedKind CstKeyRedKindOf(const ZFCurveNode* node)
{
    const char* name = node->GetName();
    const ZFCurveNode* parent = node->GetParent();
    const char* parentName = parent ? parent->GetName() : nullptr;
    for (const CstKeyRedNameRule& rule : kCstKeyRedNameRules)
        if (CstKeyRedNameIs(name, rule) || CstKeyRedNameIs(parentName, rule)) return rule.kind;
    return kCstKeyRedOther;
}

// Whether the tree has keys and every one of them is constant-interpolated.
bool CstKeyRedOnlyConstantKeys(const ZFCurveNode* node)
{
    return node && node->HasOnlyInterpolation(ZFCurveKeyFlag::kConstant, false);
}

// Sets a tolerance for the length of a call and puts the previous one back.
class CstKeyRedToleranceScope {
public:
    CstKeyRedToleranceScope(double& tolerance, double value) : mTolerance(tolerance), mSaved(tolerance)
    {
        tolerance = value;
    }
    ~CstKeyRedToleranceScope() { mTolerance = mSaved; }
    CstKeyRedToleranceScope(const CstKeyRedToleranceScope&) = delete;
    CstKeyRedToleranceScope& operator=(const CstKeyRedToleranceScope&) = delete;

private:
    double& mTolerance;
    double mSaved;
};

} // namespace

// ---- Public level -------------------------------------------------------------------------------

bool QelAnimCurveFilterConstantKeyReducer::ApplyToCurve(QelAnimCurve* curve, QelStatus* status)
{
    if (status) status->Clear();
    if (!curve || curve->KeyGetCount() <= 0) {
        ReportFailure(status, kCstKeyRedNoKey);
        return false;
    }
    if (CstKeyRedSpanMissesKeys(mStart, mStop, curve->KeyGetTime(0), curve->KeyGetTime(curve->KeyGetCount() - 1)))
        return true;
    CstKeyRedPublicKeys keys{*curve};
    CstKeyRedReduce(keys, GetStartKeyIndex(*curve), GetStopKeyIndex(*curve),
                    {mTolerance, mKeepFirstAndLastKeys, mKeepOneKey, mAutoTangentsOnly});
    return true;
}

bool QelAnimCurveFilterConstantKeyReducer::EmptiesCurve(QelAnimCurve* curve) const
{
    if (!curve || curve->KeyGetCount() <= 0 || mKeepOneKey || mKeepFirstAndLastKeys) return false;
    const int last = curve->KeyGetCount() - 1;
    if (CstKeyRedSpanMissesKeys(mStart, mStop, curve->KeyGetTime(0), curve->KeyGetTime(last))) return false;
    // The span must hold every key: the reduction's single run is then the whole curve.
    if (GetStartKeyIndex(*curve) != 0 || GetStopKeyIndex(*curve) != last) return false;
    CstKeyRedPublicKeys keys{*curve};
    return CstKeyRedAllFlatAndEqual(keys, 0, last, {mTolerance, false, false, mAutoTangentsOnly});
}

bool QelAnimCurveFilterConstantKeyReducer::EmptyCurve(QelAnimCurve* curve)
{
    if (!EmptiesCurve(curve)) return false;
    // The reduction's single run is the whole curve and no key is kept.
    CstKeyRedPublicKeys{*curve}.ClearAll();
    return true;
}

bool QelAnimCurveFilterConstantKeyReducer::ApplyToCurveNode(QelAnimCurveNode* node, QelStatus* status)
{
    if (!node || !node->IsAnimated(false) || node->GetQuaternionInterpolation() != 0) return false;
    ZFCurveNode* tree = node->GetZFCurveNode();
    if (!tree) return false;
    const bool onlyConstant = CstKeyRedOnlyConstantKeys(tree);
    const CstKeyRedKind kind = CstKeyRedKindOf(tree);
    node->ReleaseZFCurveNode();
    if (onlyConstant) return false;

    const double precisions[] = {mRotationPrecision, mScalingPrecision, mTranslationPrecision, mOtherPrecision};
    CstKeyRedToleranceScope scope(mTolerance, precisions[kind]);
    return QelAnimCurveFilter::ApplyToCurveNode(node, status);
}

void QelAnimCurveFilterConstantKeyReducer::SetPrecisionsFromIOSettings(bool isExport, const QelIOSettings* ioSettings)
{
    // Paths below the export (or import) constant key reducer group.
    struct PrecisionOption {
        const char* exportPath;
        const char* importPath;
        double defaultValue;
        double QelAnimCurveFilterConstantKeyReducer::*member;
    };
    static constexpr PrecisionOption kOptions[] = {
        {"Export|IncludeGrp|Animation|CurveFilter|CurveFilterApplyCstKeyRed|CurveFilterCstKeyRedOPrec",
         "Import|IncludeGrp|Animation|CurveFilter|CurveFilterApplyCstKeyRed|CurveFilterCstKeyRedOPrec", 0.009,
         &QelAnimCurveFilterConstantKeyReducer::mOtherPrecision},
        {"Export|IncludeGrp|Animation|CurveFilter|CurveFilterApplyCstKeyRed|CurveFilterCstKeyRedTPrec",
         "Import|IncludeGrp|Animation|CurveFilter|CurveFilterApplyCstKeyRed|CurveFilterCstKeyRedTPrec", 0.00009,
         &QelAnimCurveFilterConstantKeyReducer::mTranslationPrecision},
        {"Export|IncludeGrp|Animation|CurveFilter|CurveFilterApplyCstKeyRed|CurveFilterCstKeyRedRPrec",
         "Import|IncludeGrp|Animation|CurveFilter|CurveFilterApplyCstKeyRed|CurveFilterCstKeyRedRPrec", 0.009,
         &QelAnimCurveFilterConstantKeyReducer::mRotationPrecision},
        {"Export|IncludeGrp|Animation|CurveFilter|CurveFilterApplyCstKeyRed|CurveFilterCstKeyRedSPrec",
         "Import|IncludeGrp|Animation|CurveFilter|CurveFilterApplyCstKeyRed|CurveFilterCstKeyRedSPrec", 0.004,
         &QelAnimCurveFilterConstantKeyReducer::mScalingPrecision},
    };
    for (const PrecisionOption& option : kOptions) {
        const char* path = isExport ? option.exportPath : option.importPath;
        this->*option.member = ioSettings ? ioSettings->GetDoubleProp(path, option.defaultValue) : option.defaultValue;
    }
    if (!isExport) mKeepOneKey = true;
}

void QelAnimCurveFilterConstantKeyReducer::Reset()
{
    *this = QelAnimCurveFilterConstantKeyReducer();
}

// ---- Core level -----------------------------------------------------------------------------------

bool ZFCurveFilterConstantKeyReducer::Apply(ZFCurve* curve)
{
    if (!curve || curve->GetKeyCount() <= 0) {
        ReportFailure(kCstKeyRedNoKey);
        return false;
    }
    if (CstKeyRedSpanMissesKeys(mStart, mStop, curve->GetKeyTime(0), curve->GetKeyTime(curve->GetKeyCount() - 1)))
        return true;
    CstKeyRedCoreKeys keys{*curve};
    CstKeyRedReduce(keys, GetStartKeyIndex(*curve), GetStopKeyIndex(*curve),
                    {mTolerance, mKeepFirstAndLastKeys, mKeepOneKey, mAutoTangentsOnly});
    return true;
}

bool ZFCurveFilterConstantKeyReducer::Apply(ZFCurveNode* node, bool recursive)
{
    if (!node || node->GetQuaternionInterpolation() != 0 || CstKeyRedOnlyConstantKeys(node)) return false;
    const double precisions[] = {mRotationPrecision, mScalingPrecision, mTranslationPrecision, mOtherPrecision};
    CstKeyRedToleranceScope scope(mTolerance, precisions[CstKeyRedKindOf(node)]);
    return ZFCurveFilter::Apply(node, recursive);
}

void ZFCurveFilterConstantKeyReducer::Reset()
{
    *this = ZFCurveFilterConstantKeyReducer();
}
