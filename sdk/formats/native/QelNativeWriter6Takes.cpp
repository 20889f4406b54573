// The takes section of version-6 files: one "Take" per selected animation stack with its spans,
// time warps and thumbnail, then the animated channels of nodes (with the attributes they hold),
// generic nodes, textures, materials and constraints as legacy channel trees in key layout 4005.
#include "sdk/animation/QelAnimCurve.h"
#include "sdk/animation/QelAnimCurveNode.h"
#include "sdk/animation/QelAnimCurveZFCurve.h"
#include "sdk/animation/QelAnimLayer.h"
#include "sdk/animation/QelAnimStack.h"
#include "sdk/core/QelMemory.h"
#include "sdk/animation/ZFCurveNode.h"
#include "sdk/animation/ZFCurveNodeType.h"
#include "sdk/geometry/QelGeometry.h"
#include "sdk/formats/native/QelCurveNodeHandle.h"
#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/formats/native/QelNativeSceneRecords.h"
#include "sdk/formats/native/QelNativeWriter6.h"
#include "sdk/object/QelDocumentInfo.h"
#include "sdk/object/QelGenericNode.h"
#include "sdk/object/QelTakeInfo.h"
#include "sdk/rigging/QelBlendShape.h"
#include "sdk/rigging/QelConstraint.h"
#include "sdk/rigging/QelShape.h"
#include "sdk/scene/QelCameraSwitcher.h"
#include "sdk/scene/QelGlobalCameraSettings.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"
#include "sdk/shading/QelSurfaceMaterial.h"
#include "sdk/shading/QelTexture.h"

namespace {

constexpr const char* kDashes = "----------------------------------------------------";

// The legacy channel tree of a curve node, released when the scope ends.
class ChannelTree {
public:
    explicit ChannelTree(QelAnimCurveNode* curveNode)
        : mCurveNode(curveNode), mHandle(QelCurveNodeHandle::FromCurveNode(curveNode))
    {
    }
    ~ChannelTree() { QelCurveNodeHandle::ReleaseCurveNode(mCurveNode); }
    ChannelTree(const ChannelTree&) = delete;
    ChannelTree& operator=(const ChannelTree&) = delete;

    bool Write(QelNativeFile& file, QelIdMap& timeWarps)
    {
        if (mHandle.IsEmpty()) return false;
        mHandle.ApplyTimeWarp(mCurveNode, &timeWarps);
        return mHandle.Write(&file, false);
    }
    bool IsEmpty() const { return mHandle.IsEmpty(); }

private:
    QelAnimCurveNode* mCurveNode;
    QelCurveNodeHandle mHandle;
};

} // namespace

bool QelNativeWriter6::HasAnimation(QelObject* object, QelAnimLayer* layer)
{
    if (!object || !layer) return false;
    bool found = false;
    const QelProperty& root = object->GetRootProperty();
    root.BeginBatchLookup();
    for (QelProperty p = object->GetFirstProperty(); p.IsValid() && !found; p = object->GetNextProperty(p)) {
        QelAnimCurveNode* node = p.GetCurveNode(layer, false);
        for (int c = 0; node && c < node->GetChannelsCount() && !found; ++c) {
            QelAnimCurve* curve = node->GetCurve(c, 0);
            found = curve && curve->KeyGetCount() > 0;
        }
    }
    root.EndBatchLookup();
    return found;
}

bool QelNativeWriter6::WriteObjectChannels(QelObject* object, QelAnimLayer* layer)
{
    static constexpr const char* kTransform[] = {"Lcl Translation", "Lcl Rotation", "Lcl Scaling"};
    QelProperty transform[3];
    QelAnimCurveNode* nodes[3] = {};
    bool any = false;
    for (int i = 0; i < 3; ++i) {
        transform[i] = object->FindProperty(kTransform[i]);
        nodes[i] = transform[i].IsValid() ? transform[i].GetCurveNode(layer, false) : nullptr;
        any = any || nodes[i];
    }
    if (any) {
        mFile->BeginWriteField("Channel");
        mFile->WriteString("Transform");
        mFile->BeginWriteBlock();
        for (QelAnimCurveNode* node : nodes) {
            if (!node) continue;
            ChannelTree tree(node);
            tree.Write(*mFile, mTimeWarps);
        }
        mFile->EndWriteBlock();
        mFile->EndWriteField();
    }
    for (QelProperty p = object->GetFirstProperty(); p.IsValid(); p = object->GetNextProperty(p)) {
        if (p == transform[0] || p == transform[1] || p == transform[2]) continue;
        QelAnimCurveNode* node = p.GetCurveNode(layer, false);
        if (!node) continue;
        ChannelTree tree(node);
        tree.Write(*mFile, mTimeWarps);
    }
    return true;
}

