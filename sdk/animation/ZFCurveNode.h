// ZFCurveNode: the tree behind an animated property. A node stands for one value; its children are
// the value's channels; each node may carry one curve. A node also carries a chain of layer nodes
// (strictly increasing layer ids behind the base node, id 0), a shared time warp, a four-value
// evaluation cache (base nodes only) and change notifications.
//
// Invariants:
// - a node owns its children (unless kChildrenNotOwned), its curve, its layer chain and its
//   notification record; the time warp is shared through the node's reference count;
// - values of a tree are arrays of doubles in depth-first order: one per node with a curve, three
//   Euler angles for a quaternion base node or a rotation node evaluated by interpolation;
// - destruction and the walks over whole trees use explicit stacks, so trees read from files of any
//   depth cannot exhaust the call stack; evaluation nests at most kMaxDepth levels (children, layers,
//   time warps) and what lies deeper writes no value; GetValueCount counts exactly what Evaluate
//   writes, GetCurveCount what EvaluateCurves writes: callers size value arrays with them.
// No locking: one thread at a time.
#pragma once

#include "sdk/core/QelArray.h"
#include "sdk/core/QelTime.h"

#include <cstdint>

class ZFCurve;
class ZFCurveNode;
class ZFCurveNodeType;
class QelIdMap;
class QelNativeFile;
class QelStatus;
class QelString;
struct QelVector4;
struct QelQuaternion;
class QelAffineMatrix;
struct ZFCurveNodeKeyCursor;
struct ZFCurveNodePlotReduction;
struct ZFCurveNodeSnapshot;

// Shared by a node, its instances and their layer nodes.
struct ZFCurveNodeNameRecord;

struct ZFCurveNodeNotifyRecord;
using ZFCurveNodeCallback = void (*)(ZFCurveNode* node, ZFCurveNodeNotifyRecord* record, void* userData);

// Change notification record; callbacks read the change bits from it.
struct ZFCurveNodeNotifyRecord {
    uint32_t mChangeBits = 0;
    uint8_t mFlags = 0;
    int32_t mChangeCount = 0;
    uint64_t mClearedWord = 0;
    QelArray<ZFCurveNodeCallback> mCallbacks;
    QelArray<void*> mUserData;
    uint8_t mEnabled = 1;
};

class ZFCurveNode {
public:
    // Flag bits.
    static constexpr uint32_t kFlag01 = 0x01;
    static constexpr uint32_t kMarked = 0x02;
    static constexpr uint32_t kChildrenNotOwned = 0x08;
    static constexpr uint32_t kFlag10 = 0x10;
    static constexpr uint32_t kFlag20 = 0x20;
    static constexpr uint32_t kLayered = 0x40;
    static constexpr uint32_t kInitialFlags = 0x60;

    // Change bits.
    static constexpr uint32_t kChangeMarked = 1;
    static constexpr uint32_t kChangeDestroyed = 2;
    static constexpr uint32_t kChangeCurve = 4;
    static constexpr uint32_t kChangeTimeWarp = 8;
    static constexpr uint32_t kChangeLayers = 16;

    // Layer types.
    static constexpr int kLayerNone = 0;
    static constexpr int kLayerAdditive = 1;
    static constexpr int kLayerRotation = 2;
    static constexpr int kLayerMultiplicative = 3;
    static constexpr int kLayerQuaternion = 4;

    static constexpr int kCacheInvalid = 1;
    static constexpr int kCacheValid = 2;
    static constexpr int kCacheSize = 4;
    static constexpr int kMaxDepth = 512;

    // ---- Construction ------------------------------------------------------------------------
    ZFCurveNode(const char* name, const char* userName, const ZFCurveNodeType* type, int layerType, int layerId);
    explicit ZFCurveNode(ZFCurveNode* source); // an instance: shares the source's name record
    virtual ~ZFCurveNode();
    ZFCurveNode(const ZFCurveNode&) = delete;
    ZFCurveNode& operator=(const ZFCurveNode&) = delete;

