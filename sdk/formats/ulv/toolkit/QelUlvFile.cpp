#include "sdk/formats/ulv/toolkit/QelUlvFile.h"

#include "sdk/core/QelFile.h"
#include "sdk/core/QelFileUtils.h"
#include "sdk/core/QelMemory.h"
#include "sdk/core/QelPath.h"
#include "sdk/formats/ulv/toolkit/QelUlvChunk.h"
#include "sdk/formats/ulv/toolkit/QelUlvErrors.h"

#include <cstring>
#include <new>

namespace {

Fileulv** gTable = nullptr;
uint8_t gCount = 0;
Fileulv* gCurrent = nullptr;

QelFile* CurrentStream() { return gCurrent ? gCurrent->stream : nullptr; }

bool ReadRaw(void* buffer, size_t count)
{
    QelFile* stream = CurrentStream();
    return stream && stream->Read(buffer, count) == count;
}

bool WriteRaw(const void* buffer, size_t count)
{
    QelFile* stream = CurrentStream();
    return stream && stream->Write(buffer, count) == count;
}

// Reads count little-endian bytes; 13 and 0 on a short read.
uint64_t ReadLittle(int count)
{
    uint8_t bytes[8] = {};
    if (!ReadRaw(bytes, size_t(count))) {
        PushErrorulv(kUlvErrReadingFile);
        return 0;
    }
    uint64_t value = 0;
    for (int i = count - 1; i >= 0; --i) value = (value << 8) | bytes[i];
    return value;
}

uint32_t WriteLittle(uint64_t value, int count)
{
    uint8_t bytes[8];
    for (int i = 0; i < count; ++i) bytes[i] = uint8_t(value >> (8 * i));
    if (!WriteRaw(bytes, size_t(count))) {
        PushErrorulv(kUlvErrWritingFile);
        return 0;
    }
    return uint32_t(count);
}

void DestroyStream(QelFile* stream)
{
    if (!stream) return;
    stream->~QelFile();
    QelFree(stream);
}

void FreeFileRecord(Fileulv* file)
{
    DestroyStream(file->stream);
    QelFree(file->name);
    QelFree(file);
}

} // namespace

void InitFileTableulv()
{
    gTable = static_cast<Fileulv**>(QelCalloc(kUlvMaxFiles, sizeof(Fileulv*)));
    gCount = 0;
    if (!gTable) PushErrorulv(kUlvErrNoMem);
}

void ReleaseFileTableulv()
{
    QelFree(gTable);
    gTable = nullptr;
    gCount = 0;
}

void AddFileToTableulv(Fileulv* file)
{
    if (!file) {
        PushErrorulv(kUlvErrInvalidArg);
        return;
    }
    if (!gTable) {
        InitFileTableulv();
        if (!gTable) return;
    }
    for (uint8_t i = 0; i < gCount; ++i) {
        if (!gTable[i]) {
            gTable[i] = file;
            file->index = i;
            return;
        }
    }
    if (gCount >= kUlvMaxFiles) {
        file->index = kUlvNoFile;
        PushErrorulv(kUlvErrTooManyFiles);
        return;
    }
    gTable[gCount] = file;
    file->index = gCount++;
}

void RemoveFileFromTableulv(Fileulv* file)
{
    if (!file || !gTable || file->index >= gCount || gTable[file->index] != file) return;
    gTable[file->index] = nullptr;
    file->index = kUlvNoFile;
}

bool IsFileIndexValidulv(uint8_t index) { return index != kUlvNoFile && gTable && index < gCount && gTable[index]; }

Fileulv* GetFileByIndexulv(uint8_t index) { return gTable && index < gCount ? gTable[index] : nullptr; }

void SetCurrentFileByIndexulv(uint8_t index)
{
    if (IsFileIndexValidulv(index)) gCurrent = gTable[index];
}

