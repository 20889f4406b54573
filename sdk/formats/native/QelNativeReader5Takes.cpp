// QelNativeReader5: the takes of a version-5 file. Each selected take becomes an animation stack
// with one layer "Layer0"; the legacy channels of its object records give the objects' property
// values and, when keyed, curves on that layer; the take is then shifted to its import offset.
#include "sdk/formats/native/QelNativeReader5.h"

#include "sdk/animation/QelAnimCurve.h"
#include "sdk/animation/QelAnimCurveNode.h"
#include "sdk/animation/QelAnimCurveZFCurve.h"
#include "sdk/animation/QelAnimLayer.h"
#include "sdk/animation/QelAnimStack.h"
#include "sdk/animation/ZFCurve.h"
#include "sdk/animation/ZFCurveNode.h"
#include "sdk/core/QelDouble4.h"
#include "sdk/formats/native/QelCurveHandle.h"
#include "sdk/formats/native/QelLegacyAnim.h"
#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/formats/native/QelNativeReader6Impl.h"
#include "sdk/object/QelDocumentInfo.h"
#include "sdk/object/QelGenericNode.h"
#include "sdk/object/QelTakeInfo.h"
#include "sdk/object/QelThumbnail.h"
#include "sdk/rigging/QelConstraint.h"
#include "sdk/scene/QelCameraSwitcher.h"
#include "sdk/scene/QelGlobalCameraSettings.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"
#include "sdk/shading/QelFileTexture.h"
#include "sdk/shading/QelSurfaceMaterial.h"

#include <cstring>
#include <set>

namespace {

QelString StrippedName5(const char* name)
{
    const char* colons = name ? std::strstr(name, "::") : nullptr;
    return QelString(colons ? colons + 2 : (name ? name : ""));
}

// The scene member of class T with exactly that name; null when none.
template <typename T> T* FindMember5(QelScene* scene, const QelString& name)
{
    const QelProperty& root = scene->GetRootProperty();
    for (int i = 0; i < root.GetSourceObjectCount(T::ClassId); ++i) {
        QelObject* object = root.GetSourceObject(T::ClassId, i);
        if (object && name == object->GetName()) return static_cast<T*>(object);
    }
    return nullptr;
}

void CopyKeys5(ZFCurve* legacy, QelAnimCurveNode* curveNode, int channel)
{
    if (!legacy || !curveNode || legacy->GetKeyCount() <= 0) return;
    QelAnimCurve* curve = curveNode->GetCurve(channel);
    if (!curve) curve = curveNode->CreateCurve(curveNode->GetName(), channel);
    if (auto* target = QelCast<QelAnimCurveZFCurve>(curve)) QelCurveHandle::FromCurve(legacy).CopyTo(target);
}

} // namespace

