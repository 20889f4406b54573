#include "sdk/animation/QelAnimCurveNode.h"

#include "sdk/animation/QelAnimCurveZFCurve.h"
#include "sdk/animation/QelAnimEditCount.h"
#include "sdk/animation/QelAnimEvaluator.h"
#include "sdk/animation/QelAnimLayer.h"
#include "sdk/animation/QelAnimStack.h"
#include "sdk/animation/ZFCurve.h"
#include "sdk/animation/ZFCurveNode.h"
#include "sdk/animation/ZFCurveNodeType.h"
#include "sdk/core/QelMemory.h"
#include "sdk/object/QelConnectEvent.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelPropertyPage.h"
#include "sdk/scene/QelScene.h"

#include <cstring>
#include <new>

QelClassId QelAnimCurveNode::ClassId;

namespace {

// Child curve nodes form trees; a hostile file may make a loop, so walks stop this deep.
constexpr int kAnimCurveNodeMaxDepth = 256;

// Channel names of a matrix: its sixteen cells row by row.
constexpr const char* kAnimCurveNodeMatrixChannels[16] = {"0", "1", "2", "3", "4", "5", "6", "7",
                                                           "8", "9", "A", "B", "C", "D", "E", "F"};
constexpr const char* kAnimCurveNodeVectorChannels[4] = {"X", "Y", "Z", "W"};

struct AnimCurveNodeShortName {
    const char* name;
    const char* shortName;
};

constexpr AnimCurveNodeShortName kAnimCurveNodeShortNames[] = {
    {"Lcl Translation", "T"},
    {"Lcl Rotation", "R"},
    {"Lcl Scaling", "S"},
};

bool AnimCurveNodeIsType(const QelProperty& property, QelStandardDataType type)
{
    return property.GetDataType() == QelGetStandardDataType(type);
}

// The transform a property's curve node animates, by data type or short name.
int AnimCurveNodeKindOf(const QelProperty& property, const char* shortName)
{
    if (AnimCurveNodeIsType(property, kQelDataTypeLclTranslation) || std::strcmp(shortName, "T") == 0)
        return QelAnimCurveNode::kKindTranslation;
    if (AnimCurveNodeIsType(property, kQelDataTypeLclRotation) || std::strcmp(shortName, "R") == 0)
        return QelAnimCurveNode::kKindRotation;
    if (AnimCurveNodeIsType(property, kQelDataTypeLclQuaternion)) return QelAnimCurveNode::kKindQuaternion;
    if (AnimCurveNodeIsType(property, kQelDataTypeLclScaling) || std::strcmp(shortName, "S") == 0)
        return QelAnimCurveNode::kKindScaling;
    return QelAnimCurveNode::kKindOther;
}

// The core tree's node type for a transform kind.
const ZFCurveNodeType* AnimCurveNodeCoreType(int kind)
{
    const char* typeName = "Number";
    switch (kind) {
    case QelAnimCurveNode::kKindTranslation: typeName = "Translation"; break;
    case QelAnimCurveNode::kKindRotation:
    case QelAnimCurveNode::kKindQuaternion: typeName = "Lcl Rotation"; break;
    case QelAnimCurveNode::kKindScaling: typeName = "Scaling"; break;
    default: break;
    }
    return ZFCurveNodeType::Find(typeName);
}

// The number channels a value type splits into, with their names; 0 for a type kept whole in one
// channel.
int AnimCurveNodeNumberChannels(QelValueType type, const char* const*& names)
{
    names = kAnimCurveNodeVectorChannels;
    switch (type) {
    case kQelValueVector2: return 2;
    case kQelValueVector: return 3;
    case kQelValueVector4: return 4;
    case kQelValueMatrix: names = kAnimCurveNodeMatrixChannels; return 16;
    default: return 0;
    }
}

// The core of a curve implementation object; null for anything else.
ZFCurve* AnimCurveNodeCoreOf(QelAnimCurve* curve)
{
    QelAnimCurveZFCurve* implementation = QelCast<QelAnimCurveZFCurve>(curve);
    return implementation ? implementation->GetZFCurve() : nullptr;
}

bool AnimCurveNodeIsAnimated(const QelAnimCurveNode* node, bool recursive, int depth);
void AnimCurveNodeInterval(const QelAnimCurveNode* node, QelTimeSpan& span, bool& found, int depth);

} // namespace

