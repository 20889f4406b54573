// QelNativeReader5: construction, the layout rule, the read options and the read driver.
#include "sdk/formats/native/QelNativeReader5.h"
#include "sdk/formats/native/QelNativeRecordReading.h"

#include "sdk/core/QelMemory.h"
#include "sdk/formats/native/QelMaterialConverter.h"
#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/formats/native/QelNativeReader5State.h"
#include "sdk/formats/native/QelNativeReader6Impl.h"
#include "sdk/formats/native/QelNativeNameStrategy5.h"
#include "sdk/io/QelStatistics.h"
#include "sdk/object/QelDocumentInfo.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"

QelNativeReader5::QelNativeReader5(QelManager* manager, QelImporter* importer, int formatId, QelStatus* status)
    : QelNativeReader6(manager, importer, formatId, status), mState(QelNew<QelNativeReader5State>())
{
    if (GetImpl()) {
        GetImpl()->readAxisAtOpen = false;
        GetImpl()->readStatisticsAtOpen = false;
    }
}

QelNativeReader5::~QelNativeReader5() { QelDelete(mState); }

bool QelNativeReader5::OpenFile(const char* fileName, int) { return OpenFile(fileName); }

bool QelNativeReader5::GetAxisInfo(QelAxisSystem*, QelSystemUnit*) { return false; }

bool QelNativeReader5::GetStatistics(QelStatistics*) { return false; }

bool QelNativeReader5::GetTimeMode(int& timeMode)
{
    timeMode = 0;
    return false;
}

bool QelNativeReader5::IsLegacyLayout(int major, int minor, int revision, bool hasDefinitions)
{
    if (major != 5) return major < 5;
    if (minor != 8) return minor < 8;
    return revision == 0 && !hasDefinitions;
}

void QelNativeReader5::SetLegacyLayoutFromVersion()
{
    QelNativeFile& file = *GetFile();
    int major = 0, minor = 0, revision = 0;
    GetVersion(major, minor, revision);
    const bool hasDefinitions = file.GetCurrentSection() >= 0 && file.GetFieldInstanceCount("Definitions") > 0;
    file.SetNestedSceneMode(IsLegacyLayout(major, minor, revision, hasDefinitions));
}

// ---- Read options -----------------------------------------------------------------------------

void QelNativeReader5::ReadOptionsFromSection5()
{
    QelNativeReader6Impl& s = *GetImpl();
    QelNativeFile& file = *GetFile();
    ReadOptionsFromMainSection();
    s.SetIntOption(QelNativeReader6Options::kCharacterCount, file.GetFieldInstanceCount("CHARACTER"));
    s.SetIntOption(QelNativeReader6Options::kActorCount, file.GetFieldInstanceCount("ACTOR"));
    int constraints = 0;
    if (file.BeginReadField("Constraints")) {
        if (file.BeginReadBlock()) {
            while (file.BeginReadField("Group")) {
                if (file.BeginReadBlock()) {
                    constraints += file.GetFieldInstanceCount("Constraint");
                    file.EndReadBlock();
                }
                file.EndReadField();
            }
            file.EndReadBlock();
        }
        file.EndReadField();
    }
    s.SetIntOption(QelNativeReader6Options::kConstraintCount, constraints);
    int clips = 0;
    if (file.BeginReadField("Media")) {
        if (file.BeginReadBlock()) {
            if (file.BeginReadField("Video")) {
                if (file.BeginReadBlock()) {
                    while (file.BeginReadField("Video")) {
                        if (file.BeginReadBlock()) {
                            if (QelString(file.ReadStringField("Type", "")) == "Clip") ++clips;
                            file.EndReadBlock();
                        }
                        file.EndReadField();
                    }
                    file.EndReadBlock();
                }
                file.EndReadField();
            }
            file.EndReadBlock();
        }
        file.EndReadField();
    }
    s.SetIntOption(QelNativeReader6Options::kMediaCount, clips);
    file.RewindBlock();
    if (file.BeginReadField("SceneGenericPersistence")) {
        if (file.BeginReadBlock()) {
            if (s.sceneInfo) s.sceneInfo->Destroy();
            s.sceneInfo = ReadSceneInfoField();
            file.EndReadBlock();
        }
        file.EndReadField();
    }
    file.RewindBlock();
}

bool QelNativeReader5::GetReadOptions(QelNativeFile* given, bool parse)
{
    QelNativeReader6Impl* impl = GetImpl();
    if (!impl) return false;
    QelNativeFile* own = impl->file;
    if (!given && !own) {
        if (mStatus) mStatus->SetCode(kQelStatusFailure, "File not opened");
        return false;
    }
    if (given) impl->file = given;
    QelNativeFile& file = *impl->file;
    bool result = false;
    if (file.GetCurrentSection() >= 0) {
        if (parse) {
            ReadOptionsFromSection5();
            result = true;
        }
    } else if (ReadSummary()) {
        int major = 0, minor = 0, revision = 0;
        GetVersion(major, minor, revision);
        if (major == 5 && minor == 8 && revision == 0) {
            if (file.OpenSection(0)) {
                SetLegacyLayoutFromVersion();
                file.CloseSection();
            }
        } else {
            file.SetNestedSceneMode(IsLegacyLayout(major, minor, revision, false));
        }
        result = true;
    } else if (parse && file.OpenSection(0)) {
        SetLegacyLayoutFromVersion();
        ReadOptionsFromSection5();
        file.CloseSection();
        WriteSummary();
        result = true;
    }
    impl->file = own;
    return result;
}

