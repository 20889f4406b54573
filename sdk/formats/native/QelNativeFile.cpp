#include "sdk/formats/native/QelNativeFile.h"

#include "sdk/core/QelFile.h"
#include "sdk/core/QelMemory.h"
#include "sdk/core/QelPath.h"
#include "sdk/formats/native/QelFileHeaderInfo.h"
#include "sdk/formats/native/QelNativeBlockReader.h"
#include "sdk/formats/native/QelNativeByteOrder.h"
#include "sdk/formats/native/QelNativeFileState.h"
#include "sdk/formats/native/QelNativeFormat.h"
#include "sdk/formats/native/QelNativeStream.h"
#include "sdk/io/QelReader.h"
#include "sdk/object/QelStatus.h"

#include <algorithm>
#include <cstring>

namespace {

struct VersionName {
    const char* name;
    int version;
};

// File-format version names of the export options and the versions they write.
constexpr VersionName kVersionNames[] = {
    {"QEL201400", 201400}, {"QEL201300", 201300}, {"QEL201200", 201200},     {"QEL201100", 201100},
    {"QEL201000", 201000}, {"QEL200900", 200900}, {"QEL200611", 200611},     {"QEL200608", 200608},
    {"QEL200602_KT75", 200602}, {"QEL60_KT60", 6000}, {"QEL200508_KT70", 2005},
};

// Versions a writer stores as they are; 7000 and 7099 become 7100, everything else 7400.
constexpr int kWritableVersions[] = {5800, 6100, 7100, 7200, 7300, 7400};

} // namespace

QelNativeFile::QelNativeFile(QelStatus* status) : mStatus(status), mState(QelNew<QelNativeFileState>())
{
    Reset();
}

QelNativeFile::~QelNativeFile()
{
    if (mState) {
        // Reset closes the stream, drops the blocks and frees the media map's copies.
        Reset();
    }
    QelDelete(mState);
}

void QelNativeFile::ReportCorrupted(int code)
{
    if (mStatus) mStatus->SetCode(code, "File is corrupted %s", mState->fullPath.Buffer());
}

QelImportBudget& QelNativeFile::GetImportBudget()
{
    return mState->reader ? mState->reader->GetImportBudget() : mState->ownBudget;
}

bool QelNativeFile::ChargeImportBudget(uint64_t bytes)
{
    QelImportBudget& budget = GetImportBudget();
    if (budget.Charge(bytes)) return true;
    if (mStatus) budget.ReportExceeded(*mStatus);
    return false;
}

void QelNativeFile::DiscardBlocks()
{
    QelNativeFileState& s = *mState;
    if (s.topBlock != s.cachedMainBlock) QelDelete(s.topBlock);
    s.topBlock = s.currentBlock = nullptr;
    QelDeleteAndClear(s.cachedMainBlock);
    s.mainBlockCached = false;
}

void QelNativeFile::ResetSectionState()
{
    QelNativeFileState& s = *mState;
    if (s.topBlock && s.topBlock == s.cachedMainBlock) {
        s.topBlock->Rewind();
    } else {
        QelDelete(s.topBlock);
    }
    s.topBlock = s.currentBlock = nullptr;
    s.currentSection = -1;
    s.writing = false;
    s.passwordProtected = false;
    s.storedPassword.Clear();
    s.fieldOpen = 0;
    s.level = 0;
    s.depth = 0;
    s.indent = 0;
    s.column = 0;
    s.ClearWriteLevels();
}

void QelNativeFile::CloseStream()
{
    QelNativeFileState& s = *mState;
    bool closed = true;
    if (s.topStream) {
        CloseSection();
        if (s.stream != s.topStream) {
            closed = s.stream->Close();
            QelDelete(s.stream);
        }
        closed = !s.topStream->HasError() && s.topStream->Close() && closed;
        QelDelete(s.topStream);
    }
    s.stream = s.topStream = nullptr;
    FinishCreatedFile(closed);
}

