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
class QelNativeBlockReader;
class QelReader;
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
    // Closes the section; with block given, hands the memory file's block to the caller (see
    // QelNativeStream::Flush), closes the stream and resets the object.
    bool CloseProject(void** block = nullptr);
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
    bool CheckCrc();
    bool ReadKeyBlock(unsigned char key[16]);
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

protected:
    QelStatus* GetStatus() const { return mStatus; }
    QelNativeFileState* GetState() const { return mState; }

private:
    bool ProjectOpenCommon(bool strict, bool checkCrc, bool openMain, QelFileHeaderInfo* headerInfo);
    bool OpenPath(const char* path, const char* opened, int mode, int cacheSize);
    void SetPaths(const char* path, const char* opened);
    bool ReadBinaryHeader();
    // The fields of the header extension block, which is the current block.
    bool ReadHeaderExtensionFields(QelFileHeaderInfo* headerInfo);
    bool ReadSectionTable(int64_t mainStart);
    bool ReadFooter(int64_t end, int64_t& start, int& version);
    bool StartCipher();
    void ReadStoredPassword();
    void ResetSectionState();
    void DiscardBlocks();
    void CloseStream();
    void ReportCorrupted(int code);

    // Value access at the cursor.
    QelNativeFieldInstance* CurrentInstance();
    // The payload of the value at the cursor and its type code, moving the cursor; null when
    // there is no value.
    const unsigned char* NextPayload(char& type);
    int64_t NextInteger(bool isSigned);
    double NextReal();
    const void* ReadArray(char code, int width, int& count);
    bool BeginField(const char* name);

    QelStatus* mStatus;
    QelNativeFileState* mState;
};
