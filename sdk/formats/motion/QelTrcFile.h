// QelTrcFile: a Motion Analysis TRC marker-trajectory file: a three-line header (file type, key
// names, values), a names line, a coordinate-label line and one tab-separated line per frame,
// where an empty x, y, z triple marks a marker not seen. Blanks are no separators, so names may
// hold them.
#pragma once

#include "sdk/formats/motion/QelMotionTextFile.h"
#include "sdk/formats/motion/QelOpticalFile.h"

class QelTrcFile : public QelMotionTextFile, public QelOpticalFile {
public:
    QelTrcFile();
    ~QelTrcFile() override;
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
    // The next token equals the word, ignoring case.
    bool Expect(const char* word);
    // The next token, going on to the following lines when this one has none.
    bool NextToken(char* buffer, int limit);
};
