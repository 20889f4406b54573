// QelNativeFile: creating files, their header and header extension, the start and end of
// sections, further sections, section passwords, embedded files and the helpers of safe saving.
// A file created by path is written under a temporary name in the target's folder and takes the
// target's place (one rename) only once it is complete; an old file is never destroyed first.
#include "sdk/formats/native/QelNativeFile.h"

#include "sdk/core/QelBase64.h"
#include "sdk/core/QelFile.h"
#include "sdk/core/QelFileUtils.h"
#include "sdk/core/QelMemory.h"
#include "sdk/core/QelPath.h"
#include "sdk/formats/native/QelFileHeaderInfo.h"
#include "sdk/formats/native/QelNativeByteOrder.h"
#include "sdk/formats/native/QelNativeCipherStream.h"
#include "sdk/formats/native/QelNativeFileState.h"
#include "sdk/formats/native/QelNativeFormat.h"
#include "sdk/formats/native/QelNativeStream.h"
#include "sdk/formats/native/QelWriter.h"
#include "sdk/object/QelStatus.h"
#include "platform/PlatformFileSystem.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr char kRightsNotice[] = " Copyright (C) Halvoran.";
constexpr size_t kEmbedPiece = 524288;
constexpr size_t kDefaultMessageSize = 260;

QelString TargetPath(const char* path)
{
    QelString target(path ? path : "");
    const QelString extension = QelPathUtils::GetExtensionName(target);
    if (extension.CompareNoCase("qel") != 0) target += ".qel";
    return target;
}

void PutMessage(char* buffer, size_t size, const QelString& text)
{
    if (!buffer) return;
    if (size == 0) size = kDefaultMessageSize;
    std::snprintf(buffer, size, "%s", text.Buffer());
}

QelString ReadOnlyMessage(const QelString& target)
{
    char text[4096];
    std::snprintf(text, sizeof text, "Can't overwrite %s. File is read-only.", target.Buffer());
    return QelString(text);
}

// Empty when the target may be replaced: a read-only file is never written over, whatever the
// rights of the folder it lies in would allow.
QelString ReadOnlyRefusal(const QelString& target)
{
    return QelFileUtils::IsReadOnly(target) ? ReadOnlyMessage(target) : QelString();
}

} // namespace

// ---- Creating -------------------------------------------------------------------------------

void QelNativeFile::StartCreated(int version, bool binary, bool encrypted)
{
    QelNativeFileState& s = *mState;
    s.binary = binary;
    s.encrypted = binary && encrypted;
    s.swap = false;
    s.version = NormalizeFileVersion(version);
    s.version2000 = s.version > 1999;
    s.openMode = 1;
    QelGetLocalTime(s.creationTime);
}

bool QelNativeFile::ProjectCreate(const char* path, QelWriter* owner, int version, bool binary, bool encrypted)
{
    if (!PrepareStream()) return false;
    QelNativeFileState& s = *mState;
    s.writer = owner;
    QelString target(path ? path : "");
    const QelString extension = QelPathUtils::GetExtensionName(target);
    if (extension.CompareNoCase("qel") != 0 && extension.CompareNoCase("tmp") != 0) target += ".qel";
    SetPaths(target, target);
    // Refused before a whole file is written only to be thrown away.
    if (const QelString refusal = ReadOnlyRefusal(s.fullPath); !refusal.IsEmpty()) {
        if (mStatus) mStatus->SetCodeAndMessage(kQelStatusFailure, refusal);
        CloseStream();
        return false;
    }
    // An exclusive temporary file beside the target, never opened again by its name.
    QelString temporary;
    const bool opened =
        !s.fileName.IsEmpty() && s.topStream->CreateTemporaryBeside(s.fullPath, s.cacheSize, temporary);
    if (!opened) {
        if (mStatus) mStatus->SetCode(kQelStatusFailure, "Unable to create file %s", s.fullPath.Buffer());
        CloseStream();
        return false;
    }
    s.pendingTarget = s.fullPath;
    s.pendingTemporary = temporary;
    StartCreated(version, binary, encrypted);
    return true;
}

bool QelNativeFile::ProjectCreateStream(QelStream* stream, void* streamData, QelWriter* owner, int version, bool binary,
                                        bool encrypted)
{
    if (!PrepareStream()) return false;
    mState->writer = owner;
    if (!mState->topStream->Open(stream, streamData, binary ? "w+b" : "w+t")) {
        if (mStatus) mStatus->SetCode(kQelStatusFailure, "Unable to create file %s", "");
        CloseStream();
        return false;
    }
    StartCreated(version, binary, encrypted);
    return true;
}

