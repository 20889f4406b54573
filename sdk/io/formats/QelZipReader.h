// QelZipReader: the reader of zip packages, a scene file packed with the files it uses. Opening a
// package extracts every entry into a new folder of its own (made with mkdtemp below the
// importer's extraction folder, else below the SDK's temporary folder), keeps the list of
// extracted files and chooses the first one whose extension has a reader as the package's scene;
// Read imports that file into the caller's document with an importer of its own.
// Entry names come from outside: each is placed inside the package's folder through
// QelPathUtils::ResolveInFolder, and a name that would leave it (absolute, drive or "//" prefix,
// "..") fails the package, as does a symbolic-link entry. Packages inside packages are bounded in
// depth and, together, in entries; their entries' bytes (and a little for each entry) are charged
// to the import's memory budget before anything is written. The importer that opened the scene
// file is kept for the read, so a package inside a package is extracted once. The package's
// folder is deleted when the reader closes the package or goes, so nothing of it outlives the
// importer that owns the reader.
// Paths are joined, never entered: the process's current folder is not touched.
#pragma once

#include "sdk/core/QelString.h"
#include "sdk/io/QelReader.h"
#include "sdk/object/QelStatus.h"
#include "sdk/object/QelStringList.h"

#include <cstdint>

class QelImporter;

class QelZipReader : public QelReader {
public:
    using QelReader::OpenFile;

    // How far packages may nest (the outermost one counts), how many entries one package and every
    // package inside it may hold together, and what each entry costs the budget besides its bytes
    // (the least a file takes on disk).
    static constexpr int kMaxNesting = 4;
    static constexpr uint64_t kMaxEntries = 16384;
    static constexpr uint64_t kEntryCost = 4096;

    // The folder is the one below which packages are extracted; empty: the SDK's temporary folder.
    QelZipReader(QelManager* manager, int formatId, QelStatus* status, const char* extractionFolder);
    ~QelZipReader() override;

    // The registry's create callback: the importer's status and extraction folder, then its settings.
    static QelReader* Create(QelManager* manager, QelImporter* importer, int subIndex, int id);

    // Extracts the package, chooses its scene file and opens it with an inner importer kept for
    // Read. False, with the status saying why, for a package that cannot be read, holds an unsafe
    // entry or too many, or does not fit the budget, and for one without a readable file; the
    // package stays open (with what was extracted) in every case but a missing path.
    bool OpenFile(const char* fileName) override;
    // Forgets the package and deletes its folder.
    bool CloseFile() override;
    bool IsFileOpen() override { return mExtraction != nullptr; }
    // There are no options of the package itself.
    bool GetReadOptions(bool) override { return true; }
    // Imports the chosen scene file into the document, blocking, with the importer that opened
    // it (which goes afterwards, with whatever it extracted).
    bool Read(QelDocument* document) override;
    // Only the folder given at construction counts.
    void SetExtractionFolder(const char*) override {}

    // The package's own folder, and the full paths of the files extracted into it in archive
    // order; empty while no package is open.
    QelString GetPackageFolder() const;
    int GetExtractedFileCount() const;
    const char* GetExtractedFile(int index) const;
    // The chosen scene file's full path; empty while none is chosen.
    const QelString& GetSceneFile() const { return mSceneFile; }

private:
    struct Extraction {
        QelString folder; // the package's own; empty until it is made
        QelStringList files;
    };

    bool Extract(const char* archivePath, Extraction& record);
    // A new importer in the manager whose extraction folder is the package's folder; null when it
    // cannot be made.
    QelImporter* CreateInnerImporter() const;
    // The failure of an inner importer becomes this reader's.
    void TakeStatus(const QelImporter& importer);
    void ReleaseExtraction();
    void ReleaseInnerImporter();

    QelStatus mOwnStatus; // reported into when no status was given
    Extraction* mExtraction = nullptr;
    QelString mExtractionFolder;
    QelString mSceneFile;
    QelImporter* mInnerImporter = nullptr; // the scene file's, from opening to the read
};
