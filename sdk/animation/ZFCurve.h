// ZFCurve: the core of one animation curve, a time-ordered sequence of keys with a default value
// (used while there are none), pre- and post-extrapolation, a search cursor and observers.
//
// Invariants:
// - key i is record i % 42 of block i / 42; blocks 0 .. last block index exist; the block table
//   holds capacity / 42 pointers, a multiple of 32; slots past the key count hold no attribute;
// - every key below the key count has an attribute record; records are shared and copy-on-write;
// - key times strictly increase (AppendKey alone accepts a time equal to the last one);
// - evaluation never allocates and only writes the caller's search cursor.
// The key-block and key-attribute pools are process-wide: ZFCurve::InitializePools before the first
// curve, ZFCurve::ReleasePools after the last. Nothing here is locked; one thread at a time.
#pragma once

#include "sdk/animation/QelAnimEditCount.h"
#include "sdk/animation/ZFCurveKey.h"
#include "sdk/animation/ZFCurveTangent.h"
#include "sdk/core/QelArray.h"
#include "sdk/core/QelTime.h"

#include <cstdint>

class QelNativeFile;
class QelStatus;
class ZFCurve;

using ZFCurveCallback = void (*)(ZFCurve* curve, ZFCurveEvent* event, void* userData);

class ZFCurve {
public:
    static constexpr int kKeysPerBlock = 42;
    static constexpr int kBlockBytes = 1024;
    static constexpr int kTablePointers = 32;                       // table length step
    static constexpr int kKeysPerTable = kKeysPerBlock * kTablePointers; // 1344
    static constexpr uint32_t kUnlimited = 0xFFFFFFFFu;              // extrapolation count

    // Curve flag bits.
    static constexpr uint32_t kSendChanges = 0x1;
    static constexpr uint32_t kReshareEnabled = 0x2;
    static constexpr uint32_t kLockBit2 = 0x4;
    static constexpr uint32_t kLockBit3 = 0x8;

    // Extrapolation modes.
    static constexpr int kExtrapolationConstant = 1;
    static constexpr int kExtrapolationRepetition = 2;
    static constexpr int kExtrapolationMirror = 3;
    static constexpr int kExtrapolationKeepSlope = 4;

    ZFCurve();
    virtual ~ZFCurve();
    ZFCurve(const ZFCurve&) = delete;
    ZFCurve& operator=(const ZFCurve&) = delete;

    // ---- Process-wide pools -------------------------------------------------------------------
    // Creates whatever pool is missing (idempotent); the first manager calls it.
    static void InitializePools();
    // Frees both pools; the last manager calls it. Records still held by keys stay valid.
    static void ReleasePools();
    static void SetSpareBlockCount(int count);
    static int GetBlockSize();
    static void FreeSpareBlocks();
    // Bytes of key blocks and block tables allocated (spares included).
    static int32_t GetAllocatedBlockBytes();
    // Attribute records handed out (the shared default attribute not counted).
    static int32_t GetKeyAttrCount();
    static int GetSpareBlockCount();
    // The shared default attribute, null while the pools are missing.
    static const ZFCurveKeyAttr* GetDefaultKeyAttr();
    // 1e-5 s, set by every constructor.
    static QelTime GetKeyTimeTolerance();
    // Process-wide switch: a TCB key's left slope is taken from its right slope (off by default).
    static bool GetTcbLeftSlopeFromRight();
    static void SetTcbLeftSlopeFromRight(bool on);

    // ---- Creation and curve-level state ----------------------------------------------------------
    static ZFCurve* Create(); // null when the allocation fails
    static void Destroy(ZFCurve* curve);

    const float* GetColor() const { return mColor; }
    void SetColor(const float* rgb);
    float GetDefaultValue() const { return mDefaultValue; }
    void SetDefaultValue(float value);
    uint32_t GetCurveFlags() const { return mCurveFlags; }
    int32_t GetShareThreshold() const { return mShareThreshold; }
    int32_t GetChangeCounter() const { return mChangeCounter; }