void QelNativeFile::Reset()
{
    QelNativeFileState& s = *mState;
    CloseStream();
    ResetSectionState();
    DiscardBlocks();
    s.version2000 = s.binary = s.swap = s.encrypted = false;
    s.version = kDefaultVersion;
    s.openMode = 0;
    s.folder.Clear();
    s.path.Clear();
    s.fileName.Clear();
    s.fullPath.Clear();
    s.result.Clear();
    s.mediaFolder.Clear();
    s.sectionStarts.Clear();
    s.sectionVersions.Clear();
    s.creationTime = QelTimeStamp();
    for (int i = 0; i < s.mediaNames.GetCount(); ++i) QelFree(s.mediaNames.ValueAt(i));
    s.mediaNames.Clear();
    s.mediaNumbers.Clear();
    s.extractingMedia = false;
    s.nestedScene = false;
    s.reader = nullptr;
    s.writer = nullptr;
}

bool QelNativeFile::PrepareStream()
{
    Reset();
    // A file read without a reader starts its own budget afresh with every open.
    mState->ownBudget.Restart();
    mState->topStream = QelNew<QelNativeStream>();
    mState->stream = mState->topStream;
    return mState->topStream != nullptr;
}

void QelNativeFile::SetPaths(const char* path, const char* opened)
{
    QelNativeFileState& s = *mState;
    s.path = path ? path : "";
    if (s.path.IsEmpty()) return;
    const QelString full = QelPathUtils::GetFullPath(opened ? opened : path);
    s.fullPath = full;
    s.folder = QelPathUtils::GetFolderName(QelPathUtils::GetFullPath(path).Buffer());
    s.fileName = QelPathUtils::GetFileName(full.Buffer(), true);
}

bool QelNativeFile::OpenPath(const char* path, const char* opened, int mode, int cacheSize)
{
    SetPaths(path, opened);
    if (!mState->topStream->Open(opened, mode, true, cacheSize)) {
        if (mStatus) mStatus->SetCode(kQelStatusFailure, "Unable to open file %s", mState->fullPath.Buffer());
        return false;
    }
    mState->openMode = 0;
    return true;
}

bool QelNativeFile::ProjectOpen(const char* path, QelReader* owner, bool checkCrc, bool openMain,
                                QelFileHeaderInfo* headerInfo)
{
    if (!PrepareStream()) return false;
    mState->reader = owner;
    if (!path) path = "";
    mState->path = path;
    QelString project = GetDirectoryProjectFolder(false);
    bool opened = false;
    if (!project.IsEmpty()) {
        // A directory project: its "Project" file, in text form or else in binary form.
        for (const char* extension : {".txt", ".bin"}) {
            const QelString candidate = project + "Project" + extension;
            SetPaths(path, candidate.Buffer());
            opened = mState->topStream->Open(candidate.Buffer(), 1, true, mState->cacheSize);
            if (opened) break;
        }
        if (opened) mState->fileName = "Project";
        else if (mStatus) mStatus->SetCode(kQelStatusFailure, "Unable to open file %s", mState->fullPath.Buffer());
    } else {
        opened = OpenPath(path, path, 1, mState->cacheSize);
    }
    if (!opened) {
        CloseStream();
        return false;
    }
    return ProjectOpenCommon(true, checkCrc, openMain, headerInfo);
}

bool QelNativeFile::ProjectOpenDirect(const char* path, QelReader* owner, bool checkCrc, bool openMain,
                                      QelFileHeaderInfo* headerInfo)
{
    if (!PrepareStream()) return false;
    mState->reader = owner;
    if (!OpenPath(path ? path : "", path ? path : "", 1, mState->cacheSize)) {
        CloseStream();
        return false;
    }
    return ProjectOpenCommon(false, checkCrc, openMain, headerInfo);
}

bool QelNativeFile::ProjectOpenStream(QelStream* stream, void* streamData, QelReader* owner, bool checkCrc,
                                      bool openMain, QelFileHeaderInfo* headerInfo)
{
    if (!PrepareStream()) return false;
    mState->reader = owner;
    if (!mState->topStream->Open(stream, streamData, "rb")) {
        if (mStatus)
            mStatus->SetCode(kQelStatusFailure, "Unable to open stream %p with data %p", static_cast<void*>(stream),
                             streamData);
        CloseStream();
        return false;
    }
    mState->openMode = 0;
    return ProjectOpenCommon(true, checkCrc, openMain, headerInfo);
}