bool QelNativeFile::ProjectCreateWithHeader(const char* path, QelWriter* owner, bool binary, bool encrypted,
                                            QelFileHeaderInfo* headerInfo)
{
    return ProjectCreate(path, owner, headerInfo ? headerInfo->mFileVersion : 0, binary, encrypted) &&
           WriteHeaderExtensionSection(headerInfo);
}

bool QelNativeFile::ProjectCreateStreamWithHeader(QelStream* stream, void* streamData, QelWriter* owner, bool binary,
                                                  bool encrypted, QelFileHeaderInfo* headerInfo)
{
    return ProjectCreateStream(stream, streamData, owner, headerInfo ? headerInfo->mFileVersion : 0, binary, encrypted) &&
           WriteHeaderExtensionSection(headerInfo);
}

bool QelNativeFile::ProjectCreateMemory(void* block, uint64_t size, QelWriter* owner, bool binary, bool encrypted,
                                        QelFileHeaderInfo* headerInfo)
{
    if (!PrepareStream()) return false;
    mState->writer = owner;
    if (!mState->topStream->OpenMemory(block, size)) {
        if (mStatus) mStatus->SetCode(kQelStatusFailure, "Unable to create file %s", "");
        CloseStream();
        return false;
    }
    return StartCreatedWithHeader(binary, encrypted, headerInfo);
}

bool QelNativeFile::ProjectCreateDirect(const char* path, QelWriter* owner, bool binary, bool encrypted,
                                        QelFileHeaderInfo* headerInfo)
{
    if (!PrepareStream()) return false;
    QelNativeFileState& s = *mState;
    s.writer = owner;
    SetPaths(path, path);
    if (!path || !s.topStream->Open(path, 4, true, s.cacheSize)) {
        if (mStatus) mStatus->SetCode(kQelStatusFailure, "Unable to create file %s", s.fullPath.Buffer());
        CloseStream();
        return false;
    }
    return StartCreatedWithHeader(binary, encrypted, headerInfo);
}

bool QelNativeFile::StartCreatedWithHeader(bool binary, bool encrypted, QelFileHeaderInfo* headerInfo)
{
    // The header information learns the version actually written.
    const int version = NormalizeFileVersion(headerInfo ? headerInfo->mFileVersion : 0);
    if (headerInfo) headerInfo->mFileVersion = version;
    StartCreated(version, binary, encrypted);
    return WriteHeaderExtensionSection(headerInfo);
}

void QelNativeFile::FinishCreatedFile(bool closed)
{
    QelNativeFileState& s = *mState;
    if (s.pendingTemporary.IsEmpty()) return;
    const QelString target = s.pendingTarget;
    const QelString temporary = s.pendingTemporary;
    s.pendingTarget.Clear();
    s.pendingTemporary.Clear();
    bool ok = closed && (!mStatus || mStatus->GetCode() == kQelStatusSuccess);
    // The target may have been made read-only while the file was written.
    if (const QelString refusal = ReadOnlyRefusal(target); ok && !refusal.IsEmpty()) {
        if (mStatus) mStatus->SetCodeAndMessage(kQelStatusFailure, refusal);
        ok = false;
    }
    if (ok) {
        Platform::FileStatus existing;
        const uint32_t mode =
            Platform::GetFileStatus(target, existing) ? existing.mode : Platform::GetDefaultFileMode();
        Platform::SetFileMode(temporary, mode);
        ok = Platform::RenameFile(temporary, target);
        if (ok) {
            // An old directory project beside the file would be read in its place.
            const QelString project = QelPathUtils::ChangeExtension(target, ".qed");
            if (QelPathUtils::FolderExists(project)) QelPathUtils::DeleteFolder(project);
        } else if (mStatus) {
            mStatus->SetCode(kQelStatusFailure, "Unable to create file %s", target.Buffer());
        }
    }
    if (!ok) Platform::RemoveFile(temporary);
}

// ---- Header and sections --------------------------------------------------------------------

