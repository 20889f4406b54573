#include "sdk/io/formats/QelZipReader.h"

#include "sdk/core/QelFile.h"
#include "sdk/core/QelMemory.h"
#include "sdk/core/QelPath.h"
#include "sdk/io/QelIOPluginRegistry.h"
#include "sdk/io/QelImportBudget.h"
#include "sdk/io/QelImporter.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelStatus.h"

#include <unzip.h>

#include <cstring>

namespace {

constexpr unsigned int kZipCopyBufferSize = 8192;
constexpr const char* kZipFolderPrefix = "qelzip.";

// Zip's "made by" host of Unix systems, whose external attributes carry the file mode.
constexpr unsigned long kZipHostUnix = 3;
constexpr unsigned long kZipModeTypeMask = 0170000;
constexpr unsigned long kZipModeLink = 0120000;

// The packages being opened or read on this thread, outermost first: how deep the chain is, and
// how many entries they hold together. An import of a package imports its scene with an inner
// importer on the same thread, so a package inside a package is met here again.
struct ZipNesting {
    int depth = 0;
    uint64_t entries = 0;
};
thread_local ZipNesting tZipNesting;

// One level deeper while an inner importer works on a package's file.
class ZipNestingScope {
public:
    ZipNestingScope() { ++tZipNesting.depth; }
    ~ZipNestingScope() { --tZipNesting.depth; }
    ZipNestingScope(const ZipNestingScope&) = delete;
    ZipNestingScope& operator=(const ZipNestingScope&) = delete;
};

// The outermost package starts the entry count afresh.
void ZipStartChain()
{
    if (tZipNesting.depth == 0) tZipNesting.entries = 0;
}

struct ZipEntryInfo {
    QelString name;
    uint64_t size = 0;
    bool isLink = false;
};

bool ZipReadEntryInfo(unzFile archive, ZipEntryInfo& entry)
{
    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(archive, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return false;
    // The whole name: a name cut to a buffer's size would land somewhere else.
    const uLong length = info.size_filename;
    char* buffer = static_cast<char*>(QelMalloc(size_t(length) + 1));
    if (!buffer) return false;
    const bool ok = unzGetCurrentFileInfo64(archive, &info, buffer, length + 1, nullptr, 0, nullptr, 0) == UNZ_OK;
    if (ok) entry.name = QelString(buffer, strnlen(buffer, length));
    QelFree(buffer);
    entry.size = info.uncompressed_size;
    entry.isLink = (info.version >> 8) == kZipHostUnix && ((info.external_fa >> 16) & kZipModeTypeMask) == kZipModeLink;
    return ok;
}

bool ZipIsFolderEntry(const QelString& name)
{
    const size_t length = name.Length();
    return length == 0 || name.Buffer()[length - 1] == '/' || name.Buffer()[length - 1] == '\\';
}

} // namespace

QelZipReader::QelZipReader(QelManager* manager, int formatId, QelStatus* status, const char* extractionFolder)
    : QelReader(manager, formatId, status), mExtractionFolder(extractionFolder ? extractionFolder : "")
{
    if (!mStatus) mStatus = &mOwnStatus;
}

QelZipReader::~QelZipReader()
{
    ReleaseExtraction();
    mExtractionFolder.Clear();
}

QelReader* QelZipReader::Create(QelManager* manager, QelImporter* importer, int, int id)
{
    if (!importer) return nullptr;
    QelZipReader* reader = QelNew<QelZipReader>(manager, id, &importer->GetStatus(), importer->GetExtractionFolder());
    if (reader) reader->SetIOSettings(importer->GetIOSettings());
    return reader;
}

void QelZipReader::ReleaseInnerImporter()
{
    if (mInnerImporter) mInnerImporter->Destroy();
    mInnerImporter = nullptr;
}

void QelZipReader::ReleaseExtraction()
{
    // The inner importer's own packages lie inside this one's folder.
    ReleaseInnerImporter();
    if (mExtraction && !mExtraction->folder.IsEmpty()) QelPathUtils::DeleteFolder(mExtraction->folder);
    QelDelete(mExtraction);
    mExtraction = nullptr;
    mSceneFile.Clear();
}

bool QelZipReader::CloseFile()
{
    ReleaseExtraction();
    return true;
}

QelString QelZipReader::GetPackageFolder() const { return mExtraction ? mExtraction->folder : QelString(); }

int QelZipReader::GetExtractedFileCount() const { return mExtraction ? mExtraction->files.GetCount() : 0; }

const char* QelZipReader::GetExtractedFile(int index) const
{
    return mExtraction ? mExtraction->files.GetStringAt(index) : nullptr;
}

QelImporter* QelZipReader::CreateInnerImporter() const
{
    QelImporter* importer = QelImporter::Create(GetManager(), "");
    if (importer) importer->SetExtractionFolder(mExtraction->folder);
    return importer;
}

void QelZipReader::TakeStatus(const QelImporter& importer)
{
    if (!importer.GetStatus().IsSuccess()) *mStatus = importer.GetStatus();
}

// ---- Opening -----------------------------------------------------------------------------------

bool QelZipReader::OpenFile(const char* fileName)
{
    if (!fileName) return false;
    ReleaseExtraction();
    mExtraction = QelNew<Extraction>();
    if (!mExtraction) {
        mStatus->SetCode(kQelStatusInsufficientMemory);
        return false;
    }
    if (tZipNesting.depth >= kMaxNesting) {
        mStatus->SetCode(kQelStatusInvalidFile, "Zip packages nested too deeply");
        return false;
    }
    ZipStartChain();
    if (!Extract(fileName, *mExtraction)) return false;

    QelImporter* importer = CreateInnerImporter();
    if (!importer) {
        mStatus->SetCode(kQelStatusInsufficientMemory);
        return false;
    }
    const QelIOPluginRegistry* registry = GetManager() ? GetManager()->GetIOPluginRegistry() : nullptr;
    bool accepted = false;
    for (int i = 0; registry && i < mExtraction->files.GetCount(); ++i) {
        mSceneFile = mExtraction->files.GetStringAt(i);
        int format = -1;
        if (!registry->DetectReaderFileFormat(mSceneFile, format)) continue;
        {
            ZipNestingScope inner;
            accepted = importer->Initialize(mSceneFile, format, mIOSettings);
        }
        if (!accepted) TakeStatus(*importer);
        break;
    }
    if (!accepted) {
        mSceneFile.Clear();
        if (mStatus->IsSuccess()) mStatus->SetCode(kQelStatusFailure, "Unsupported file content");
        importer->Destroy();
        return false;
    }
    // Kept for the read: opening it again would extract a package inside this one once more.
    mInnerImporter = importer;
    return true;
}

namespace {

// The entries of an open archive, walked from the first; the visitor is given each entry's
// information and answers whether to go on. False when the archive breaks off or the visitor stops.
template <typename Visit> bool ZipForEachEntry(unzFile archive, ZPOS64_T count, QelStatus& status, Visit visit)
{
    for (ZPOS64_T index = 0; index < count; ++index) {
        const int moved = index == 0 ? unzGoToFirstFile(archive) : unzGoToNextFile(archive);
        ZipEntryInfo entry;
        if (moved != UNZ_OK || !ZipReadEntryInfo(archive, entry)) {
            status.SetCode(kQelStatusInvalidFile, "Damaged zip package");
            return false;
        }
        if (!visit(entry)) return false;
    }
    return true;
}

// Copies the current entry into the file (when it could be created), in pieces; the entry must
// give exactly the bytes it declared. UNZ_OK or the first error.
int ZipCopyEntry(unzFile archive, const ZipEntryInfo& entry, QelFile* file, char* buffer)
{
    if (unzOpenCurrentFilePassword(archive, nullptr) != UNZ_OK) return UNZ_BADZIPFILE;
    int error = UNZ_OK;
    uint64_t copied = 0;
    for (;;) {
        const int count = unzReadCurrentFile(archive, buffer, kZipCopyBufferSize);
        if (count <= 0) {
            error = count;
            break;
        }
        copied += uint64_t(count);
        if (copied > entry.size || (file && file->Write(buffer, size_t(count)) != size_t(count))) {
            error = -1;
            break;
        }
    }
    // The CRC is checked only for an entry read to its declared end: a shorter one is damaged too.
    if (error == UNZ_OK && copied != entry.size) error = UNZ_BADZIPFILE;
    if (file && !file->Close() && error == UNZ_OK) error = -1;
    const int closed = unzCloseCurrentFile(archive);
    return error != UNZ_OK ? error : closed;
}

} // namespace

bool QelZipReader::Extract(const char* archivePath, Extraction& record)
{
    unzFile archive = unzOpen64(archivePath);
    if (!archive) {
        mStatus->SetCode(kQelStatusInvalidFile, "Unable to open the zip package");
        return false;
    }
    // A folder of the package's own: nothing already on disk can be overwritten or reached
    // through a link planted beforehand.
    const QelString parent = mExtractionFolder.IsEmpty() ? QelPathUtils::GetTemporaryFolder() : mExtractionFolder;
    QelPathUtils::CreateFolder(parent);
    record.folder = QelPathUtils::CreateTemporaryFolder(parent, kZipFolderPrefix);
    if (record.folder.IsEmpty()) {
        unzClose(archive);
        mStatus->SetCode(kQelStatusFailure, "Unable to create the extraction folder");
        return false;
    }
    unz_global_info64 global;
    if (unzGetGlobalInfo64(archive, &global) != UNZ_OK) {
        unzClose(archive);
        mStatus->SetCode(kQelStatusInvalidFile, "Damaged zip package");
        return false;
    }

    // First every entry is checked, so that a hostile package writes nothing at all: each name
    // must lead into the folder, no entry may be a link, and the declared sizes must fit what
    // this chain of packages may still extract.
    const QelString& folder = record.folder;
    if (global.number_entry > kMaxEntries - tZipNesting.entries) {
        unzClose(archive);
        mStatus->SetCode(kQelStatusInvalidFile, "Zip package holds too many entries");
        return false;
    }
    tZipNesting.entries += global.number_entry;
    QelImportBudget& budget = GetImportBudget();
    bool ok = ZipForEachEntry(archive, global.number_entry, *mStatus, [&](const ZipEntryInfo& entry) {
        QelString path;
        if (entry.isLink) {
            mStatus->SetCode(kQelStatusInvalidFile, "Symbolic link in zip package: %s", entry.name.Buffer());
            return false;
        }
        // "./" and the like name the package folder itself.
        const bool itself = ZipIsFolderEntry(entry.name) && QelPathUtils::Normalize(entry.name).IsEmpty();
        if (!itself && !QelPathUtils::ResolveInFolder(folder, entry.name, path)) {
            mStatus->SetCode(kQelStatusInvalidFile, "Unsafe entry name in zip package: %s", entry.name.Buffer());
            return false;
        }
        // An entry never gives more than it declared, so the declared sizes bound what is written.
        if (entry.size > UINT64_MAX - kEntryCost || !budget.Charge(entry.size + kEntryCost)) {
            budget.ReportExceeded(*mStatus);
            return false;
        }
        return true;
    });

    char* buffer = ok && global.number_entry > 0 ? static_cast<char*>(QelMalloc(kZipCopyBufferSize)) : nullptr;
    if (ok && global.number_entry > 0 && !buffer) {
        mStatus->SetCode(kQelStatusInsufficientMemory);
        ok = false;
    }
    ok = ok && ZipForEachEntry(archive, global.number_entry, *mStatus, [&](const ZipEntryInfo& entry) {
        QelString path;
        if (ZipIsFolderEntry(entry.name)) {
            if (QelPathUtils::Normalize(entry.name).IsEmpty()) return true;
            if (QelPathUtils::ResolveInFolder(folder, entry.name, path) && QelPathUtils::CreateFolder(path)) return true;
            mStatus->SetCode(kQelStatusFailure, "Unable to create the folder of %s", entry.name.Buffer());
            return false;
        }
        // Checked again: an earlier entry may have made a folder of a later one's path.
        if (!QelPathUtils::ResolveInFolder(folder, entry.name, path)) {
            mStatus->SetCode(kQelStatusInvalidFile, "Unsafe entry name in zip package: %s", entry.name.Buffer());
            return false;
        }
        record.files.Add(path);
        QelFile file;
        bool open = file.Open(path, 3, true);
        if (!open && QelPathUtils::GetFolderName(entry.name).Length() > 0) {
            QelPathUtils::CreateFolder(QelPathUtils::GetFolderName(path));
            open = file.Open(path, 3, true);
        }
        // A file that cannot be created is passed over; its entry is still read to its end, so
        // that a damaged entry is noticed.
        if (ZipCopyEntry(archive, entry, open ? &file : nullptr, buffer) == UNZ_OK) return true;
        mStatus->SetCode(kQelStatusInvalidFile, "Damaged entry in zip package: %s", entry.name.Buffer());
        return false;
    });
    QelFree(buffer);
    unzClose(archive);
    return ok;
}

// ---- Reading -----------------------------------------------------------------------------------

bool QelZipReader::Read(QelDocument* document)
{
    if (!document) {
        mStatus->SetCode(kQelStatusFailure, "Invalid document handle");
        return false;
    }
    if (!mExtraction) {
        mStatus->SetCode(kQelStatusFailure, "Cannot access file content");
        return false;
    }
    if (mSceneFile.IsEmpty()) {
        mStatus->SetCode(kQelStatusFailure, "Unsupported file content");
        return false;
    }
    ZipStartChain();
    // A second read opens the scene file again.
    QelImporter* importer = mInnerImporter;
    mInnerImporter = nullptr;
    bool result = false;
    if (importer) {
        ZipNestingScope inner;
        result = importer->Import(document);
    } else {
        importer = CreateInnerImporter();
        if (!importer) {
            mStatus->SetCode(kQelStatusInsufficientMemory);
            return false;
        }
        const QelIOPluginRegistry* registry = GetManager() ? GetManager()->GetIOPluginRegistry() : nullptr;
        int format = -1;
        if (registry && registry->DetectReaderFileFormat(mSceneFile, format)) {
            ZipNestingScope inner;
            result = importer->Initialize(mSceneFile, format, mIOSettings) && importer->Import(document);
        }
    }
    if (!result) TakeStatus(*importer);
    importer->Destroy();
    return result;
}
