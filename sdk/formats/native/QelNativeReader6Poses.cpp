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
    return QelReadNativeNestedPoseScene(GetManager(), GetIOSettings(), *GetFile(), poseScene);
}