    int GetPreExtrapolationMode() const { return mPreMode; }
    uint32_t GetPreExtrapolationCount() const { return mPreCount; }
    int GetPostExtrapolationMode() const { return mPostMode; }
    uint32_t GetPostExtrapolationCount() const { return mPostCount; }
    void SetPreExtrapolation(int mode, uint32_t count);
    void SetPostExtrapolation(int mode, uint32_t count);

    void BeginChanges();
    void EndChanges();
    int GetBracketDepth() const { return mBracketDepth; }
    const ZFCurveEvent& GetPendingEvent() const { return mPendingEvent; }

    // ---- Keys and storage -----------------------------------------------------------------------
    int GetKeyCount() const { return mKeyCount; }
    int GetKeyCapacity() const { return mKeyCapacity; }
    int GetLastBlockIndex() const { return mLastBlockIndex; }
    // Unchecked reads: the caller passes an index below the key count.
    ZFCurveKeyData GetKeyData(int index) const;
    QelTime GetKeyTime(int index) const { return KeyAt(index).mTime; }
    float GetKeyValue(int index) const { return KeyAt(index).mValue; }
    // The values of keys first..last into out, a block at a time rather than a key place a key.
    void GetKeyValues(int first, int last, float* out) const;
    uint32_t GetKeyFlags(int index) const { return FlagsAt(index); }
    const ZFCurveKeyAttr* GetKeyAttr(int index) const { return KeyAt(index).mAttr; }
    // Address of a slot and of a block, for storage checks; null outside the table.
    const ZFCurveKey* GetKeyBlock(int block) const;

    int GetSelectedKeyCount() const;
    void SelectAllKeys();
    void UnselectAllKeys();
    void ReserveKeys(int count, bool clear);
    void ClearKeys();
    void CompactStorage();

    // Storage and attribute mechanisms. GrowStorage and MakeKeyAttrPrivate report false when
    // memory runs out, leaving the curve as it was.
    void RecordChange(uint32_t type, int index);
    bool GrowStorage(int count, bool clear);
    bool MakeKeyAttrPrivate(int index);
    bool EnsureKeyAttrPrivate(int index);
    void SetKeyAttr(int index, const ZFCurveKeyAttr& value);
    void ReshareKeyAttrs(int first, int last);

    // ---- Observers --------------------------------------------------------------------------------
    int AddCallback(ZFCurveCallback callback, void* userData);
    void RemoveCallback(ZFCurveCallback callback, void* userData);
    void SetSendChanges(bool on);
    void DiscardPendingEvent();

