// QelNativeReader6: the takes section. Each selected take becomes (or refills) an animation stack
// named after it: the legacy channels of its object records turn into curve nodes and curves of
// the stack's layers, its time warps into the scene's time-warp set of the take, and the stack is
// shifted to the take's import offset. A take may live in a separate take file beside the scene.
#include "sdk/formats/native/QelNativeReader6.h"

#include "sdk/animation/QelAnimCurve.h"
#include "sdk/animation/QelAnimCurveFilterResample.h"
#include "sdk/animation/QelAnimCurveNode.h"
#include "sdk/animation/QelAnimCurveZFCurve.h"
#include "sdk/animation/QelAnimLayer.h"
#include "sdk/animation/QelAnimStack.h"
#include "sdk/animation/ZFCurve.h"
#include "sdk/animation/ZFCurveNode.h"
#include "sdk/core/QelIdMap.h"
#include "sdk/core/QelMemory.h"
#include "sdk/core/QelTimeSpan.h"
#include "sdk/formats/native/QelCurveHandle.h"
#include "sdk/formats/native/QelLegacyAnim.h"
#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/formats/native/QelNativeReader6Impl.h"
#include "sdk/object/QelDocumentInfo.h"
#include "sdk/object/QelTakeInfo.h"
#include "sdk/object/QelThumbnail.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelNodeAttribute.h"
#include "sdk/scene/QelScene.h"

#include <algorithm>
#include <cstring>

namespace {

// The object record words looked for first, in this order.
constexpr const char* kRecord6Words[] = {"Model",    "Shader", "Renderer",   "Texture",   "Material",  "Constraint",
                                        "Video",    "Device", "Instrument", "Set",       "Story Take", "GenericObject"};

// Records naming one of these reach objects of any class; the others reach nodes only.
constexpr const char* kAnyClass6Prefixes[] = {"Constraint::", "GenericNode::", "Texture::", "Material::"};

} // namespace

QelTakeTimeWarps::~QelTakeTimeWarps()
{
    // Channels warped by one hold it too: each warp goes with its last use.
    for (int i = 0; i < timeWarps.GetCount(); ++i) ZFCurveNode::Release(static_cast<ZFCurveNode*>(timeWarps.GetAt(i)));
}

bool QelNativeReader6::ReadTakes(QelDocument* document)
{
    QelScene* scene = QelCast<QelScene>(document);
    if (!scene) return true;
    QelNativeFile& file = *GetFile();
    bool result = true;
    if (file.BeginReadField("Takes")) {
        if (file.BeginReadBlock()) {
            while (file.BeginReadField("Take")) {
                const QelString name = file.ReadString();
                QelTakeInfo* take = mImpl->FindTakeInfo(name);
                if (take && take->mSelected && file.BeginReadBlock()) {
                    if (ReadTake(scene, take))
                        scene->SetTakeInfo(*take);
                    else
                        result = false;
                    file.EndReadBlock();
                }
                file.EndReadField();
            }
            file.EndReadBlock();
        }
        file.EndReadField();
    }
    const QelString current = mImpl->GetStringOption(QelNativeReader6Options::kCurrentTake);
    if (!current.IsEmpty() && scene->GetTakeInfo(current)) {
        QelProperty active = scene->FindProperty("ActiveAnimStackName");
        if (active.IsValid()) active.Set(current);
    }
    return result;
}

