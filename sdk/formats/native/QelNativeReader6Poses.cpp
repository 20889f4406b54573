// QelNativeReader6 and QelNativeReader5: bind and rest poses, and the scenes of character poses,
// which the files keep as nested scenes in the version-5 legacy layout.
#include "sdk/formats/native/QelNativeReader5.h"
#include "sdk/formats/native/QelNativeReader6.h"

#include "sdk/core/QelMatrix.h"
#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/formats/native/QelNativeLayerReading.h"
#include "sdk/formats/native/QelNativeReader6Impl.h"
#include "sdk/io/QelIOSettings.h"
#include "sdk/io/QelImporter.h"
#include "sdk/rigging/QelCharacterPose.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelPose.h"
#include "sdk/scene/QelScene.h"

namespace {

// The options a pose scene is read without; each is restored afterwards.
constexpr const char* kPoseSceneOptions[] = {
    "Import|AdvOptGrp|FileFormat|Qel|Model",     "Import|AdvOptGrp|FileFormat|Qel|Material",
    "Import|AdvOptGrp|FileFormat|Qel|Texture",   "Import|AdvOptGrp|FileFormat|Qel|Shape",
    "Import|AdvOptGrp|FileFormat|Qel|Gobo",      "Import|AdvOptGrp|FileFormat|Qel|Pivot",
    "Import|AdvOptGrp|FileFormat|Qel|Animation", "Import|AdvOptGrp|FileFormat|Qel|Global_Settings",
};

// Pose scenes nest inside pose scenes of the same file; a crafted file must not recurse without end.
thread_local int gPoseSceneDepth = 0;

} // namespace

bool QelNativeReader6::ReadPoseNodes(QelScene*, QelPose* pose, bool bindPose)
{
    QelNativeFile& file = *GetFile();
    const int count = file.ReadIntField("NbPoseNodes", 0);
    for (int i = 0; i < count && file.BeginReadField("PoseNode"); ++i) {
        if (file.BeginReadBlock()) {
            const QelString name(file.ReadStringField("Node", ""));
            QelMatrix matrix;
            if (file.BeginReadField("Matrix")) {
                int available = 0;
                QelNativeNumbers<double> numbers;
                const double* values = numbers.Read(file, available);
                for (int k = 0; k < 16; ++k) matrix.data[k] = k < available ? values[k] : 0.0;
                file.EndReadField();
            }
            // Bind-pose entries are never local.
            const bool local = !bindPose && file.ReadIntField("Local", 0) != 0;
            if (QelNode* node = QelCast<QelNode>(FindObject(name))) pose->Add(node, matrix, local, true);
            file.EndReadBlock();
        }
        file.EndReadField();
    }
    return true;
}

bool QelNativeReader6::ReadCharacterPose(QelCharacterPose* pose)
{
    QelNativeFile& file = *GetFile();
    if (!file.BeginReadField("PoseScene")) return false;
    bool result = false;
    if (file.BeginReadBlock()) {
        result = ReadPoseScene(pose);
        file.EndReadBlock();
    }
    file.EndReadField();
    return result;
}

bool QelNativeReader6::ReadPoseScene(QelCharacterPose* pose)
{
    QelScene* poseScene = pose ? pose->GetPoseScene() : nullptr;
    if (!poseScene || gPoseSceneDepth >= QelNativeReader5::kMaxPoseSceneDepth) return false;
    QelManager* manager = GetManager();
    QelIOSettings* settings = GetIOSettings();
    QelImporter* importer = QelImporter::Create(manager, "");
    if (!importer) return false;
    importer->SetIOSettings(settings);
    bool saved[8] = {};
    for (int i = 0; i < 8; ++i) {
        saved[i] = settings ? settings->GetBoolProp(kPoseSceneOptions[i], false) : false;
        if (settings) settings->SetBoolProp(kPoseSceneOptions[i], false);
    }
    QelNativeFile& file = *GetFile();
    const bool legacy = file.IsNestedSceneMode();
    file.SetNestedSceneMode(true);
    ++gPoseSceneDepth;
    const bool result = importer->ImportFromNativeFile(poseScene, &file);
    --gPoseSceneDepth;
    file.SetNestedSceneMode(legacy);
    for (int i = 0; i < 8 && settings; ++i) settings->SetBoolProp(kPoseSceneOptions[i], saved[i]);
    importer->Destroy();
    return result;
}