    // ---- Tangents ---------------------------------------------------------------------------------
    float GetLeftSlope(int index) const;
    float GetRightSlope(int index) const;
    void SetLeftSlope(int index, float slope);
    void SetRightSlope(int index, float slope);
    float GetLeftAutoValue(int index, bool clampTest) const;
    float GetRightAutoValue(int index, bool clampTest) const;
    void SetLeftAutoValue(int index, float autoValue);
    void SetRightAutoValue(int index, float autoValue);
    ZFCurveTangent GetLeftTangent(int index) const;
    // The left side of key `index` as SetLeftTangent(.., false) takes it once the key follows key
    // `previous` (-1: none): the slope, which takes a look at the neighbours, only where that side
    // is not automatic, since only then is it read.
    ZFCurveTangent GetLeftTangentToMove(int index, int previous) const;
    ZFCurveTangent GetRightTangent(int index) const;
    void SetLeftTangent(int index, const ZFCurveTangent& side, bool slopeFlag);
    void SetRightTangent(int index, const ZFCurveTangent& side, bool slopeFlag);
    void OffsetLeftSlope(int index, float offset);
    void OffsetRightSlope(int index, float offset);
    void ScaleKeySlope(int index, float factor);
    void ScaleKeyTangent(int index, float factor);
    float GetLeftHandleValue(int index) const;
    float GetRightHandleValue(int index) const;
    void SetLeftHandleValue(int index, float value);
    void SetRightHandleValue(int index, float value);
    bool IsLeftWeighted(int index) const;
    bool IsRightWeighted(int index) const;
    void SetLeftWeighted(int index, bool on);
    void SetRightWeighted(int index, bool on);
    float GetLeftWeight(int index) const;
    float GetRightWeight(int index) const;
    void SetLeftWeight(int index, float weight, bool compensate);
    void SetRightWeight(int index, float weight, bool compensate);
    bool IsLeftVelocity(int index) const;
    bool IsRightVelocity(int index) const;
    void SetLeftVelocityMode(int index, bool on);
    void SetRightVelocityMode(int index, bool on);
    float GetLeftVelocity(int index) const;
    float GetRightVelocity(int index) const;
    void SetLeftVelocity(int index, float velocity);
    void SetRightVelocity(int index, float velocity);
    bool IsFlatAutoKey(int index) const;
    // Whether every key from first to last passes the tangent part of the constant key reducer's
    // test: a key that is not cubic passes; a cubic one must be a flat auto key (IsFlatAutoKey)
    // with autoTangentsOnly, else have both auto values 0. False for a range outside the keys.
    bool AreFlatKeys(int first, int last, bool autoTangentsOnly) const;
    // AreFlatKeys(index, index, ...) without the walk's set-up: the reducer asks key by key.
    bool IsFlatKey(int index, bool autoTangentsOnly) const;
    void GetClampedSides(int index, bool& leftClamped, bool& rightClamped) const;

    // The auto-value mapping of a key with segment slopes sL (incoming) and sR (outgoing).
    static double AutoToLeftSlope(double autoValue, double sL, double sR);
    static double AutoToRightSlope(double autoValue, double sL, double sR);
    static double LeftSlopeToAuto(double slope, double sL, double sR);
    static double RightSlopeToAuto(double slope, double sL, double sR);

    // ---- Evaluation (null cursor: the curve's own search cursor) --------------------------------
    double FindKeyIndex(QelTime time, int* cursor = nullptr) const;
    double FindKeyIndexExtrapolated(QelTime time, int* cursor = nullptr) const;
    int64_t GetRepeatedKeyCount() const;
    float Evaluate(QelTime time, int* cursor = nullptr) const;
    float EvaluateAtIndex(double index) const;
    float EvaluateSlopeLeft(QelTime time, int* cursor = nullptr) const;
    float EvaluateSlopeRight(QelTime time, int* cursor = nullptr) const;
    int GetSegmentExtremumTimes(int index, QelTime& first, QelTime& second) const;
    int GetSegmentExtremumValues(int index, float& first, float& second) const;
    int GetSegmentExtrema(int index, QelTime& firstTime, float& firstValue, QelTime& secondTime,
                          float& secondValue) const;
    void GetKeyIntervals(QelTime& average, QelTime& shortest, QelTime& longest) const;
    void FindKeysInValueRange(QelArray<int>& list, int first, int last, double low, double high) const;