int QelNativeWriter6::WriteShapeWeightChannels(QelObject* attribute, QelAnimLayer* layer, bool write)
{
    auto* geometry = QelCast<QelGeometry>(attribute);
    if (!geometry || !layer) return 0;
    int count = 0;
    for (int b = 0; b < geometry->GetDeformerCount(kQelDeformerBlendShape); ++b) {
        auto* blendShape = static_cast<QelBlendShape*>(geometry->GetDeformer(b, kQelDeformerBlendShape));
        for (int c = 0; blendShape && c < blendShape->GetBlendShapeChannelCount(); ++c) {
            QelBlendShapeChannel* channel = blendShape->GetBlendShapeChannel(c);
            QelShape* shape = channel ? channel->GetTargetShape(0) : nullptr;
            auto* curve = shape ? QelCast<QelAnimCurveZFCurve>(channel->DeformPercent.GetCurve(layer, false)) : nullptr;
            ZFCurve* core = curve ? curve->GetZFCurve() : nullptr;
            if (!core) continue;
            const QelProperty weight = geometry->FindProperty(shape->GetName());
            if (weight.IsValid() && weight.GetCurveNode(layer, false)) continue;
            ++count;
            if (!write) continue;
            // A tree of its own over the channel's curve, which it borrows for the record.
            ZFCurveNode* tree = ZFCurveNode::Create(shape->GetName(), ZFCurveNodeType::Find("Number"), 0, 0);
            if (!tree) continue;
            tree->SetCurve(core, false);
            QelCurveNodeHandle(tree).Write(mFile, false);
            tree->SetCurve(nullptr, false);
            ZFCurveNode::Destroy(tree);
        }
    }
    return count;
}

bool QelNativeWriter6::WriteModelsAnimation(QelScene* scene, QelAnimLayer* layer)
{
    const int count = scene->GetSourceObjectCount<QelNode>();
    for (int i = 0; i < count; ++i) {
        QelNode* node = scene->GetSourceObject<QelNode>(i);
        if (!node) continue;
        QelNodeAttribute* attribute = node->GetNodeAttribute();
        if (!HasAnimation(node, layer) && !HasAnimation(attribute, layer) &&
            WriteShapeWeightChannels(attribute, layer, false) == 0)
            continue;
        mFile->BeginWriteField("Model");
        mFile->WriteString(node->GetNameWithTypePrefix());
        mFile->BeginWriteBlock();
        mFile->WriteDoubleField("Version", 1.1);
        WriteObjectChannels(node, layer);
        if (attribute) {
            WriteObjectChannels(attribute, layer);
            WriteShapeWeightChannels(attribute, layer, true);
        }
        mFile->EndWriteBlock();
        mFile->EndWriteField();
    }
    return true;
}

void QelNativeWriter6::ReleaseTimeWarps()
{
    // Each warp goes with its last use: channels that named it hold it too.
    for (int i = 0; i < mTimeWarps.GetCount(); ++i) ZFCurveNode::Release(static_cast<ZFCurveNode*>(mTimeWarps.GetAt(i)));
    mTimeWarps.Clear();
}

bool QelNativeWriter6::WriteTimeWarps(QelScene* scene, QelAnimStack* stack)
{
    ReleaseTimeWarps();
    if (!scene || !stack) return false;
    QelIdMap* set = scene->GetTakeTimeWarpSet(stack->GetName());
    if (!set || set->GetCount() == 0) return true;
    mFile->BeginWriteField("TimeWarps");
    mFile->BeginWriteBlock();
    mFile->WriteIntField("Version", 100);
    for (int i = 0; i < set->GetCount(); ++i) {
        uint64_t id = 0;
        auto* curve = static_cast<QelObject*>(set->GetAt(i, &id));
        QelString name("TimeWarp");
        name += i;
        QelCurveNodeHandle node = QelCurveNodeHandle::CreateTimeWarp(curve, name);
        if (node.IsEmpty()) continue;
        if (!mTimeWarps.Add(id, node.Get())) {
            ZFCurveNode::Release(node.Get());
            continue;
        }
        mFile->BeginWriteField("TW");
        mFile->WriteInt(int(id));
        mFile->BeginWriteBlock();
        node.Write(mFile, false);
        mFile->EndWriteBlock();
        mFile->EndWriteField();
    }
    mFile->EndWriteBlock();
    mFile->EndWriteField();
    return true;
}