// ---- Creation -----------------------------------------------------------------------------------

QelAnimCurveNode* QelAnimCurveNode::Create(QelManager* manager, const char* name)
{
    return manager ? static_cast<QelAnimCurveNode*>(manager->CreateObject(ClassId, name)) : nullptr;
}

QelAnimCurveNode* QelAnimCurveNode::CreateInContainer(QelObject* container, const char* name)
{
    if (!container || !container->GetManager()) return nullptr;
    return static_cast<QelAnimCurveNode*>(container->GetManager()->CreateObject(ClassId, name, container));
}

QelObject* QelAnimCurveNode::Allocate(QelManager* manager, const char* name, const QelObject* source)
{
    void* block = QelMalloc(sizeof(QelAnimCurveNode));
    if (!block) return nullptr;
    return CompleteAllocation(new (block) QelAnimCurveNode(manager, name), source);
}

namespace {

// The short name of a property name, or the name itself when it has none; null reads as empty.
const char* AnimCurveNodeShortNameOf(const char* name)
{
    if (!name) return "";
    for (const AnimCurveNodeShortName& row : kAnimCurveNodeShortNames)
        if (std::strcmp(name, row.name) == 0) return row.shortName;
    return name;
}

} // namespace

QelString QelAnimCurveNode::GetShortName(const char* name) { return QelString(AnimCurveNodeShortNameOf(name)); }

QelAnimCurveNode* QelAnimCurveNode::CreateTypedCurveNode(const QelProperty& property, QelScene* scene)
{
    if (!scene || !property.IsValid()) return nullptr;
    // Both names are read in place: a curve node is made for every animated property of a file.
    const char* propertyName = property.GetNameAsCStr();
    const char* shortName = AnimCurveNodeShortNameOf(propertyName);
    QelAnimCurveNode* node = CreateInContainer(scene, shortName);
    if (!node) return nullptr;

    node->mTransformKind = AnimCurveNodeKindOf(property, shortName);
    const QelValueType type = property.GetDataType().GetType();
    const char* const* names = nullptr;
    const int count = AnimCurveNodeNumberChannels(type, names);
    if (count == 0) {
        // One channel of the property's own type holding a copy of its value.
        node->mCreatedChannelCount = 1;
        QelProperty channel =
            QelProperty::Create(node->mChannelRoot, property.GetDataType(), propertyName, "", true);
        channel.ModifyFlag(kQelPropertyFlagAnimatable, true);
        channel.CopyValue(property);
        return node;
    }
    double values[16] = {};
    property.Get(values, type);
    node->mCreatedChannelCount = uint8_t(count);
    // A node of this very class that nobody listens to yet is connected to nothing: the notices
    // of its first values would reach no one, and are skipped.
    const bool told = node->GetClassId() != ClassId || node->GetEmitter().HasListeners();
    const QelDataType number = QelGetStandardDataType(kQelDataTypeNumber);
    for (int i = 0; i < count; ++i) {
        if (told) {
            QelProperty channel = QelProperty::Create(node->mChannelRoot, number, names[i], "", true);
            channel.ModifyFlag(kQelPropertyFlagAnimatable, true);
            channel.Set(&values[i], kQelValueNumber, false);
            continue;
        }
        // Unheard, a new channel is made holding its value rather than a default written over.
        bool found = false;
        QelProperty channel(QelPropertyFindOrAdd(node->mChannelRoot.GetHandle(), names[i], number, true, &found,
                                                 &values[i], kQelValueNumber));
        channel.ModifyFlag(kQelPropertyFlagAnimatable, true);
        if (found) channel.GetHandle().Set(&values[i], kQelValueNumber, false);
    }
    return node;
}

