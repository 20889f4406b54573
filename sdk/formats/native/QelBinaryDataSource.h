// QelBinaryDataSource: bytes handed out in pieces to a writer that appends them to a native file
// (the file layer takes raw values of a limited size in ASCII files). QelBlobDataSource serves the
// bytes of a blob property: it keeps a shared copy of the blob, so the pieces point into it and
// nothing is copied.
#pragma once

#include "sdk/object/QelBlob.h"

class QelProperty;

class QelBinaryDataSource {
public:
    virtual ~QelBinaryDataSource() = default;
    // The whole size in bytes.
    virtual int GetSize() const = 0;
    // The next piece of at most maximum bytes; a null data pointer starts over at the beginning.
    // False once everything was handed out.
    virtual bool NextChunk(const void*& data, int& size, int maximum) = 0;
};

class QelBlobDataSource : public QelBinaryDataSource {
public:
    explicit QelBlobDataSource(const QelProperty& property);
    int GetSize() const override { return mBlob.GetSize(); }
    bool NextChunk(const void*& data, int& size, int maximum) override;

private:
    QelBlob mBlob;
    int mOffset = 0;
};