bool QelNativeReader5::ReadTakes5(QelScene* scene)
{
    QelNativeFile& file = *GetFile();
    QelNativeReader6Impl& s = *GetImpl();
    bool result = true;
    if (file.BeginReadField("Takes")) {
        if (file.BeginReadBlock()) {
            while (file.BeginReadField("Take")) {
                const QelString name = file.ReadString();
                QelTakeInfo* take = s.FindTakeInfo(name);
                if (take && take->mSelected && file.BeginReadBlock()) {
                    if (ReadTake5(scene, take))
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
    const QelString current = s.GetStringOption(QelNativeReader6Options::kCurrentTake);
    if (scene->GetTakeInfo(current)) {
        QelProperty active = scene->FindProperty("ActiveAnimStackName");
        if (active.IsValid()) active.Set(current);
    }
    return result;
}

bool QelNativeReader5::ReadTake5(QelScene* scene, QelTakeInfo* take)
{
    QelAnimStack* stack = QelAnimStack::CreateInContainer(scene, take->mName);
    if (!stack) return false;
    stack->Reset(take);
    QelAnimLayer* layer = QelAnimLayer::CreateInContainer(scene, "Layer0");
    GetImpl()->currentAnimLayer = layer;
    if (layer) stack->AddMember(layer);

    QelNativeFile& file = *GetFile();
    bool result = false;
    if (file.BeginReadField("FileName")) {
        const QelString path = file.GetFullPath(file.ReadString());
        file.EndReadField();
        // A take file is a file named inside this one: it is read only when it is a regular file.
        QelNativeFile takeFile(mStatus);
        if (QelNativeReader6Impl::IsRegularFile(path) && takeFile.ProjectOpen(path, this, false, true, nullptr)) {
            result = ReadTakeContent5(&takeFile, scene, take);
            takeFile.CloseProject();
        } else if (file.IsVersion2000OrLater()) {
            result = ReadTakeContent5(&file, scene, take);
        } else if (mStatus) {
            mStatus->SetCode(kQelStatusFailure, "Unable to open file %s", path.Buffer());
        }
    } else {
        result = ReadTakeContent5(&file, scene, take);
    }
    if (result) ApplyTakeOffset(scene, stack, take->mOffsetKind, take->mOffsetTime);
    return result;
}

bool QelNativeReader5::ReadTakeContent5(QelNativeFile* file, QelScene* scene, QelTakeInfo* take)
{
    QelNativeReader6Impl& s = *GetImpl();
    QelTakeTimeWarps warps;
    warps.timeWarpSet = scene->AddTakeTimeWarpSet(take->mName);
    ReadTimeWarps(file, scene, warps);

    // The scene's information takes the main file's take thumbnail when it has none.
    QelDocumentInfo* info = scene->GetDocumentInfo();
    if (info && !info->GetSceneThumbnail()) {
        if (QelThumbnail* thumbnail = ReadThumbnail()) info->SetSceneThumbnail(thumbnail);
    }

    QelAnimStack* stack = FindMember5<QelAnimStack>(scene, take->mName);
    s.currentAnimLayer = stack ? stack->GetLayer(0) : nullptr;
    if (!s.currentAnimLayer) return false;

    const QelTimeWarpScope scope(&warps.timeWarps);
    s.timeWarps = &warps.timeWarps;
    s.timeWarpSet = warps.timeWarpSet;
    const bool merge = s.GetBoolOption(QelNativeReader6Options::kMergeLayers, false);
    // An object named twice in a take takes its first record only.
    std::set<QelObject*> animated;
    auto readRecords = [&](const char* word, auto resolve, bool mergeLayers) {
        while (file->BeginReadField(word)) {
            QelObject* object = resolve(StrippedName5(file->ReadString()));
            if (object && animated.insert(object).second && file->BeginReadBlock()) {
                ApplyChannels5(file, object);
                if (mergeLayers && merge) QelLegacyAnim::MergeLayers(object, s.currentAnimLayer);
                file->EndReadBlock();
            }
            file->EndReadField();
        }
    };
    readRecords("Model", [&](const QelString& name) -> QelObject* {
        if (name == "Camera Switcher" || name == "Model::Camera Switcher") {
            QelCameraSwitcher* switcher = scene->GetGlobalCameraSettings().GetCameraSwitcher();
            return switcher ? switcher->GetNode(0) : nullptr;
        }
        // Legacy models are known by their names, those of the objects section by "Model::" names.
        QelObject* found = FindObject(name);
        if (!found) found = FindObject(QelString("Model::") + name);
        return QelCast<QelNode>(found);
    }, true);
    readRecords("GenericNode", [&](const QelString& name) -> QelObject* { return scene->GetGenericNodeByName(name); },
                false);
    readRecords("Texture", [&](const QelString& name) -> QelObject* { return FindMember5<QelFileTexture>(scene, name); },
                true);
    readRecords("Material",
                [&](const QelString& name) -> QelObject* { return FindMember5<QelSurfaceMaterial>(scene, name); }, true);
    readRecords("Constraint",
                [&](const QelString& name) -> QelObject* { return FindMember5<QelConstraint>(scene, name); }, false);
    s.timeWarps = nullptr;
    s.timeWarpSet = nullptr;
    return true;
}

void QelNativeReader5::ApplyChannels5(QelNativeFile* file, QelObject* object, bool valuesOnly)
{
    ZFCurveNode* tree = ZFCurveNode::Create("temp", nullptr, ZFCurveNode::kLayerNone, 0);
    if (!tree) return;
    while (ZFCurveNode::ReadChannel(file, tree, false, true, false, mStatus)) {
    }
    // Most legacy records carry no channel: walking every property of the object to find none
    // was most of the time such a record took.
    if (tree->GetCount() > 0) {
        const QelProperty& root = object->GetRootProperty();
        root.BeginBatchLookup();
        for (QelProperty p = object->GetFirstProperty(); p.IsValid(); p = object->GetNextProperty(p))
            ApplyPropertyChannel5(tree, p, valuesOnly, GetImpl()->currentAnimLayer);
        root.EndBatchLookup();
    }
    ZFCurveNode::Destroy(tree);
}

void QelNativeReader5::ApplyPropertyChannel5(ZFCurveNode* tree, QelProperty& property, bool valuesOnly,
                                             QelAnimLayer* layer)
{
    if (!tree || tree->GetCount() == 0) return;
    const char* name = property.GetNameAsCStr();
    const int index = tree->Find(name);
    ZFCurveNode* channel = index >= 0 ? tree->Get(index) : nullptr;
    // Writers group the transform channels under "Transform", by their short names; take records
    // hold them by their short names at the top.
    const QelString shortName = channel ? QelString() : QelAnimCurveNode::GetShortName(name);
    if (!channel && shortName != name) {
        const int group = tree->Find("Transform");
        ZFCurveNode* transform = group >= 0 ? tree->Get(group) : nullptr;
        const int at = transform ? transform->Find(shortName.Buffer()) : -1;
        channel = at >= 0 ? transform->Get(at) : nullptr;
        if (!channel) {
            const int top = tree->Find(shortName.Buffer());
            channel = top >= 0 ? tree->Get(top) : nullptr;
        }
    }
    if (!channel) return;
    QelAnimCurveNode* curveNode = !valuesOnly && layer ? property.GetCurveNode(layer, true) : nullptr;
    if (channel->GetCount() > 0) {
        const int count = curveNode ? curveNode->GetChannelsCount() : channel->GetCount();
        double values[16] = {};
        for (int i = 0; i < count && i < 16; ++i) {
            ZFCurveNode* component = channel->Get(i);
            ZFCurve* legacy = component ? component->GetCurve() : nullptr;
            if (!legacy) continue;
            values[i] = double(legacy->GetDefaultValue());
            if (!valuesOnly) CopyKeys5(legacy, curveNode, i);
        }
        switch (count) {
        case 1: property.Set(values[0]); break;
        case 2: property.Set(QelDouble2(values[0], values[1])); break;
        case 3: property.Set(QelDouble3(values[0], values[1], values[2])); break;
        case 4: property.Set(QelDouble4(values[0], values[1], values[2], values[3])); break;
        case 16: {
            QelDouble4x4 matrix;
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c) matrix[r][c] = values[r * 4 + c];
            property.Set(matrix);
            break;
        }
        default: break;
        }
    } else if (ZFCurve* legacy = channel->GetCurve()) {
        property.Set(double(legacy->GetDefaultValue()));
        if (!valuesOnly) CopyKeys5(legacy, curveNode, 0);
    }
}
