#include "sdk/formats/motion/QelBvhReader.h"

#include "sdk/core/QelMemory.h"
#include "sdk/core/QelPath.h"
#include "sdk/formats/motion/QelBvhFile.h"
#include "sdk/formats/motion/QelMotionOptions.h"
#include "sdk/formats/obj/QelObjFileSupport.h"
#include "sdk/io/QelIOSettings.h"
#include "sdk/io/QelImporter.h"
#include "sdk/object/QelStatus.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"

QelReader* QelBvhReader::Create(QelManager* manager, QelImporter* importer, int, int id)
{
    QelBvhReader* reader = QelNew<QelBvhReader>(manager, id, importer ? &importer->GetStatus() : nullptr);
    if (reader && importer) reader->SetIOSettings(importer->GetIOSettings());
    return reader;
}

QelBvhReader::QelBvhReader(QelManager* manager, int formatId, QelStatus* status)
    : QelMotionTextReader(manager, formatId, status)
{
}

bool QelBvhReader::GetReadOptions(bool)
{
    if (!mFile) {
        QelObjFileSupport::SetFailure(mStatus, QelMotionTextFile::kNotOpened);
        return false;
    }
    mFile->SetIOSettings(mIOSettings);
    if (mIOSettings) mIOSettings->ResetMotionOptions(mIOSettings->GetImportMotionSettings(), QelMotionOptions::kImport);
    mScanned = true;
    if (!mFile->ScanMotionHeader()) {
        QelObjFileSupport::SetFailure(mStatus, QelMotionTextFile::kCorruptFile);
        return false;
    }
    return true;
}

bool QelBvhReader::Read(QelDocument* document)
{
    QelScene* scene = QelObjFileSupport::SceneOf(document, IsFileOpen(), mStatus);
    if (!scene) return false;
    // The frame count, start and rate the read uses come from the header scan.
    if (!mScanned && !GetReadOptions(false)) return false;
    if (!mFile->ParseHierarchy()) {
        QelObjFileSupport::SetFailure(mStatus, QelMotionTextFile::kCorruptFile);
        return false;
    }
    const QelString takeName = QelPathUtils::GetFileName(mPath.Buffer(), false);
    QelNode* parent = scene->GetRootNode();
    if (!mIOSettings || mIOSettings->GetBoolProp(QelMotionOptions::kBvhReferenceNode, true)) {
        QelNode* reference = QelNode::Create(mManager, "BVH:reference");
        if (reference) {
            parent->AddChild(reference);
            parent = reference;
        }
    }
    mFile->BuildNodes(mManager, scene, parent, takeName.Buffer());
    QelString names;
    if (!ListDuplicateNodeNames(parent, names)) {
        QelObjFileSupport::SetFailure(mStatus, QelMotionTextFile::kCorruptFile);
        return false;
    }
    if (!mFile->ReadMotion()) {
        QelObjFileSupport::SetFailure(mStatus, QelMotionTextFile::kCorruptFile);
        return false;
    }
    StoreTake(*scene, takeName);
    return true;
}
