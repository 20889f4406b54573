// QelNativeFile: the one object through which native-format readers and writers touch a native
// scene file. It opens a file (by path, over a caller's stream, over an SDK file object or over a
// memory block), recognises the binary or ASCII encoding, reads the header extension, checks the
// version, starts decryption and builds the section table; then it offers a cursor over the tree
// of fields: the current block, the current field in it, the current instance of that field and
// a value cursor inside the instance, with typed reads at the value cursor.
// Failures go into the caller's QelStatus: 1 failures ("File is corrupted %s" with the full path,
// "Unable to open file %s"), 6 unsupported version, 7 invalid file. Reads of absent fields or
// values return defaults and report nothing. Field names are matched without regard to case.
// Texts and arrays returned by reads stay owned by the file object: valid at least until the next
// text, raw or array read of the same field instance, or until its block is left.
// One thread at a time; nothing is locked.
#pragma once

#include "sdk/core/QelString.h"
#include "sdk/core/QelTime.h"
#include "sdk/core/QelTimeSpan.h"

#include <cstddef>
#include <cstdint>

class QelFile;
class QelFileHeaderInfo;
class QelImportBudget;
class QelNativeBlockReader;
class QelReader;
class QelWriter;
class QelStatus;
class QelStream;
class QelXRefManager;
struct QelNativeFieldInstance;
struct QelNativeFileState;

class QelNativeFile {
public:
    static constexpr int kDefaultVersion = 7400;
    static constexpr int kIdentitySize = 16;
    static constexpr int kKeyBlockSize = 160;

    explicit QelNativeFile(QelStatus* status);
    virtual ~QelNativeFile();
    QelNativeFile(const QelNativeFile&) = delete;
    QelNativeFile& operator=(const QelNativeFile&) = delete;

    // Writes the bytes held in the current field into a media file (see the media folder below).
    // path: the media's original path in, the extracted file's path out; relativeName: its name
    // relative to the native file in and out; folder: the destination, or null for the media
    // folder. True when a file was written or an existing one kept.
    virtual bool ExtractEmbeddedFile(QelString& path, QelString& relativeName, const char* folder, bool* written);

    // Life cycle.
    void Reset();
    // Closes whatever is open, resets, and makes a fresh top stream. Every open starts with it.
    bool PrepareStream();

    // Opening for reading. checkCrc asks for the CRC check of an encrypted file; openMain opens
    // section 0 at once; headerInfo (may be null) receives the header-extension values.
    bool ProjectOpen(const char* path, QelReader* owner, bool checkCrc, bool openMain, QelFileHeaderInfo* headerInfo);
    bool ProjectOpenStream(QelStream* stream, void* streamData, QelReader* owner, bool checkCrc, bool openMain,
                           QelFileHeaderInfo* headerInfo);
    bool ProjectOpenFile(QelFile* file, QelReader* owner, bool checkCrc, bool openMain, QelFileHeaderInfo* headerInfo);
    bool ProjectOpenMemory(void* block, uint64_t size, QelReader* owner, bool checkCrc, bool openMain,
                           QelFileHeaderInfo* headerInfo);
    // Exactly the path, and lenient: a header recognised as neither encoding reads as an ASCII
    // file of version 1000.
    bool ProjectOpenDirect(const char* path, QelReader* owner, bool checkCrc, bool openMain,
                           QelFileHeaderInfo* headerInfo);

    // Sections.
    bool ProjectOpenMainSection();
    bool ProjectOpenExtraSection(int index);
    int GetExtraSectionCount() const;
    bool OpenSection(int index);
    bool CloseSection();
    // Closes the section, then the stream (a created file takes its target's place), and resets the
    // object; with block given, first hands the memory file's block and size to the caller.
    bool CloseProject(void** block = nullptr, uint64_t* size = nullptr);
    int GetCurrentSection() const;
    int GetSectionVersion(int index) const;
    int GetCurrentSectionVersion() const;
    bool IsWriting() const;

    static void SplitVersion(int version, int& major, int& minor, int& revision);
    // The version a writer stores for a requested one.
    static int NormalizeFileVersion(int version);
    // The version of a file-format version name from the export options; -1 for an empty name,
    // 0 for an unknown one.
    static int GetVersionFromName(const char* name);