    // Factories; null when memory runs out. The user name equals the name except for "TimeWarp".
    static ZFCurveNode* Create(const char* name, const ZFCurveNodeType* type, int layerType, int layerId);
    static ZFCurveNode* CreateByTypeName(const char* name, const char* userName, const char* typeName,
                                         int layerType, int layerId);
    // Root plus one child per component ("X", "Y", "Z", then " "); no curves.
    static ZFCurveNode* CreateForType(const ZFCurveNodeType* type, const char* name);
    static ZFCurveNode* Instance(ZFCurveNode* node);
    static void Destroy(ZFCurveNode* node);

    // ---- Children -----------------------------------------------------------------------------
    virtual void Clear();
    virtual int Add(ZFCurveNode* node);     // -1 when storage cannot grow
    virtual void Remove(int index);
    virtual void Delete(int index);
    virtual int GetCount() const;
    virtual ZFCurveNode* Get(int index) const;
    virtual bool IsChild(const ZFCurveNode* node, bool recursive) const;
    virtual ZFCurveNode* FindByType(const ZFCurveNodeType* type) const;
    virtual int Find(const ZFCurveNode* child) const;
    virtual int Find(const char* name) const;
    virtual void SetParent(ZFCurveNode* parent);
    virtual ZFCurveNode* GetParent() const;
    virtual int AddSorted(ZFCurveNode* node);

    void DeleteChild(ZFCurveNode* node);
    ZFCurveNode* FindDescendant(const char* name) const;
    ZFCurveNode* FindDescendantByType(const ZFCurveNodeType* type) const;
    ZFCurveNode* GetOrAddChild(const char* name, bool createCurve);
    bool GetTRSCurves(ZFCurve* t[3], ZFCurve* r[3], ZFCurve* s[3]) const;

    // ---- Names, types and links -------------------------------------------------------------------
    const char* GetName() const;
    const char* GetUserName() const;
    void SetUserName(const char* userName);
    const ZFCurveNodeType* GetType() const;
    const char* GetTypeName() const;
    ZFCurveNodeNameRecord* GetNameRecord() const { return mNameRecord; }
    void SetNameRecord(ZFCurveNodeNameRecord* record);
    void SetSource(ZFCurveNode* source);
    ZFCurveNode* GetSource() const { return mSource; }
    void SetReference(ZFCurveNode* node, bool recursive);
    ZFCurveNode* GetReference() const { return mReference; }
    ZFCurveNode* ResolveReference() const;
    ZFCurveNode* GetOwner() const { return mOwner; }
    void SetOwner(ZFCurveNode* owner) { mOwner = owner; }
    void SetTimeWarp(ZFCurveNode* node);
    ZFCurveNode* GetTimeWarp() const { return mTimeWarp; }
    int GetReferenceCount() const { return mRefCount; }
    void AddReference() { ++mRefCount; }
    // Decrements the count; destroys the node when it falls below 1.
    static void Release(ZFCurveNode* node);
    int GetLayerType() const { return mLayerType; }
    void SetLayerType(int layerType, ZFCurveNode* ownerForW = nullptr);
    int GetLayerId() const { return mLayerId; }
    void SetLayerId(int id) { mLayerId = id; }
    int GetQuaternionInterpolation() const { return mQuaternionMode; }
    void SetQuaternionInterpolation(int mode);
    int GetRotationOrder() const { return mRotationOrder; }
    void SetRotationOrder(int order);

    // ---- Curves -----------------------------------------------------------------------------------
    ZFCurve* GetCurve() const { return mCurve; }
    ZFCurve* SetCurve(ZFCurve* curve, bool destroyOld);
    void ReplaceCurve(ZFCurve* curve) { SetCurve(curve, true); }
    void CreateCurves();
    bool HasCurves() const;

    // ---- Copies ---------------------------------------------------------------------------------------
    ZFCurveNode* CloneTree(bool instance, bool copyCurves, bool emptyCurves, int layerId) const;
    ZFCurveNode* Clone(bool instance) const { return CloneTree(instance, true, false, -1); }
    ZFCurveNode* CloneRange(QelTime start, QelTime stop) const;
    ZFCurveNode* CloneRangeWithLayers(QelTime start, QelTime stop) const;
    void CopyContent(ZFCurveNode* source, bool moveCurves);
    void CopyWithLayers(ZFCurveNode* source, bool moveCurves);

