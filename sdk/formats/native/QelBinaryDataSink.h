// Receivers of the payload of binary data chunks: a byte count announced first (Begin), then the
// bytes in pieces (Write). A refusal of either drops the payload. QelBlobDataSink fills a blob of
// exactly the announced size; QelFileDataSink writes a file at a path the caller has already
// confined to its folder.
#pragma once

#include "sdk/core/QelString.h"
#include "sdk/object/QelBlob.h"

class QelFile;

class QelBinaryDataSink {
public:
    QelBinaryDataSink() = default;
    QelBinaryDataSink(const QelBinaryDataSink&) = delete;
    QelBinaryDataSink& operator=(const QelBinaryDataSink&) = delete;
    virtual ~QelBinaryDataSink() = default;

    virtual bool Begin(int byteCount) = 0;
    virtual bool Write(const void* bytes, int count) = 0;
    // Whether Begin makes room for the whole count: a reader then takes a large count only when
    // its data holds that many bytes.
    virtual bool AllocatesAtBegin() const { return false; }
};

class QelBlobDataSink : public QelBinaryDataSink {
public:
    // Refuses a negative count, else the blob becomes a new blob of that size.
    bool Begin(int byteCount) override;
    // Refuses bytes past the blob's size.
    bool Write(const void* bytes, int count) override;
    bool AllocatesAtBegin() const override { return true; }

    const QelBlob& GetBlob() const { return mBlob; }

private:
    QelBlob mBlob;
    int mTotal = 0;
};

class QelFileDataSink : public QelBinaryDataSink {
public:
    explicit QelFileDataSink(const char* path) : mPath(path) {}
    ~QelFileDataSink() override;

    // Creates the path's folder with its missing parents and opens the path for writing (the count
    // is not used); false when that fails.
    bool Begin(int byteCount) override;
    bool Write(const void* bytes, int count) override;
    // Closes the file; false when a write could not be completed.
    bool Close();

    const QelString& GetPath() const { return mPath; }

private:
    QelString mPath;
    QelFile* mFile = nullptr;
};