ZFCurveNode* QelAnimCurveNode::CreateValueTree(const QelProperty& property)
{
    if (!property.IsValid()) return nullptr;
    const char* shortName = AnimCurveNodeShortNameOf(property.GetNameAsCStr());
    const int kind = AnimCurveNodeKindOf(property, shortName);
    ZFCurveNode* tree = ZFCurveNode::Create(shortName, AnimCurveNodeCoreType(kind), kind, 0);
    if (!tree) return nullptr;
    if (kind == kKindRotation || kind == kKindQuaternion) tree->SetQuaternionInterpolation(0);
    // Each curve belongs to the tree and goes with it.
    auto hold = [](ZFCurveNode* node, double value) {
        ZFCurve* core = ZFCurve::Create();
        if (!core) return false;
        core->SetDefaultValue(float(value));
        node->SetCurve(core, true);
        return true;
    };
    const QelValueType type = property.GetDataType().GetType();
    const char* const* names = nullptr;
    const int count = AnimCurveNodeNumberChannels(type, names);
    if (count == 0) {
        if (hold(tree, property.Get<double>())) return tree;
        ZFCurveNode::Destroy(tree);
        return nullptr;
    }
    double values[16] = {};
    property.Get(values, type);
    const ZFCurveNodeType* number = ZFCurveNodeType::Find("Number");
    for (int i = 0; i < count; ++i) {
        ZFCurveNode* child = ZFCurveNode::Create(names[i], number, 0, 0);
        if (!child || !hold(child, values[i]) || tree->Add(child) < 0) {
            ZFCurveNode::Destroy(child);
            ZFCurveNode::Destroy(tree);
            return nullptr;
        }
    }
    return tree;
}

void QelAnimCurveNode::SetTransformKind(const QelProperty& property)
{
    mTransformKind = kKindOther;
    if (AnimCurveNodeIsType(property, kQelDataTypeLclTranslation))
        mTransformKind = kKindTranslation;
    else if (AnimCurveNodeIsType(property, kQelDataTypeLclRotation))
        mTransformKind = kKindRotation;
    else if (AnimCurveNodeIsType(property, kQelDataTypeLclQuaternion))
        mTransformKind = kKindQuaternion;
    else if (AnimCurveNodeIsType(property, kQelDataTypeLclScaling))
        mTransformKind = kKindScaling;
}

// ---- Object operations ---------------------------------------------------------------------------

void QelAnimCurveNode::Construct(const QelObject* source)
{
    QelObject::Construct(source);
    mCore = nullptr;
    mOwnedCurves = nullptr;
    mOwnedCurveCount = 0;
    mTransformKind = kKindOther;
    mQuaternionMode = 0;
    mKeyIndexCache = nullptr;
    mKeyIndexCacheCount = 0;
    mCreatedChannelCount = 0;
}

void QelAnimCurveNode::ConstructProperties(bool first)
{
    QelObject::ConstructProperties(first);
    mChannelRoot = QelProperty::Create(this, QelGetStandardDataType(kQelDataTypeCompound), "d", "", true);
}

void QelAnimCurveNode::Destruct(bool recursive)
{
    FreeKeyIndexCache();
    ReleaseZFCurveNode();
    // The scene may be disconnected before the animated properties are, and could then not be
    // told: its evaluator forgets them now, while the links still stand.
    if (!IsBulkTeardown())
        for (int i = 0, n = GetRootProperty().GetDestinationPropertyCount(); i < n; ++i)
            InvalidateInEvaluators(GetRootProperty().GetDestinationProperty(i));
    QelObject::Destruct(recursive);
}

QelObject& QelAnimCurveNode::Copy(const QelObject& other)
{
    if (!CanCopyFrom(&other)) return *this;
    QelObject::Copy(other);
    const auto& node = static_cast<const QelAnimCurveNode&>(other);
    mCreatedChannelCount = node.mCreatedChannelCount;
    mChannelRoot.CopyValue(node.mChannelRoot);
    mQuaternionMode = node.mQuaternionMode;
    return *this;
}

bool QelAnimCurveNode::ConnectNotify(const QelConnectEvent& event)
{
    if ((event.kind == kQelConnectEnd || event.kind == kQelDisconnectEnd) && event.source && event.destination) {
        // A curve joined or left a channel, or the node a property or a layer.
        QelAnimCountEdit();
        const QelProperty& root = GetRootProperty();
        const QelProperty* other = nullptr;
        if (*event.source == root)
            other = event.destination;
        else if (*event.destination == root)
            other = event.source;
        if (other)
            InvalidateInEvaluators(*other);
        else
            ChannelConnectionChanged(event);
    }
    return QelObject::ConnectNotify(event);
}