bool QelNativeFile::ProjectOpenFile(QelFile* file, QelReader* owner, bool checkCrc, bool openMain,
                                    QelFileHeaderInfo* headerInfo)
{
    if (!PrepareStream()) return false;
    mState->reader = owner;
    const int mode = file && file->IsOpen() ? file->GetMode() : 0;
    if (mode == 1) {
        mState->openMode = 0;
    } else if (mode == 3 || mode == 5) {
        mState->openMode = 1;
    } else if (mode == 4) {
        mState->openMode = 2;
    } else {
        if (mStatus) mStatus->SetCode(kQelStatusFailure);
        CloseStream();
        return false;
    }
    const QelString path = file->GetFilePath();
    SetPaths(path.Buffer(), path.Buffer());
    if (!mState->topStream->OpenFile(file)) {
        if (mStatus) mStatus->SetCode(kQelStatusFailure);
        CloseStream();
        return false;
    }
    return ProjectOpenCommon(true, checkCrc, openMain, headerInfo);
}

bool QelNativeFile::ProjectOpenMemory(void* block, uint64_t size, QelReader* owner, bool checkCrc, bool openMain,
                                      QelFileHeaderInfo* headerInfo)
{
    if (!PrepareStream()) return false;
    mState->reader = owner;
    if (!mState->topStream->OpenMemory(block, size)) {
        if (mStatus) mStatus->SetCode(kQelStatusFailure);
        CloseStream();
        return false;
    }
    mState->openMode = 2;
    return ProjectOpenCommon(true, checkCrc, openMain, headerInfo);
}

bool QelNativeFile::ReadBinaryHeader()
{
    QelNativeFileState& s = *mState;
    const int64_t start = s.stream->Tell();
    unsigned char header[QelNativeFormat::kHeaderSize];
    if (s.stream->Read(header, sizeof header) == sizeof header) {
        char magic[QelNativeFormat::kMagicSize + 1];
        std::memcpy(magic, header, QelNativeFormat::kMagicSize);
        magic[QelNativeFormat::kMagicSize] = 0;
        if (std::strcmp(magic, QelNativeFormat::kMagic) == 0 || std::strcmp(magic, QelNativeFormat::kOtherMagic) == 0) {
            s.swap = header[QelNativeFormat::kByteOrderOffset] != 0;
            s.version = int(QelNativeByteOrder::Load<uint32_t>(header + QelNativeFormat::kVersionOffset, s.swap));
            return true;
        }
    }
    s.stream->Seek(start, 0);
    return false;
}

bool QelNativeFile::ProjectOpenCommon(bool strict, bool checkCrc, bool openMain, QelFileHeaderInfo* headerInfo)
{
    QelNativeFileState& s = *mState;
    if (headerInfo) {
        headerInfo->mCurrentCameraResolution.mValid = false;
        headerInfo->mCreationTimeStampValid = false;
    }
    auto fail = [this]() {
        CloseStream();
        return false;
    };
    int64_t position = 0;
    if (ReadBinaryHeader()) {
        s.binary = true;
        position = s.stream->Tell();
    } else if (ReadAsciiHeader()) {
        position = s.stream->Tell();
    } else if (strict) {
        ReportCorrupted(kQelStatusFailure);
        return fail();
    } else {
        s.version = 1000;
        position = s.stream->Tell();
    }
    s.version2000 = s.version > 1999;

    if (!ReadHeaderExtension(position, headerInfo)) return fail();

    int major = 0;
    int minor = 0;
    int revision = 0;
    SplitVersion(s.version, major, minor, revision);
    if (major > 7 || (major == 7 && !s.version7Mode)) {
        if (mStatus)
            mStatus->SetCode(kQelStatusInvalidFileVersion, "QEL file version %d.%d.%d is not supported in this product",
                             major, minor, revision);
        s.sectionStarts.Clear();
        s.sectionVersions.Clear();
        s.sectionVersions.Add(s.version);
        CloseStream();
        return false;
    }

    if (s.encrypted) {
        if (checkCrc && !CheckCrc()) return fail();
        s.stream->Seek(position, 0);
        if (!StartCipher()) return fail();
        position = s.stream->Tell();
    }

    if (s.binary ? !ReadSectionTable(position) : s.sectionStarts.Add(position) < 0 || s.sectionVersions.Add(s.version) < 0) {
        if (mStatus) mStatus->SetCode(kQelStatusFailure);
        return fail();
    }
    if (!openMain) return true;
    if (!OpenSection(0)) return fail();
    return true;
}