void SetCurrentFileulv(Fileulv* file) { gCurrent = file; }
Fileulv* GetCurrentFileulv() { return gCurrent; }
uint8_t GetCurrentFileIndexulv() { return gCurrent ? gCurrent->index : kUlvNoFile; }
uint8_t GetFileTableCountulv() { return gCount; }

void SetCurrentFileNameulv(const char* name)
{
    if (!gCurrent || !name) {
        PushErrorulv(kUlvErrInvalidArg);
        return;
    }
    if (TestStringLengthulv(name, 512) == 0 && IsErrorPendingulv()) return;
    char* copy = DuplicateStringulv(name);
    if (!copy) return;
    QelFree(gCurrent->name);
    gCurrent->name = copy;
}

const char* GetCurrentFileNameulv() { return gCurrent ? gCurrent->name : nullptr; }

void SetCurrentStreamulv(QelFile* stream)
{
    if (!stream || !gCurrent) {
        PushErrorulv(kUlvErrInvalidArg);
        return;
    }
    gCurrent->stream = stream;
}

QelFile* GetCurrentStreamulv() { return CurrentStream(); }

void InitFileRecordulv(Fileulv** file)
{
    if (!file) {
        PushErrorulv(kUlvErrInvalidArg);
        return;
    }
    if (!*file) {
        *file = static_cast<Fileulv*>(QelMalloc(sizeof(Fileulv)));
        if (!*file) {
            PushErrorulv(kUlvErrNoMem);
            return;
        }
    }
    **file = Fileulv{nullptr, nullptr, 0, kUlvNoFile, 0};
}

uint32_t TellFileulv()
{
    QelFile* stream = CurrentStream();
    return stream ? uint32_t(stream->Tell()) : 0;
}

void SeekFileulv(uint32_t position)
{
    // A seek flushes what a written file holds in its buffer: one to where the file stands already
    // (the writer's step into every chunk) is left out.
    if (QelFile* stream = CurrentStream())
        if (stream->Tell() != int64_t(position)) stream->Seek(int64_t(position), 0);
}

uint64_t GetFileSizeulv()
{
    QelFile* stream = CurrentStream();
    if (!stream) return 0;
    const int64_t size = stream->GetSize();
    return size > 0 ? uint64_t(size) : 0;
}

Fileulv* FindFileByNameulv(const char* name)
{
    if (!name || !gTable) return nullptr;
    for (uint8_t i = 0; i < gCount; ++i)
        if (gTable[i] && gTable[i]->name && std::strcmp(gTable[i]->name, name) == 0) return gTable[i];
    return nullptr;
}

Fileulv* OpenFileulv(const char* name, const char* mode)
{
    if (!name || !mode) {
        PushErrorulv(kUlvErrInvalidArg);
        return nullptr;
    }
    Fileulv* existing = FindFileByNameulv(name);
    Fileulv* file = nullptr;
    InitFileRecordulv(&file);
    if (!file) return nullptr;
    if (IsErrorPendingulv()) {
        QelFree(file);
        PushErrorulv(kUlvErrInitFailed);
        return nullptr;
    }
    uint32_t wanted = 0;
    if (TestStringLengthulv(mode, 30) != 0 || mode[0] == '\0')
        for (const char* c = mode; *c && wanted == 0; ++c) wanted = *c == 'r' ? 1 : *c == 'w' ? 2 : 0;
    if (wanted == 0) {
        QelFree(file);
        PushErrorulv(kUlvErrInitFailed);
        return nullptr;
    }
    // The same name in the same mode is the file already open: no slot is taken for it.
    if (existing && existing->mode == wanted) {
        QelFree(file);
        return existing;
    }
    void* block = QelMalloc(sizeof(QelFile));
    if (!block) {
        QelFree(file);
        PushErrorulv(kUlvErrNoMem);
        return nullptr;
    }
    file->stream = new (block) QelFile();
    AddFileToTableulv(file);
    if (file->index == kUlvNoFile) {
        FreeFileRecord(file);
        return nullptr;
    }
    file->name = DuplicateStringulv(name);
    auto discard = [&] {
        RemoveFileFromTableulv(file);
        FreeFileRecord(file);
    };
    if (!file->name) {
        discard();
        return nullptr;
    }
    file->mode = wanted;
    if (existing) {
        if (existing->mode & 1) {
            MoveFileToTemporaryulv(existing);
            if (IsErrorPendingulv()) {
                discard();
                return nullptr;
            }
        } else {
            CloseFileulv(existing);
        }
    }
    if (!file->stream->Open(name, wanted == 1 ? 1 : 3, true) || !file->stream->IsOpen()) {
        discard();
        PushErrorulv(kUlvErrOpeningFile);
        return nullptr;
    }
    return file;
}

