#include "sdk/formats/native/QelNativeSceneRecords.h"

#include "sdk/animation/QelAnimStack.h"
#include "sdk/core/QelArray.h"
#include "sdk/core/QelMemory.h"
#include "sdk/formats/native/QelNativeExportOptions.h"
#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/formats/native/QelNativeRecordBodies.h"
#include "sdk/io/QelExporter.h"
#include "sdk/io/QelIOSettings.h"
#include "sdk/object/QelColor.h"
#include "sdk/object/QelDocumentInfo.h"
#include "sdk/object/QelTakeInfo.h"
#include "sdk/scene/QelCameraSwitcher.h"
#include "sdk/scene/QelGlobalCameraSettings.h"
#include "sdk/scene/QelGlobalLightSettings.h"
#include "sdk/scene/QelGlobalSettings.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"

namespace {

void WriteColorField(QelNativeFile& file, const char* name, const QelColor& color)
{
    file.BeginWriteField(name);
    file.WriteDouble(color.GetRed());
    file.WriteDouble(color.GetGreen());
    file.WriteDouble(color.GetBlue());
    file.WriteDouble(1.0);
    file.EndWriteField();
}

// The options a pose scene is written without; each is restored afterwards.
constexpr const char* kPoseSceneWriteOptions[] = {
    "Export|AdvOptGrp|Qel|Model",     "Export|AdvOptGrp|Qel|Material",        "Export|AdvOptGrp|Qel|Texture",
    "Export|AdvOptGrp|Qel|Shape",     "Export|AdvOptGrp|Qel|Gobo",            "Export|AdvOptGrp|Qel|Pivot",
    "Export|AdvOptGrp|Qel|Animation", "Export|AdvOptGrp|Qel|Global_Settings", "Export|AdvOptGrp|Qel|EMBEDDED",
};
constexpr int kPoseSceneWriteOptionCount = int(sizeof(kPoseSceneWriteOptions) / sizeof(kPoseSceneWriteOptions[0]));

// Pose scenes hold characters that may hold poses again; a sane scene never nests this deep.
constexpr int kMaxNestedPoseSceneWrites = 16;
thread_local int gNestedPoseSceneWrites = 0;

} // namespace

bool QelWriteNativeNestedPoseScene(QelManager* manager, QelIOSettings* settings, QelNativeFile& file, QelScene* scene)
{
    if (!scene || gNestedPoseSceneWrites >= kMaxNestedPoseSceneWrites) return false;
    QelExporter* exporter = QelExporter::Create(manager, "");
    if (!exporter) return false;
    exporter->SetIOSettings(settings);
    bool saved[kPoseSceneWriteOptionCount] = {};
    bool existed[kPoseSceneWriteOptionCount] = {};
    for (int i = 0; i < kPoseSceneWriteOptionCount && settings; ++i) {
        existed[i] = settings->GetProperty(kPoseSceneWriteOptions[i]).IsValid();
        saved[i] = settings->GetBoolProp(kPoseSceneWriteOptions[i], false);
        if (existed[i]) settings->SetBoolProp(kPoseSceneWriteOptions[i], false);
    }
    const bool nested = file.IsNestedSceneMode();
    file.SetNestedSceneMode(true);
    ++gNestedPoseSceneWrites;
    const bool result = exporter->ExportNestedScene(scene, &file);
    --gNestedPoseSceneWrites;
    file.SetNestedSceneMode(nested);
    for (int i = 0; i < kPoseSceneWriteOptionCount && settings; ++i)
        if (existed[i]) settings->SetBoolProp(kPoseSceneWriteOptions[i], saved[i]);
    exporter->Destroy();
    return result;
}