bool QelNativeReader6::ReadTake(QelScene* scene, QelTakeInfo* take)
{
    QelAnimStack* stack = nullptr;
    const QelProperty& members = scene->GetRootProperty();
    for (int i = 0; i < members.GetSourceObjectCount(QelAnimStack::ClassId) && !stack; ++i) {
        auto* candidate = static_cast<QelAnimStack*>(members.GetSourceObject(QelAnimStack::ClassId, i));
        if (candidate && take->mName == candidate->GetName()) stack = candidate;
    }
    if (!stack) stack = QelAnimStack::CreateInContainer(scene, take->mName);
    if (!stack) return false;
    stack->Reset(take);
    mImpl->currentAnimLayer = stack->GetLayer(0);
    if (!mImpl->currentAnimLayer) {
        mImpl->currentAnimLayer = QelAnimLayer::CreateInContainer(scene, "Layer0");
        if (mImpl->currentAnimLayer) stack->AddMember(mImpl->currentAnimLayer);
    }

    QelNativeFile& file = *GetFile();
    if (file.BeginReadField("FileName")) {
        const QelString path = file.GetFullPath(file.ReadString());
        file.EndReadField();
        // A take file is a file named inside this one: it is read only when it is a regular file.
        QelNativeFile takeFile(mStatus);
        const bool regular = QelNativeReader6Impl::IsRegularFile(path);
        if (regular && takeFile.ProjectOpen(path, this, false, true, nullptr)) {
            ReadTakeContent(&takeFile, scene, stack, take);
            takeFile.CloseProject();
        } else if (file.IsVersion2000OrLater()) {
            ReadTakeContent(&file, scene, stack, take);
        } else {
            if (mStatus) mStatus->SetCode(kQelStatusFailure, "Unable to open file %s", path.Buffer());
            return false;
        }
    } else {
        ReadTakeContent(&file, scene, stack, take);
    }
    ApplyTakeOffset(scene, stack, take->mOffsetKind, take->mOffsetTime);
    return true;
}

bool QelNativeReader6::ReadTakeContent(QelNativeFile* file, QelScene* scene, QelAnimStack* stack, QelTakeInfo* take)
{
    if (file->BeginReadField("LayerNames")) {
        if (file->BeginReadBlock()) {
            file->ReadIntField("Version", 100);
            while (file->BeginReadField("LN")) {
                const int id = file->ReadInt();
                const QelString name = file->ReadString();
                take->AddLayer(name, id);
                file->EndReadField();
            }
            take->mCurrentLayer = file->ReadIntField("CurrentLayer", -1);
            file->EndReadBlock();
        }
        file->EndReadField();
    }

    QelTakeTimeWarps state;
    state.timeWarpSet = scene->AddTakeTimeWarpSet(take->mName);
    ReadTimeWarps(file, scene, state);

    // The scene's information takes the main file's take thumbnail when it has none.
    QelDocumentInfo* info = scene->GetDocumentInfo();
    if (info && !info->GetSceneThumbnail()) {
        if (QelThumbnail* thumbnail = ReadThumbnail()) info->SetSceneThumbnail(thumbnail);
    }

    const QelTimeWarpScope scope(&state.timeWarps);
    mImpl->timeWarps = &state.timeWarps;
    mImpl->timeWarpSet = state.timeWarpSet;
    const bool merge = mImpl->GetBoolOption(QelNativeReader6Options::kMergeLayers, false);
    // All records of one word are read before the next word: first the usual words, then the file
    // type of every registered class.
    auto readRecords = [&](const char* word) {
        if (!word || !*word) return;
        while (file->BeginReadField(word)) {
            const QelString fullName = file->ReadString();
            bool anyClass = false;
            for (const char* prefix : kAnyClass6Prefixes)
                if (std::strstr(fullName.Buffer(), prefix)) anyClass = true;
            QelObject* object = FindObject(fullName);
            if (!anyClass && !QelCast<QelNode>(object)) object = nullptr;
            if (object && file->BeginReadBlock()) {
                ReadChannels(file, object, stack, false);
                if (merge) QelLegacyAnim::MergeLayers(object, mImpl->currentAnimLayer);
                file->EndReadBlock();
            }
            file->EndReadField();
        }
    };
    for (const char* word : kRecord6Words) readRecords(word);
    for (QelClassId id = QelManager::GetNextClass(QelClassId()); id.IsValid(); id = QelManager::GetNextClass(id))
        readRecords(id.GetFileTypeName(false));
    mImpl->timeWarps = nullptr;
    mImpl->timeWarpSet = nullptr;
    return true;
}