bool QelAnimCurveNode::PropertyNotify(QelPropertyNotifyType type, QelProperty& property)
{
    if (type == kQelPropertyNotifySet) {
        // The properties this node animates (its root's destinations other than its layers) go
        // stale; a node nested in another curve node counts as an edit of the animation.
        const QelProperty& root = GetRootProperty();
        const int count = root.GetDestinationPropertyCount();
        for (int i = 0; i < count; ++i) {
            const QelProperty animated = root.GetDestinationProperty(i);
            const QelObject* owner = animated.GetOwner();
            if (!owner || owner->GetClassId().Is(QelAnimLayer::ClassId)) continue;
            if (owner->GetClassId().Is(ClassId)) QelAnimCountEdit();
            else QelAnimEvaluator::NotifyPropertyWritten(animated);
        }
    }
    return QelObject::PropertyNotify(type, property);
}

void QelAnimCurveNode::InvalidateInEvaluators(const QelProperty& property) const
{
    QelScene* scene = GetScene();
    QelAnimEvaluator* evaluator = scene ? scene->GetAnimationEvaluator() : nullptr;
    if (evaluator) evaluator->InvalidateProperty(property);
    // The default evaluator answers for objects in no scene and remembers curve nodes too; it
    // must not keep one that leaves.
    QelAnimEvaluator* fallback = QelAnimEvaluator::GetDefaultEvaluator(GetManager(), false);
    if (fallback && fallback != evaluator) fallback->InvalidateProperty(property);
}

void QelAnimCurveNode::ChannelConnectionChanged(const QelConnectEvent& event)
{
    // A curve joined or left one of the channels: the core tree may hold the core of a curve that
    // is about to go. It is rebuilt when next needed.
    if (!mCore || !event.destination || event.destination->GetOwner() != this) return;
    if (event.destination->GetParent() != mChannelRoot) return;
    ReleaseZFCurveNode();
}

// ---- Channels -------------------------------------------------------------------------------------

int QelAnimCurveNode::GetChannelsCount() const
{
    int count = 0;
    for (QelProperty channel = mChannelRoot.GetChild(); channel.IsValid(); channel = channel.GetSibling()) ++count;
    return count;
}

QelProperty QelAnimCurveNode::GetChannel(int index) const
{
    QelProperty channel = mChannelRoot.GetChild();
    for (int i = 0; i < index && channel.IsValid(); ++i) channel = channel.GetSibling();
    return channel;
}

QelProperty QelAnimCurveNode::GetChannel(const char* name) const
{
    if (!name) return GetChannel(0);
    if (!*name) return QelProperty();
    mChannelRoot.BeginBatchLookup();
    QelProperty channel = mChannelRoot.Find(name, true);
    mChannelRoot.EndBatchLookup();
    return channel;
}

int QelAnimCurveNode::GetChannelIndex(const char* name) const
{
    if (!name || !*name) return 0;
    int index = 0;
    for (QelProperty channel = mChannelRoot.GetChild(); channel.IsValid(); channel = channel.GetSibling(), ++index) {
        const char* channelName = channel.GetNameAsCStr();
        if (channelName && std::strcmp(channelName, name) == 0) return index;
    }
    return -1;
}

QelString QelAnimCurveNode::GetChannelName(int index) const
{
    if (index < 0 || index >= GetChannelsCount()) return QelString();
    return GetChannel(index).GetName();
}

bool QelAnimCurveNode::AddChannel(const char* name, double value)
{
    if (QelString::IsEmpty(name)) return false;
    QelProperty channel = QelProperty::Create(mChannelRoot, QelGetStandardDataType(kQelDataTypeNumber), name, "", true);
    return channel.IsValid() && channel.Set(&value, kQelValueNumber, false);
}

void QelAnimCurveNode::ResetChannels()
{
    QelProperty channel = GetChannel(int(mCreatedChannelCount));
    while (channel.IsValid()) {
        QelProperty next = channel.GetSibling();
        channel.Destroy();
        channel = next;
    }
}

float QelAnimCurveNode::GetChannelValue(int index, float defaultValue) const
{
    const QelProperty channel = GetChannel(index);
    return channel.IsValid() ? channel.Get<float>() : defaultValue;
}

float QelAnimCurveNode::GetChannelValue(const char* name, float defaultValue) const
{
    const QelProperty channel = GetChannel(name);
    return channel.IsValid() ? channel.Get<float>() : defaultValue;
}

bool QelAnimCurveNode::SetChannelValue(int index, double value)
{
    QelProperty channel = GetChannel(index);
    return channel.IsValid() && channel.Set(&value, kQelValueNumber, false);
}

