#include "sdk/io/formats/QelAlembicReader.h"

#include "sdk/core/QelClassId.h"
#include "sdk/core/QelMemory.h"
#include "sdk/formats/cache/alembic/QelAlembicImporter.h"
#include "sdk/io/QelImporter.h"
#include "sdk/scene/QelScene.h"

QelReader* QelAlembicReader::Create(QelManager* manager, QelImporter* importer, int, int id)
{
    QelAlembicReader* reader = QelNew<QelAlembicReader>(manager, id, importer ? &importer->GetStatus() : nullptr);
    if (reader && importer) reader->SetIOSettings(importer->GetIOSettings());
    return reader;
}

QelAlembicReader::QelAlembicReader(QelManager* manager, int formatId, QelStatus* status)
    : QelReader(manager, formatId, status)
{
    if (!mStatus) mStatus = &mOwnStatus;
    mBridge = QelNew<QelAlembicImporter>(true);
}

QelAlembicReader::~QelAlembicReader() { QelDelete(mBridge); }

bool QelAlembicReader::GetVersion(int& major, int& minor, int& revision)
{
    major = 1;
    minor = 0;
    revision = 0;
    return false;
}

bool QelAlembicReader::OpenFile(const char* fileName)
{
    if (!mBridge || !fileName || !*fileName) return false;
    if (mBridge->Open(fileName, 1)) return true;
    mStatus->SetCode(1, "%s", mBridge->GetOpenError().empty() ? "File is corrupted (or invalid)"
                                                              : mBridge->GetOpenError().c_str());
    return false;
}

bool QelAlembicReader::CloseFile()
{
    QelDelete(mBridge);
    mBridge = nullptr;
    return true;
}

bool QelAlembicReader::IsFileOpen() { return mBridge && mBridge->IsValid(); }

bool QelAlembicReader::Read(QelDocument* document)
{
    if (!document) {
        mStatus->SetCodeAndMessage(1, "Invalid document handle");
        return false;
    }
    QelScene* scene = QelCast<QelScene>(document);
    if (!scene || !mBridge) return false;
    return mBridge->ImportScene(scene);
}