// ---- Driver -----------------------------------------------------------------------------------

bool QelNativeReader5::Read(QelDocument* document)
{
    if (!document) {
        if (mStatus) mStatus->SetCode(kQelStatusFailure, "Invalid document handle");
        return false;
    }
    if (!QelCast<QelScene>(document)) {
        if (mStatus) mStatus->SetCode(kQelStatusFailure, "Document not supported");
        return false;
    }
    // Numbers are parsed without the process locale, so nothing process-wide is switched here.
    return Read(document, nullptr);
}

bool QelNativeReader5::Read(QelDocument* document, QelNativeFile* given)
{
    QelScene* scene = QelCast<QelScene>(document);
    QelNativeReader6Impl* impl = GetImpl();
    if (!scene || !impl || !mState) {
        if (mStatus) mStatus->SetCode(kQelStatusFailure, document ? "Document not supported" : "Invalid document handle");
        return false;
    }
    QelNativeReader6Impl& s = *impl;
    const QelNativeReader6Impl::RecordOptionScope recordOptions(s);
    s.objectsByFileName.Clear();
    s.targetScene = scene;
    s.lastCameraPosition = s.lastCameraUpVector = s.lastCameraInterest = QelVector4();
    QelNativeFile* own = s.file;
    if (given) s.file = given;
    QelNativeFile* file = s.file;
    bool result = true;
    bool checkPassword = false;
    if (!file) {
        if (mStatus) mStatus->SetCode(kQelStatusFailure, "File not opened");
        result = false;
    } else if (file->GetCurrentSection() >= 0) {
        if (!given) {
            file->RewindBlock();
            checkPassword = true;
        }
    } else {
        result = file->OpenSection(0);
        if (result) SetLegacyLayoutFromVersion();
        checkPassword = result && !given;
    }
    if (result && checkPassword)
        result = QelCheckNativePassword(file, s.GetStringOption(QelNativeReader6Options::kPassword), mStatus);

    scene->Clear();
    mState->Clear();
    s.models.Clear();
    QelArray<QelString*> objectTypes;
    if (result) {
        const bool legacy = file->IsNestedSceneMode();
        ReadDefinitions5(objectTypes);
        ReadSwitcherBlock(scene);
        file->RewindBlock();
        s.inObjectsPass = true;
        if (legacy)
            ReadLegacyModels(scene);
        else
            ReadObjects5(scene, objectTypes);
        s.inObjectsPass = false;
        // The file's "Model::Scene" always names the scene's root node.
        if (QelNode* root = scene->GetRootNode()) {
            s.objectsByFileName.RemoveKey(QelString("Model::Scene"));
            s.objectsByFileName.Insert(QelString("Model::Scene"), static_cast<QelObject*>(root));
        }
        if (legacy)
            LinkLegacyModels(scene);
        else
            FoldCameraNodes(scene);
        CollapseDuplicates(scene);
        if (s.GetBoolOption(QelNativeReader6Options::kTexture, true)) ReadMediaSection(scene, "");
        if (s.GetBoolOption("Import|AdvOptGrp|FileFormat|Qel|Gobo", true) && file->BeginReadField("GoboManager")) {
            if (file->BeginReadBlock()) {
                ReadGobos(scene);
                file->EndReadBlock();
            }
            file->EndReadField();
        }
        if (legacy && s.GetBoolOption("Import|AdvOptGrp|FileFormat|Qel|Character", true)) ReadCharacters(scene);
        if (s.GetBoolOption(QelNativeReader6Options::kGlobalSettings, true)) {
            if (legacy) {
                ReadGlobalSettingsBlock(scene);
            } else if (file->BeginReadField("Version5")) {
                if (file->BeginReadBlock()) {
                    ReadGlobalSettingsBlock(scene);
                    file->EndReadBlock();
                }
                file->EndReadField();
            }
        }
        file->RewindBlock();
        if (file->BeginReadField("SceneGenericPersistence")) {
            if (file->BeginReadBlock()) {
                if (QelDocumentInfo* info = ReadSceneInfoField()) scene->SetDocumentInfo(info);
                file->EndReadBlock();
            }
            file->EndReadField();
        }
        if (!legacy) ReadConnections5();
        if (s.GetBoolOption("Import|IncludeGrp|Animation", true) && s.takeInfos.GetCount() > 0)
            result = ReadTakes5(scene);
    }
    if (result) {
        if (!file->IsNestedSceneMode()) {
            scene->ResolveMaterialLayersAfterReading();
            scene->ResolveTextureLayersAfterReading();
            scene->FixLegacySkeletonInheritTypes(scene->GetRootNode());
        }
        QelMaterialConverter converter(GetManager(), mStatus);
        converter.ConnectTexturesToMaterials(scene);
        RemapCameraSwitcherIndices(scene);
        // Writers made clashing names unique with suffixes; the scene gets its names back.
        QelNativeNameStrategy5 names;
        names.DecodeScene(scene);
        ConvertLightAngles(scene);
        UpgradeCharacters(scene);
        ReverseConstraintLinks(scene);
        BindProducerCameraTranslations(scene);
        QelCheckNativeDeformerIndices(scene, mStatus);
    }
    for (int i = 0; i < objectTypes.GetCount(); ++i) QelDelete(objectTypes[i]);
    s.file = own;
    s.targetScene = nullptr;
    return result;
}