bool QelNativeWriter6::WriteTakesAndAnimation(QelDocument* document)
{
    QelScene* scene = QelCast<QelScene>(document);
    if (!scene) return false;
    mFile->WriteComment("Takes and animation section");
    mFile->WriteComment(kDashes);
    mFile->WriteComment("");
    mFile->BeginWriteField("Takes");
    mFile->BeginWriteBlock();
    const QelProperty active = scene->FindProperty("ActiveAnimStackName");
    mFile->WriteStringField("Current", active.IsValid() ? active.Get<QelString>() : QelString());
    QelArray<QelString*> names;
    scene->FillAnimStackNameArray(names);
    bool result = true;
    for (int n = 0; n < names.GetCount(); ++n) {
        const QelString name = *names[n];
        if (name == "Default") continue;
        // The take as written: a copy of its description (a new one for a stack without), whose unset
        // spans are filled here; the scene's own description stays as it is.
        const QelTakeInfo* stored = scene->GetTakeInfo(name);
        QelTakeInfo* take = stored ? QelNew<QelTakeInfo>(*stored) : QelNew<QelTakeInfo>();
        if (!take) continue;
        take->mName = name;
        if (mTakes.Add(take) < 0) {
            QelDelete(take);
            continue;
        }
        if (!take->mSelected) continue;
        QelAnimStack* stack = scene->FindAnimStack(name);
        QelAnimLayer* layer = stack ? stack->GetLayer(0) : nullptr;
        // A take without stack or layer is left out whole: its blocks are never opened.
        if (!layer) {
            result = false;
            continue;
        }
        mFile->BeginWriteField("Take");
        mFile->WriteString(name);
        mFile->BeginWriteBlock();
        QelWriteNativeTakeTimes(*mFile, scene, stack, *take);
        WriteTimeWarps(scene, stack);
        // This write's own warps, seen by the channel records of this thread only.
        const QelTimeWarpScope warpScope(&mTimeWarps);
        QelDocumentInfo* info = scene->GetDocumentInfo();
        if (info && info->GetSceneThumbnail()) WriteThumbnailRecord(info->GetSceneThumbnail());
        auto heading = [&](const char* title) {
            mFile->WriteComment("");
            mFile->WriteComment(title);
            mFile->WriteComment(kDashes);
        };
        heading("Models animation");
        if (QelNode* switcher = QelNativeSwitcherNode(scene)) WriteObjectChannels(switcher, layer);
        WriteModelsAnimation(scene, layer);
        auto animated = [&](const QelClassId& classId, const char* field) {
            const QelProperty& members = scene->GetRootProperty();
            for (int i = 0; i < members.GetSourceObjectCount(classId); ++i) {
                QelObject* object = members.GetSourceObject(classId, i);
                if (!HasAnimation(object, layer)) continue;
                mFile->BeginWriteField(field);
                mFile->WriteString(object->GetNameWithTypePrefix());
                mFile->BeginWriteBlock();
                mFile->WriteDoubleField("Version", 1.1);
                WriteObjectChannels(object, layer);
                mFile->EndWriteBlock();
                mFile->EndWriteField();
            }
        };
        heading("Generic nodes animation");
        animated(QelGenericNode::ClassId, "GenericNode");
        heading("Textures animation");
        animated(QelTexture::ClassId, "Texture");
        heading("Materials animation");
        mFile->WriteComment("");
        animated(QelSurfaceMaterial::ClassId, "Material");
        heading("Constraints animation");
        animated(QelConstraint::ClassId, "Constraint");
        mFile->EndWriteBlock();
        mFile->EndWriteField();
    }
    for (int i = 0; i < names.GetCount(); ++i) QelDelete(names[i]);
    ReleaseTimeWarps();
    mFile->EndWriteBlock();
    mFile->EndWriteField();
    return result;
}