    // ---- Key editing ------------------------------------------------------------------------------
    bool SetKeyData(int index, const ZFCurveKeyData& data);
    bool SetKeyFrom(int index, const ZFCurve* other, int otherIndex);
    int AddKeyData(QelTime time, const ZFCurveKeyData& data, int* cursor = nullptr);
    int AddKeyFrom(QelTime time, const ZFCurve* other, int otherIndex, int* cursor = nullptr);
    int AddKey(QelTime time, int* cursor = nullptr);
    int AppendKey(QelTime time, float value);
    int AppendKeyFrom(QelTime time, const ZFCurve* other, int otherIndex);
    // Appends count keys in time order (equal times admitted), all sharing one new attribute
    // record with the flags and data of attr: for readers that build long curves, one storage
    // check, one record and one change event (spanning the batch) for all of them. The index of the first key, or -1 with
    // nothing changed when a time goes back or memory runs out.
    int AppendKeys(const QelTime* times, const float* values, int count, const ZFCurveKeyAttr& attr);
    // Appends keys first .. first + count - 1 of another curve, times, values and records (shared)
    // as they are: one storage check and one change event. The index of the first key, or -1 with
    // nothing changed when a time goes back.
    int AppendKeysFrom(const ZFCurve* other, int first, int count);
    // Keys first .. last key moved out to `keys` (GetKeyCount() - first slots) as they are, their
    // records still held, and back after the last key by PutTail: a curve that edits keys near
    // its front sets its tail aside without touching records or sending events, since the pair
    // changes nothing. PutTail refuses (false, nothing changed; the keys still hold their records)
    // keys that start before the curve's last key, or storage it cannot have.
    void TakeTail(int first, ZFCurveKey* keys);
    bool PutTail(const ZFCurveKey* keys, int count);
    bool RemoveKey(int index);
    bool RemoveKeyRange(int first, int last);
    bool RemoveKeysBetween(QelTime start, QelTime stop, bool inclusive);
    int SetKeyTime(int index, QelTime time);
    bool OffsetKeys(bool selectedOnly, QelTime timeOffset, float valueOffset);
    bool SetKeyValues(bool selectedOnly, float value);
    bool ScaleKeyValues(bool selectedOnly, float factor);
    bool ScaleKeySlopes(bool selectedOnly, float factor);
    bool ScaleKeyValuesAndSlopes(bool selectedOnly, float factor);
    void SetKeysInterpolation(bool selectedOnly, uint32_t interpolation);
    void SetKeysTangentMode(bool selectedOnly, uint32_t mode);

    // ---- Whole-curve utilities (ZFCurveUtilities.cpp) ----------------------------------------
    // Same default value, key count, key times, values, interpolations, tangent kinds and the
    // tangent words those kinds use; colour, extrapolation, weights and velocities are ignored.
    bool HasSameKeys(const ZFCurve* other) const;
    // Samples [start, stop) of this curve every step into destination's keys (destination cleared
    // first), plus a key at stop when includeStop is set and the span is not a multiple of step.
    void Resample(ZFCurve* destination, QelTime start, QelTime stop, QelTime step, uint32_t interpolation,
                  uint32_t tangentMode, bool includeStop) const;
    // The same, each sample taking its interpolation, mode and user slopes from the key spanning it.
    void ResampleKeepTangents(ZFCurve* destination, QelTime start, QelTime stop, QelTime step,
                              bool includeStop) const;
    // destination = this curve's keys outside other's key span, other's keys inside it.
    void MergeKeys(const ZFCurve* other, ZFCurve* destination) const;

    // ---- Per-key attribute setters, cached value and services (ZFCurveServices.cpp) -----------------
    // Setters ignore a key without record, compare before writing and record one change each.
    void SetKeyInterpolation(int index, uint32_t interpolation);
    void SetKeyConstantMode(int index, uint32_t mode);
    void SetKeyTangentMode(int index, uint32_t mode, bool plain);
    void SetKeyBreak(int index, bool on);
    void SetKeyWeightedBits(int index, uint32_t bits, uint32_t mask);
    void SetKeyVelocityBits(int index, uint32_t bits, uint32_t mask);
    void SetKeyTangentVisibility(int index, uint32_t bits);
    void SetKeyAttrFloat(int index, int word, float value);
    // Columns 0, 1: data words 0, 1; 2 right weight, 3 next-left weight, 4 right velocity,
    // 5 next-left velocity.
    void SetKeyAttrWord(int index, int column, float value);
    void PutKeyTime(int index, QelTime time); // no reordering
    void PutKeyValue(int index, float value);
    // index may reach the key count (appends) as SetKeyAttr allows.
    void SetKey(int index, QelTime time, float value, uint32_t interpolation, uint32_t tangentMode, float data0,
                float data1, uint32_t weightedBits, float rightWeight, float nextLeftWeight, float rightVelocity,
                float nextLeftVelocity);
    void SetKeyTCB(int index, QelTime time, float value, float tension, float continuity, float bias);

