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

#include "sdk/animation/ZFCurveKey.h"
#include "sdk/animation/ZFCurveTangent.h"
#include "sdk/core/QelArray.h"
#include "sdk/core/QelTime.h"

#include <cstdint>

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
    uint32_t GetKeyFlags(int index) const;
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

private:
    // (to - from) in seconds, without 64-bit overflow for any pair of times.
    static double Seconds(QelTime from, QelTime to);
    ZFCurveKey& KeyAt(int i) { return mBlockTable[i / kKeysPerBlock][i % kKeysPerBlock]; }
    const ZFCurveKey& KeyAt(int i) const { return mBlockTable[i / kKeysPerBlock][i % kKeysPerBlock]; }
    uint32_t FlagsAt(int i) const;
    void ClearCachedTime() { mCachedTime = QelTime(QelTime::kInfinite); }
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

    // Editing helpers (ZFCurveEditing.cpp).
    bool ScaleKeys(bool selectedOnly, float factor, bool values, bool slopes);
    void ScaleDefaultValue(float factor);
    void ScaleKeyValue(int index, float factor);
    void HideKeyTangents(int index); // clears the visibility bits, records 0x100

    // Evaluation helpers (ZFCurveEvaluation.cpp).
    float EvaluateSegmentSlope(int d, int e, double u) const;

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
