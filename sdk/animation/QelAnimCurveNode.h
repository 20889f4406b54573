// QelAnimCurveNode: animates one property of an object in one animation layer. Its channels are
// the child properties of its compound property "d" (one per component of the animated value),
// whose values stand where no curve is connected; each channel may hold curves as source objects,
// of which the first one is evaluated. A curve node is a source object of the property it animates
// and of its layer; child curve nodes are source objects of its root property.
// A ZFCurveNode tree mirroring the channels is built on request (curve filters, rotation
// interpolation): it borrows the cores of the connected curves and owns the curves it had to make
// for channels without one. While the node is in a scene with an evaluator, connecting it to a
// property or disconnecting it makes that evaluator forget what it knew about the property.
#pragma once

#include "sdk/core/QelArray.h"
#include "sdk/core/QelString.h"
#include "sdk/core/QelTime.h"
#include "sdk/core/QelTimeSpan.h"
#include "sdk/object/QelObject.h"

#include <cstdint>

class QelAnimCurve;
class QelAnimStack;
class ZFCurveNode;

class QelAnimCurveNode : public QelObject {
public:
    static QelClassId ClassId;

    // Transform kinds; the kind becomes the layer type of the core tree.
    static constexpr int kKindOther = 0;
    static constexpr int kKindTranslation = 1;
    static constexpr int kKindRotation = 2;
    static constexpr int kKindScaling = 3;
    static constexpr int kKindQuaternion = 4;

    static QelAnimCurveNode* Create(QelManager* manager, const char* name);
    // Connected to the container; null without container or manager.
    static QelAnimCurveNode* CreateInContainer(QelObject* container, const char* name);
    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source);
    // A node in the scene named after the property's short name, with the channels its value type
    // calls for, holding its value; not connected to the property or a layer. Null without scene
    // or for an invalid property.
    static QelAnimCurveNode* CreateTypedCurveNode(const QelProperty& property, QelScene* scene);
    // The legacy core tree such a node would build for the property (GetZFCurveNode), made without
    // a scene object: each channel's curve holds the value as its default. The caller destroys it
    // with ZFCurveNode::Destroy; null for an invalid property or when memory runs out.
    static ZFCurveNode* CreateValueTree(const QelProperty& property);
    // "Lcl Translation" -> "T", "Lcl Rotation" -> "R", "Lcl Scaling" -> "S"; other names unchanged;
    // null gives "".
    static QelString GetShortName(const char* name);

    QelClassId GetClassId() const override { return ClassId; }
    QelObject& Copy(const QelObject& other) override;
    void Construct(const QelObject* source) override;
    void ConstructProperties(bool first) override;
    void Destruct(bool recursive) override;
    bool ConnectNotify(const QelConnectEvent& event) override;
    // A written channel value changes what the animated properties evaluate to.
    bool PropertyNotify(QelPropertyNotifyType type, QelProperty& property) override;

    // From the property's data type.
    void SetTransformKind(const QelProperty& property);
    int GetTransformKind() const { return mTransformKind; }

    // Channels. A negative index means channel 0 (the count must still be above 0).
    int GetChannelsCount() const;
    QelProperty GetChannel(int index) const;
    // Null: channel 0; "": invalid.
    QelProperty GetChannel(const char* name) const;
    // 0 for a null or empty name; -1 when no channel has it.
    int GetChannelIndex(const char* name) const;
    // "" outside 0..count-1.
    QelString GetChannelName(int index) const;
    // A "Number" channel under "d" (found when it exists) set to the value; false when it cannot
    // be made or holds no number.
    bool AddChannel(const char* name, double value);
    // Destroys the channels added after the typed creation.
    void ResetChannels();
    float GetChannelValue(int index, float defaultValue) const;
    float GetChannelValue(const char* name, float defaultValue) const;
    bool SetChannelValue(int index, double value);

    // Curves per channel.
    bool ConnectToChannel(QelAnimCurve* curve, int channel, bool inFront = false);
    bool ConnectToChannel(QelAnimCurve* curve, const char* channel, bool inFront = false);
    bool DisconnectFromChannel(QelAnimCurve* curve, int channel);
    // Of the node Find(nodeName) designates, or of this node.
    int GetCurveCount(int channel, const char* nodeName = nullptr) const;
    QelAnimCurve* GetCurve(int channel, int index = 0, const char* nodeName = nullptr) const;
    // A new curve in this node's scene, connected to the channel of the node Find(nodeName)
    // designates, its default value the channel's value here. Null without such a node or channel,
    // or when this node is in no scene.
    QelAnimCurve* CreateCurve(const char* nodeName, int channel = 0);
    QelAnimCurve* CreateCurve(const char* nodeName, const char* channel);
    static void SetCurveDefaultValue(QelAnimCurve* curve, double value);

    // Hierarchy.
    QelAnimCurveNode* Find(const char* name);
    static QelAnimCurveNode* FindInTree(QelAnimCurveNode* node, const char* shortName);
    int GetChildCount() const;
    QelAnimCurveNode* GetChild(int index) const;
    bool IsComposite() const;

    // Animation queries.
    bool IsAnimated(bool recursive = false) const;
    // Widens span (which the caller starts empty) by every first curve's key interval.
    bool GetAnimationInterval(QelTimeSpan& span) const;

    // One double per channel. Does nothing for null values.
    void Evaluate(double* values, const QelTime& time);
    // False above 4.
    bool SetQuaternionInterpolation(uint16_t mode);
    uint16_t GetQuaternionInterpolation() const { return mQuaternionMode; }

    // Core tree.
    ZFCurveNode* GetZFCurveNode(bool dontCreate = false);
    // The core tree as it stands (what its builder added to it included); null until built.
    ZFCurveNode* PeekZFCurveNode() const { return mCore; }
    void ReleaseZFCurveNodeContent();
    void ReleaseZFCurveNode();
    bool SyncChannelValues();
    void ClearOwnedCurveFlag(int channel);

    // Gathering for the curve filters: every curve of every channel of the curve nodes of each
    // layer of the stack; or of the curve nodes animating the object's properties.
    static void GetAllCurves(QelAnimStack* stack, QelArray<QelAnimCurve*>& curves);
    static void GetAllCurves(QelObject* object, QelAnimStack* stack, QelArray<QelAnimCurve*>& curves);

protected:
    QelAnimCurveNode(QelManager* manager, const char* name) : QelObject(manager, name) {}
    ~QelAnimCurveNode() override = default;

private:
    // The first curve of the channel when it is a curve object; null otherwise.
    QelAnimCurve* FirstCurve(int channel) const;
    void FreeKeyIndexCache();
    // The scene's evaluator and the manager's default one forget what they knew of the property.
    void InvalidateInEvaluators(const QelProperty& property) const;
    // Drops the core tree when a channel's curves change, as it may borrow a departing core.
    void ChannelConnectionChanged(const QelConnectEvent& event);

    uint8_t mCreatedChannelCount = 0;
    QelProperty mChannelRoot; // "d"
    ZFCurveNode* mCore = nullptr;
    uint8_t* mOwnedCurves = nullptr;
    int mOwnedCurveCount = 0;
    int32_t mTransformKind = kKindOther;
    uint16_t mQuaternionMode = 0;
    int32_t* mKeyIndexCache = nullptr;
    int32_t mKeyIndexCacheCount = 0;
};
