#include "sdk/formats/motion/QelTrcReader.h"

#include "sdk/core/QelMemory.h"
#include "sdk/formats/motion/QelTrcFile.h"
#include "sdk/io/QelIOSettings.h"
#include "sdk/io/QelImporter.h"

QelReader* QelTrcReader::Create(QelManager* manager, QelImporter* importer, int, int id)
{
    QelTrcReader* reader = QelNew<QelTrcReader>(manager, id, importer ? &importer->GetStatus() : nullptr);
    if (reader && importer) reader->SetIOSettings(importer->GetIOSettings());
    return reader;
}

QelTrcReader::QelTrcReader(QelManager* manager, int formatId, QelStatus* status)
    : QelOpticalReader(manager, formatId, status, "Motion Analysis TRC File Importer", "TRC")
{
}

QelOpticalFile* QelTrcReader::CreateFile(const char* path)
{
    QelTrcFile* file = QelNew<QelTrcFile>();
    if (file && !file->Open(path, "r")) QelDeleteAndClear(file);
    return file;
}

void QelTrcReader::SetDefaultOptions()
{
    if (!mIOSettings) return;
    mIOSettings->SetBoolProp("Import|AdvOptGrp|FileFormat|Motion_Base|MotionAsOpticalSegments", true);
    mIOSettings->SetBoolProp("Import|AdvOptGrp|FileFormat|Motion_Base|MotionSetOccludedToLastValidPos", true);
}