    // File facts and options.
    bool IsBinary() const;
    bool IsEncrypted() const;
    int GetFileVersion() const;
    bool IsVersion2000OrLater() const;
    void SetVersion2000Flag(bool on);
    void SetCacheSize(int kib);
    int GetCacheSize() const;
    void SetVersion7Mode(bool on);
    bool IsVersion7Mode() const;
    void SetArrayCompression(bool on);
    bool IsArrayCompressionEnabled() const;
    void SetArrayCompressionMinSize(int bytes);
    int GetArrayCompressionMinSize() const;
    void SetArrayCompressionLevel(int level);
    int GetArrayCompressionLevel() const;
    void SetNestedSceneMode(bool on);
    bool IsNestedSceneMode() const;
    bool IsExtractingMedia() const;
    void FlushStream(void** block);

    // Cursor.
    void RewindBlock();
    int GetFieldCount();
    const char* GetFieldName(int index);
    int GetFieldInstanceCount(const char* name);
    bool BeginReadField(const char* name);
    void EndReadField();
    bool BeginReadFieldInstance(const char* name, int instance);
    bool BeginReadFieldByIndex(int index, int instance);
    bool BeginReadBlock();
    void EndReadBlock();
    bool HasBlock();
    int GetValueCount();
    int GetRemainingValueCount();
    // The type code of the value at the cursor; 'S' when there is none.
    char GetValueType();

    // Values at the cursor: each read moves to the next value, also when the type does not fit
    // (the result is then the zero of the type). The field forms read the first value of the next
    // instance of a name; the default only when the field is absent.
    char ReadChar();
    char ReadCharField(const char* name, char defaultValue = 0);
    int8_t ReadByte();
    int8_t ReadByteField(const char* name, int8_t defaultValue = 0);
    uint8_t ReadUByte();
    uint8_t ReadUByteField(const char* name, uint8_t defaultValue = 0);
    short ReadShort();
    short ReadShortField(const char* name, short defaultValue = 0);
    unsigned short ReadUShort();
    unsigned short ReadUShortField(const char* name, unsigned short defaultValue = 0);
    int ReadInt();
    int ReadIntField(const char* name, int defaultValue = 0);
    unsigned int ReadUInt();
    unsigned int ReadUIntField(const char* name, unsigned int defaultValue = 0);
    bool ReadBool();
    bool ReadBoolField(const char* name, bool defaultValue = false);
    int64_t ReadLongLong();
    int64_t ReadLongLongField(const char* name, int64_t defaultValue = 0);
    uint64_t ReadULongLong();
    uint64_t ReadULongLongField(const char* name, uint64_t defaultValue = 0);
    float ReadFloat();
    float ReadFloatField(const char* name, float defaultValue = 0.0f);
    double ReadDouble();
    double ReadDoubleField(const char* name, double defaultValue = 0.0);
    const char* ReadString();
    const char* ReadStringValue();
    const char* ReadStringField(const char* name, const char* defaultValue = "");
    // The same text, copied into value.
    const char* ReadStringField(const char* name, QelString& value, const char* defaultValue = "");
    // Raw bytes; null and size 0 for an empty value, another type or an absent field.
    const void* ReadBinaryBuffer(size_t& size);
    const void* ReadBinaryBufferField(const char* name, size_t& size);
    QelTime ReadTime();
    QelTime ReadTimeField(const char* name);
    QelTimeSpan ReadTimeSpan();
    QelTimeSpan ReadTimeSpanField(const char* name);
    void ReadFloatArray(float* values, int count);
    void ReadFloat3(float* values);
    void ReadFloat4(float* values);
    // With the field absent, the defaults (when given) are copied; true when the field exists.
    bool ReadFloatArrayField(const char* name, float* values, const float* defaults, int count);
    bool ReadFloat3Field(const char* name, float* values, const float* defaults = nullptr);
    bool ReadFloat4Field(const char* name, float* values, const float* defaults = nullptr);
    void ReadDoubleArray(double* values, int count);
    void ReadDouble3(double* values);
    void ReadDouble4(double* values);
    bool ReadDoubleArrayField(const char* name, double* values, const double* defaults, int count);
    bool ReadDouble3Field(const char* name, double* values, const double* defaults = nullptr);
    bool ReadDouble4Field(const char* name, double* values, const double* defaults = nullptr);