Fileulv* OpenStreamFileulv(const char* name, QelFile* stream, uint32_t mode)
{
    if (!name || !stream || (mode != 1 && mode != 2)) {
        DestroyStream(stream);
        PushErrorulv(kUlvErrInvalidArg);
        return nullptr;
    }
    Fileulv* file = nullptr;
    InitFileRecordulv(&file);
    if (!file) {
        DestroyStream(stream);
        return nullptr;
    }
    file->stream = stream;
    if (IsErrorPendingulv()) {
        FreeFileRecord(file);
        PushErrorulv(kUlvErrInitFailed);
        return nullptr;
    }
    AddFileToTableulv(file);
    file->name = DuplicateStringulv(name);
    if (file->index == kUlvNoFile || !file->name) {
        RemoveFileFromTableulv(file);
        FreeFileRecord(file);
        return nullptr;
    }
    file->mode = mode;
    return file;
}

void CloseFileulv(Fileulv* file)
{
    if (!file) return;
    if (file->stream && file->stream->IsOpen()) {
        file->stream->Close();
        if (file->temporary && file->name) QelFileUtils::Delete(file->name);
    }
    if (gCurrent == file) gCurrent = nullptr;
    RemoveFileFromTableulv(file);
    FreeFileRecord(file);
}

void CloseAllFilesulv()
{
    if (gTable) {
        for (uint8_t i = 0; i < gCount; ++i) {
            if (gTable[i]) CloseFileulv(gTable[i]);
            if (IsErrorPendingulv()) return;
        }
    }
    ReleaseFileTableulv();
}

void MoveFileToTemporaryulv(Fileulv* file)
{
    if (!file || !file->stream || !file->name) {
        PushErrorulv(kUlvErrInvalidArg);
        return;
    }
    const int64_t position = file->stream->Tell();
    if (!file->stream->Close()) {
        PushErrorulv(kUlvErrClosingFile);
        return;
    }
    // The new name comes from mkstemp in the file's own folder, so the rename never crosses file
    // systems and nobody can take the name in between.
    QelString folder = QelPathUtils::GetFolderName(file->name);
    if (folder.IsEmpty()) folder = ".";
    const QelString temporary = QelPathUtils::GetTemporaryFileName(folder.Buffer(), "ulv");
    if (temporary.IsEmpty() || !QelFileUtils::Rename(file->name, temporary.Buffer())) {
        if (!temporary.IsEmpty()) QelFileUtils::Delete(temporary.Buffer());
        PushErrorulv(kUlvErrOpeningFile);
        return;
    }
    char* copy = DuplicateStringulv(temporary.Buffer());
    if (!copy) return;
    file->temporary = 1;
    QelFree(file->name);
    file->name = copy;
    if (!file->stream->Open(file->name, 1, true) || !file->stream->IsOpen()) {
        PushErrorulv(kUlvErrOpeningFile);
        return;
    }
    file->stream->Seek(position, 0);
}

char* DuplicateStringulv(const char* text)
{
    if (!text) {
        PushErrorulv(kUlvErrInvalidArg);
        return nullptr;
    }
    const size_t length = std::strlen(text);
    char* copy = static_cast<char*>(QelMalloc(length + 1));
    if (!copy) {
        PushErrorulv(kUlvErrNoMem);
        return nullptr;
    }
    std::memcpy(copy, text, length + 1);
    return copy;
}