    // ---- Flags, locks and notifications ----------------------------------------------------------------
    uint32_t GetFlags() const { return mFlags; }
    bool GetFlag01() const { return (mFlags & kFlag01) != 0; }
    void SetFlag01(bool on) { SetBit(kFlag01, on); }
    bool GetChildrenNotOwned() const { return (mFlags & kChildrenNotOwned) != 0; }
    void SetChildrenNotOwned(bool on) { SetBit(kChildrenNotOwned, on); }
    bool GetFlag10() const { return (mFlags & kFlag10) != 0; }
    void SetFlag10(bool on) { SetBit(kFlag10, on); }
    bool GetFlag20() const { return (mFlags & kFlag20) != 0; }
    void SetFlag20(bool on) { SetBit(kFlag20, on); }
    bool IsLayered() const { return (mFlags & kLayered) != 0; }
    void SetLayered(bool on);
    int EffectiveLayerId(int id) const { return IsLayered() ? id : 0; }
    bool IsMarked() const { return (mFlags & kMarked) != 0; }
    bool IsMarkedWithCurve() const { return IsMarked() && mCurve; }
    void SetMarked(bool on, bool recursive, bool withLayers, int channel);
    void Lock();
    void Unlock();
    bool IsLocked() const { return mLockCount != 0; }
    int GetLockCount() const { return mLockCount; }
    bool AddCallback(ZFCurveNodeCallback function, void* userData);
    void RemoveCallback(ZFCurveNodeCallback function, void* userData);
    bool EnableNotifications(bool on);
    bool AreNotificationsEnabled() const;
    void ClearPendingChanges();
    void Notify(uint32_t bits);
    int GetUpdateCount() const { return mUpdateCount; }
    const ZFCurveNodeNotifyRecord* GetNotifyRecord() const { return mNotify; }

    // ---- Counting over the tree -------------------------------------------------------------------------
    int GetKeyCount(bool withLayers) const;
    int GetChannelKeyCount(int channel) const;
    void GetKeyStatistics(int& curves, int& total, int& fewest, int& most) const;
    int32_t GetChangeCount() const;
    int32_t GetEditCount() const;

    // ---- Operations over all curves of a tree (mask: one byte per channel, null = all) ------------------
    QelTime GetFirstKeyTime(const uint8_t* mask, bool withLayers) const;
    QelTime GetLastKeyTime(const uint8_t* mask, bool withLayers) const;
    void GetKeyTimeSpan(QelTime& start, QelTime& stop) const;
    bool ExtendToKeys(QelTime& start, QelTime& stop) const;
    QelTime GetNextKeyTime(QelTime time, const uint8_t* mask, bool withLayers) const;
    QelTime GetPreviousKeyTime(QelTime time, const uint8_t* mask) const;
    bool DeleteKeysAt(QelTime time, const uint8_t* mask, double tolerance);
    int TestKeysAt(QelTime time, int* hint, const uint8_t* mask, double tolerance, double low, double high) const;
    // Value arrays: writers return the position after the last value written (values + count).
    double* EvaluateCurves(double* values, QelTime time, int* hint) const;
    void SetKeys(QelTime time, const double* values);
    void AppendKeys(QelTime time, const double* values, bool unroll);
    void UnrollToPreviousKey(double* out, const double* values, QelTime time) const;
    void DeleteKeysInRange(QelTime start, QelTime stop);
    // The first curve of the tree (depth first) that is evenly keyed at most a period apart with
    // flat automatic keys (ZFCurveNodePaste.cpp).
    bool HasEvenSpacing(QelTime period) const;
    // Pastes source's keys of [start, stop] at start + offset over the same interval of this tree;
    // rotation nodes are unrolled against the surrounding values, quaternion channels blended by
    // their lengths. The two flags go to ZFCurve::ReplaceRange as keep range and fill.
    void Paste(ZFCurveNode* source, QelTime start, QelTime stop, bool useBounds, bool fill, QelTime offset);
    double* GetDefaultValues(double* values) const;
    void SetDefaultValues(const double* values);
    const float* GetCurveColor() const;
    void SetCurveColor(const float* rgb);
    bool SetPreExtrapolation(int mode, bool respectLock);
    bool SetPreExtrapolationCount(uint32_t count, bool respectLock);
    bool SetPostExtrapolation(int mode, bool respectLock);
    bool SetPostExtrapolationCount(uint32_t count, bool respectLock);
    // Number of values EvaluateCurves writes (curves of the tree, no layers).
    int GetCurveCount() const;

