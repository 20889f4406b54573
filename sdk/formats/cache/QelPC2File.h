// QelPC2File: one PC2 point-cache file, a 32-byte header and a dense run of samples (every
// point's x, y, z as little-endian floats per sample). Reading validates the header, checks that
// the samples it announces fit in the file, then reads samples by index in any order. Writing
// goes to a temporary file beside the target: header once (with the final sample count), then
// samples strictly in index order; Close puts the file in the target's place only when every
// announced sample was written, so a reader never finds a half-written cache under the name.
#pragma once

#include "sdk/core/QelString.h"

#include <cstdint>

class QelFile;

class QelPC2File {
public:
    static constexpr int kHeaderSize = 32;

    QelPC2File() = default;
    virtual ~QelPC2File();
    QelPC2File(const QelPC2File&) = delete;
    QelPC2File& operator=(const QelPC2File&) = delete;

    // Reading: opens the path as a plain regular file (no name is interpreted) and reads the
    // header; false for a short or invalid header, a version other than 1, or samples that do not
    // fit in the file. Writing: creates the temporary file; nothing is written yet.
    bool Open(const char* path, bool forWrite);
    // False without an open file, for an index outside 0..sampleCount-1, or when *pointCount is not
    // the header's (which is then stored in *pointCount, nothing read).
    bool ReadSample(int index, void* buffer, int* pointCount);
    bool WriteHeader(int pointCount, int sampleCount, float startFrame, float samplingStep);
    // Only the next index in order, below the sample count.
    bool WriteSample(int index, const void* buffer);
    // Closes the file; a write puts the file in place when it is complete, else discards it.
    void Close();
    static int HeaderSize() { return kHeaderSize; }

    bool IsOpen() const { return mFile != nullptr; }
    bool IsWriting() const { return mWriting; }
    int GetVersion() const { return mVersion; }
    int GetPointCount() const { return mPointCount; }
    float GetStartFrame() const { return mStartFrame; }
    float GetSamplingStep() const { return mSamplingStep; }
    int GetSampleCount() const { return mSampleCount; }
    int GetWrittenCount() const { return mWrittenCount; }

private:
    bool ReadHeader();

    QelFile* mFile = nullptr;
    int mVersion = 0;
    int mPointCount = 0;
    float mStartFrame = 0.0f;
    float mSamplingStep = 0.0f;
    int mSampleCount = 0;
    int mWrittenCount = 0;
    bool mWriting = false;
    bool mHeaderWritten = false;
    QelString mTarget;    // writing: the name the finished file gets
    QelString mTemporary; // writing: where it is written meanwhile
};
