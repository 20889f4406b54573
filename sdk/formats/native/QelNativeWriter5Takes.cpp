// The takes section of version-5 files and the default-value channels of model records: legacy
// channel trees built from the scene's curve nodes for the moment of writing, in key layout 4004
// (the nested-scene mode every version-5 file is written in).
#include "sdk/animation/QelAnimCurveNode.h"
#include "sdk/animation/QelAnimLayer.h"
#include "sdk/animation/QelAnimStack.h"
#include "sdk/animation/ZFCurve.h"
#include "sdk/animation/ZFCurveNode.h"
#include "sdk/core/QelMemory.h"
#include "sdk/formats/native/QelCurveNodeHandle.h"
#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/formats/native/QelNativeSceneRecords.h"
#include "sdk/formats/native/QelNativeWriter5.h"
#include "sdk/object/QelDocumentInfo.h"
#include "sdk/object/QelTakeInfo.h"
#include "sdk/scene/QelCameraSwitcher.h"
#include "sdk/scene/QelGlobalCameraSettings.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"
#include "sdk/shading/QelSurfaceMaterial.h"
#include "sdk/shading/QelTexture.h"

#include <vector>

namespace {

// The legacy trees of an object's curve nodes in one layer, released when the scope ends.
class ChannelTrees {
public:
    ChannelTrees(QelObject* object, QelAnimLayer* layer)
    {
        const QelProperty& root = object->GetRootProperty();
        root.BeginBatchLookup();
        for (QelProperty p = object->GetFirstProperty(); p.IsValid(); p = object->GetNextProperty(p))
            if (QelAnimCurveNode* node = p.GetCurveNode(layer, false)) Add(node);
        root.EndBatchLookup();
    }
    ChannelTrees() = default;
    ~ChannelTrees()
    {
        for (QelAnimCurveNode* node : mNodes) QelCurveNodeHandle::ReleaseCurveNode(node);
    }
    ChannelTrees(const ChannelTrees&) = delete;
    ChannelTrees& operator=(const ChannelTrees&) = delete;

    void Add(QelAnimCurveNode* node)
    {
        QelCurveNodeHandle tree = QelCurveNodeHandle::FromCurveNode(node);
        mNodes.push_back(node);
        if (!tree.IsEmpty()) mTrees.push_back(tree);
    }
    const std::vector<QelCurveNodeHandle>& Trees() const { return mTrees; }

private:
    std::vector<QelAnimCurveNode*> mNodes;
    std::vector<QelCurveNodeHandle> mTrees;
};

// The "Shininess" channel of a material written times 100 through a scaled copy of its curve: the
// scene's curve is left as it is.
class ScaledShininess {
public:
    explicit ScaledShininess(const std::vector<QelCurveNodeHandle>& trees)
    {
        for (const QelCurveNodeHandle& tree : trees) {
            if (QelStringCompareNoCase(tree.GetName(), "Shininess") == 0) mNode = tree.Get();
            else if (ZFCurveNode* found = tree.Get()->FindDescendant("Shininess")) mNode = found;
            if (mNode) break;
        }
        ZFCurve* original = mNode ? mNode->GetCurve() : nullptr;
        mCopy = original ? ZFCurve::Create() : nullptr;
        if (!mCopy) return;
        mCopy->CopyFrom(original, true);
        mCopy->ScaleKeyValues(false, 100.0f);
        mCopy->SetDefaultValue(mCopy->GetDefaultValue() * 100.0f);
        mOriginal = mNode->SetCurve(mCopy, false);
    }
    ~ScaledShininess()
    {
        if (!mCopy) return;
        mNode->SetCurve(mOriginal, false);
        ZFCurve::Destroy(mCopy);
    }
    ScaledShininess(const ScaledShininess&) = delete;
    ScaledShininess& operator=(const ScaledShininess&) = delete;

private:
    ZFCurveNode* mNode = nullptr;
    ZFCurve* mOriginal = nullptr;
    ZFCurve* mCopy = nullptr;
};

} // namespace

void QelNativeWriter5::WriteObjectAnimation(QelObject* object, QelAnimLayer* layer, const char* field,
                                            bool scaleShininess)
{
    if (!object) return;
    mFile->BeginWriteField(field);
    mFile->WriteString(object->GetNameWithTypePrefix());
    mFile->BeginWriteBlock();
    mFile->WriteDoubleField("Version", 1.1);
    {
        ChannelTrees trees(object, layer);
        ScaledShininess* scaled = scaleShininess ? QelNew<ScaledShininess>(trees.Trees()) : nullptr;
        const bool older = mFile->IsNestedSceneMode();
        for (const QelCurveNodeHandle& tree : trees.Trees()) tree.Write(mFile, older);
        QelDelete(scaled);
    }
    mFile->EndWriteBlock();
    mFile->EndWriteField();
}