    // ---- Layer chain (ZFCurveNodeLayers.cpp) ---------------------------------------------------------------
    ZFCurveNode* GetNextLayer() const { return mNextLayer; }
    void SetNextLayer(ZFCurveNode* node, bool destroyOld);
    ZFCurveNode* FindLayerInChain(int id) const;
    ZFCurveNode* FindLayer(int id) const;
    ZFCurveNode* FindLayerBefore(int id) const;
    ZFCurveNode* CreateLayer(int id, bool destroyOld);
    void InsertLayer(int id);
    ZFCurveNode* GetLayer(int id, bool create);
    ZFCurveNode* RemoveLayer(int id, bool destroy);
    ZFCurveNode* CopyIntoLayer(int id, ZFCurveNode* source);
    void SyncLayers(ZFCurveNode* source, bool moveCurves);
    bool InvalidateCache(int id, bool following);
    void InvalidateLayers();

    // ---- Evaluation (ZFCurveNodeLayers.cpp) ------------------------------------------------------------------
    // The number of doubles Evaluate writes; callers size their arrays with it.
    int GetValueCount() const;
    // The most doubles EvaluateLayer writes (a quaternion base node writes its channels there).
    int GetLayerValueCount() const;
    double* Evaluate(double* values, QelTime time, int* hint, bool useCache);
    double* EvaluateCached(double* values, QelTime time, int* hint) { return Evaluate(values, time, hint, true); }
    double* EvaluateLayer(double* values, QelTime time, int layerId, int* hint);
    double* EvaluateLayerCached(double* values, QelTime time, int layerId, int* hint);
    double* GetNeutralValues(double* values) const;
    int GetCacheState() const { return mCacheState; }
    void SetCacheState(int state) { mCacheState = state; }
    int GetCacheStatus() const { return mCacheStatus; }
    void SetCacheStatus(int status) { mCacheStatus = status; }
    bool IsCacheValid() const { return mCacheStatus == kCacheValid; }
    QelTime GetCachedTime() const { return mCachedTime; }
    void SetCachedTime(QelTime time) { mCachedTime = time; }
    const double* GetCachedValues() const { return mCachedValues; }
    double* GetCachedValues() { return mCachedValues; }
    static constexpr int GetCachedValueCapacity() { return kCacheSize; }
    // Replaces the four cached values.
    void SetCachedValues(const double* values);
    void GetCachedValuesAndTime(double* values, QelTime& time) const;
    // Stores one cached value (index 0..3) with status 2 at the time; rotation interpolation uses it.
    void StoreCachedValue(int index, double value, QelTime time);

    // ---- Values and candidates (ZFCurveNodeCandidates.cpp) ----------------------------------------------------
    // A candidate is a value set at a time before it is keyed. It is held in the base node's cache
    // (cache state 2), written into one layer's curve value caches (state 3) and keyed from there.
    // Value arrays follow the layer layout: the own curve's value, then the channels; the candidate
    // of a quaternion node is given and cached as three Euler XYZ angles, its layers hold X, Y, Z, W.
    // Operations given a time apply the node's time warp to it first.
    static constexpr int kCandidateNone = 1;
    static constexpr int kCandidatePending = 2;
    static constexpr int kCandidateWritten = 3;