    // Array values: the elements and their count. A value of another type, a missing value or an
    // array that does not decode gives count 0 and an empty array, and the cursor stays.
    const char* ReadArrayChar(int& count);
    const unsigned char* ReadArrayUChar(int& count);
    const short* ReadArrayShort(int& count);
    const unsigned short* ReadArrayUShort(int& count);
    const int* ReadArrayInt(int& count);
    const unsigned int* ReadArrayUInt(int& count);
    const int64_t* ReadArrayLongLong(int& count);
    const uint64_t* ReadArrayULongLong(int& count);
    const float* ReadArrayFloat(int& count);
    const double* ReadArrayDouble(int& count);
    // Any non-zero stored byte reads as true.
    const bool* ReadArrayBool(int& count);

    // Creating files for writing. A path without the extension "qel" (or "tmp") gets ".qel"; the
    // file is written beside it under a temporary name and replaces it when closed complete.
    bool ProjectCreate(const char* path, QelWriter* owner, int version, bool binary, bool encrypted);
    bool ProjectCreateStream(QelStream* stream, void* streamData, QelWriter* owner, int version, bool binary,
                             bool encrypted);
    // The same with the version of the header information, then the header, the header extension and
    // the start of the main section.
    bool ProjectCreateWithHeader(const char* path, QelWriter* owner, bool binary, bool encrypted,
                                 QelFileHeaderInfo* headerInfo);
    bool ProjectCreateStreamWithHeader(QelStream* stream, void* streamData, QelWriter* owner, bool binary,
                                       bool encrypted, QelFileHeaderInfo* headerInfo);
    // Over a memory block (from QelMalloc), or over exactly the path; header written at once.
    bool ProjectCreateMemory(void* block, uint64_t size, QelWriter* owner, bool binary, bool encrypted,
                             QelFileHeaderInfo* headerInfo);
    bool ProjectCreateDirect(const char* path, QelWriter* owner, bool binary, bool encrypted,
                             QelFileHeaderInfo* headerInfo);
    // Appends a section to a binary file being written or open for update.
    bool ProjectCreateExtraSection(bool overwriteLast);
    bool WriteHeaderExtensionSection(QelFileHeaderInfo* headerInfo);
    bool WriteFileHeader();
    bool WriteAsciiHeader();
    void BeginHeaderExtension();
    void WriteHeaderExtension(QelFileHeaderInfo* headerInfo);
    void EndHeaderExtension();
    bool BeginMainSection();
    bool WriteFileIdentity();
    bool WriteSectionEnd();

    // Writing fields. The protocol: BeginWriteField, values, optionally BeginWriteBlock with whole
    // fields and EndWriteBlock, then EndWriteField. Errors go into the status (code 3 for protocol
    // errors, 1 for stream failures); after the first error nothing more is written.
    void BeginWriteField(const char* name);
    void EndWriteField();
    void BeginWriteBlock();
    void EndWriteBlock();
    void BeginWriteObject(const char* field, const char* value, const char* type);
    void EndWriteObject();
    void WriteChar(char value);
    void WriteCharField(const char* name, char value);
    void WriteString(const char* text);
    void WriteString(const QelString& text);
    void WriteStringField(const char* name, const char* value);
    void WriteStringField(const char* name, const QelString& value);
    void WriteBool(bool value);
    void WriteBoolField(const char* name, bool value);
    void WriteInt(int value);
    void WriteIntField(const char* name, int value);
    void WriteUInt(unsigned int value);
    void WriteUIntField(const char* name, unsigned int value);
    void WriteByte(int8_t value);
    void WriteByteField(const char* name, int8_t value);
    void WriteUByte(uint8_t value);
    void WriteUByteField(const char* name, uint8_t value);
    void WriteShort(short value);
    void WriteShortField(const char* name, short value);
    void WriteUShort(unsigned short value);
    void WriteUShortField(const char* name, unsigned short value);
    void WriteLongLong(int64_t value);
    void WriteLongLongField(const char* name, int64_t value);
    void WriteULongLong(uint64_t value);
    void WriteULongLongField(const char* name, uint64_t value);
    void WriteFloat(float value);
    void WriteFloatField(const char* name, float value);
    void WriteDouble(double value);
    void WriteDoubleField(const char* name, double value);
    // Ticks in sections of version 2001 or later, seconds before.
    void WriteTime(const QelTime& time);
    void WriteTimeField(const char* name, const QelTime& time);
    void WriteTimeSpan(const QelTimeSpan& span);
    void WriteTimeSpanField(const char* name, const QelTimeSpan& span);
    void WriteBinaryBuffer(const void* bytes, int count);
    void WriteBinaryBufferField(const char* name, const void* bytes, int count);
    int GetBinaryBufferSizeLimit() const;
    void WriteFloatArray(const float* values, int count);
    void WriteFloatArrayField(const char* name, const float* values, int count);
    void WriteFloat3(const float* values);
    void WriteFloat3Field(const char* name, const float* values);
    void WriteFloat4(const float* values);
    void WriteFloat4Field(const char* name, const float* values);
    void WriteDoubleArray(const double* values, int count);
    void WriteDoubleArrayField(const char* name, const double* values, int count);
    void WriteDouble3(const double* values);
    void WriteDouble3Field(const char* name, const double* values);
    void WriteDouble4(const double* values);
    void WriteDouble4Field(const char* name, const double* values);
    // ASCII files only: a comment line at the current indentation.
    void WriteComment(const char* text);

