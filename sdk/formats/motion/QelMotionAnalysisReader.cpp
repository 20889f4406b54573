#include "sdk/formats/motion/QelMotionAnalysisReader.h"

#include "sdk/core/QelPath.h"
#include "sdk/formats/motion/QelMotionOptions.h"
#include "sdk/io/QelIOSettings.h"
#include "sdk/io/QelImporter.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"

QelReader* QelMotionAnalysisReader::Create(QelManager* manager, QelImporter* importer, int, int id)
{
    QelMotionAnalysisReader* reader =
        QelNew<QelMotionAnalysisReader>(manager, id, importer ? &importer->GetStatus() : nullptr);
    if (reader && importer) reader->SetIOSettings(importer->GetIOSettings());
    return reader;
}

QelMotionAnalysisReader::QelMotionAnalysisReader(QelManager* manager, int formatId, QelStatus* status)
    : QelMotionTextReader(manager, formatId, status)
{
}

bool QelMotionAnalysisReader::GetReadOptions(bool)
{
    if (!mFile) {
        QelObjFileSupport::SetFailure(mStatus, QelMotionTextFile::kNotOpened);
        return false;
    }
    mFile->SetIOSettings(mIOSettings);
    if (mIOSettings) {
        mIOSettings->ResetMotionOptions(mIOSettings->GetImportMotionSettings(), QelMotionOptions::kImport);
        mIOSettings->SetBoolProp(QelMotionOptions::kHtrBaseTInOffset, true);
        mIOSettings->SetBoolProp(QelMotionOptions::kHtrBaseRInPrerotation, true);
    }
    mScanned = true;
    if (!mFile->ScanHeader()) {
        QelObjFileSupport::SetFailure(mStatus, QelMotionTextFile::kCorruptFile);
        return false;
    }
    return true;
}

bool QelMotionAnalysisReader::Read(QelDocument* document)
{
    QelScene* scene = QelObjFileSupport::SceneOf(document, IsFileOpen(), mStatus);
    if (!scene) return false;
    // The frame count, start and rate the read uses come from the header scan.
    if (!mScanned && !GetReadOptions(false)) return false;
    if (!mFile->ParseFile()) {
        QelObjFileSupport::SetFailure(mStatus, QelMotionTextFile::kCorruptFile);
        return false;
    }
    const QelString takeName = QelPathUtils::GetFileName(mPath.Buffer(), false);
    QelNode* parent = scene->GetRootNode();
    if (!mIOSettings || mIOSettings->GetBoolProp(QelMotionOptions::kHtrReferenceNode, true)) {
        QelNode* reference = QelNode::Create(mManager, "HTR:reference");
        if (reference) {
            parent->AddChild(reference);
            parent = reference;
        }
    }
    QelString names;
    if (!mFile->BuildNodes(mManager, scene, parent, takeName.Buffer()) || !ListDuplicateNodeNames(parent, names) ||
        !mFile->ReadMotion(parent)) {
        QelObjFileSupport::SetFailure(mStatus, QelMotionTextFile::kCorruptFile);
        return false;
    }
    StoreTake(*scene, takeName);
    mFile->AddRestPose(mManager, scene, parent->GetName());
    return true;
}