    // Nothing unless the cache is valid; else the cached values (own curve's first).
    double* GetCandidateValues(double* out) const;
    // Every curve's cached value, depth first; time: the cached time of the last curve met.
    double* GetCurveCandidates(double* out, QelTime& time) const;
    // What the layer must hold so that the blended chain equals the total at the time (on the base
    // node); writes GetLayerValueCount values (for a quaternion node X, Y, Z, W).
    double* GetLayerContribution(double* out, const double* total, QelTime time, int layerId, int* hint);
    // Every other layer of the chain from this node on, added to or multiplied into the values.
    void SumOtherLayers(double* values, QelTime time, int layerId, int* hint);
    void MultiplyOtherLayers(double* values, QelTime time, int layerId, int* hint);
    // The rotations (quaternions) of the chain's layers below or above the id, multiplied on the
    // right of the matrix (quaternion) in chain order.
    void ComposeLayersBelow(QelAffineMatrix& matrix, QelTime time, int layerId, int* hint);
    void ComposeLayersAbove(QelAffineMatrix& matrix, QelTime time, int layerId, int* hint);
    void QuaternionLayersBelow(QelQuaternion& q, QelTime time, int layerId, int* hint);
    void QuaternionLayersAbove(QelQuaternion& q, QelTime time, int layerId, int* hint);
    // Writes the values into the value caches of the layer's curves (the layer made when missing);
    // returns the position after the values used.
    const double* SetValue(QelTime time, const double* values, int layerId);
    // Holds a candidate in the base node and its children; the target layer's unkeyed curves take
    // default values that give the candidate. Returns the position after the values used.
    const double* SetCandidate(QelTime time, const double* values, int layerId);
    // Writes a pending candidate into the layer's curve caches.
    void CommitCandidate(int layerId);
    // The layer's candidate values; null (neutral values written) when the layer holds none.
    double* GetCandidate(double* out, QelTime& time, int layerId);
    // Keys the candidate (or the neutral value, or the current value at the time) into the layer.
    bool KeyCandidate(int* hint, int layerId, const uint8_t* mask, bool neutral, uint32_t interpolation,
                      uint32_t tangentMode, uint32_t style, bool replaceWholeKey, QelTime time, double tolerance);
    // On the layer's curves (mask: one byte per channel, null = all), a key at each curve's cached
    // time and value (ZFCurve::InsertKeyAtCachedValue).
    void SetKeysFromCandidates(int* hint, int layerId, const uint8_t* mask, uint32_t interpolation,
                               uint32_t tangentMode, uint32_t style, bool replaceWholeKey, QelTime time,
                               double tolerance);
    // Saves the cache state of the tree and its layer chains into the snapshot (its old records
    // are replaced); RestoreState gives it back, destroying layers made meanwhile when asked.
    void SaveState(ZFCurveNodeSnapshot* snapshot) const;
    void RestoreState(const ZFCurveNodeSnapshot* snapshot, bool removeExtraLayers);

    // ---- Plotting (ZFCurveNodePlot.cpp) ---------------------------------------------------------------------
    // Plot flags.
    static constexpr uint32_t kPlotRemoveLayers = 2;
    static constexpr uint32_t kPlotClearLayers = 4;
    static constexpr uint32_t kPlotPasteIntoTarget = 8;
    static constexpr uint32_t kPlotReplaceTarget = 16;

    // Samples the blended chain (or, with a source, what the target layer must hold to reproduce
    // the source) over start..stop every period into new curves, then installs them by the flags
    // and into the destination. Called on the base node.
    void PlotLayers(const QelArray<int>* layerIds, int targetLayerId, uint32_t flags, QelTime start, QelTime stop,
                    QelTime period, ZFCurveNode* destination, ZFCurveNode* source, bool applyTimeWarp,
                    const ZFCurveNodePlotReduction* reduction);
    // On a node with empty curves: stepped keys at the source's key times within start..stop.
    void PlotConstantKeys(ZFCurveNode* source, QelTime start, QelTime stop);
    // The own curve's key count; any set by every key met, all cleared by a key whose
    // interpolation shares no bit with the mask (children and, with layers, the chain).
    int TestKeyInterpolation(uint32_t mask, bool withLayers, bool& all, bool& any) const;
    bool HasOnlyInterpolation(uint32_t mask, bool withLayers) const;
    // The next source key time after the time over the cursors; channels: the channels keyed there.
    static QelTime AdvanceKeyCursors(QelTime time, QelArray<ZFCurveNodeKeyCursor>& cursors, QelArray<int>& channels);