    // Array values: count tuples of tupleSize elements, stride bytes apart (0: packed). Version-7
    // mode only. Binary arrays are compressed when compression is on and they are large enough.
    void WriteArrayChar(int count, const char* data, int tupleSize = 1, int stride = 0);
    void WriteArrayUChar(int count, const unsigned char* data, int tupleSize = 1, int stride = 0);
    void WriteArrayShort(int count, const short* data, int tupleSize = 1, int stride = 0);
    void WriteArrayUShort(int count, const unsigned short* data, int tupleSize = 1, int stride = 0);
    void WriteArrayInt(int count, const int* data, int tupleSize = 1, int stride = 0);
    void WriteArrayUInt(int count, const unsigned int* data, int tupleSize = 1, int stride = 0);
    void WriteArrayFloat(int count, const float* data, int tupleSize = 1, int stride = 0);
    void WriteArrayDouble(int count, const double* data, int tupleSize = 1, int stride = 0);
    void WriteArrayLongLong(int count, const int64_t* data, int tupleSize = 1, int stride = 0);
    void WriteArrayULongLong(int count, const uint64_t* data, int tupleSize = 1, int stride = 0);
    void WriteArrayBool(int count, const bool* data, int tupleSize = 1, int stride = 0);

    // Number texts of ASCII files, independent of the process locale: the shortest texts that read
    // back as the same value.
    static size_t FormatFloat(char* out, size_t size, float value);
    static size_t FormatDouble(char* out, size_t size, double value);

    // Header extension and file identity.
    // Finds and reads the header extension from position (right after the file header); position
    // becomes the one after it.
    bool ReadHeaderExtension(int64_t& position, QelFileHeaderInfo* headerInfo);
    bool CheckFileIdentity();
    QelString GetCreationTimeText() const;
    bool SetCreationTimeText(const char* text);
    QelString GetIdentityTimeText() const;
    static const char* GetCreatorText(bool withBuild);
    // The identity code of the current creation time: 16 bytes.
    void ComputeFooterCode(unsigned char code[kIdentitySize]) const;
    bool CheckFooterCode(const unsigned char code[kIdentitySize], const unsigned char fileId[kIdentitySize]) const;
    static void MixIdentityForward(unsigned char buffer[kIdentitySize], const unsigned char data[kIdentitySize]);
    static void MixIdentityBackward(unsigned char buffer[kIdentitySize], const unsigned char data[kIdentitySize]);

    // Encryption, CRC and section passwords.
    bool IsPasswordProtected() const;
    bool CheckPassword(const char* password);
    // Binary files being written, at the top level of a section, once per section.
    bool WritePassword(const char* password);
    bool CheckCrc();
    bool ReadKeyBlock(unsigned char key[16]);
    bool WriteKeyBlock(unsigned char key[16]);
    static QelString ScramblePassword(const char* password);
    static QelString UnscramblePassword(const char* scrambled);

    // Directory projects, paths and the media folder. Path results are valid until the next
    // path call.
    const char* GetDirectoryProjectFolder(bool create);
    const char* GetFolderWithExtension(bool create, const char* extension);
    const char* GetFullPath(const char* name);
    const char* GetFullFilePath(const char* name);
    const char* GetRelativePath(const char* path);
    const char* GetRelativeFilePath(const char* path);
    const char* GetFileName() const;
    void SetXRefManager(QelXRefManager* manager);
    QelXRefManager* GetXRefManager() const;
    void SetMediaFolder(const char* path);
    const char* GetMediaFolder() const;
    const char* GetMediaFolderPath(bool create, const char* name = nullptr);
    bool GetMediaFolderName(QelXRefManager* manager, QelString& folder, const char* name);
    const char* GetTemplateFolderPath(const char* name, bool create);
    bool MakeUniqueMediaPath(const char* folder, const char* name, QelString& path, bool create);
    // Writes a disk file (or else the alternative) as the value of the current field, once per path.
    bool WriteEmbeddedFile(const char* path, const char* alternative);