// ---- Curves per channel -------------------------------------------------------------------------------

namespace {

bool AnimCurveNodeConnect(QelProperty channel, QelAnimCurve* curve, bool inFront)
{
    if (!channel.IsValid() || !curve) return false;
    if (!inFront) return channel.ConnectSourceObject(curve);
    // Everything already there is taken off and put back behind the new curve.
    QelArray<QelObject*> previous;
    for (int i = 0, n = channel.GetSourceObjectCount(); i < n; ++i)
        if (QelObject* source = channel.GetSourceObject(i)) previous.Add(source);
    for (int i = 0; i < previous.GetCount(); ++i) channel.DisconnectSourceObject(previous[i]);
    const bool connected = channel.ConnectSourceObject(curve);
    for (int i = 0; i < previous.GetCount(); ++i) channel.ConnectSourceObject(previous[i]);
    return connected;
}

} // namespace

bool QelAnimCurveNode::ConnectToChannel(QelAnimCurve* curve, int channel, bool inFront)
{
    return AnimCurveNodeConnect(GetChannel(channel), curve, inFront);
}

bool QelAnimCurveNode::ConnectToChannel(QelAnimCurve* curve, const char* channel, bool inFront)
{
    return AnimCurveNodeConnect(GetChannel(channel), curve, inFront);
}

bool QelAnimCurveNode::DisconnectFromChannel(QelAnimCurve* curve, int channel)
{
    if (!curve || channel < 0 || channel >= GetChannelsCount()) return false;
    return GetChannel(channel).DisconnectSourceObject(curve);
}

int QelAnimCurveNode::GetCurveCount(int channel, const char* nodeName) const
{
    const QelAnimCurveNode* node = const_cast<QelAnimCurveNode*>(this)->Find(nodeName);
    if (!node) node = this;
    const QelProperty property = node->GetChannel(channel);
    return property.IsValid() ? property.GetSourceObjectCount(QelAnimCurve::ClassId) : 0;
}

QelAnimCurve* QelAnimCurveNode::GetCurve(int channel, int index, const char* nodeName) const
{
    const QelAnimCurveNode* node = const_cast<QelAnimCurveNode*>(this)->Find(nodeName);
    if (!node) node = this;
    const QelProperty property = node->GetChannel(channel);
    if (!property.IsValid() || index < 0 || index >= property.GetSourceObjectCount(QelAnimCurve::ClassId))
        return nullptr;
    return static_cast<QelAnimCurve*>(property.GetSourceObject(QelAnimCurve::ClassId, index));
}

QelAnimCurve* QelAnimCurveNode::FirstCurve(int channel) const
{
    const QelProperty property = GetChannel(channel);
    if (!property.IsValid()) return nullptr;
    return QelCast<QelAnimCurve>(property.GetSourceObject(0));
}

namespace {

// One body for both channel forms (index or name), each looked up the way its overload does.
template <typename Channel>
QelAnimCurve* AnimCurveNodeCreateCurve(QelAnimCurveNode& self, const char* nodeName, Channel channel)
{
    if (QelString::IsEmpty(nodeName)) return nullptr;
    QelAnimCurveNode* node = self.Find(nodeName);
    QelScene* scene = self.GetScene();
    // Found once: the channel list is walked for each lookup, and a curve is made per channel read.
    const QelProperty property = node ? node->GetChannel(channel) : QelProperty();
    if (!property.IsValid() || !scene) return nullptr;
    QelAnimCurve* curve = QelAnimCurve::Create(scene, "");
    if (!curve) return nullptr;
    AnimCurveNodeConnect(property, curve, false);
    // The default comes from the channel the curve joins, which may be a nested node's.
    QelAnimCurveNode::SetCurveDefaultValue(curve, property.Get<float>());
    return curve;
}

} // namespace

QelAnimCurve* QelAnimCurveNode::CreateCurve(const char* nodeName, int channel)
{
    return AnimCurveNodeCreateCurve(*this, nodeName, channel);
}

QelAnimCurve* QelAnimCurveNode::CreateCurve(const char* nodeName, const char* channel)
{
    return AnimCurveNodeCreateCurve(*this, nodeName, channel);
}

void QelAnimCurveNode::SetCurveDefaultValue(QelAnimCurve* curve, double value)
{
    if (ZFCurve* core = AnimCurveNodeCoreOf(curve)) core->SetDefaultValue(float(value));
}