    // ---- Plot key reduction (ZFCurveNodePlotReduce.cpp) ---------------------------------------------------------
    // Slopes of the reduced keys from the sampled curves' finite differences at +-probe.
    static void MatchTangents(ZFCurveNode* reduced, ZFCurveNode* sampled, QelTime probe, double slopeTolerance);
    static void MatchKeySlopes(int index, ZFCurve* reduced, ZFCurve* sampled, QelTime probe, double slopeTolerance);
    // Keys inserted where the reduced curves stray from the sampled ones by more than the tolerance.
    static void RefineKeys(ZFCurveNode* reduced, ZFCurveNode* sampled, double valueTolerance, int subdivisions,
                           bool matchInserted, QelTime probe, double slopeTolerance, bool keepChannelsInStep,
                           const QelArray<ZFCurve*>* otherReduced, const QelArray<ZFCurve*>* otherSampled);
    static void RefineInterval(QelTime t0, QelTime t1, ZFCurve* reduced, ZFCurve* sampled, double valueTolerance,
                               int subdivisions, bool matchInserted, QelTime probe, double slopeTolerance,
                               bool keepChannelsInStep, const QelArray<ZFCurve*>* otherReduced,
                               const QelArray<ZFCurve*>* otherSampled);
    static void InsertReferenceKey(QelTime time, double value, ZFCurve* reduced, ZFCurve* sampled, bool matchSlopes,
                                   QelTime probe, double slopeTolerance);

    // ---- Native record (ZFCurveNodeRecordRead.cpp, ZFCurveNodeRecordWrite.cpp) -----------------------------------
    // A tree is stored as a "Channel" field whose block holds its user name, time-warp id, curve
    // record, child "Channel" fields, layer id and type, and its next layer nested as "LayerChannel".
    // Readers take an optional status that damaged curve records and layer chains report into.
    bool WriteRecord(QelNativeFile* file, bool defaultsOnly, bool shortNames, bool suppressUserNames,
                     const char* fieldName, bool writeColor, int keyVersion) const;
    // The next "Channel" record of the current block read into the parent's matching child (made
    // when missing and allowed); null when the block has no further "Channel" record.
    static ZFCurveNode* ReadChannel(QelNativeFile* file, ZFCurveNode* parent, bool defaultsOnly, bool createMissing,
                                    bool readColor, QelStatus* status = nullptr);
    static ZFCurveNode* ReadNewChannel(QelNativeFile* file, bool defaultsOnly, bool readColor,
                                       QelStatus* status = nullptr);
    // The block of the current field read into the node; true.
    static bool ReadContent(ZFCurveNode* node, QelNativeFile* file, bool defaultsOnly, bool createMissing,
                            bool readColor, QelStatus* status = nullptr);
    static ZFCurveNode* ReadLayerChannel(QelNativeFile* file, ZFCurveNode* node, bool defaultsOnly,
                                         QelStatus* status = nullptr);
    // The next "Channel" record read into an existing node (its value becomes the node's names);
    // false when there is none.
    static bool ReadChannelInto(ZFCurveNode* node, QelNativeFile* file, bool defaultsOnly, bool createMissing,
                                bool readColor, QelStatus* status = nullptr);
    static bool ReadUserName(ZFCurveNode* node, QelNativeFile* file);
    static bool ReadLayerInfo(ZFCurveNode* node, QelNativeFile* file, bool defaultsOnly, QelStatus* status = nullptr);
    // The calling thread's time-warp table of the native readers and writers (not owned; null
    // removes it): entry ids are the low 32 bits of the keys. Returns the table it replaces.
    static QelIdMap* SetTimeWarpTable(QelIdMap* table);
    static ZFCurveNode* FindTimeWarp(int id);
    static bool GetTimeWarpId(int& id, const ZFCurveNode* node);

