// QelAlembicReader: the reader of Alembic archives (".abc"), a thin adapter over the Alembic
// import bridge it owns. It reports into its importer's status like every other reader (imports
// may run on several threads at once). Closing the file destroys the bridge: a closed reader
// cannot open again.
#pragma once

#include "sdk/io/QelReader.h"
#include "sdk/object/QelStatus.h"

class QelAlembicImporter;
class QelImporter;

class QelAlembicReader : public QelReader {
public:
    using QelReader::OpenFile;

    QelAlembicReader(QelManager* manager, int formatId, QelStatus* status);
    ~QelAlembicReader() override;

    // The registry's create callback: the importer's status, then its settings.
    static QelReader* Create(QelManager* manager, QelImporter* importer, int subIndex, int id);

    // 1.0.0; false.
    bool GetVersion(int& major, int& minor, int& revision) override;
    // False for an empty name, a closed reader, or an archive that cannot be read (the status then
    // says why, with code 1).
    bool OpenFile(const char* fileName) override;
    bool CloseFile() override;
    bool IsFileOpen() override;
    bool GetReadOptions(bool) override { return true; }
    // A null document: "Invalid document handle"; a document that is not a scene: false, status
    // untouched; a scene: the bridge's import.
    bool Read(QelDocument* document) override;

private:
    QelStatus mOwnStatus; // reported into when no status was given
    QelAlembicImporter* mBridge = nullptr;
};
