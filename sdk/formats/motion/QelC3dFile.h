// QelC3dFile: the optical marker file over the C3D layer: which parameters name the markers, their
// units and screen axes, and which parameters an exported file carries. Reading takes the
// processor form from the parameter section wherever header word 1 puts it. A written file goes
// to a temporary file beside the target (the header and parameter words are patched there) and
// takes the target's place at Commit. QelC3dReader and QelC3dWriter are its plug-ins; the writer
// refuses frame numbers and integer positions the file's 16-bit words cannot hold.
#pragma once

#include "sdk/core/QelString.h"
#include "sdk/formats/motion/QelC3dBlockFile.h"
#include "sdk/formats/motion/QelOpticalFile.h"
#include "sdk/formats/motion/QelOpticalReader.h"
#include "sdk/formats/motion/QelOpticalWriter.h"

class QelExporter;
class QelImporter;
class QelIOSettings;

class QelC3dFile : public QelC3dBlockFile, public QelOpticalFile {
public:
    // The most markers one file holds (a 16-bit count).
    static constexpr int kMaxPoints = 65535;

    explicit QelC3dFile(QelIOSettings* settings) : mSettings(settings) {}
    ~QelC3dFile() override;
    void Release() override;

    // Mode "rb" or "wb".
    bool Open(const char* path, const char* mode);
    bool Close();

    bool ReadHeader(int& markerCount, QelTime& start, int& frameCount, double& frameRate, double& scale) override;
    bool ReadNames(QelArray<QelString*>& names, bool actorPrefix) override;
    bool ReadFrame(QelArray<QelVector4>& frame, int markerCount, QelTime& time, int& frameNumber, QelTime period,
                   bool exactZeroAsOccluded) override;
    int64_t RemainingBytes() const override;
    // Adds the TIMECODES parameter's time to the import start; the file position is kept.
    void ReadTimeCode();

    bool WriteHeader(int markerCount, QelTime start, int frameCount, double frameRate, double numberForm) override;
    bool WriteNames(const QelArray<QelString*>& names) override;
    bool WriteFrame(const QelArray<QelVector4>& positions, int markerCount, QelTime time, int frameNumber) override;
    bool WriteEnd() override;
    bool Commit(bool keep) override;

private:
    QelIOSettings* mSettings = nullptr;
    QelString mTemporaryPath;
    QelString mTargetPath;
    int64_t mDataStartValue = -1;
    int64_t mBlockCountByte = -1;
};

class QelC3dReader : public QelOpticalReader {
public:
    static QelReader* Create(QelManager* manager, QelImporter* importer, int subIndex, int id);
    QelC3dReader(QelManager* manager, int formatId, QelStatus* status);

protected:
    QelOpticalFile* CreateFile(const char* path) override;
    void SetDefaultOptions() override;
};

class QelC3dWriter : public QelOpticalWriter {
public:
    static QelWriter* Create(QelManager* manager, QelExporter* exporter, int subIndex, int id);
    QelC3dWriter(QelManager* manager, int writerId, QelStatus* status);

    // The export range must fit the header's 16-bit frame numbers.
    bool PrepareScene(QelScene* scene) override;

protected:
    QelOpticalFile* CreateFile(const char* path) override;
    void SetDefaultOptions() override;
};
