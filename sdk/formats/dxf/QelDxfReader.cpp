#include "sdk/formats/dxf/QelDxfReader.h"

#include "sdk/core/QelFile.h"
#include "sdk/core/QelMemory.h"
#include "sdk/formats/dxf/QelDxfImport.h"
#include "sdk/formats/obj/QelObjFileSupport.h"
#include "sdk/io/QelIOSettings.h"
#include "sdk/io/QelImporter.h"
#include "sdk/scene/QelScene.h"

QelReader* QelDxfReader::Create(QelManager* manager, QelImporter* importer, int, int id)
{
    QelDxfReader* reader = QelNew<QelDxfReader>(manager, id, importer ? &importer->GetStatus() : nullptr);
    if (reader && importer) reader->SetIOSettings(importer->GetIOSettings());
    return reader;
}

QelDxfReader::QelDxfReader(QelManager* manager, int formatId, QelStatus* status)
    : QelReader(manager, formatId, status), mFile(QelNew<QelFile>())
{
}

QelDxfReader::~QelDxfReader()
{
    CloseFile();
    QelDelete(mFile);
}

bool QelDxfReader::OpenFile(const char* fileName)
{
    mBorrowed = nullptr;
    // Raw bytes: the pair reader takes every line ending itself.
    return QelObjFileSupport::Open(mFile, fileName, 1, mPath, mStatus);
}

bool QelDxfReader::OpenFile(QelFile* file)
{
    CloseFile();
    if (!file || !file->IsOpen()) {
        QelObjFileSupport::SetFailure(mStatus, "File not opened");
        return false;
    }
    mBorrowed = file;
    mPath = file->GetFilePath();
    return true;
}

bool QelDxfReader::CloseFile()
{
    mBorrowed = nullptr;
    QelObjFileSupport::Close(mFile, mPath);
    return true;
}

bool QelDxfReader::IsFileOpen() { return Source() && Source()->IsOpen(); }

bool QelDxfReader::GetReadOptions(bool) { return true; }

bool QelDxfReader::Read(QelDocument* document)
{
    QelScene* scene = QelObjFileSupport::SceneOf(document, IsFileOpen(), mStatus);
    if (!scene) return false;
    QelDxfOptions options;
    if (mIOSettings) {
        options.objectDerivation = mIOSettings->GetEnumProp(kObjectDerivationOption, 0);
        options.weldVertices = mIOSettings->GetBoolProp(kWeldVerticesOption, true);
        options.referenceNode = mIOSettings->GetBoolProp(kReferenceNodeOption, true);
    }
    QelDxfImport* import = QelNew<QelDxfImport>(mManager, *scene, *Source(), options);
    if (!import) {
        QelObjFileSupport::SetFailure(mStatus, "File is corrupted (or invalid)");
        return false;
    }
    const bool ok = import->Run();
    QelDelete(import);
    if (!ok) QelObjFileSupport::SetFailure(mStatus, "File is corrupted (or invalid)");
    return ok;
}