bool QelNativeFile::WriteFileHeader()
{
    QelNativeFileState& s = *mState;
    if (!s.stream || !s.stream->IsOpen()) {
        if (mStatus) mStatus->SetCode(kQelStatusFailure, "Unable to create file %s", s.fullPath.Buffer());
        return false;
    }
    s.writing = true;
    if (!s.binary) return WriteAsciiHeader();
    unsigned char header[QelNativeFormat::kHeaderSize] = {};
    std::memcpy(header, QelNativeFormat::kMagic, QelNativeFormat::kMagicSize - 1);
    header[21] = 0x1A;
    header[QelNativeFormat::kByteOrderOffset] = 0;
    const int stored = s.version < 6000 ? QelNativeFormat::kOldHeaderVersion : s.version;
    QelNativeByteOrder::Store<uint32_t>(header + QelNativeFormat::kVersionOffset, uint32_t(stored), false);
    WriteBytes(header, sizeof header);
    return IsWritable();
}

bool QelNativeFile::WriteAsciiHeader()
{
    QelNativeFileState& s = *mState;
    if (!s.writing) return false;
    int major = 0, minor = 0, revision = 0;
    SplitVersion(s.version, major, minor, revision);
    char first[96];
    std::snprintf(first, sizeof first, " QEL %d.%d.%d project file", major, minor, revision);
    WriteComment(first);
    WriteComment(kRightsNotice);
    WriteComment(" All rights reserved.");
    WriteComment((QelString(" ") + QelString('-', 52)).Buffer());
    WriteComment("");
    return IsWritable();
}

void QelNativeFile::BeginHeaderExtension()
{
    BeginWriteField(QelNativeFormat::kHeaderExtensionName);
    BeginWriteBlock();
}

void QelNativeFile::EndHeaderExtension()
{
    EndWriteBlock();
    EndWriteField();
}

void QelNativeFile::WriteHeaderExtension(QelFileHeaderInfo* headerInfo)
{
    QelNativeFileState& s = *mState;
    WriteIntField("QELHeaderVersion", QelNativeFormat::kHeaderExtensionVersion);
    WriteIntField("QELVersion", NormalizeFileVersion(s.version));
    if (s.binary) WriteIntField("EncryptionType", s.encrypted ? 1 : 0);
    if (headerInfo && headerInfo->mCurrentCameraResolution.mValid &&
        !headerInfo->mCurrentCameraResolution.mResolutionMode.IsEmpty()) {
        const QelCurrentCameraResolution& camera = headerInfo->mCurrentCameraResolution;
        BeginWriteField("CurrentCameraResolution");
        BeginWriteBlock();
        WriteStringField("CameraName", camera.mCameraName);
        WriteStringField("CameraResolutionMode", camera.mResolutionMode);
        WriteDoubleField("CameraResolutionW", camera.mWidth);
        WriteDoubleField("CameraResolutionH", camera.mHeight);
        EndWriteBlock();
        EndWriteField();
    }
    const QelTimeStamp& t = s.creationTime;
    BeginWriteField("CreationTimeStamp");
    BeginWriteBlock();
    WriteIntField("Version", QelNativeFormat::kTimeStampVersion);
    WriteIntField("Year", t.year);
    WriteIntField("Month", t.month);
    WriteIntField("Day", t.day);
    WriteIntField("Hour", t.hour);
    WriteIntField("Minute", t.minute);
    WriteIntField("Second", t.second);
    WriteIntField("Millisecond", t.millisecond);
    EndWriteBlock();
    EndWriteField();
    WriteStringField("Creator", GetCreatorText(false));
    // Files written by a plug-in's writer say so.
    if (s.writer && !s.writer->IsBuiltIn()) {
        BeginWriteField("OtherFlags");
        BeginWriteBlock();
        WriteIntField("FlagIOPlugin", 1);
        EndWriteBlock();
        EndWriteField();
    }
}

bool QelNativeFile::WriteHeaderExtensionSection(QelFileHeaderInfo* headerInfo)
{
    if (!WriteFileHeader()) return false;
    BeginHeaderExtension();
    WriteHeaderExtension(headerInfo);
    EndHeaderExtension();
    return BeginMainSection();
}

bool QelNativeFile::BeginMainSection()
{
    QelNativeFileState& s = *mState;
    if (!IsWritable()) return false;
    if (s.binary && s.encrypted) {
        // The plain top level ends after the header extension; the key block and the cipher follow.
        FinishRecord(0, s.stream->Tell());
        s.levels[0] = QelNativeWriteLevel();
        const unsigned char null[QelNativeFormat::kRecordHeaderSize] = {};
        WriteBytes(null, sizeof null);
        unsigned char key[QelNativeFormat::kKeySize];
        if (!WriteKeyBlock(key) || !IsWritable()) return false;
        auto* cipher = QelNew<QelNativeCipherStream>(s.topStream, key, true);
        if (!cipher || !cipher->IsValid() || !cipher->Start()) {
            QelDelete(cipher);
            if (mStatus) mStatus->SetCode(kQelStatusFailure);
            return false;
        }
        s.stream = cipher;
    }
    s.sectionStarts.Clear();
    s.sectionVersions.Clear();
    if (s.sectionStarts.Add(s.binary ? s.stream->Tell() : 0) < 0 || s.sectionVersions.Add(s.version) < 0) {
        if (mStatus) mStatus->SetCode(kQelStatusFailure);
        return false;
    }
    s.currentSection = 0;
    s.writing = true;
    return WriteFileIdentity();
}