void QelNativeReader6::ReadTimeWarps(QelNativeFile* file, QelScene* scene, QelTakeTimeWarps& state)
{
    if (file->BeginReadField("TimeWarps")) {
        if (file->BeginReadBlock()) {
            file->ReadIntField("Version", 100);
            while (file->BeginReadField("TW")) {
                const int id = file->ReadInt();
                if (file->BeginReadBlock()) {
                    ZFCurveNode* channel = ZFCurveNode::ReadNewChannel(file, false, true, mStatus);
                    if (channel && (state.timeWarps.Find(uint64_t(uint32_t(id))) ||
                                    !state.timeWarps.Add(uint64_t(uint32_t(id)), channel))) {
                        ZFCurveNode::Destroy(channel);
                        channel = nullptr;
                    }
                    if (channel) channel->AddReference();
                    if (channel && state.timeWarpSet) {
                        QelAnimCurveZFCurve* curve = QelAnimCurveZFCurve::Create(scene, channel->GetName());
                        if (curve) {
                            QelCurveHandle::FromCurve(channel->GetCurve()).CopyTo(curve);
                            state.timeWarpSet->Add(uint64_t(uint32_t(id)), curve);
                        }
                    }
                    file->EndReadBlock();
                }
                file->EndReadField();
            }
            file->EndReadBlock();
        }
        file->EndReadField();
    }
}

void QelNativeReader6::ReadChannels(QelNativeFile* file, QelObject* object, QelAnimStack* stack, bool inTransform)
{
    const QelProperty& root = object->GetRootProperty();
    root.BeginBatchLookup();
    while (file->BeginReadField("Channel")) {
        const QelString name = file->ReadString();
        // One transform level: a "Transform" inside one names a property like any other channel.
        if (name == "Transform" && !inTransform) {
            if (file->BeginReadBlock()) {
                ReadChannels(file, object, stack, true);
                file->EndReadBlock();
            }
        } else {
            const char* propertyName = name.Buffer();
            if (inTransform) {
                if (name == "T") propertyName = "Lcl Translation";
                else if (name == "R") propertyName = "Lcl Rotation";
                else if (name == "S") propertyName = "Lcl Scaling";
            }
            QelProperty property = object->FindProperty(propertyName);
            if (!property.IsValid()) {
                QelNode* node = QelCast<QelNode>(object);
                QelNodeAttribute* attribute = node ? node->GetNodeAttribute() : nullptr;
                if (attribute) property = attribute->FindProperty(propertyName);
            }
            if (property.IsValid()) FillCurveNodes(file, property, stack);
        }
        file->EndReadField();
    }
    root.EndBatchLookup();
}

void QelNativeReader6::FillCurveNodes(QelNativeFile* file, QelProperty& property, QelAnimStack* stack)
{
    QelAnimLayer* base = stack->GetLayer(0);
    QelAnimCurveNode* curveNode = base ? property.GetCurveNode(base, true) : nullptr;
    if (!curveNode || curveNode->GetChannelsCount() <= 0) return;
    const int count = curveNode->GetChannelsCount();

    // A legacy channel shaped like the curve node: one child per channel of more than one.
    ZFCurveNode* channel = ZFCurveNode::Create(property.GetName(), nullptr, ZFCurveNode::kLayerNone, 0);
    if (!channel) return;
    if (count > 1)
        for (int i = 0; i < count; ++i) channel->GetOrAddChild(curveNode->GetChannelName(i), false);
    ZFCurveNode::ReadContent(channel, file, false, true, true, mStatus);
    ConvertLegacyChannel(channel, count, curveNode);

    // Layers 1, 2, ... of the channel fill the stack's layers of the same index.
    QelScene* scene = property.GetOwner() ? property.GetOwner()->GetScene() : nullptr;
    for (int a = 1;; ++a) {
        ZFCurveNode* layerChannel = channel->IsLayered() ? channel->FindLayerInChain(a) : nullptr;
        if (!layerChannel) break;
        QelAnimLayer* layer = stack->GetLayer(a);
        if (!layer && scene) {
            QelString layerName("Layer");
            layerName += a;
            layer = QelAnimLayer::CreateInContainer(scene, layerName);
            if (layer) stack->AddMember(layer);
        }
        QelAnimCurveNode* layerNode = layer ? property.GetCurveNode(layer, true) : nullptr;
        if (!layerNode) break;
        ConvertLegacyChannel(layerChannel, layerNode->GetChannelsCount(), layerNode);
    }
    ZFCurveNode::Destroy(channel);
}