bool QelNativeFile::ReadFooter(int64_t end, int64_t& start, int& version)
{
    QelNativeFileState& s = *mState;
    const int64_t footer = end - end % 16 - QelNativeFormat::kFooterSize - QelNativeFormat::kSignatureSize;
    if (footer < 0) return false;
    unsigned char bytes[QelNativeFormat::kFooterSize + QelNativeFormat::kSignatureSize];
    if (!s.stream->Seek(footer, 0) || s.stream->Read(bytes, sizeof bytes) != sizeof bytes) return false;
    if (std::memcmp(bytes + QelNativeFormat::kFooterSize, QelNativeFormat::kFooterSignature,
                    QelNativeFormat::kSignatureSize) != 0)
        return false;
    const uint32_t distance = QelNativeByteOrder::Load<uint32_t>(bytes, s.swap);
    version = int(QelNativeByteOrder::Load<uint32_t>(bytes + 4, s.swap));
    start = distance != 0 ? footer - int64_t(distance) : 0;
    return true;
}

bool QelNativeFile::ReadSectionTable(int64_t mainStart)
{
    QelNativeFileState& s = *mState;
    s.sectionStarts.Clear();
    s.sectionVersions.Clear();
    if (s.sectionStarts.Add(mainStart) < 0 || s.sectionVersions.Add(s.version) < 0) return false;
    if (s.stream->Seek(0, 2)) {
        int64_t end = s.stream->Tell();
        int64_t start = 0;
        int version = 0;
        while (ReadFooter(end, start, version)) {
            if (start >= end) break;
            if (start == 0) {
                if (version != 0) s.sectionVersions[0] = version;
                break;
            }
            // An extra section lies after the main one; anything else is not a footer of ours.
            if (start <= mainStart) break;
            if (s.sectionStarts.Add(start) < 0 || s.sectionVersions.Add(version ? version : 4000) < 0) return false;
            end = start;
        }
    }
    // Footers are met last section first; a file can chain as many as its size allows, so they are
    // put in file order once rather than each inserted at the front.
    const int count = s.sectionStarts.GetCount();
    std::reverse(s.sectionStarts.GetArray() + 1, s.sectionStarts.GetArray() + count);
    std::reverse(s.sectionVersions.GetArray() + 1, s.sectionVersions.GetArray() + count);
    return s.stream->Seek(mainStart, 0);
}

bool QelNativeFile::OpenSection(int index)
{
    QelNativeFileState& s = *mState;
    if (s.currentSection >= 0) return false;
    if (index < 0 || index >= s.sectionStarts.GetCount()) {
        if (mStatus) mStatus->SetCode(kQelStatusFailure);
        return false;
    }
    if (!s.stream) return false;
    s.currentSection = index;
    if (index == 0 && s.mainBlockCached && s.cachedMainBlock) {
        s.topBlock = s.currentBlock = s.cachedMainBlock;
        s.topBlock->Rewind();
    } else {
        auto* block = QelNew<QelNativeBlockReader>(s.stream, s.sectionStarts[index], s.binary, s.swap);
        s.topBlock = s.currentBlock = block;
        if (!block || !block->Read() || (s.binary && !CheckFileIdentity())) {
            ResetSectionState();
            ReportCorrupted(kQelStatusInvalidFile);
            return false;
        }
        if (index == 0) {
            QelDelete(s.cachedMainBlock);
            s.cachedMainBlock = block;
            s.mainBlockCached = true;
        }
    }
    if (s.binary) ReadStoredPassword();
    s.topBlock->Rewind();
    s.writing = false;
    return true;
}