    // The one-entry evaluation cache; the largest time means nothing is cached.
    float EvaluateAndCache(QelTime time, int* cursor = nullptr);
    bool SetCachedValue(QelTime time, double value);
    bool ClearCachedValue();
    bool HasCachedValue() const { return mCachedTime.Get() != QelTime::kInfinite; }
    double GetCachedValue() const { return mCachedValue; }
    QelTime GetCachedTime() const { return mCachedTime; }
    // Shape-keeping key insertion; answers the key's index.
    int InsertKey(QelTime time, int* cursor = nullptr);
    // Insertion styles.
    static constexpr uint32_t kInsertFlatTension = 0x100000;
    static constexpr uint32_t kInsertFlatContinuity = 0x200000;
    static constexpr uint32_t kInsertKeepShape = 0x400000;
    bool InsertKeyAtCachedValue(int* cursor, uint32_t interpolation, uint32_t tangentMode, uint32_t style,
                                bool replaceWholeKey, QelTime time, double tolerance);

    bool IsLocked() const { return (mCurveFlags & (kLockBit2 | kLockBit3)) != 0; }
    bool GetLockBit2() const { return (mCurveFlags & kLockBit2) != 0; }
    bool GetLockBit3() const { return (mCurveFlags & kLockBit3) != 0; }
    void SetLockBit2(bool on) { mCurveFlags = on ? (mCurveFlags | kLockBit2) : (mCurveFlags & ~kLockBit2); }
    void SetLockBit3(bool on) { mCurveFlags = on ? (mCurveFlags | kLockBit3) : (mCurveFlags & ~kLockBit3); }
    void SetReshareEnabled(bool on)
    {
        mCurveFlags = on ? (mCurveFlags | kReshareEnabled) : (mCurveFlags & ~kReshareEnabled);
    }
    int32_t SetShareThreshold(int32_t threshold);
    void SetOwnerTag(int32_t tag) { mOwnerTag = tag; }
    int32_t GetOwnerTag() const { return mOwnerTag; }
    int GetValueChangeCount() const { return int(uint32_t(mChangeCounter) & 0xFFFFu); }
    void AddToChangeCounter(int32_t amount) { mChangeCounter = int32_t(uint32_t(mChangeCounter) + uint32_t(amount)); }

    bool HasFlatAutoKeys() const;
    // 1 without two keys or with irregular spacing, 2 when regularly sampled, 0 for mixed keys.
    int GetSamplingKind(QelTime& firstTime, QelTime& firstInterval) const;
    void HideAllTangents();
    // Phase: 0 before everything, 1 pre-repetitions, 2 the keys, 3 post-repetitions, 4 after.
    int MapRepeatedKeyIndex(int64_t index, int& phase) const;
    // Replaces the keys by n keys copied from whole key blocks of another curve.
    void CopyKeyBlocks(const ZFCurveKey* const* blocks, int count);
    bool CheckStorage() const;

    // ---- Copy, paste and range replacement (ZFCurveCopy.cpp) -------------------------------------------
    // A new curve; over the infinite range a full copy, otherwise only the curve-level values.
    ZFCurve* Duplicate(QelTime start, QelTime stop) const;
    // Shares every attribute record of the source's keys.
    void CopyFrom(const ZFCurve* source, bool withKeys);
    // Pastes every source key at time + (its time - the source's first time); the first pasted key
    // gets the given left side. Keys already there keep their tangents.
    void PasteKeys(const ZFCurve* source, QelTime time, const ZFCurveTangent& firstLeft);
    static void PasteKeysWithTangent(ZFCurve* destination, const ZFCurve* source, QelTime time, float slope,
                                     bool weighted, float weight);
    // Replaces [start + offset, stop + offset] by the source keys of [start, stop] shifted by offset,
    // restoring the outer slopes at the borders. With a source lacking keys there and fill set, a
    // plateau at the source's default value is keyed instead.
    void ReplaceRange(const ZFCurve* source, QelTime start, QelTime stop, bool keepRange, bool fill, QelTime offset);
    // Pasted values scaled by a ramp from startFactor (at start) to stopFactor (at stop).
    void ReplaceRangeBlended(const ZFCurve* source, QelTime start, QelTime stop, float startFactor,
                             float stopFactor, bool keepRange, bool fill, QelTime offset);
    // Pasted values offset (or reflected about) insideOffset, the keys after by afterOffset.
    void ReplaceRangeShifted(const ZFCurve* source, QelTime start, QelTime stop, float insideOffset,
                             float afterOffset, bool reflectInside, bool reflectAfter, bool keepRange, bool fill,
                             QelTime offset);