    // Safe saving: the temporary name of a target, and putting the temporary file in its place.
    // Messages go into the buffer only (size 0: 260 characters).
    static QelString GetTemporaryFileName(const char* path);
    static bool RenameTemporaryFile(const char* path, char* message, size_t size);

    // The memory budget of the read: the owning reader's, else the file's own (default limit).
    QelImportBudget& GetImportBudget();
    // Counts bytes the file asks to be allocated; false past the budget, whose message then
    // becomes the status.
    bool ChargeImportBudget(uint64_t bytes);
    // The status the file reports its errors into (a nested writer checks it after each section).
    QelStatus* GetStatus() const { return mStatus; }

protected:
    QelNativeFileState* GetState() const { return mState; }

private:
    bool ProjectOpenCommon(bool strict, bool checkCrc, bool openMain, QelFileHeaderInfo* headerInfo);
    bool OpenPath(const char* path, const char* opened, int mode, int cacheSize);
    void SetPaths(const char* path, const char* opened);
    bool ReadBinaryHeader();
    bool ReadAsciiHeader();
    bool ReadAsciiHeaderExtension(QelFileHeaderInfo* headerInfo);
    // The fields of the header extension block, which is the current block.
    bool ReadHeaderExtensionFields(QelFileHeaderInfo* headerInfo);
    bool ReadSectionTable(int64_t mainStart);
    bool ReadFooter(int64_t end, int64_t& start, int& version);
    // The file id of the current creation time: what "FileId" holds and the footer code starts from.
    void ComputeFileId(unsigned char id[kIdentitySize]) const;
    bool StartCipher();
    void ReadStoredPassword();
    void ResetSectionState();
    void DiscardBlocks();
    void CloseStream();
    void ReportCorrupted(int code);

    // Writing.
    void StartCreated(int version, bool binary, bool encrypted);
    bool StartCreatedWithHeader(bool binary, bool encrypted, QelFileHeaderInfo* headerInfo);
    void FinishCreatedFile(bool closed);
    bool IsWritable() const;
    void ReportWrite(int code, const char* message);
    void CheckStreamError(bool integer);
    bool WriteBytes(const void* bytes, size_t count);
    void WriteTabs(int count);
    // count copies of c, written in runs rather than one byte at a time.
    void WriteRepeated(char c, int count);
    bool FinishRecord(int level, int64_t end);
    bool CloseTopLevel();
    void WriteFooter(int64_t distance, int version);
    bool BeginValue();
    void PutBinaryValue(char code, const void* payload, size_t size);
    void PutAsciiValue(const char* text, size_t length);
    void WrapLine();
    void EndValue(bool integer);
    template <typename T> void PutInteger(char code, T value);
    void WriteArray(char code, bool isSigned, int elementSize, int count, const void* data, int tupleSize, int stride);
    void WriteAsciiArray(char code, bool isSigned, int elementSize, int count, const unsigned char* base, int tupleSize,
                         int64_t step);

    // Value access at the cursor.
    QelNativeFieldInstance* CurrentInstance();
    // The payload of the value at the cursor and its type code, moving the cursor; null when
    // there is no value.
    const unsigned char* NextPayload(char& type);
    // ASCII: the text of the value at the cursor, moving the cursor; null when there is none.
    const char* NextText();
    // Null when the value is no array or does not decode; corrupt tells the second case.
    const void* ReadAsciiArray(QelNativeFieldInstance& instance, char code, int width, int& count, bool& corrupt);
    int64_t NextInteger(bool isSigned);
    double NextReal();
    const void* ReadArray(char code, int width, int& count);
    // Charges what growing the instance's scratch to bytes would add.
    bool ChargeScratch(const QelNativeFieldInstance& instance, uint64_t bytes);
    bool BeginField(const char* name);

    QelStatus* mStatus;
    QelNativeFileState* mState;
};
