#include "sdk/formats/native/QelBinaryDataSink.h"

#include "sdk/core/QelFile.h"
#include "sdk/core/QelMemory.h"
#include "sdk/core/QelPath.h"

#include <cstring>

bool QelBlobDataSink::Begin(int byteCount)
{
    if (byteCount < 0) return false;
    mBlob = QelBlob(byteCount);
    mTotal = 0;
    // A blob that could not get its bytes holds none: it refuses every later write.
    return byteCount == 0 || mBlob.GetSize() == byteCount;
}

bool QelBlobDataSink::Write(const void* bytes, int count)
{
    if (count < 0 || !bytes) return false;
    if (int64_t(mTotal) + count > int64_t(mBlob.GetSize())) return false;
    if (count == 0) return true;
    void* data = mBlob.Modify();
    if (!data) return false;
    std::memcpy(static_cast<unsigned char*>(data) + mTotal, bytes, size_t(count));
    mTotal += count;
    return true;
}

QelFileDataSink::~QelFileDataSink() { Close(); }

bool QelFileDataSink::Begin(int)
{
    Close();
    if (mPath.IsEmpty()) return false;
    QelPathUtils::CreateFolder(QelPathUtils::GetFolderName(mPath));
    mFile = QelNew<QelFile>();
    return mFile && mFile->Open(mPath, 3, true);
}

bool QelFileDataSink::Write(const void* bytes, int count)
{
    if (!mFile || !mFile->IsOpen() || count < 0 || (!bytes && count > 0)) return false;
    return mFile->Write(bytes, size_t(count)) == size_t(count);
}

bool QelFileDataSink::Close()
{
    if (!mFile) return true;
    const bool closed = !mFile->IsOpen() || mFile->Close();
    QelDelete(mFile);
    mFile = nullptr;
    return closed;
}
