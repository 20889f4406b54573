// QelAoaFile: an Adaptive Optics marker file (and its twin MCD): a header line "frames = N
// markers = M Hz = R" after any free text, then M lines of x y z (centimetres) per frame; the
// markers have no names. QelAoaReader and QelAoaWriter are its plug-ins, in AOA or MCD guise.
#pragma once

#include "sdk/formats/motion/QelMotionTextFile.h"
#include "sdk/formats/motion/QelOpticalFile.h"
#include "sdk/formats/motion/QelOpticalReader.h"
#include "sdk/formats/motion/QelOpticalWriter.h"

class QelExporter;
class QelImporter;

class QelAoaFile : public QelMotionTextFile, public QelOpticalFile {
public:
    QelAoaFile();
    ~QelAoaFile() override;
    void Release() override;

    bool ReadHeader(int& markerCount, QelTime& start, int& frameCount, double& frameRate, double& scale) override;
    bool ReadNames(QelArray<QelString*>& names, bool actorPrefix) override;
    bool ReadFrame(QelArray<QelVector4>& frame, int markerCount, QelTime& time, int& frameNumber, QelTime period,
                   bool exactZeroAsOccluded) override;
    int64_t RemainingBytes() const override { return GetRemainingBytes(); }

    bool WriteHeader(int markerCount, QelTime start, int frameCount, double frameRate, double numberForm) override;
    bool WriteNames(const QelArray<QelString*>& names) override;
    bool WriteFrame(const QelArray<QelVector4>& positions, int markerCount, QelTime time, int frameNumber) override;
    bool Commit(bool keep) override;

private:
    bool ExpectWord(const char* word);

    int mMarkerCount = 0;
};

class QelAoaReader : public QelOpticalReader {
public:
    static QelReader* CreateAoa(QelManager* manager, QelImporter* importer, int subIndex, int id);
    static QelReader* CreateMcd(QelManager* manager, QelImporter* importer, int subIndex, int id);
    QelAoaReader(QelManager* manager, int formatId, QelStatus* status, bool mcd = false);

protected:
    QelOpticalFile* CreateFile(const char* path) override;
    void SetDefaultOptions() override;
};

class QelAoaWriter : public QelOpticalWriter {
public:
    static QelWriter* CreateAoa(QelManager* manager, QelExporter* exporter, int subIndex, int id);
    static QelWriter* CreateMcd(QelManager* manager, QelExporter* exporter, int subIndex, int id);
    QelAoaWriter(QelManager* manager, int writerId, QelStatus* status, bool mcd = false);

protected:
    QelOpticalFile* CreateFile(const char* path) override;
    void SetDefaultOptions() override {}
};