// ---- Hierarchy ----------------------------------------------------------------------------------------

int QelAnimCurveNode::GetChildCount() const { return GetRootProperty().GetSourceObjectCount(ClassId); }

QelAnimCurveNode* QelAnimCurveNode::GetChild(int index) const
{
    return static_cast<QelAnimCurveNode*>(GetRootProperty().GetSourceObject(ClassId, index));
}

QelAnimCurveNode* QelAnimCurveNode::Find(const char* name)
{
    // Short names are compared in place: every curve a reader makes asks first.
    const char* shortName = AnimCurveNodeShortNameOf(name);
    if (!*shortName) return nullptr;
    const char* own = GetName();
    if (!own || std::strncmp(shortName, own, std::strlen(own)) == 0) return this;
    return FindInTree(this, shortName);
}

QelAnimCurveNode* QelAnimCurveNode::FindInTree(QelAnimCurveNode* node, const char* shortName)
{
    if (!node) return nullptr;
    const char* wanted = AnimCurveNodeShortNameOf(shortName);
    struct Pending {
        QelAnimCurveNode* node;
        int depth;
    };
    QelArray<Pending> pending;
    if (pending.Add({node, 0}) < 0) return nullptr;
    while (pending.GetCount() > 0) {
        const Pending top = pending[pending.GetCount() - 1];
        pending.RemoveAt(pending.GetCount() - 1);
        if (std::strcmp(AnimCurveNodeShortNameOf(top.node->GetName()), wanted) == 0) return top.node;
        if (top.depth >= kAnimCurveNodeMaxDepth) continue;
        // Pushed last child first, so that children are visited in connection order.
        for (int i = top.node->GetChildCount() - 1; i >= 0; --i)
            if (QelAnimCurveNode* child = top.node->GetChild(i)) pending.Add({child, top.depth + 1});
    }
    return nullptr;
}

bool QelAnimCurveNode::IsComposite() const
{
    return GetChildCount() > 0 && GetRootProperty().GetSourceObjectCount(QelAnimCurve::ClassId) == 0 &&
           GetChannelsCount() == 0;
}

// ---- Animation queries ------------------------------------------------------------------------------

namespace {

bool AnimCurveNodeIsAnimated(const QelAnimCurveNode* node, bool recursive, int depth)
{
    if (!recursive && node->IsComposite()) return false;
    if (recursive && depth < kAnimCurveNodeMaxDepth) {
        for (int i = 0, n = node->GetChildCount(); i < n; ++i) {
            const QelAnimCurveNode* child = node->GetChild(i);
            if (child && AnimCurveNodeIsAnimated(child, true, depth + 1)) return true;
        }
    }
    for (int i = 0, n = node->GetChannelsCount(); i < n; ++i) {
        const QelAnimCurve* curve = QelCast<QelAnimCurve>(node->GetChannel(i).GetSourceObject(0));
        if (curve && curve->KeyGetCount() > 0) return true;
    }
    return false;
}

void AnimCurveNodeInterval(const QelAnimCurveNode* node, QelTimeSpan& span, bool& found, int depth)
{
    if (depth < kAnimCurveNodeMaxDepth)
        for (int i = 0, n = node->GetChildCount(); i < n; ++i)
            if (const QelAnimCurveNode* child = node->GetChild(i)) AnimCurveNodeInterval(child, span, found, depth + 1);
    for (int i = 0, n = node->GetChannelsCount(); i < n; ++i) {
        const QelAnimCurve* curve = QelCast<QelAnimCurve>(node->GetChannel(i).GetSourceObject(0));
        QelTime start(0), stop(0);
        if (!curve || !curve->GetTimeInterval(start, stop)) continue;
        span.Combine(QelTimeSpan(start, stop), 1);
        found = true;
    }
}

} // namespace

bool QelAnimCurveNode::IsAnimated(bool recursive) const { return AnimCurveNodeIsAnimated(this, recursive, 0); }

bool QelAnimCurveNode::GetAnimationInterval(QelTimeSpan& span) const
{
    bool found = false;
    AnimCurveNodeInterval(this, span, found, 0);
    return found;
}

// ---- Evaluation --------------------------------------------------------------------------------------