void QelNativeWriter5::WriteModelsAnimation(QelNode* node, QelAnimLayer* layer)
{
    if (!node) return;
    for (int c = 0; c < node->GetChildCount(); ++c) {
        QelNode* child = node->GetChild(c);
        WriteObjectAnimation(child, layer, "Model", false);
        WriteModelsAnimation(child, layer);
    }
}

bool QelNativeWriter5::WriteTakesSection(QelScene* scene)
{
    QelArray<QelString*> names;
    scene->FillAnimStackNameArray(names);
    WriteBanner("Takes and animation section");
    mFile->BeginWriteField("Takes");
    mFile->BeginWriteBlock();
    const QelProperty active = scene->FindProperty("ActiveAnimStackName");
    mFile->WriteStringField("Current", active.IsValid() ? active.Get<QelString>() : QelString());
    bool result = true;
    for (int n = 0; n < names.GetCount(); ++n) {
        const QelString name = *names[n];
        if (name == "Default") continue;
        // The take as written is a copy of its description (a new, selected one for a stack
        // without): its unset spans are filled for the file, the scene's description stays.
        const QelTakeInfo* stored = scene->GetTakeInfo(name);
        if (stored && !stored->mSelected) continue;
        QelTakeInfo* take = stored ? QelNew<QelTakeInfo>(*stored) : QelNew<QelTakeInfo>();
        if (!take) continue;
        take->mName = name;
        if (mTakes.Add(take) < 0) {
            QelDelete(take);
            continue;
        }
        QelAnimStack* stack = scene->FindAnimStack(name);
        QelAnimLayer* layer = stack ? stack->GetLayer(0) : nullptr;
        // A take without stack or layer is left out whole, so every block stays closed.
        if (!layer) {
            result = false;
            continue;
        }
        mFile->BeginWriteField("Take");
        mFile->WriteString(name);
        mFile->BeginWriteBlock();
        QelWriteNativeTakeTimes(*mFile, scene, stack, *take);
        QelDocumentInfo* info = scene->GetDocumentInfo();
        if (info && info->GetSceneThumbnail()) WriteThumbnail(info->GetSceneThumbnail());
        WriteBanner("Models animation");
        if (QelNode* switcher = QelNativeSwitcherNode(scene)) WriteObjectAnimation(switcher, layer, "Model", false);
        WriteModelsAnimation(scene->GetRootNode(), layer);
        WriteBanner("Textures animation");
        for (int i = 0; i < scene->GetTextureCount(); ++i)
            WriteObjectAnimation(scene->GetTexture(i), layer, "Texture", false);
        WriteBanner("Materials animation");
        for (int i = 0; i < scene->GetMaterialCount(); ++i)
            WriteObjectAnimation(scene->GetMaterial(i), layer, "Material", true);
        mFile->EndWriteBlock();
        mFile->EndWriteField();
    }
    for (int i = 0; i < names.GetCount(); ++i) QelDelete(names[i]);
    mFile->EndWriteBlock();
    mFile->EndWriteField();
    return result;
}

void QelNativeWriter5::WriteTransformChannels(QelNode* node)
{
    // Each value channel is a legacy tree of the property's value made for the record and
    // destroyed once written: no scene object is made for it.
    const bool older = mFile->IsNestedSceneMode();
    auto write = [&](const QelProperty& property) {
        ZFCurveNode* tree = property.IsValid() ? QelAnimCurveNode::CreateValueTree(property) : nullptr;
        if (!tree) return;
        QelCurveNodeHandle(tree).WriteValues(mFile, older);
        ZFCurveNode::Destroy(tree);
    };
    mFile->BeginWriteField("Channel");
    mFile->WriteString("Transform");
    mFile->BeginWriteBlock();
    for (const char* name : {"Lcl Translation", "Lcl Rotation", "Lcl Scaling"}) write(node->FindProperty(name));
    mFile->EndWriteBlock();
    mFile->EndWriteField();
    write(node->FindProperty("Visibility"));
    if (QelNodeAttribute* attribute = node->GetNodeAttribute()) {
        const QelProperty& root = attribute->GetRootProperty();
        root.BeginBatchLookup();
        for (QelProperty p = attribute->GetFirstProperty(); p.IsValid(); p = attribute->GetNextProperty(p)) write(p);
        root.EndBatchLookup();
    }
}
