// The ULV toolkit's lowest layer: a table of up to 252 open files, one of them current, and the
// little-endian primitives every higher layer reads and writes through the current file. Failures
// push on the error stack (QelUlvErrors.h): 13 for a short read, 17 for a short write, and the
// read returns 0. Positions are 32-bit: files of 4 GiB and more are not read.
#pragma once

#include <cstdint>
#include <cstdio>

class QelFile;
struct Chunkulv;

struct Fileulv {
    QelFile* stream;  // owned: made with QelMalloc and placement new, destroyed by CloseFileulv
    char* name;       // owned
    uint32_t mode;    // 1 read, 2 write
    uint8_t index;    // table slot, 255 when not registered
    uint8_t temporary; // moved aside: deleted from disk when closed
};

struct StringListulv {
    uint32_t count;
    uint32_t capacity;
    char** names;
};

struct Point3ulv {
    float x, y, z;
};
struct TexVertulv {
    float u, v;
};
struct Faceulv {
    uint16_t a, b, c, flags;
};
struct TrackHeaderulv {
    uint16_t flags;
    uint32_t reserved1;
    uint32_t reserved2;
    uint32_t keyCount;
};
// Frame, flags, then one float per flag bit 0..4 on disk; all five in memory (0 when absent).
struct KeyHeaderulv {
    uint32_t frame;
    uint16_t flags;
    float tension, continuity, bias, easeTo, easeFrom;
};

inline constexpr int kUlvMaxFiles = 252;
inline constexpr uint8_t kUlvNoFile = 255;

// File table.
void InitFileTableulv();
void ReleaseFileTableulv();
void AddFileToTableulv(Fileulv* file);
void RemoveFileFromTableulv(Fileulv* file);
bool IsFileIndexValidulv(uint8_t index);
Fileulv* GetFileByIndexulv(uint8_t index);
void SetCurrentFileByIndexulv(uint8_t index);
void SetCurrentFileulv(Fileulv* file);
Fileulv* GetCurrentFileulv();
uint8_t GetCurrentFileIndexulv();
// The count: one past the highest slot used since the table was made.
uint8_t GetFileTableCountulv();
void SetCurrentFileNameulv(const char* name);
const char* GetCurrentFileNameulv();
void SetCurrentStreamulv(QelFile* stream);
QelFile* GetCurrentStreamulv();
void InitFileRecordulv(Fileulv** file);
uint32_t TellFileulv();
void SeekFileulv(uint32_t position);
// The current file's size, or 0 without a stream.
uint64_t GetFileSizeulv();
Fileulv* OpenFileulv(const char* name, const char* mode);
// Registers a stream that is already open (a memory file, for example) as a file open for
// reading (mode 1) or writing (mode 2, a file made open, such as a writer's temporary file); the
// record takes the stream over. Null (and the stream destroyed) on failure.
Fileulv* OpenStreamFileulv(const char* name, QelFile* stream, uint32_t mode = 1);
void CloseFileulv(Fileulv* file);
void CloseAllFilesulv();
Fileulv* FindFileByNameulv(const char* name);
void MoveFileToTemporaryulv(Fileulv* file);

// Strings.
char* DuplicateStringulv(const char* text);
uint32_t TestStringLengthulv(const char* text, uint32_t limit);

// Primitives.
void WriteByteulv(uint8_t value);
uint8_t ReadByteulv();
uint32_t WriteUByteulv(uint8_t value);
uint8_t ReadUByteulv();
uint32_t WriteShortulv(int16_t value);
int16_t ReadShortulv();
uint32_t WriteUShortulv(uint16_t value);
uint16_t ReadUShortulv();
uint32_t WriteLongulv(int32_t value);
int32_t ReadLongulv();
uint32_t WriteULongulv(uint32_t value);
uint32_t ReadULongulv();
uint32_t WriteFloatulv(float value);
float ReadFloatulv();
void WriteDoubleulv(double value);
double ReadDoubleulv();

void WriteBytesulv(uint32_t count, const void* buffer);
void ReadBytesulv(uint32_t count, void* buffer);
void SkipBytesulv(uint32_t count);
void WriteStringulv(const char* text);
// Writes the text cut to width - 1 characters, then NULs up to width bytes: never a field
// without its terminator.
void WriteFixedStringulv(const char* text, uint32_t width);
void ReadStringulv(char* buffer, uint32_t limit);
void ReadNewStringulv(char** text, uint32_t limit);
void ReadFixedStringulv(char* buffer, uint32_t width);
void ReadNewFixedStringulv(char** text, uint32_t limit);

// Chunk header: u16 tag, u32 length of the whole chunk.
void WriteChunkHeaderulv(uint16_t tag, uint32_t length);
void ReadChunkHeaderulv(Chunkulv* node, uint32_t* length);
void FinishChunkulv(uint32_t start, uint32_t end);

void WritePoint3ulv(const Point3ulv* point);
void ReadPoint3ulv(Point3ulv* point);
void WriteTexVertulv(const TexVertulv* vertex);
void ReadTexVertulv(TexVertulv* vertex);
void WriteFaceulv(const Faceulv* face);
void ReadFaceulv(Faceulv* face);
void WriteTrackHeaderulv(const TrackHeaderulv* header);
void ReadTrackHeaderulv(TrackHeaderulv* header);
void WriteKeyHeaderulv(const KeyHeaderulv* key);
void ReadKeyHeaderulv(KeyHeaderulv* key);
// Bytes of a key header on disk for its flags: 6 and 4 per flag bit 0..4.
uint32_t GetKeyHeaderSizeulv(uint16_t flags);

// Name lists.
void InitStringListulv(StringListulv** list, uint32_t count);
void ReleaseStringListulv(StringListulv** list);
void AddToStringListulv(StringListulv** list, const char* name);

// Copies text into a fixed field of width bytes, cut to width - 1 characters and terminated.
void CopyFixedNameulv(char* field, uint32_t width, const char* text);
