// QelNativeFile: the header extension, the creation-time texts and the identity of binary sections.
#include "sdk/formats/native/QelNativeFile.h"

#include "sdk/core/QelMemory.h"
#include "sdk/formats/native/QelFileHeaderInfo.h"
#include "sdk/formats/native/QelNativeBlockReader.h"
#include "sdk/formats/native/QelNativeByteOrder.h"
#include "sdk/formats/native/QelNativeFileState.h"
#include "sdk/formats/native/QelNativeFormat.h"
#include "sdk/formats/native/QelNativeStream.h"
#include "sdk/object/QelStatus.h"

#include <charconv>
#include <cstring>

namespace {

constexpr char kCreatorText[] = "QEL SDK/QEL Plugins version 2015.1.1";
constexpr char kCreatorTextWithBuild[] = "QEL SDK/QEL Plugins version 2015.1.1 build=20140530";

// Appends value in decimal, zero-padded to width digits (a minus sign counts as a digit).
char* AppendNumber(char* out, char* end, int value, int width)
{
    char digits[16];
    const std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, value);
    const int length = int(r.ptr - digits);
    const bool negative = value < 0;
    if (negative && out < end) *out++ = '-';
    for (int pad = width - length; pad > 0 && out < end; --pad) *out++ = '0';
    for (int i = negative ? 1 : 0; i < length && out < end; ++i) *out++ = digits[i];
    return out;
}

// The cursor of a file object on another block for the duration of a scope.
class BlockSwitch {
public:
    BlockSwitch(QelNativeFileState& state, QelNativeBlockReader* block) : mState(state), mSaved(state.currentBlock)
    {
        mState.currentBlock = block;
    }
    ~BlockSwitch() { mState.currentBlock = mSaved; }
    BlockSwitch(const BlockSwitch&) = delete;
    BlockSwitch& operator=(const BlockSwitch&) = delete;

private:
    QelNativeFileState& mState;
    QelNativeBlockReader* mSaved;
};

} // namespace

const char* QelNativeFile::GetCreatorText(bool withBuild) { return withBuild ? kCreatorTextWithBuild : kCreatorText; }

QelString QelNativeFile::GetCreationTimeText() const
{
    const QelTimeStamp& t = mState->creationTime;
    char text[96];
    char* end = text + sizeof text - 1;
    char* p = AppendNumber(text, end, t.year, 4);
    const struct {
        char separator;
        int value;
        int width;
    } parts[] = {{'-', t.month, 2}, {'-', t.day, 2}, {' ', t.hour, 2}, {':', t.minute, 2}, {':', t.second, 2},
                 {':', t.millisecond, 3}};
    for (const auto& part : parts) {
        if (p < end) *p++ = part.separator;
        p = AppendNumber(p, end, part.value, part.width);
    }
    *p = 0;
    return QelString(text);
}

bool QelNativeFile::SetCreationTimeText(const char* text)
{
    if (!text) return false;
    // "%d-%d-%d %d:%d:%d:%d": numbers with optional blanks before them, each after its separator.
    int values[7] = {};
    const char separators[7] = {0, '-', '-', ' ', ':', ':', ':'};
    const char* p = text;
    const char* end = text + std::strlen(text);
    int parsed = 0;
    for (; parsed < 7; ++parsed) {
        if (parsed > 0) {
            if (separators[parsed] == ' ') {
                if (p == end || (*p != ' ' && *p != '\t')) break;
            } else {
                if (p == end || *p != separators[parsed]) break;
                ++p;
            }
        }
        while (p < end && (*p == ' ' || *p == '\t')) ++p;
        const char* start = p + (p < end && *p == '+' ? 1 : 0);
        const std::from_chars_result r = std::from_chars(start, end, values[parsed]);
        if (r.ec != std::errc()) break;
        p = r.ptr;
    }
    if (parsed == 0) return false;
    QelTimeStamp& t = mState->creationTime;
    int* fields[7] = {&t.year, &t.month, &t.day, &t.hour, &t.minute, &t.second, &t.millisecond};
    for (int i = 0; i < parsed; ++i) *fields[i] = values[i];
    return parsed == 7;
}

QelString QelNativeFile::GetIdentityTimeText() const
{
    const QelTimeStamp& t = mState->creationTime;
    char text[96];
    char* end = text + sizeof text - 1;
    char* p = text;
    const int parts[][2] = {{t.second, 2}, {t.month, 2}, {t.hour, 2}, {t.day, 2}, {t.millisecond / 10, 2}, {t.year, 4},
                            {t.minute, 2}};
    for (const auto& part : parts) p = AppendNumber(p, end, part[0], part[1]);
    *p = 0;
    return QelString(text);
}