uint32_t TestStringLengthulv(const char* text, uint32_t limit)
{
    if (!text) {
        PushErrorulv(kUlvErrInvalidArg);
        return 0;
    }
    uint32_t length = 0;
    while (text[length]) {
        if (length > limit) {
            PushErrorulv(kUlvErrStringTooLong);
            return 0;
        }
        ++length;
    }
    if (length > limit + 1) {
        PushErrorulv(kUlvErrStringTooLong);
        return 0;
    }
    return length;
}

void WriteByteulv(uint8_t value) { WriteLittle(value, 1); }
uint8_t ReadByteulv() { return uint8_t(ReadLittle(1)); }
uint32_t WriteUByteulv(uint8_t value) { return WriteLittle(value, 1); }
uint8_t ReadUByteulv() { return uint8_t(ReadLittle(1)); }
uint32_t WriteShortulv(int16_t value) { return WriteLittle(uint16_t(value), 2); }
int16_t ReadShortulv() { return int16_t(uint16_t(ReadLittle(2))); }
uint32_t WriteUShortulv(uint16_t value) { return WriteLittle(value, 2); }
uint16_t ReadUShortulv() { return uint16_t(ReadLittle(2)); }
uint32_t WriteLongulv(int32_t value) { return WriteLittle(uint32_t(value), 4); }
int32_t ReadLongulv() { return int32_t(uint32_t(ReadLittle(4))); }
uint32_t WriteULongulv(uint32_t value) { return WriteLittle(value, 4); }
uint32_t ReadULongulv() { return uint32_t(ReadLittle(4)); }

uint32_t WriteFloatulv(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return WriteLittle(bits, 4);
}

