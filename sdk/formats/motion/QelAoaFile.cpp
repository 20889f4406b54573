#include "sdk/formats/motion/QelAoaFile.h"

#include "sdk/core/QelMemory.h"
#include "sdk/io/QelExporter.h"
#include "sdk/io/QelIOSettings.h"
#include "sdk/io/QelImporter.h"

#include <cstdio>

QelAoaFile::QelAoaFile() : QelMotionTextFile("AOA", " \t\r\n", nullptr, false) {}

QelAoaFile::~QelAoaFile() { Close(); }

void QelAoaFile::Release() { QelDelete(this); }

bool QelAoaFile::ExpectWord(const char* word)
{
    char token[kMaxToken + 1];
    if (!ReadToken(token, kMaxToken)) return false;
    const char* end = MatchPrefix(token, word);
    return end && *end == '\0';
}

bool QelAoaFile::ReadHeader(int& markerCount, QelTime& start, int& frameCount, double& frameRate, double& scale)
{
    if (!Rewind()) return false;
    // Free text may come before the header line.
    while (!ExpectWord("frames"))
        if (!NextLine()) return false;
    if (!ExpectWord("=") || !ReadInt(frameCount) || frameCount < 0 || !ExpectWord("markers") || !ExpectWord("=") ||
        !ReadInt(markerCount) || markerCount < 0 || !ExpectWord("Hz") || !ExpectWord("=") ||
        !ReadDouble(frameRate, 1.0) || !(frameRate > 0.0))
        return false;
    start = QelTime();
    scale = 1.0;
    mMarkerCount = markerCount;
    return true;
}

bool QelAoaFile::ReadNames(QelArray<QelString*>& names, bool)
{
    for (int i = 0; i < names.GetCount(); ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Marker%d", i + 1);
        *names[i] = name;
    }
    return true;
}

bool QelAoaFile::ReadFrame(QelArray<QelVector4>& frame, int markerCount, QelTime& time, int& frameNumber,
                           QelTime period, bool exactZeroAsOccluded)
{
    const int base = frame.GetCount();
    if (!frame.Resize(base + markerCount)) return false;
    for (int i = 0; i < markerCount; ++i) {
        double v[3] = {};
        if (!NextLine() || !ReadDouble(v[0], 1.0) || !ReadDouble(v[1], 1.0) || !ReadDouble(v[2], 1.0)) return false;
        const bool zero = v[0] == 0.0 && v[1] == 0.0 && v[2] == 0.0;
        frame[base + i] = QelVector4(v[0], v[1], v[2], exactZeroAsOccluded && zero ? 1.0 : 0.0);
    }
    ++frameNumber;
    time = time + period;
    return true;
}

bool QelAoaFile::WriteHeader(int markerCount, QelTime, int frameCount, double frameRate, double)
{
    Print(0, "frames = %d markers = %d Hz = %s\n", frameCount, markerCount, FormatNumber(frameRate).text);
    return true;
}

bool QelAoaFile::WriteNames(const QelArray<QelString*>&) { return true; }

bool QelAoaFile::WriteFrame(const QelArray<QelVector4>& positions, int markerCount, QelTime, int)
{
    // Gaps go out as positions: the format cannot mark them.
    for (int i = 0; i < markerCount && i < positions.GetCount(); ++i)
        Print(0, "%s %s %s\n", FormatNumber(positions[i].x).text, FormatNumber(positions[i].y).text,
              FormatNumber(positions[i].z).text);
    return true;
}

bool QelAoaFile::Commit(bool keep)
{
    if (!keep) Abandon();
    return Close() || !keep;
}

// ---- Plug-ins --------------------------------------------------------------------------------

QelReader* QelAoaReader::CreateAoa(QelManager* manager, QelImporter* importer, int, int id)
{
    QelAoaReader* reader = QelNew<QelAoaReader>(manager, id, importer ? &importer->GetStatus() : nullptr, false);
    if (reader && importer) reader->SetIOSettings(importer->GetIOSettings());
    return reader;
}

QelReader* QelAoaReader::CreateMcd(QelManager* manager, QelImporter* importer, int, int id)
{
    QelAoaReader* reader = QelNew<QelAoaReader>(manager, id, importer ? &importer->GetStatus() : nullptr, true);
    if (reader && importer) reader->SetIOSettings(importer->GetIOSettings());
    return reader;
}

QelAoaReader::QelAoaReader(QelManager* manager, int formatId, QelStatus* status, bool mcd)
    : QelOpticalReader(manager, formatId, status, mcd ? "Superfluo MCD File Importer" : "Adaptive Optics AOA File Importer",
                       mcd ? "MCD" : "AOA")
{
}

QelOpticalFile* QelAoaReader::CreateFile(const char* path)
{
    QelAoaFile* file = QelNew<QelAoaFile>();
    if (file && !file->Open(path, "r")) QelDeleteAndClear(file);
    return file;
}

void QelAoaReader::SetDefaultOptions()
{
    if (!mIOSettings) return;
    mIOSettings->SetBoolProp("Import|AdvOptGrp|FileFormat|Motion_Base|MotionAsOpticalSegments", true);
    mIOSettings->SetBoolProp("Import|AdvOptGrp|FileFormat|Motion_Base|MotionExactZeroAsOccluded", true);
    mIOSettings->SetBoolProp("Import|AdvOptGrp|FileFormat|Motion_Base|MotionSetOccludedToLastValidPos", true);
}

QelWriter* QelAoaWriter::CreateAoa(QelManager* manager, QelExporter* exporter, int, int id)
{
    QelAoaWriter* writer = QelNew<QelAoaWriter>(manager, id, exporter ? &exporter->GetStatus() : nullptr, false);
    if (writer && exporter) writer->SetIOSettings(exporter->GetIOSettings());
    return writer;
}

QelWriter* QelAoaWriter::CreateMcd(QelManager* manager, QelExporter* exporter, int, int id)
{
    QelAoaWriter* writer = QelNew<QelAoaWriter>(manager, id, exporter ? &exporter->GetStatus() : nullptr, true);
    if (writer && exporter) writer->SetIOSettings(exporter->GetIOSettings());
    return writer;
}

QelAoaWriter::QelAoaWriter(QelManager* manager, int writerId, QelStatus* status, bool mcd)
    : QelOpticalWriter(manager, writerId, status, mcd ? "Superfluo MCD File Exporter" : "Adaptive Optics AOA File Exporter")
{
}

QelOpticalFile* QelAoaWriter::CreateFile(const char* path)
{
    QelAoaFile* file = QelNew<QelAoaFile>();
    if (file && !file->Open(path, "w")) QelDeleteAndClear(file);
    return file;
}