    // ---- Native record (ZFCurveRecordRead.cpp, ZFCurveRecordWrite.cpp) --------------------------------
    // The record's fields go into the block the caller has open; a "Default" field marks a curve.
    // Key formats written: 4004 and 4005 (one "Key" field, older files), 4007 and 4008 (arrays;
    // 4007 stores the attribute words as floats in ASCII files too).
    static constexpr int kKeyFormatExplicitSlopes = 4004;
    static constexpr int kKeyFormatAutoValues = 4005;
    static constexpr int kKeyFormatArrays = 4007;
    static constexpr int kKeyFormatFloatWords = 4007;
    static constexpr int kKeyFormatCurrent = 4008;
    // Always true.
    bool WriteRecord(QelNativeFile* file, bool defaultOnly, bool withColor, int keyFormat) const;
    // Reads the record whose "Default" field is the current field; true. Malformed keys are
    // dropped and arrays that disagree cut to what they back; a damaged record reports code 7 into
    // the status when one is given (reading goes on).
    bool ReadRecord(QelNativeFile* file, bool defaultOnly, bool withColor, QelStatus* status = nullptr);
    // False, the curve untouched, without a "Default" field.
    bool ReadRecordIfPresent(QelNativeFile* file, bool defaultOnly, bool withColor, QelStatus* status = nullptr);
    // A new curve read from the record; null without a "Default" field. The caller owns it.
    static ZFCurve* CreateFromRecord(QelNativeFile* file, bool defaultOnly, bool withColor,
                                     QelStatus* status = nullptr);
    // The given curve (its keys cleared) or a new one read from the record; null without "Default".
    static ZFCurve* ReadOrCreateFromRecord(QelNativeFile* file, ZFCurve* curve, bool defaultOnly, bool withColor,
                                           QelStatus* status = nullptr);

private:
    friend struct ZFCurveUtil; // per-key flag rewrites go through WriteAttr

    // Record steps.
    void WriteKeyArrays(QelNativeFile* file, int keyFormat) const;
    void WriteKeyField(QelNativeFile* file, int keyFormat) const;
    // False when the arrays disagree.
    bool ReadKeyArrays(QelNativeFile* file, int keyFormat);
    void ReadKeyField(QelNativeFile* file, int keyFormat, QelArray<int>& dropped, bool& damaged);
    // The tangent, weight and clamp letters of cubic key i ('U'); false drops the key.
    bool ReadTangentLetters(QelNativeFile* file, bool binary, int keyFormat, int i);
    void ReadExtrapolations(QelNativeFile* file);
    void RemoveDroppedKeys(const QelArray<int>& dropped);
    // Keeps, in order, the first count keys that drop(index, kept so far) does not drop (their
    // records released); the number kept.
    template <class Drop> int CompactKeys(int count, Drop drop);
    // The conversion passes of key formats below 4000.
    void ConvertOldestKeys();