void QelAnimCurveNode::FreeKeyIndexCache()
{
    QelFree(mKeyIndexCache);
    mKeyIndexCache = nullptr;
    mKeyIndexCacheCount = 0;
}

void QelAnimCurveNode::Evaluate(double* values, const QelTime& time)
{
    if (!values) return;
    const int count = GetChannelsCount();
    if (!mKeyIndexCache && count > 0) {
        mKeyIndexCache = static_cast<int32_t*>(QelCalloc(size_t(count), sizeof(int32_t)));
        mKeyIndexCacheCount = mKeyIndexCache ? count : 0;
    }
    if (mQuaternionMode != 0) {
        if (!mCore) GetZFCurveNode(false);
        if (mCore) {
            // The tree may write more values than there are channels (three angles for a rotation
            // evaluated through one curve): it writes into room of its own and the channels get
            // their share.
            const int written = mCore->GetValueCount();
            double scratch[64];
            if (written <= count) {
                mCore->Evaluate(values, time, nullptr, true);
                return;
            }
            if (written <= int(sizeof scratch / sizeof scratch[0])) {
                mCore->Evaluate(scratch, time, nullptr, true);
                for (int i = 0; i < count; ++i) values[i] = scratch[i];
                return;
            }
        }
    }
    int i = 0;
    for (QelProperty channel = mChannelRoot.GetChild(); channel.IsValid(); channel = channel.GetSibling(), ++i) {
        const QelAnimCurve* curve = QelCast<QelAnimCurve>(channel.GetSourceObject(0));
        if (curve)
            values[i] = double(curve->Evaluate(time, i < mKeyIndexCacheCount ? &mKeyIndexCache[i] : nullptr));
        else
            values[i] = channel.Get<double>();
    }
}

bool QelAnimCurveNode::SetQuaternionInterpolation(uint16_t mode)
{
    if (mode > 4) return false;
    mQuaternionMode = mode;
    if (mCore) mCore->SetQuaternionInterpolation(mode);
    return true;
}

// ---- Core tree -------------------------------------------------------------------------------------------

ZFCurveNode* QelAnimCurveNode::GetZFCurveNode(bool dontCreate)
{
    if (!mCore && !dontCreate) {
        mCore = ZFCurveNode::Create(GetName(), AnimCurveNodeCoreType(mTransformKind), mTransformKind, 0);
        if (mCore && (mTransformKind == kKindRotation || mTransformKind == kKindQuaternion))
            mCore->SetQuaternionInterpolation(mQuaternionMode);
    }
    ReleaseZFCurveNodeContent();
    if (!mCore) return nullptr;

    const int count = GetChannelsCount();
    if (count > 0) {
        mOwnedCurves = static_cast<uint8_t*>(QelCalloc(size_t(count), 1));
        mOwnedCurveCount = mOwnedCurves ? count : 0;
    }
    // The channel's curve core, or a new one this node owns; the channel's value is its default.
    auto curveFor = [this](int i) -> ZFCurve* {
        ZFCurve* core = AnimCurveNodeCoreOf(FirstCurve(i));
        if (!core) {
            core = ZFCurve::Create();
            if (core && i < mOwnedCurveCount) mOwnedCurves[i] = 1;
            // Without a flag to record it the new core could not be freed as ours: leave it out.
            if (core && i >= mOwnedCurveCount) {
                ZFCurve::Destroy(core);
                core = nullptr;
            }
        }
        if (core) core->SetDefaultValue(float(GetChannel(i).Get<double>()));
        return core;
    };
    if (count == 1) {
        mCore->SetCurve(curveFor(0), false);
        return mCore;
    }
    const ZFCurveNodeType* number = ZFCurveNodeType::Find("Number");
    for (int i = 0; i < count; ++i) {
        const QelString name = GetChannel(i).GetName();
        ZFCurveNode* child = ZFCurveNode::Create(name.Buffer(), number, 0, 0);
        if (!child) break;
        child->SetCurve(curveFor(i), false);
        if (mCore->Add(child) < 0) {
            // Not in the tree: a curve made for it goes with it, a borrowed one stays.
            if (i < mOwnedCurveCount && mOwnedCurves[i] == 0) child->SetCurve(nullptr, false);
            if (i < mOwnedCurveCount) mOwnedCurves[i] = 0;
            ZFCurveNode::Destroy(child);
            break;
        }
    }
    return mCore;
}