void QelWriteNativeShadowPlanes(QelNativeFile& file, QelScene* scene)
{
    QelGlobalLightSettings& light = scene->GetGlobalLightSettings();
    file.WriteComment("Shadow Planes Section ");
    file.WriteComment("----------------------------------------------------");
    file.WriteIntField("Version", 108);
    const int count = light.GetShadowPlaneCount();
    file.WriteIntField("Count", count);
    for (int i = 0; i < count; ++i) {
        const QelShadowPlane* plane = light.GetShadowPlane(i);
        if (!plane) continue;
        file.BeginWriteField("Plane");
        for (double d : {plane->origin.x, plane->origin.y, plane->origin.z}) file.WriteDouble(d);
        for (double d : {plane->normal.x, plane->normal.y, plane->normal.z}) file.WriteDouble(d);
        file.WriteInt(plane->enable ? 1 : 0);
        file.EndWriteField();
    }
    file.WriteIntField("UseShadow", light.GetShadowEnable() ? 1 : 0);
    file.WriteDoubleField("ShadowIntensity", light.GetShadowIntensity());
}

void QelWriteNativeGlobalLightSettings(QelNativeFile& file, QelScene* scene)
{
    QelGlobalSettings* settings = scene->GetGlobalSettings();
    file.BeginWriteField("AmbientRenderSettings");
    file.BeginWriteBlock();
    file.WriteIntField("Version", 101);
    WriteColorField(file, "AmbientLightColor", settings ? settings->GetAmbientColor() : QelColor());
    file.EndWriteBlock();
    file.EndWriteField();

    const QelGlobalLightSettings& light = scene->GetGlobalLightSettings();
    file.BeginWriteField("FogOptions");
    file.BeginWriteBlock();
    file.WriteIntField("FlogEnable", light.GetFogEnable() ? 1 : 0);
    file.WriteIntField("FogMode", light.GetFogMode());
    file.WriteDoubleField("FogDensity", light.GetFogDensity());
    file.WriteDoubleField("FogStart", light.GetFogStart());
    file.WriteDoubleField("FogEnd", light.GetFogEnd());
    WriteColorField(file, "FogColor", light.GetFogColor());
    file.EndWriteBlock();
    file.EndWriteField();

    if (light.GetShadowPlaneCount() <= 0) return;
    file.BeginWriteField("ShadowPlanes");
    file.BeginWriteBlock();
    QelWriteNativeShadowPlanes(file, scene);
    file.EndWriteBlock();
    file.EndWriteField();
}

void QelWriteNativeRendererSetting(QelNativeFile& file, QelScene* scene)
{
    QelGlobalSettings* settings = scene->GetGlobalSettings();
    file.BeginWriteField("RendererSetting");
    file.BeginWriteBlock();
    file.WriteStringField("DefaultCamera", settings ? settings->GetDefaultCamera() : QelString());
    file.WriteIntField("DefaultViewingMode", scene->GetGlobalCameraSettings().GetDefaultViewingMode());
    file.EndWriteBlock();
    file.EndWriteField();
}

