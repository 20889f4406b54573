#include "sdk/formats/cache/QelPC2File.h"

#include "sdk/core/QelFile.h"
#include "sdk/core/QelFileUtils.h"
#include "sdk/core/QelMemory.h"
#include "sdk/core/QelPath.h"

#include <bit>
#include <cstring>
#include <limits>

// Samples go between the file and the caller's buffer as they are stored.
static_assert(std::endian::native == std::endian::little, "PC2 samples are little-endian floats");

namespace {

constexpr char kSignature[12] = {'P', 'O', 'I', 'N', 'T', 'C', 'A', 'C', 'H', 'E', '2', '\0'};
constexpr int64_t kPointBytes = 12;

template <typename T> bool ReadValue(QelFile& file, T& value)
{
    return file.Read(&value, sizeof value) == sizeof value;
}

template <typename T> bool WriteValue(QelFile& file, const T& value)
{
    return file.Write(&value, sizeof value) == sizeof value;
}

} // namespace

QelPC2File::~QelPC2File() { Close(); }

bool QelPC2File::Open(const char* path, bool forWrite)
{
    Close();
    if (!path || !*path) return false;
    mFile = QelNew<QelFile>();
    if (!mFile) return false;
    if (forWrite) {
        // Beside the target (the finished file is renamed into place on the same file system),
        // after the shared check, made exclusively and never opened again by its name.
        if (!mFile->CreateTemporaryBeside(path, true, mTemporary)) {
            QelDeleteAndClear(mFile);
            return false;
        }
        mTarget = path;
        mWriting = true;
        mHeaderWritten = false;
        mWrittenCount = 0;
        return true;
    }

    // A name from a scene is a plain file: opened without blocking, only when it is a regular file.
    if (!mFile->OpenRegular(path, true, std::numeric_limits<int64_t>::max())) {
        QelDeleteAndClear(mFile);
        return false;
    }
    mWriting = false;
    if (ReadHeader()) return true;
    // The stream stays open until Close, but no sample is read through a rejected header.
    mPointCount = mSampleCount = 0;
    return false;
}

bool QelPC2File::ReadHeader()
{
    char signature[12];
    if (mFile->Read(signature, sizeof signature) != sizeof signature) return false;
    if (std::memcmp(signature, kSignature, sizeof kSignature) != 0) return false;
    if (!ReadValue(*mFile, mVersion) || mVersion != 1) return false;
    if (!ReadValue(*mFile, mPointCount) || mPointCount <= 0) return false;
    if (!ReadValue(*mFile, mStartFrame)) return false;
    if (!ReadValue(*mFile, mSamplingStep) || !(mSamplingStep > 0.0f)) return false;
    if (!ReadValue(*mFile, mSampleCount) || mSampleCount <= 0) return false;
    // The header's counts must describe samples that are in the file (checked without overflow),
    // so a small file cannot make a reader allocate for samples that do not exist.
    const int64_t size = mFile->GetSize();
    const int64_t sampleBytes = int64_t(mPointCount) * kPointBytes;
    return size >= kHeaderSize && (size - kHeaderSize) / sampleBytes >= int64_t(mSampleCount);
}

bool QelPC2File::ReadSample(int index, void* buffer, int* pointCount)
{
    if (!mFile || mWriting || !pointCount || index < 0 || index >= mSampleCount) return false;
    if (*pointCount != mPointCount) {
        *pointCount = mPointCount;
        return false;
    }
    if (!buffer) return false;
    // 64-bit offsets: a cache past 2 GiB is addressed as it is.
    const int64_t sampleBytes = int64_t(mPointCount) * kPointBytes;
    mFile->Seek(kHeaderSize + sampleBytes * index, 0);
    if (mFile->Tell() != kHeaderSize + sampleBytes * index) return false;
    return mFile->Read(buffer, size_t(sampleBytes)) == size_t(sampleBytes);
}

bool QelPC2File::WriteHeader(int pointCount, int sampleCount, float startFrame, float samplingStep)
{
    if (pointCount < 0 || sampleCount < 0 || !(samplingStep > 0.0f) || !mFile || !mWriting) return false;
    mVersion = 1;
    mPointCount = pointCount;
    mSampleCount = sampleCount;
    mStartFrame = startFrame;
    mSamplingStep = samplingStep;
    mWrittenCount = 0;
    mFile->Seek(0, 0);
    const bool ok = mFile->Write(kSignature, sizeof kSignature) == sizeof kSignature && WriteValue(*mFile, mVersion) &&
                    WriteValue(*mFile, mPointCount) && WriteValue(*mFile, mStartFrame) &&
                    WriteValue(*mFile, mSamplingStep) && WriteValue(*mFile, mSampleCount);
    mHeaderWritten = ok;
    return ok;
}

bool QelPC2File::WriteSample(int index, const void* buffer)
{
    if (!mFile || !mWriting || !mHeaderWritten || !buffer || index != mWrittenCount || index >= mSampleCount)
        return false;
    const size_t bytes = size_t(int64_t(mPointCount) * kPointBytes);
    if (mFile->Write(buffer, bytes) != bytes) return false;
    ++mWrittenCount;
    return true;
}

void QelPC2File::Close()
{
    if (!mFile) return;
    const bool closed = mFile->Close();
    QelDeleteAndClear(mFile);
    if (mWriting) {
        // Only a complete cache takes the target's name; anything else leaves the target alone.
        const bool complete = closed && mHeaderWritten && mWrittenCount == mSampleCount;
        if (complete) QelFileUtils::CommitTemporary(mTemporary, mTarget); // removes it on failure
        else QelFileUtils::Delete(mTemporary);
        mTemporary.Clear();
        mTarget.Clear();
    }
    mWriting = false;
    mHeaderWritten = false;
}