bool QelNativeFile::WriteFileIdentity()
{
    if (!mState->binary) return true;
    unsigned char fileId[kIdentitySize];
    ComputeFileId(fileId);
    WriteBinaryBufferField("FileId", fileId, kIdentitySize);
    WriteStringField("CreationTime", GetCreationTimeText());
    WriteStringField("Creator", GetCreatorText(true));
    return IsWritable();
}

bool QelNativeFile::WriteSectionEnd()
{
    QelNativeFileState& s = *mState;
    if (!IsWritable() || !s.binary || s.currentSection < 0) return false;
    unsigned char code[kIdentitySize];
    ComputeFooterCode(code);
    WriteBytes(code, sizeof code);
    const int64_t position = s.stream->Tell();
    const unsigned char zeros[QelNativeFormat::kFooterSize] = {};
    WriteBytes(zeros, size_t(16 - position % 16));
    WriteFooter(s.currentSection == 0 ? 0 : s.stream->Tell() - s.sectionStarts[s.currentSection],
                s.sectionVersions[s.currentSection]);
    return IsWritable();
}

void QelNativeFile::WriteFooter(int64_t distance, int version)
{
    unsigned char footer[QelNativeFormat::kFooterSize + QelNativeFormat::kSignatureSize] = {};
    QelNativeByteOrder::Store<uint32_t>(footer, uint32_t(distance), mState->swap);
    QelNativeByteOrder::Store<uint32_t>(footer + 4, uint32_t(version), mState->swap);
    std::memcpy(footer + QelNativeFormat::kFooterSize, QelNativeFormat::kFooterSignature, QelNativeFormat::kSignatureSize);
    WriteBytes(footer, sizeof footer);
}

bool QelNativeFile::ProjectCreateExtraSection(bool overwriteLast)
{
    QelNativeFileState& s = *mState;
    if (!s.binary || s.encrypted || (s.openMode != 1 && s.openMode != 2) || !IsWritable()) return false;
    if (s.currentSection >= 0) CloseSection();
    if (!IsWritable()) return false;
    const int tableSize = s.sectionStarts.GetCount();
    if (s.openMode == 2) {
        s.stream->Seek(0, 2);
        const int64_t end = s.stream->Tell();
        int64_t start = 0;
        int version = 0;
        if (ReadFooter(end, start, version)) {
            if (overwriteLast && start != 0 && tableSize > 1 && s.sectionStarts[tableSize - 1] == start) {
                // The last extra section is written again in its place.
                if (!s.stream->Truncate(start)) return false;
                s.sectionStarts.RemoveAt(tableSize - 1);
                s.sectionVersions.RemoveAt(tableSize - 1);
                s.stream->Seek(start, 0);
            } else {
                s.stream->Seek(end, 0);
            }
        } else {
            // A file that ends without any footer gets the main section's first.
            s.stream->Seek(end, 0);
            const unsigned char zeros[16] = {};
            WriteBytes(zeros, size_t(16 - end % 16));
            WriteFooter(0, s.version);
        }
    } else {
        s.stream->Seek(0, 2);
    }
    const int64_t start = s.stream->Tell();
    if (s.sectionStarts.Add(start) < 0 || s.sectionVersions.Add(s.version) < 0) return false;
    s.currentSection = s.sectionStarts.GetCount() - 1;
    s.writing = true;
    s.ClearWriteLevels();
    s.level = s.depth = s.fieldOpen = 0;
    if (WriteFileIdentity()) return true;
    s.sectionStarts.RemoveAt(s.sectionStarts.GetCount() - 1);
    s.sectionVersions.RemoveAt(s.sectionVersions.GetCount() - 1);
    s.currentSection = -1;
    s.writing = false;
    return false;
}