void QelNativeFile::MixIdentityForward(unsigned char buffer[kIdentitySize], const unsigned char data[kIdentitySize])
{
    unsigned char v = QelNativeFormat::kIdentityStart;
    for (int i = 0; i < kIdentitySize; ++i) {
        v = static_cast<unsigned char>(v ^ data[i] ^ buffer[i]);
        buffer[i] = v;
    }
}

void QelNativeFile::MixIdentityBackward(unsigned char buffer[kIdentitySize], const unsigned char data[kIdentitySize])
{
    unsigned char previous = QelNativeFormat::kIdentityStart;
    for (int i = 0; i < kIdentitySize; ++i) {
        const unsigned char mixed = buffer[i];
        buffer[i] = static_cast<unsigned char>(mixed ^ data[i] ^ previous);
        previous = mixed;
    }
}

namespace {

// The identity time text as 16 bytes of mixing data (zero-filled when shorter).
void IdentityData(const QelString& text, unsigned char data[QelNativeFile::kIdentitySize])
{
    std::memset(data, 0, QelNativeFile::kIdentitySize);
    const size_t n = text.Length() < size_t(QelNativeFile::kIdentitySize) ? text.Length() : size_t(QelNativeFile::kIdentitySize);
    std::memcpy(data, text.Buffer(), n);
}

} // namespace

void QelNativeFile::ComputeFileId(unsigned char id[kIdentitySize]) const
{
    unsigned char data[kIdentitySize];
    IdentityData(GetIdentityTimeText(), data);
    std::memcpy(id, QelNativeFormat::kIdentityTable1, kIdentitySize);
    MixIdentityForward(id, data);
}

void QelNativeFile::ComputeFooterCode(unsigned char code[kIdentitySize]) const
{
    unsigned char data[kIdentitySize];
    IdentityData(GetIdentityTimeText(), data);
    ComputeFileId(code);
    MixIdentityForward(code, QelNativeFormat::kIdentityTable2);
    MixIdentityForward(code, data);
}

bool QelNativeFile::CheckFooterCode(const unsigned char code[kIdentitySize], const unsigned char fileId[kIdentitySize]) const
{
    unsigned char data[kIdentitySize];
    IdentityData(GetIdentityTimeText(), data);
    unsigned char buffer[kIdentitySize];
    std::memcpy(buffer, code, kIdentitySize);
    MixIdentityBackward(buffer, data);
    MixIdentityBackward(buffer, QelNativeFormat::kIdentityTable2);
    return std::memcmp(buffer, fileId, kIdentitySize) == 0;
}

bool QelNativeFile::CheckFileIdentity()
{
    QelNativeFileState& s = *mState;
    QelNativeBlockReader* top = s.topBlock;
    if (!top || !s.binary) return true;
    BlockSwitch onTop(s, top);
    top->Rewind();

    unsigned char fileId[kIdentitySize] = {};
    bool haveId = false;
    if (BeginReadField("FileId")) {
        size_t size = 0;
        const void* bytes = ReadBinaryBuffer(size);
        EndReadField();
        if (bytes) {
            std::memcpy(fileId, bytes, size < size_t(kIdentitySize) ? size : size_t(kIdentitySize));
            haveId = true;
        }
    }
    if (!haveId && BeginReadField("Source")) {
        if (GetValueCount() > 0) {
            const char* text = ReadString();
            const size_t n = std::strlen(text);
            std::memcpy(fileId, text, n < size_t(kIdentitySize) ? n : size_t(kIdentitySize));
            haveId = true;
        }
        EndReadField();
    }
    bool haveTime = false;
    if (BeginReadField("CreationTime")) {
        if (GetValueCount() > 0) {
            SetCreationTimeText(ReadString());
            haveTime = true;
        }
        EndReadField();
    }
    top->Rewind();

    unsigned char code[kIdentitySize];
    const int64_t after = top->GetEndPosition();
    const bool haveCode = after > 0 && s.stream->Seek(after, 0) && s.stream->Read(code, kIdentitySize) == size_t(kIdentitySize);
    s.stream->Seek(after, 0);
    if (haveId && haveTime) return haveCode && CheckFooterCode(code, fileId);
    if (haveId || haveTime) return false;
    const bool last = s.currentSection == s.sectionStarts.GetCount() - 1;
    return !last || !haveCode;
}

