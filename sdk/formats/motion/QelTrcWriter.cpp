#include "sdk/formats/motion/QelTrcWriter.h"

#include "sdk/core/QelMemory.h"
#include "sdk/formats/motion/QelTrcFile.h"
#include "sdk/io/QelExporter.h"
#include "sdk/io/QelIOSettings.h"

QelWriter* QelTrcWriter::Create(QelManager* manager, QelExporter* exporter, int, int id)
{
    QelTrcWriter* writer = QelNew<QelTrcWriter>(manager, id, exporter ? &exporter->GetStatus() : nullptr);
    if (writer && exporter) writer->SetIOSettings(exporter->GetIOSettings());
    return writer;
}

QelTrcWriter::QelTrcWriter(QelManager* manager, int writerId, QelStatus* status)
    : QelOpticalWriter(manager, writerId, status, "Motion Analysis TRC File Exporter")
{
}

QelOpticalFile* QelTrcWriter::CreateFile(const char* path)
{
    QelTrcFile* file = QelNew<QelTrcFile>();
    if (file && !file->Open(path, "w")) QelDeleteAndClear(file);
    return file;
}

void QelTrcWriter::SetDefaultOptions()
{
    if (!mIOSettings) return;
    mIOSettings->SetBoolProp("Export|AdvOptGrp|FileFormat|Motion_Base|MotionGapsAsValidData", false);
    mIOSettings->SetBoolProp("Export|AdvOptGrp|FileFormat|Motion_Base|MotionFromGlobalPosition", false);
}
