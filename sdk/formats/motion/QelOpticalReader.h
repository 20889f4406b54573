// QelOpticalReader: the import of every optical marker format. The format's plug-in supplies its
// file object and option defaults; this class makes one optical-marker node per marker (names
// made unique on request), all below one optical-reference node, and keys their translations and
// occlusions on every frame in an animation stack named after the file. Marker counts are checked
// against the bytes the file has left before anything is sized by them.
#pragma once

#include "sdk/core/QelString.h"
#include "sdk/io/QelReader.h"

class QelOpticalFile;

class QelOpticalReader : public QelReader {
public:
    QelOpticalReader(QelManager* manager, int formatId, QelStatus* status, const char* description, const char* tag);
    ~QelOpticalReader() override;

    using QelReader::OpenFile;
    bool OpenFile(const char* fileName) override;
    bool CloseFile() override;
    bool IsFileOpen() override;
    // The header's start, frame count and rate into the import options, then the format's defaults.
    bool GetReadOptions(bool mayOpenSection) override;
    bool Read(QelDocument* document) override;

    const QelString& GetDescription() const { return mDescription; }

protected:
    // A file object of the format opened for reading, or null.
    virtual QelOpticalFile* CreateFile(const char* path) = 0;
    virtual void SetDefaultOptions() = 0;
    QelOpticalFile* GetFile() const { return mFile; }

private:
    QelOpticalFile* mFile = nullptr;
    QelString mFileName;
    QelString mDescription;
    QelString mTag;
    bool mScanned = false;
};