    // (to - from) in seconds, without 64-bit overflow for any pair of times.
    static double Seconds(QelTime from, QelTime to);
    ZFCurveKey& KeyAt(int i) { return mBlockTable[i / kKeysPerBlock][i % kKeysPerBlock]; }
    const ZFCurveKey& KeyAt(int i) const { return mBlockTable[i / kKeysPerBlock][i % kKeysPerBlock]; }
    uint32_t FlagsAt(int i) const
    {
        const ZFCurveKeyAttr* a = KeyAt(i).mAttr;
        return a ? a->mFlags : 0;
    }
    // Every edit of the keys goes through here: evaluators drop what they computed from them.
    void ClearCachedTime()
    {
        mCachedTime = QelTime(QelTime::kInfinite);
        QelAnimCountEdit();
    }
    void Send();
    void ReleaseKeyAttr(ZFCurveKey& key);
    void InsertRecord(int index, const ZFCurveKey& key);
    void RemoveRecord(int index);
    ZFCurveKeyAttr* PrivateAttr(int index); // copy-on-write, null when memory runs out
    int ReinsertKey(int index, QelTime time, float value);

    // Tangent helpers (ZFCurveTangent.cpp).
    float SegmentSlope(int i, int j) const;
    void SegmentSlopes(int i, float& sL, float& sR) const;
    float ProgressiveClampSlope(int i) const;
    float CentralSlope(int i) const;
    float TcbLeftSlope(int i, const ZFCurveKeyAttr& tcb) const;
    float AutoSlopeByFlags(int i, uint32_t flags, float autoValue, bool left) const;
    ZFCurveKeyAttr AttrValue(int index) const;
    // Writes the owner's record through copy-on-write and records 0x8010; false when unchanged.
    bool WriteAttr(int owner, const ZFCurveKeyAttr& wanted);
    void SetWordFloat(int owner, int word, float value);
    void SetFlagBits(int owner, uint32_t bits, bool on);
    void StoreWeight(int owner, bool right, float weight, bool compensate);

    // Shared body of the range replacements (ZFCurveCopy.cpp).
    struct RangeValueRule;
    void ReplaceRangeWith(const ZFCurve* source, QelTime start, QelTime stop, bool keepRange, bool fill,
                          QelTime offset, const RangeValueRule& rule);
    void NegateUserSlopes(int index, bool rightSide);

    // Shape-keeping step of InsertKeyAtCachedValue: split weights, refit auto values and TCB.
    void KeepShape(int k, int prev, int next, double x, uint32_t interp, uint32_t mode, ZFCurveTangent& left,
                   ZFCurveTangent& right, ZFCurveTangent& prevLeft, ZFCurveTangent& prevRight,
                   ZFCurveTangent& nextLeft, ZFCurveTangent& nextRight);

    // Editing helpers (ZFCurveEditing.cpp).
    bool ScaleKeys(bool selectedOnly, float factor, bool values, bool slopes);
    void ScaleDefaultValue(float factor);
    void ScaleKeyValue(int index, float factor);
    void HideKeyTangents(int index); // clears the visibility bits, records 0x100

    // Evaluation helpers (ZFCurveEvaluation.cpp).
    float EvaluateSegmentSlope(int d, int e, double u) const;
    // Parameter at which the time Bezier (0, w1, 1 - w2, 1) of a weighted segment equals u.
    static float WeightedSegmentParameter(float w1, float w2, float u);

    float mColor[3] = {1.0f, 1.0f, 1.0f};
    float mDefaultValue = 0.0f;
    int32_t mChangeCounter = 0;
    uint32_t mCurveFlags = kSendChanges | kReshareEnabled;
    int32_t mShareThreshold = 16;
    int32_t mBracketDepth = 0;
    ZFCurveKey** mBlockTable = nullptr;
    int32_t mKeyCount = 0;
    int32_t mKeyCapacity = 0;
    int32_t mLastBlockIndex = -1;
    int32_t mPreMode = kExtrapolationConstant;
    uint32_t mPreCount = 0;
    int32_t mPostMode = kExtrapolationConstant;
    uint32_t mPostCount = 0;
    int32_t mOwnerTag = 0;
    mutable int32_t mSearchCursor = 0;
    QelTime mCachedTime = QelTime(QelTime::kInfinite);
    float mCachedValue = 0.0f;
    ZFCurveEvent mPendingEvent;
    QelArray<ZFCurveCallback> mCallbacks;
    QelArray<void*> mCallbackData;
};