bool QelNativeFile::ProjectOpenMainSection() { return OpenSection(0); }

bool QelNativeFile::ProjectOpenExtraSection(int index) { return OpenSection(index + 1); }

int QelNativeFile::GetExtraSectionCount() const
{
    const int n = mState->sectionStarts.GetCount() - 1;
    return n > 0 ? n : 0;
}

bool QelNativeFile::CloseSection()
{
    QelNativeFileState& s = *mState;
    if (s.writing && s.binary && s.currentSection >= 0 && s.stream && s.stream->IsOpen() && CloseTopLevel())
        WriteSectionEnd();
    ResetSectionState();
    return true;
}

bool QelNativeFile::CloseProject(void** block, uint64_t* size)
{
    CloseSection();
    if (block) {
        FlushStream(block);
        if (size) *size = mState->stream ? uint64_t(mState->stream->Size()) : 0;
    }
    // Closing also finishes a created file, so the project is always closed here.
    CloseStream();
    Reset();
    return true;
}

int QelNativeFile::GetCurrentSection() const { return mState->currentSection; }

int QelNativeFile::GetSectionVersion(int index) const { return mState->sectionVersions.GetAt(index); }

int QelNativeFile::GetCurrentSectionVersion() const
{
    return mState->currentSection >= 0 ? GetSectionVersion(mState->currentSection) : 0;
}

bool QelNativeFile::IsWriting() const { return mState->writing; }

void QelNativeFile::SplitVersion(int version, int& major, int& minor, int& revision)
{
    major = version / 1000;
    minor = (version % 1000) / 100;
    revision = version % 100;
}

int QelNativeFile::NormalizeFileVersion(int version)
{
    for (int v : kWritableVersions)
        if (v == version) return version;
    if (version == 7000 || version == 7099) return 7100;
    return kDefaultVersion;
}

int QelNativeFile::GetVersionFromName(const char* name)
{
    if (!name || !*name) return -1;
    for (const VersionName& v : kVersionNames)
        if (std::strcmp(v.name, name) == 0) return v.version;
    return 0;
}

bool QelNativeFile::IsBinary() const { return mState->binary; }
bool QelNativeFile::IsEncrypted() const { return mState->encrypted; }
int QelNativeFile::GetFileVersion() const { return mState->version; }
bool QelNativeFile::IsVersion2000OrLater() const { return mState->version2000; }
void QelNativeFile::SetVersion2000Flag(bool on) { mState->version2000 = on; }
void QelNativeFile::SetCacheSize(int kib) { mState->cacheSize = kib; }
int QelNativeFile::GetCacheSize() const { return mState->cacheSize; }

void QelNativeFile::SetVersion7Mode(bool on)
{
    mState->version7Mode = on;
    mState->lineWidth = on ? 256 : 120;
}

bool QelNativeFile::IsVersion7Mode() const { return mState->version7Mode; }
void QelNativeFile::SetArrayCompression(bool on) { mState->compressArrays = on; }
bool QelNativeFile::IsArrayCompressionEnabled() const { return mState->version7Mode && mState->compressArrays; }
void QelNativeFile::SetArrayCompressionMinSize(int bytes) { mState->compressMinSize = bytes; }
int QelNativeFile::GetArrayCompressionMinSize() const { return mState->compressMinSize; }
void QelNativeFile::SetArrayCompressionLevel(int level) { mState->compressLevel = level; }
int QelNativeFile::GetArrayCompressionLevel() const { return mState->compressLevel; }
void QelNativeFile::SetNestedSceneMode(bool on) { mState->nestedScene = on; }
bool QelNativeFile::IsNestedSceneMode() const { return mState->nestedScene; }
bool QelNativeFile::IsExtractingMedia() const { return mState->extractingMedia; }

void QelNativeFile::FlushStream(void** block)
{
    if (mState->stream) mState->stream->Flush(block);
}