float ReadFloatulv()
{
    const uint32_t bits = uint32_t(ReadLittle(4));
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

void WriteDoubleulv(double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    WriteLittle(bits, 8);
}

double ReadDoubleulv()
{
    const uint64_t bits = ReadLittle(8);
    double value;
    std::memcpy(&value, &bits, 8);
    return value;
}

void WriteBytesulv(uint32_t count, const void* buffer)
{
    // One call for the block: the file layer writes it whole or reports how much it wrote.
    if (count == 0) return;
    if (!buffer || !WriteRaw(buffer, count)) PushErrorulv(kUlvErrWritingFile);
}

void ReadBytesulv(uint32_t count, void* buffer)
{
    if (count == 0) return;
    QelFile* stream = CurrentStream();
    const size_t got = stream && buffer ? stream->Read(buffer, count) : 0;
    if (got != count) {
        if (buffer) std::memset(static_cast<uint8_t*>(buffer) + got, 0, count - got);
        PushErrorulv(kUlvErrReadingFile);
    }
}

void SkipBytesulv(uint32_t count)
{
    if (count == 0) return;
    // Never past the end: a skip that would leave the file is a short read.
    const uint32_t position = TellFileulv();
    if (uint64_t(position) + count > GetFileSizeulv()) {
        PushErrorulv(kUlvErrReadingFile);
        return;
    }
    SeekFileulv(position + count);
}

void WriteStringulv(const char* text)
{
    const char* value = text ? text : "";
    WriteBytesulv(uint32_t(std::strlen(value) + 1), value);
}

void WriteFixedStringulv(const char* text, uint32_t width)
{
    if (width == 0) return;
    const char* value = text ? text : "";
    size_t length = std::strlen(value);
    if (length > width - 1) length = width - 1;
    WriteBytesulv(uint32_t(length), value);
    for (size_t i = length; i < width && !IsErrorPendingulv(); ++i) WriteByteulv(0);
}

namespace {

// A zero-ended string of at most limit bytes, the zero included; a fixed-width field also takes the
// bytes after the zero up to its width.
void ReadZeroEnded(char* buffer, uint32_t limit, bool fixedWidth)
{
    if (!buffer || limit == 0) {
        PushErrorulv(kUlvErrInvalidArg);
        return;
    }
    for (uint32_t i = 0; i < limit; ++i) {
        const uint8_t byte = ReadByteulv();
        if (IsErrorPendingulv()) {
            buffer[i] = '\0';
            return;
        }
        buffer[i] = char(byte);
        if (byte == 0) {
            if (fixedWidth && i + 1 < limit) ReadBytesulv(limit - i - 1, buffer + i + 1);
            return;
        }
    }
    buffer[limit - 1] = '\0';
    PushErrorulv(kUlvErrReadingFile);
}

// The string read into a scratch buffer of limit bytes and the zero, then copied to fit.
void ReadIntoNewString(char** text, uint32_t limit, bool fixedWidth)
{
    if (!text) {
        PushErrorulv(kUlvErrInvalidArg);
        return;
    }
    char* scratch = static_cast<char*>(QelMalloc(size_t(limit) + 1));
    if (!scratch) {
        PushErrorulv(kUlvErrNoMem);
        return;
    }
    ReadZeroEnded(scratch, limit + 1, fixedWidth);
    if (!IsErrorPendingulv()) *text = DuplicateStringulv(scratch);
    QelFree(scratch);
}

} // namespace

void ReadStringulv(char* buffer, uint32_t limit) { ReadZeroEnded(buffer, limit, false); }

void ReadNewStringulv(char** text, uint32_t limit) { ReadIntoNewString(text, limit, false); }

void ReadFixedStringulv(char* buffer, uint32_t width) { ReadZeroEnded(buffer, width, true); }

void ReadNewFixedStringulv(char** text, uint32_t limit) { ReadIntoNewString(text, limit, true); }

void WriteChunkHeaderulv(uint16_t tag, uint32_t length)
{
    WriteUShortulv(tag);
    if (!IsErrorPendingulv()) WriteULongulv(length);
}

void ReadChunkHeaderulv(Chunkulv* node, uint32_t* length)
{
    if (!node || !length) {
        PushErrorulv(kUlvErrInvalidArg);
        return;
    }
    node->tag = ReadUShortulv();
    *length = 0;
    if (!IsErrorPendingulv()) *length = ReadULongulv();
}

void FinishChunkulv(uint32_t start, uint32_t end)
{
    SeekFileulv(start + 2);
    WriteULongulv(end - start);
    if (!IsErrorPendingulv()) SeekFileulv(end);
}

void WritePoint3ulv(const Point3ulv* point)
{
    WriteFloatulv(point->x);
    WriteFloatulv(point->y);
    WriteFloatulv(point->z);
}

void ReadPoint3ulv(Point3ulv* point)
{
    *point = {};
    point->x = ReadFloatulv();
    if (!IsErrorPendingulv()) point->y = ReadFloatulv();
    if (!IsErrorPendingulv()) point->z = ReadFloatulv();
}

void WriteTexVertulv(const TexVertulv* vertex)
{
    WriteFloatulv(vertex->u);
    WriteFloatulv(vertex->v);
}

void ReadTexVertulv(TexVertulv* vertex)
{
    *vertex = {};
    vertex->u = ReadFloatulv();
    if (!IsErrorPendingulv()) vertex->v = ReadFloatulv();
}

void WriteFaceulv(const Faceulv* face)
{
    WriteUShortulv(face->a);
    WriteUShortulv(face->b);
    WriteUShortulv(face->c);
    WriteUShortulv(face->flags);
}

void ReadFaceulv(Faceulv* face)
{
    *face = {0, 1, 2, 0};
    uint16_t* fields[] = {&face->a, &face->b, &face->c, &face->flags};
    for (uint16_t* field : fields) {
        const uint16_t value = ReadUShortulv();
        if (IsErrorPendingulv()) return;
        *field = value;
    }
}

void WriteTrackHeaderulv(const TrackHeaderulv* header)
{
    WriteUShortulv(header->flags);
    WriteULongulv(header->reserved1);
    WriteULongulv(header->reserved2);
    WriteULongulv(header->keyCount);
}

void ReadTrackHeaderulv(TrackHeaderulv* header)
{
    *header = {0, 0, 0, 1};
    header->flags = ReadUShortulv();
    if (!IsErrorPendingulv()) header->reserved1 = ReadULongulv();
    if (!IsErrorPendingulv()) header->reserved2 = ReadULongulv();
    if (!IsErrorPendingulv()) header->keyCount = ReadULongulv();
}

uint32_t GetKeyHeaderSizeulv(uint16_t flags)
{
    uint32_t size = 6;
    for (int bit = 0; bit < 5; ++bit)
        if (flags & (1u << bit)) size += 4;
    return size;
}

void WriteKeyHeaderulv(const KeyHeaderulv* key)
{
    WriteULongulv(key->frame);
    WriteUShortulv(key->flags);
    const float values[] = {key->tension, key->continuity, key->bias, key->easeTo, key->easeFrom};
    for (int bit = 0; bit < 5; ++bit)
        if (key->flags & (1u << bit)) WriteFloatulv(values[bit]);
}

void ReadKeyHeaderulv(KeyHeaderulv* key)
{
    *key = {};
    key->frame = ReadULongulv();
    if (!IsErrorPendingulv()) key->flags = ReadUShortulv();
    float* values[] = {&key->tension, &key->continuity, &key->bias, &key->easeTo, &key->easeFrom};
    for (int bit = 0; bit < 5 && !IsErrorPendingulv(); ++bit)
        if (key->flags & (1u << bit)) *values[bit] = ReadFloatulv();
}

void InitStringListulv(StringListulv** list, uint32_t count)
{
    if (!list) {
        PushErrorulv(kUlvErrInvalidArg);
        return;
    }
    if (!*list) {
        *list = static_cast<StringListulv*>(QelCalloc(1, sizeof(StringListulv)));
        if (!*list) {
            PushErrorulv(kUlvErrNoMem);
            return;
        }
    }
    StringListulv* names = *list;
    names->count = count;
    names->capacity = count ? count : 5;
    names->names = static_cast<char**>(QelCalloc(names->capacity, sizeof(char*)));
    if (!names->names) {
        names->count = names->capacity = 0;
        PushErrorulv(kUlvErrNoMem);
    }
}

void ReleaseStringListulv(StringListulv** list)
{
    if (!list) {
        PushErrorulv(kUlvErrInvalidArg);
        return;
    }
    if (!*list) return;
    if ((*list)->names)
        for (uint32_t i = 0; i < (*list)->capacity; ++i) QelFree((*list)->names[i]);
    QelFree((*list)->names);
    QelFree(*list);
    *list = nullptr;
}

void AddToStringListulv(StringListulv** list, const char* name)
{
    if (!list || !*list || !name) {
        PushErrorulv(kUlvErrInvalidArg);
        return;
    }
    StringListulv* names = *list;
    if (names->count >= names->capacity) {
        char** grown = static_cast<char**>(QelCalloc(size_t(names->capacity) + 5, sizeof(char*)));
        if (!grown) {
            PushErrorulv(kUlvErrNoMem);
            return;
        }
        for (uint32_t i = 0; i < names->count; ++i) grown[i] = names->names[i];
        QelFree(names->names);
        names->names = grown;
        names->capacity += 5;
    }
    char* copy = DuplicateStringulv(name);
    if (!copy) return;
    names->names[names->count++] = copy;
}

void CopyFixedNameulv(char* field, uint32_t width, const char* text)
{
    if (!field || width == 0) return;
    size_t length = text ? std::strlen(text) : 0;
    if (length > width - 1) length = width - 1;
    if (length) std::memcpy(field, text, length);
    field[length] = '\0';
}