void QelWriteNativeSummary(QelNativeObjectRecords& records, QelScene* scene, QelIOSettings* settings,
                           int constraintCount, int mediaCount,
                           const std::function<const QelTakeInfo*(const char*)>& findTake)
{
    namespace O = QelNativeExportOptions;
    QelNativeFile& file = records.GetRecordFile();
    file.BeginWriteField("Summary");
    file.BeginWriteBlock();
    file.WriteIntField("Version", 101);
    bool isTemplate = false;
    for (int i = 0; i < scene->GetNodeCount() && !isTemplate; ++i) {
        const QelNode* node = scene->GetNode(i);
        isTemplate = node && QelObject::StripToLastColon(node->GetNameWithTypePrefix()) == "~qelexport~";
    }
    if (settings) settings->SetBoolProp(O::kTemplate, isTemplate);
    file.WriteIntField("Template", isTemplate ? 1 : 0);
    const QelString password = settings ? settings->GetStringProp(O::kPassword, QelString()) : QelString();
    const bool enabled = settings ? settings->GetBoolProp(O::kPasswordEnable, true) : true;
    file.WriteIntField("PasswordProtection", enabled && !password.IsEmpty() ? 1 : 0);
    file.BeginWriteField("ContentCount");
    file.BeginWriteBlock();
    file.WriteStringField("Version", "100");
    QelNode* root = scene->GetRootNode();
    int models = 0;
    QelArray<QelNode*> pending;
    if (root) pending.Add(root);
    while (pending.GetCount() > 0) {
        QelNode* node = pending.RemoveLast();
        for (int c = 0; c < node->GetChildCount(); ++c) {
            ++models;
            pending.Add(node->GetChild(c));
        }
    }
    file.WriteIntField("Model", models);
    file.WriteIntField("Device", 0);
    file.WriteIntField("Character", scene->GetCharacterCount());
    file.WriteIntField("Actor", 0);
    file.WriteIntField("Constraint", constraintCount);
    file.WriteIntField("Media", mediaCount);
    file.EndWriteBlock();
    file.EndWriteField();
    QelWriteNativeSceneInfo(records, scene->GetDocumentInfo());
    file.BeginWriteField("Takes");
    file.BeginWriteBlock();
    file.WriteIntField("Version", 101);
    const QelProperty active = scene->FindProperty("ActiveAnimStackName");
    file.WriteStringField("Current", active.IsValid() ? active.Get<QelString>() : QelString());
    QelArray<QelString*> names;
    scene->FillAnimStackNameArray(names);
    QelDocumentInfo* info = scene->GetDocumentInfo();
    for (int i = 0; i < names.GetCount(); ++i) {
        const QelString& name = *names[i];
        const QelTakeInfo* take = name == "Default" ? nullptr : findTake(name);
        if (!take || !take->mSelected) continue;
        file.BeginWriteField("Take");
        file.WriteString(name);
        file.BeginWriteBlock();
        if (!take->mDescription.IsEmpty()) file.WriteStringField("Comments", take->mDescription);
        file.WriteTimeSpanField("LocalTime", take->mLocalTimeSpan);
        file.WriteTimeSpanField("ReferenceTime", take->mReferenceTimeSpan);
        if (info && info->GetSceneThumbnail()) records.WriteRecordThumbnail(info->GetSceneThumbnail());
        file.EndWriteBlock();
        file.EndWriteField();
    }
    for (int i = 0; i < names.GetCount(); ++i) QelDelete(names[i]);
    file.EndWriteBlock();
    file.EndWriteField();
    file.EndWriteBlock();
    file.EndWriteField();
}

bool QelNativeTakeSpanSet(const QelTimeSpan& span) { return span.GetStart().Get() != 0 || span.GetStop().Get() != 0; }

QelNode* QelNativeSwitcherNode(QelScene* scene)
{
    QelCameraSwitcher* switcher = scene->GetGlobalCameraSettings().GetCameraSwitcher();
    return switcher ? switcher->GetNode(0) : nullptr;
}

void QelWriteNativeTakeTimes(QelNativeFile& file, QelScene* scene, QelAnimStack* stack, QelTakeInfo& take)
{
    QelString fileName = take.mName + ".tak";
    fileName.ReplaceAll(" ", "_");
    fileName.ReplaceAll("\t", "_");
    file.WriteStringField("FileName", fileName);
    if (!QelNativeTakeSpanSet(take.mLocalTimeSpan) || !QelNativeTakeSpanSet(take.mReferenceTimeSpan)) {
        QelTimeSpan span;
        if (QelNode* root = scene->GetRootNode()) root->GetAnimationInterval(span, stack, 0);
        if (QelNode* switcher = QelNativeSwitcherNode(scene)) {
            QelTimeSpan other;
            switcher->GetAnimationInterval(other, stack, 0);
            span.Combine(other, 1);
        }
        if (span.GetStop() < span.GetStart()) span = QelTimeSpan(QelTime(0), QelTime(QelTime::kTicksPerSecond));
        if (!QelNativeTakeSpanSet(take.mLocalTimeSpan)) take.mLocalTimeSpan = span;
        if (!QelNativeTakeSpanSet(take.mReferenceTimeSpan)) take.mReferenceTimeSpan = span;
    }
    file.WriteTimeSpanField("LocalTime", take.mLocalTimeSpan);
    file.WriteTimeSpanField("ReferenceTime", take.mReferenceTimeSpan);
    if (!take.mDescription.IsEmpty()) file.WriteStringField("Comments", take.mDescription);
}