void QelNativeReader6::ConvertLegacyChannel(ZFCurveNode* channel, int count, QelAnimCurveNode* curveNode)
{
    if (!channel || !curveNode) return;
    if (count != 1) count = std::min(count, channel->GetCount());

    // A warped channel: the take's warp curve drives the curve node.
    if (mImpl->timeWarpSet && channel->GetTimeWarp()) {
        int id = 0;
        if (ZFCurveNode::GetTimeWarpId(id, channel->GetTimeWarp())) {
            auto* warp = static_cast<QelObject*>(mImpl->timeWarpSet->Find(uint64_t(uint32_t(id))));
            QelProperty root = curveNode->GetRootProperty();
            if (warp && !root.IsConnectedSourceObject(warp)) root.ConnectSourceObject(warp);
        }
    }

    for (int i = 0; i < count; ++i) {
        ZFCurve* legacy = count == 1 ? channel->GetCurve() : (channel->Get(i) ? channel->Get(i)->GetCurve() : nullptr);
        if (!legacy) continue;
        curveNode->SetChannelValue(i, double(legacy->GetDefaultValue()));
        if (legacy->GetKeyCount() <= 0) continue;
        QelAnimCurve* curve = curveNode->GetCurve(i);
        if (!curve) curve = curveNode->CreateCurve(curveNode->GetName(), i);
        QelAnimCurveZFCurve* target = QelCast<QelAnimCurveZFCurve>(curve);
        if (target) QelCurveHandle::FromCurve(legacy).CopyTo(target);
    }
}

bool QelNativeReader6::ApplyTakeOffset(QelScene* scene, QelAnimStack* stack, int offsetType, QelTime importOffset)
{
    QelTime offset = importOffset;
    if (offsetType != 1) {
        QelTime earliest(QelTime::kInfinite);
        bool animated = false;
        const QelProperty& members = scene->GetRootProperty();
        for (int i = 0; i < members.GetSourceObjectCount(QelNode::ClassId); ++i) {
            auto* node = static_cast<QelNode*>(members.GetSourceObject(QelNode::ClassId, i));
            QelTimeSpan span;
            if (!node || !node->GetAnimationInterval(span, stack, 0)) continue;
            if (span.GetStart() < earliest) earliest = span.GetStart();
            animated = true;
        }
        // Without animated nodes there is no start to move: no shift, rather than one by the
        // distance to the end of time.
        offset = animated ? importOffset - earliest : QelTime(0);
    }
    if (offset == QelTime(0)) return true;
    QelAnimCurveFilterTSS filter;
    filter.SetShift(offset);
    const QelProperty& members = scene->GetRootProperty();
    for (int i = 0; i < members.GetSourceObjectCount(QelNode::ClassId); ++i) {
        auto* node = static_cast<QelNode*>(members.GetSourceObject(QelNode::ClassId, i));
        if (node) filter.ApplyToObject(node, stack);
    }
    const QelTimeSpan local = stack->GetLocalTimeSpan();
    stack->SetLocalTimeSpan(QelTimeSpan(local.GetStart() + offset, local.GetStop() + offset));
    return true;
}