void QelAnimCurveNode::ReleaseZFCurveNodeContent()
{
    if (!mCore) return;
    // A curve goes with the tree only when this node made it; every other one is borrowed from a
    // curve object (also when the channel has gone or was added since the tree was built).
    auto owned = [this](int i, const ZFCurve* curve) {
        if (!curve || i >= mOwnedCurveCount || !mOwnedCurves[i]) return false;
        for (int c = 0, n = GetChannelsCount(); c < n; ++c)
            if (AnimCurveNodeCoreOf(FirstCurve(c)) == curve) return false;
        return true;
    };
    const int children = mCore->GetCount();
    if (children > 0) {
        for (int i = 0; i < children; ++i) {
            ZFCurveNode* child = mCore->Get(i);
            if (child && !owned(i, child->GetCurve())) child->SetCurve(nullptr, false);
        }
    } else if (!owned(0, mCore->GetCurve())) {
        mCore->SetCurve(nullptr, false);
    }
    QelFree(mOwnedCurves);
    mOwnedCurves = nullptr;
    mOwnedCurveCount = 0;
    if (mCore->GetTimeWarp()) mCore->SetTimeWarp(nullptr);
    mCore->Clear();
}

void QelAnimCurveNode::ReleaseZFCurveNode()
{
    if (!mCore) return;
    ReleaseZFCurveNodeContent();
    ZFCurveNode::Destroy(mCore);
    mCore = nullptr;
}

bool QelAnimCurveNode::SyncChannelValues()
{
    for (int j = 0, n = GetChannelsCount(); j < n; ++j) {
        if (const ZFCurve* core = AnimCurveNodeCoreOf(FirstCurve(j))) {
            SetChannelValue(j, double(core->GetDefaultValue()));
            continue;
        }
        const ZFCurveNode* child = mCore && j < mCore->GetCount() ? mCore->Get(j) : nullptr;
        if (child && child->GetCurve()) SetChannelValue(j, double(child->GetCurve()->GetDefaultValue()));
    }
    return false;
}

void QelAnimCurveNode::ClearOwnedCurveFlag(int channel)
{
    if (mOwnedCurves && channel >= 0 && channel < mOwnedCurveCount) mOwnedCurves[channel] = 0;
}

// ---- Gathering ---------------------------------------------------------------------------------------------

namespace {

void AnimCurveNodeAppendCurves(const QelAnimCurveNode* node, QelArray<QelAnimCurve*>& curves)
{
    for (int c = 0, n = node->GetChannelsCount(); c < n; ++c) {
        const QelProperty channel = node->GetChannel(c);
        for (int k = 0, m = channel.GetSourceObjectCount(QelAnimCurve::ClassId); k < m; ++k)
            if (auto* curve = static_cast<QelAnimCurve*>(channel.GetSourceObject(QelAnimCurve::ClassId, k)))
                curves.Add(curve);
    }
}

} // namespace

void QelAnimCurveNode::GetAllCurves(QelAnimStack* stack, QelArray<QelAnimCurve*>& curves)
{
    if (!stack) return;
    curves.Clear();
    for (int l = 0, layers = stack->GetLayerCount(); l < layers; ++l) {
        const QelAnimLayer* layer = stack->GetLayer(l);
        if (!layer) continue;
        const QelProperty& members = layer->GetRootProperty();
        for (int i = 0, n = members.GetSourceObjectCount(ClassId); i < n; ++i)
            if (auto* node = static_cast<QelAnimCurveNode*>(members.GetSourceObject(ClassId, i)))
                AnimCurveNodeAppendCurves(node, curves);
    }
}

void QelAnimCurveNode::GetAllCurves(QelObject* object, QelAnimStack* stack, QelArray<QelAnimCurve*>& curves)
{
    if (!object || !stack) return;
    curves.Clear();
    const QelProperty& root = object->GetRootProperty();
    root.BeginBatchLookup();
    for (int l = 0, layers = stack->GetLayerCount(); l < layers; ++l) {
        QelAnimLayer* layer = stack->GetLayer(l);
        if (!layer) continue;
        for (QelProperty property = object->GetFirstProperty(); property.IsValid();
             property = object->GetNextProperty(property))
            if (const QelAnimCurveNode* node = property.GetCurveNode(layer, false))
                AnimCurveNodeAppendCurves(node, curves);
    }
    root.EndBatchLookup();
}