    // ---- Rotation interpolation (ZFCurveNodeRotation.cpp) -----------------------------------------------------
    // A rotation node (children X, Y, Z by position) with a quaternion interpolation mode (1 to 4)
    // interpolates the rotation between two keys of its X curve; on a key, outside the keys, in
    // mode 0 or without three children and two X keys it evaluates channel by channel. The key
    // rotations are taken relative to the segment's first key (the reference rotation). Three
    // Euler values in the node's rotation order are written; the result points past them.
    double* EvaluateRotation(double* values, QelTime time, int* hint, bool useCache);
    // The rotations at times[0..3] (X key indices k - 1 .. k + 2 as search hints) made relative to
    // the one at times[1], which is returned as the reference; hemispheres aligned.
    void GetKeyRotations(int k, const QelTime (&times)[4], QelQuaternion (&q)[4], QelAffineMatrix& reference);
    // Mode 1: a quaternion Bezier whose control points follow X key k's interpolation and tangents
    // (d: fractional key indices of the time on the X, Y and Z curves). A key neither cubic nor
    // linear evaluates the channels one by one.
    double* InterpolateTangentRotation(double* values, QelTime time, int* hint, bool useCache, const double (&d)[3],
                                       bool hasNext, bool hasPrevious, ZFCurveNode* x, ZFCurveNode* y,
                                       ZFCurveNode* z);
    // Modes 2 (slerp), 3 (spherical Bezier from the neighbouring keys) and 4 (constant keys hold,
    // others as mode 3) at the fractional X key index d, with the segment's times t0..t3. Nothing
    // is written for an index outside the keys.
    void InterpolateSlerpRotation(double* values, double d, const QelTime (&times)[4]);
    void InterpolateCubicRotation(double* values, double d, const QelTime (&times)[4]);
    void InterpolateKeyedRotation(double* values, double d, bool hasNext, bool hasPrevious, ZFCurveNode* x);
    // The absolute control quaternions of the segment around the time by mode 1's rules (cubic,
    // linear or constant X key); false, nothing written, in mode 0 or outside a segment.
    bool GetRotationControlPoints(QelTime time, QelQuaternion (&points)[4]);

    // ---- Layer value combination (ZFCurveNodeCombine.cpp); vectors of up to four doubles ------------------------
    void CombineValues(double* result, const double* a, const double* b) const;
    void AddValues(double* result, const double* a, const double* b) const;
    void ComposeRotationValues(double* result, const double* a, const double* b) const;
    void MultiplyValues(double* result, const double* a, const double* b) const;
    void ComposeQuaternionValues(double* result, const double* a, const double* b) const;
    void InvertValue(double* result, const double* value) const;
    void AccumulateLayers(double* running, QelTime time, const QelArray<int>* layerIds, int position, int* hint);
    void SplitLayers(const QelArray<int>* layerIds, int targetLayerId, QelArray<ZFCurveNode*>& below,
                     QelArray<ZFCurveNode*>& above);
    void SolveLayerValue(double* result, const double* wanted, QelTime time, const QelArray<ZFCurveNode*>& below,
                         const QelArray<ZFCurveNode*>& above, int targetLayerId, int* hint, const double* previous);
    // Channels of a value vector: children, or 1 for a leaf with a curve (at most 4 are used).
    int GetChannelCount() const;

    // ---- Process-wide settings (ZFCurveNodeSettings.cpp) ---------------------------------------------------------
    static QelTime GetPlotPeriod();
    static void SetPlotPeriod(QelTime period);
    static int GetRotationFilterMode();
    static void SetRotationFilterMode(int mode);
    static bool GetReduceKeysAfterConversion();
    static void SetReduceKeysAfterConversion(bool on);
    static double GetUnrollPrecision();
    static void SetUnrollPrecision(double precision);
    static bool GetUnrollQualityTest();
    static void SetUnrollQualityTest(bool on);
    static bool GetReducerKeepOneKey();
    static void SetReducerKeepOneKey(bool on);
    static double GetReducerTranslationPrecision();
    static void SetReducerTranslationPrecision(double precision);
    static double GetReducerRotationPrecision();
    static void SetReducerRotationPrecision(double precision);
    static double GetReducerScalingPrecision();
    static void SetReducerScalingPrecision(double precision);
    static double GetReducerOtherPrecision();
    static void SetReducerOtherPrecision(double precision);
    static bool GetTcbLeftSlopeFromRight();
    static void SetTcbLeftSlopeFromRight(bool on);