bool QelNativeFile::WritePassword(const char* password)
{
    QelNativeFileState& s = *mState;
    if (!password || !*password || !s.binary || !s.writing || s.currentSection < 0 || s.level != 0 || s.depth != 0 ||
        s.fieldOpen != 0 || s.passwordProtected || !IsWritable())
        return false;
    const QelString scrambled = ScramblePassword(password);
    // A zero byte would end the stored text early: such a password cannot be stored.
    if (scrambled.Length() != std::strlen(password)) return false;
    WriteStringField("NodeId", scrambled);
    if (!IsWritable()) return false;
    s.passwordProtected = true;
    return true;
}

// ---- Embedded files -------------------------------------------------------------------------

bool QelNativeFile::WriteEmbeddedFile(const char* path, const char* alternative)
{
    QelNativeFileState& s = *mState;
    if (!IsWritable() || !path || QelPathUtils::FolderExists(path)) return false;
    QelFile in;
    // Media paths come from the scene: only regular files are embedded.
    if (!in.OpenRegular(path, true, QelNamedFileLimit::kMedia) &&
        !(alternative && in.OpenRegular(alternative, true, QelNamedFileLimit::kMedia)))
        return false;
    if (s.mediaNames.Find(path)) return true;
    char* copy = QelStrDup(path);
    if (!s.mediaNames.Add(path, copy)) QelFree(copy);
    const int64_t size = in.GetSize();
    if (s.binary) {
        if (size < 0 || size > int64_t(UINT32_MAX)) {
            ReportWrite(kQelStatusFailure, QelNativeFileState::kTooLargeMessage);
            return false;
        }
        unsigned char header[5];
        header[0] = 'R';
        QelNativeByteOrder::Store<uint32_t>(header + 1, uint32_t(size), s.swap);
        if (!WriteBytes(header, sizeof header)) return false;
        ++s.levels[s.level].valueCount;
        s.levels[s.level].valueBytes += uint64_t(size) + 5;
        ++s.fieldOpen;
    }
    unsigned char* piece = static_cast<unsigned char*>(QelMalloc(kEmbedPiece));
    if (!piece) {
        if (mStatus) mStatus->SetCode(kQelStatusFailure);
        return false;
    }
    int64_t copied = 0;
    while (copied < size && IsWritable()) {
        const size_t want = size - copied < int64_t(kEmbedPiece) ? size_t(size - copied) : kEmbedPiece;
        const size_t got = in.Read(piece, want);
        if (got != want) {
            // The file changed while it was copied: the value would not hold what its header says.
            if (mStatus) mStatus->SetCode(kQelStatusFailure);
            break;
        }
        if (s.binary) {
            WriteBytes(piece, got);
        } else {
            QelString text;
            QelBase64::EncodeToString(piece, int(got), text);
            WriteBytes(",\n \"", 4);
            WriteBytes(text.Buffer(), text.Length());
            WriteBytes("\"", 1);
            ++s.fieldOpen;
        }
        copied += int64_t(got);
    }
    QelFree(piece);
    return IsWritable();
}

// ---- Safe saving ----------------------------------------------------------------------------

QelString QelNativeFile::GetTemporaryFileName(const char* path)
{
    return QelPathUtils::ChangeExtension(TargetPath(path), ".tmp");
}

bool QelNativeFile::RenameTemporaryFile(const char* path, char* message, size_t size)
{
    const QelString target = TargetPath(path);
    const QelString temporary = GetTemporaryFileName(path);
    const bool targetExists = QelFileUtils::Exists(target);
    if (targetExists) {
        // The new file takes the old one's place in one step; the old one is never deleted first.
        char text[4096];
        QelString refusal = ReadOnlyRefusal(target);
        if (refusal.IsEmpty() && !QelFileUtils::Rename(temporary, target)) refusal = ReadOnlyMessage(target);
        if (!refusal.IsEmpty()) {
            PutMessage(message, size, refusal);
            return false;
        }
        const QelString project = QelPathUtils::ChangeExtension(target, ".qed");
        if (QelPathUtils::FolderExists(project) && !QelPathUtils::DeleteFolder(project)) {
            std::snprintf(text, sizeof text, "Failed at remove the older version of the file %s. File will remain on disk",
                          project.Buffer());
            PutMessage(message, size, QelString(text));
            return false;
        }
        return true;
    }
    if (QelFileUtils::Exists(temporary)) return QelFileUtils::Rename(temporary, target);
    char text[4096];
    std::snprintf(text, sizeof text, "Failed at renaming the new saved %s file to %s   Current saved file will be named %s",
                  temporary.Buffer(), target.Buffer(), temporary.Buffer());
    PutMessage(message, size, QelString(text));
    return false;
}