bool QelNativeFile::ReadHeaderExtension(int64_t& position, QelFileHeaderInfo* headerInfo)
{
    QelNativeFileState& s = *mState;
    // An ASCII file's one section starts at its beginning, header extension included.
    if (!s.binary) return ReadAsciiHeaderExtension(headerInfo);

    // The first record: the header extension when it has that name and a nested block.
    unsigned char header[QelNativeFormat::kRecordHeaderSize];
    char name[256];
    if (!s.stream->Seek(position, 0) || s.stream->Read(header, sizeof header) != sizeof header) return true;
    const int64_t end = QelNativeByteOrder::Load<uint32_t>(header, s.swap);
    const uint32_t length = QelNativeByteOrder::Load<uint32_t>(header + 8, s.swap);
    const int nameLength = header[12];
    if (s.stream->Read(name, size_t(nameLength)) != size_t(nameLength)) return true;
    name[nameLength] = 0;
    const int64_t blockStart = position + QelNativeFormat::kRecordHeaderSize + nameLength + int64_t(length);
    if (end == 0 || std::strcmp(name, QelNativeFormat::kHeaderExtensionName) != 0 || blockStart >= end) {
        s.stream->Seek(position, 0);
        return true;
    }

    auto* block = QelNew<QelNativeBlockReader>(s.stream, blockStart, s.binary, s.swap, end);
    if (!block || !block->Read()) {
        QelDelete(block);
        ReportCorrupted(kQelStatusInvalidFile);
        return false;
    }
    // An encrypted file ends its plain top level with a null record right after the extension.
    int64_t next = end;
    unsigned char following[QelNativeFormat::kRecordHeaderSize];
    if (s.stream->Seek(end, 0) && s.stream->Read(following, sizeof following) == sizeof following &&
        QelNativeByteOrder::Load<uint32_t>(following, s.swap) == 0)
        next = end + QelNativeFormat::kRecordHeaderSize;

    bool ok = true;
    {
        BlockSwitch onExtension(s, block);
        ok = ReadHeaderExtensionFields(headerInfo);
    }
    QelDelete(block);
    position = next;
    s.stream->Seek(position, 0);
    return ok;
}

bool QelNativeFile::ReadHeaderExtensionFields(QelFileHeaderInfo* headerInfo)
{
    QelNativeFileState& s = *mState;
    const int headerVersion = ReadIntField("QELHeaderVersion", 0);
    s.version = ReadIntField("QELVersion", 0);
    if (headerInfo) headerInfo->mFileVersion = s.version;

    bool ok = true;
    if (s.binary) {
        const int encryption = ReadIntField("EncryptionType", 0);
        s.encrypted = encryption == 1;
        if (encryption != 0 && encryption != 1) {
            if (mStatus) mStatus->SetCode(kQelStatusFailure, "Encryption type is not supported");
            ok = false;
        }
    }
    if (headerVersion > 1000 && headerInfo && BeginReadField("CurrentCameraResolution")) {
        if (BeginReadBlock()) {
            QelCurrentCameraResolution& camera = headerInfo->mCurrentCameraResolution;
            ReadStringField("CameraName", camera.mCameraName, "");
            ReadStringField("CameraResolutionMode", camera.mResolutionMode, "");
            camera.mWidth = ReadDoubleField("CameraResolutionW", 0.0);
            camera.mHeight = ReadDoubleField("CameraResolutionH", 0.0);
            camera.mValid = true;
            EndReadBlock();
        }
        EndReadField();
    }
    if (headerVersion > 1001 && headerInfo) {
        if (BeginReadField("CreationTimeStamp")) {
            if (BeginReadBlock()) {
                if (ReadIntField("Version", 0) > 999) {
                    QelTimeStamp& t = headerInfo->mCreationTimeStamp;
                    headerInfo->mCreationTimeStampValid = true;
                    t.year = ReadIntField("Year", 0);
                    t.month = ReadIntField("Month", 0);
                    t.day = ReadIntField("Day", 0);
                    t.hour = ReadIntField("Hour", 0);
                    t.minute = ReadIntField("Minute", 0);
                    t.second = ReadIntField("Second", 0);
                    t.millisecond = ReadIntField("Millisecond", 0);
                }
                EndReadBlock();
            }
            EndReadField();
        }
        ReadStringField("Creator", headerInfo->mCreator, "");
    }
    if (headerVersion > 1002 && headerInfo && BeginReadField("OtherFlags")) {
        if (BeginReadBlock()) {
            if (ReadIntField("FlagPLE", 0) == 1) headerInfo->mFlagPLE = true;
            if (ReadIntField("FlagIOPlugin", 0) == 1) headerInfo->mFlagIOPlugin = true;
            EndReadBlock();
        }
        EndReadField();
    }
    if (ok && headerInfo) {
        RewindBlock();
        ok = headerInfo->ReadExtendedHeaderInformation(this);
    }
    return ok;
}