    // ---- Filter drivers (ZFCurveNodeFilters.cpp) -------------------------------------------------------------------
    // Over the tree of node within [start, stop]: the rotation filter the rotation filter mode
    // selects (1 gimbal killer, 2 unroll, anything else none), and the constant key reducer with
    // the reducer settings. Results and filter messages are dropped.
    static void ApplyRotationFilter(ZFCurveNode* node, QelTime start, QelTime stop);
    static void ApplyConstantKeyReducer(ZFCurveNode* node, QelTime start, QelTime stop);

    // ---- Utilities (ZFCurveNodeSettings.cpp) ---------------------------------------------------------------
    static bool GetRotationBetweenDirections(const QelVector4& origin, const QelVector4& a, const QelVector4& b,
                                             QelVector4& angles);
    static void FitTcb(double& tension, double& continuity, double& bias, double leftSlope, double rightSlope,
                       const ZFCurve* curve, int keyIndex);
    static double AutoQuadraticTerm(double autoValue, double s);
    static double AutoLinearBlend(double autoValue, double first, double second);
    static double AutoBlend(double autoValue, double first, double second);        // compares first > second
    static double AutoBlendInclusive(double autoValue, double first, double second); // compares first >= second

private:
    void SetBit(uint32_t bit, bool on) { mFlags = on ? (mFlags | bit) : (mFlags & ~bit); }
    void ReleaseNameRecord();
    void DetachFromParent();
    // Values written within the levels: by Evaluate, or (layer set) by EvaluateLayer.
    int CountValues(int levels, bool layer) const;
    int EvaluateLayerInto(double* values, QelTime time, int layerId, int* hint, bool cached);
    // Reading steps of a record's block.
    void ReadLayerFields(QelNativeFile* file);
    void ReadTimeWarpId(QelNativeFile* file);
    // The layer type the node's name and type call for (older writers stored it loosely).
    void CorrectLayerType(QelNativeFile* file);
    // SetValue with the time taken as it is (already warped) when applyWarp is clear.
    const double* WriteLayerValues(QelTime time, const double* values, int layerId, bool applyWarp);
    // The total a candidate stands for, in the layer layout (quaternion X, Y, Z, W from three
    // Euler angles when euler is set): count values, the channels past the cache zero.
    int CandidateTotal(double* total, int count, const double* values, bool euler) const;
    // GetLayerContribution for a candidate: channels the cache cannot hold keep the layer's value.
    void CandidateContribution(double* out, int count, const double* values, bool euler, QelTime time, int layerId,
                               int* hint);
    // Rotation interpolation: every child evaluated by itself; the interpolated angles handed to
    // the children's evaluation caches (with use cache, layer 0 only).
    double* EvaluateRotationChannels(double* values, QelTime time, int* hint, bool useCache);
    void StoreInterpolatedRotation(const double* values, QelTime time, bool useCache);
    friend struct ZFCurveNodeWalk;

    uint16_t mQuaternionMode = 0;
    ZFCurveNodeNameRecord* mNameRecord = nullptr;
    uint32_t mFlags = kInitialFlags;
    int32_t mRefCount = 0;
    QelArray<ZFCurveNode*> mChildren;
    ZFCurve* mCurve = nullptr;
    ZFCurveNode* mTimeWarp = nullptr;
    ZFCurveNode* mNextLayer = nullptr;
    ZFCurveNode* mOwner = nullptr;
    ZFCurveNode* mSource = nullptr;
    ZFCurveNode* mReference = nullptr;
    ZFCurveNode* mParent = nullptr;
    int32_t mLayerType = 0;
    int32_t mLayerId = 0;
    int32_t mUpdateCount = 0;
    int32_t mRotationOrder = 0;
    int32_t mCacheState = kCacheInvalid;
    int32_t mCacheStatus = kCacheInvalid;
    double mCachedValues[kCacheSize] = {0, 0, 0, 0};
    QelTime mCachedTime = QelTime(QelTime::kInfinite);
    ZFCurveNodeNotifyRecord* mNotify = nullptr;
    int32_t mLockCount = 0;
};
