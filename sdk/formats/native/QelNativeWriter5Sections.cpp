// The records of a version-5 file that describe the scene as a whole: the summary, the scene
// information and thumbnails, the password, "SceneGenericPersistence", the light settings and the
// renderer settings with the producer cameras and the time settings.
#include "sdk/core/QelTimeMode.h"
#include "sdk/formats/native/QelNativeExportOptions.h"
#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/formats/native/QelNativeRecordBodies.h"
#include "sdk/formats/native/QelNativeSceneRecords.h"
#include "sdk/formats/native/QelNativeWriter5.h"
#include "sdk/io/QelIOSettings.h"
#include "sdk/object/QelDocumentInfo.h"
#include "sdk/object/QelThumbnail.h"
#include "sdk/rigging/QelCluster.h"
#include "sdk/scene/QelCamera.h"
#include "sdk/scene/QelGlobalCameraSettings.h"
#include "sdk/scene/QelGlobalSettings.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"

bool QelNativeWriter5::WriteRecordHeader(QelObject* object, const char* typeName)
{
    // Clusters are named by their link in version-5 geometry records.
    if (auto* cluster = QelCast<QelCluster>(object)) {
        QelNode* link = cluster->GetLink();
        mFile->BeginWriteField("Link");
        mFile->WriteString(link ? link->GetNameWithTypePrefix() : QelString());
        return link != nullptr;
    }
    mFile->BeginWriteField(typeName);
    mFile->WriteString(object->GetNameWithTypePrefix());
    return true;
}

bool QelNativeWriter5::WriteSummary(QelScene* scene, int mediaCount)
{
    if (!mFile->ProjectCreateExtraSection(false)) return false;
    // The constraints section writes one constraint per character.
    QelWriteNativeSummary(*this, scene, mIOSettings, scene->GetCharacterCount(), mediaCount,
                          [&](const char* name) { return FindWrittenTake(name); });
    mFile->CloseSection();
    return true;
}

void QelNativeWriter5::WriteSceneInfo(QelDocumentInfo* info) { QelWriteNativeSceneInfo(*this, info); }

bool QelNativeWriter5::WriteThumbnail(QelThumbnail* thumbnail)
{
    if (!thumbnail || thumbnail->GetSize() == 0) return true;
    mFile->BeginWriteField("Thumbnail");
    mFile->BeginWriteBlock();
    QelWriteNativeThumbnailFields(*mFile, thumbnail, false);
    mFile->EndWriteBlock();
    mFile->EndWriteField();
    return true;
}

void QelNativeWriter5::WritePassword()
{
    namespace O = QelNativeExportOptions;
    if (!GetOption(O::kPasswordEnable, true) || !mIOSettings) return;
    const QelString password = mIOSettings->GetStringProp(O::kPassword, QelString());
    if (!password.IsEmpty()) mFile->WritePassword(password);
}

void QelNativeWriter5::WriteSceneGenericPersistence(QelScene* scene)
{
    namespace O = QelNativeExportOptions;
    const bool characters = GetOption(O::kCharacter, true);
    const bool needed = scene->GetPoseCount() > 0 || scene->GetDocumentInfo() ||
                        (characters && scene->GetCharacterPoseCount() > 0);
    if (!needed) return;
    mFile->BeginWriteField("SceneGenericPersistence");
    mFile->BeginWriteBlock();
    if (characters) WriteCharacterPoses(scene);
    WritePoses(scene);
    WriteSceneInfo(scene->GetDocumentInfo());
    mFile->EndWriteBlock();
    mFile->EndWriteField();
}

void QelNativeWriter5::WriteGlobalLightSettings(QelScene* scene) { QelWriteNativeGlobalLightSettings(*mFile, scene); }

void QelNativeWriter5::WriteShadowPlanesRecord(QelScene* scene)
{
    mFile->BeginWriteField("ShadowPlanes");
    mFile->BeginWriteBlock();
    QelWriteNativeShadowPlanes(*mFile, scene);
    mFile->EndWriteBlock();
    mFile->EndWriteField();
}

void QelNativeWriter5::RestoreProducerCameras()
{
    for (int i = mSavedCameras.GetCount() - 1; i >= 0; --i) {
        const SavedCamera& saved = mSavedCameras[i];
        saved.node->SetVisibility(saved.visible);
        saved.node->Show.Set(saved.show);
        saved.node->SetShadingMode(saved.shading);
    }
    mSavedCameras.Clear();
}

void QelNativeWriter5::WriteRendererSettings(QelScene* scene)
{
    QelWriteNativeRendererSetting(*mFile, scene);
    using S = QelGlobalCameraSettings;
    static constexpr S::Producer kOrder[] = {S::kPerspective, S::kTop,  S::kFront, S::kRight,
                                             S::kLeft,        S::kBack, S::kBottom};
    QelGlobalCameraSettings& cameras = scene->GetGlobalCameraSettings();
    mFile->BeginWriteField("Settings");
    mFile->BeginWriteBlock();
    for (S::Producer slot : kOrder) {
        QelCamera* camera = cameras.GetCameraProducer(slot);
        QelNode* node = camera ? camera->GetNode(0) : nullptr;
        if (!node) continue;
        // The file shows producer cameras hidden and in wireframe; the caller's nodes get their
        // display back after the write.
        mSavedCameras.Add(SavedCamera{node, node->GetVisibility(), node->Show.Get<bool>(), node->GetShadingMode()});
        node->SetVisibility(false);
        node->Show.Set(false);
        node->SetShadingMode(1);
        mFile->BeginWriteField("Camera");
        mFile->WriteString(S::GetProducerName(slot));
        mFile->BeginWriteBlock();
        mFile->WriteIntField("Version", 194);
        mFile->WriteBoolField("MultiLayer", false);
        mFile->WriteIntField("MultiTake", 0);
        if (!node->GetVisibility()) mFile->WriteStringField("Hidden", "True");
        QelWriteNativeShading(*mFile, node);
        QelWriteNativeCulling(*mFile, node);
        WriteLimits(node);
        if (!mFile->IsNestedSceneMode()) WriteProperties(node);
        WriteAnimatedProperties(node);
        WriteCamera(camera, true);
        mFile->EndWriteBlock();
        mFile->EndWriteField();
    }
    QelGlobalSettings* settings = scene->GetGlobalSettings();
    if (settings) {
        mFile->WriteIntField("TimeMode", QelGetTimeModeFileCode(settings->GetTimeMode()));
        mFile->WriteStringField("FrameRate", QelGetTimeModeName(settings->GetTimeMode()));
        mFile->WriteIntField("TimeFormat", settings->GetTimeProtocol());
        mFile->WriteIntField("SnapOnFrames", settings->GetSnapOnFrameMode());
        mFile->WriteIntField("ReferenceTimeIndex", settings->GetCurrentTimeMarker());
        for (int i = 0; i < settings->GetTimeMarkerCount(); ++i) {
            const QelTimeMarker marker = settings->GetTimeMarker(i);
            mFile->BeginWriteField("TimeMarker");
            mFile->WriteString(marker.mName);
            mFile->BeginWriteBlock();
            mFile->WriteTimeField("Time", marker.mTime);
            mFile->WriteIntField("Loop", marker.mLoop ? 1 : 0);
            mFile->EndWriteBlock();
            mFile->EndWriteField();
        }
    }
    mFile->EndWriteBlock();
    mFile->EndWriteField();
}
