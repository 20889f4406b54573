// QelCurveNodeHandle: one node of the legacy animation layout (a ZFCurveNode tree with its
// channels, layers and time warp), as the older native readers and writers and the exporters that
// convert between the layout and the current animation objects handle it. It owns nothing: a
// node lives by its own use count and goes with Destroy. An empty handle answers null, 0 or
// nothing.
#pragma once

class QelAnimCurveNode;
class QelIdMap;
class QelNativeFile;
class QelObject;
class QelStatus;
class ZFCurve;
class ZFCurveNode;

class QelCurveNodeHandle {
public:
    QelCurveNodeHandle() = default;
    explicit QelCurveNodeHandle(ZFCurveNode* node) : mNode(node) {}

    void Set(ZFCurveNode* node) { mNode = node; }
    void Clear() { mNode = nullptr; }
    ZFCurveNode* Get() const { return mNode; }
    bool IsEmpty() const { return mNode == nullptr; }

    const char* GetName() const;
    QelCurveNodeHandle GetTimeWarp() const;
    // The node of the layer chain with that id (any id means the base on an unlayered node).
    QelCurveNodeHandle GetLayer(int layerId) const;
    int GetChildCount() const;
    QelCurveNodeHandle GetChild(int index) const;
    QelCurveNodeHandle FindChild(const char* name) const;
    // Channel i's curve, or the node's own for -1; null outside the channels.
    ZFCurve* GetChannelCurve(int index) const;
    // Replaces (destroying) channel i's curve, or the node's own for -1; nothing outside them.
    void SetChannelCurve(ZFCurve* curve, int index);

    // A new node with the name and no data type.
    static QelCurveNodeHandle Create(const char* name);
    // A new node from the current field of the file: its first value names it, its block holds the
    // record (the curve-node record reader).
    static QelCurveNodeHandle ReadNew(QelNativeFile* file, QelStatus* status = nullptr);
    // The held node's record from the current field's block; createMissing makes channels the
    // record has and the node lacks.
    bool ReadInto(QelNativeFile* file, bool createMissing, QelStatus* status = nullptr);
    // The held node as a "Channel" record as the older writers store it (short names, no user
    // names, colours), with the key form 4005, or 4004 for files flagged for the older form.
    bool Write(QelNativeFile* file, bool olderKeyForm) const;
    bool WriteAsChannel(QelNativeFile* file) const;
    // The same record holding the curves' default values only.
    bool WriteValues(QelNativeFile* file, bool olderKeyForm) const;

    // The core tree a curve node builds of its channels; empty for a null curve node.
    static QelCurveNodeHandle FromCurveNode(QelAnimCurveNode* curveNode);
    static void ReleaseCurveNode(QelAnimCurveNode* curveNode);
    // Destroys the node; a node without channels keeps its curve alive (it may belong to a curve
    // object). The handle ends empty.
    void Destroy();

    // A time-warp node over the core of a QelAnimCurveZFCurve, named after it (or the name when
    // the object's is empty), holding one use for its creator; empty for any other object.
    static QelCurveNodeHandle CreateTimeWarp(QelObject* curve, const char* name);
    // The time warp of the held node from the curve node's time-warp curve: the curve's number in
    // its scene's table for the curve node's stack, looked up in the set.
    void ApplyTimeWarp(QelAnimCurveNode* curveNode, QelIdMap* timeWarpSet);

private:
    ZFCurveNode* mNode = nullptr;
};

// The time warps of the take being read or written, for the channel records' "TimeWarpID": the
// table is the calling thread's while the scope lives, and the one held before comes back after.
class QelTimeWarpScope {
public:
    explicit QelTimeWarpScope(QelIdMap* table);
    ~QelTimeWarpScope();
    QelTimeWarpScope(const QelTimeWarpScope&) = delete;
    QelTimeWarpScope& operator=(const QelTimeWarpScope&) = delete;

private:
    QelIdMap* mPrevious;
};
