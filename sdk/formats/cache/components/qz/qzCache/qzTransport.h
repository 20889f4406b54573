// The cache library's file transport: a resource named by a path or a "file:" URL, made by the
// transport registry, opened, read, written, listed, copied, moved and removed, every operation
// answering with a qzStatus. The local file system is the only transport and the fallback for
// every name. Paths use "/" and accept "\"; lengths have no fixed limit. Recursive removal never
// follows a symbolic link: a link is removed as a link.
#pragma once

#include "sdk/formats/cache/components/qz/qzCache/qzString.h"

#include <cstdint>
#include <cstdio>
#include <vector>

class qzStatus {
public:
    enum Code : int {
        kOk = 0, kNotImplemented = 1, kFileExists = 2, kEndOfFile = 3, kIoProblem = 4, kNoWrite = 5,
        kNoRead = 6, kNoOverwrite = 7, kNotOpen = 8, kOpen = 9, kNotDirectory = 10, kNotFile = 11,
        kPathTooLong = 12, kNotEmpty = 13, kSyscall = 14, kBadUrl = 15, kDenied = 16, kAuthentication = 17,
        kMissing = 18, kRootParent = 19,
    };

    qzStatus() = default;
    qzStatus(const qzStatus& other);
    // The message is the formatted text; an empty or null format leaves none.
    qzStatus(int code, const char* format, ...) __attribute__((format(printf, 3, 4)));
    virtual ~qzStatus();
    qzStatus& operator=(const qzStatus& other);
    // The table's text for the code as the message (none for 0).
    static qzStatus FromCode(int code);
    static const char* CodeText(int code);

    int code() const { return mCode; }
    bool ok() const { return mCode == 0; }
    bool hasMessage() const { return mMessage != nullptr; }
    // The message as narrow text, or "".
    const char* GetMessage() const;
    void swap(qzStatus& other);
    bool operator==(const qzStatus& other) const;
    bool operator!=(const qzStatus& other) const { return !(*this == other); }

private:
    int mCode = 0;
    qzWString* mMessage = nullptr;
};

struct qzFileInfo {
    bool exists = false, readable = false, writable = false, isDirectory = false, isFile = false, isLink = false,
         flag6 = false;
    uint64_t size = 0;
    int64_t creationTime = 0;     // seconds since 1970 (the status change time here)
    int64_t modificationTime = 0; // seconds since 1970
    qzString owner, group;
    void clear() { *this = qzFileInfo(); }
};

using qzStringList = std::vector<qzWString>;

class qzResource {
public:
    // Open flags: 0x1 text, 0x4 read, 0x8 write, 0x10 append and read.
    enum OpenFlags : int { kText = 0x1, kRead = 0x4, kWrite = 0x8, kAppend = 0x10 };

    virtual ~qzResource() = default;
    virtual qzStatus Read(void* buffer, uint64_t length, uint64_t* count) = 0;
    virtual qzStatus Write(const void* buffer, uint64_t length, uint64_t* count) = 0;
    virtual qzStatus Open(int flags) = 0;
    virtual qzStatus SetMode(int mode);
    virtual qzStatus Close() = 0;
    virtual qzStatus MakeDirectory() = 0;
    virtual qzStatus ReservedOperation();
    virtual qzStatus MakeDirectories();
    virtual qzStatus List(qzStringList& list, bool fullPaths) = 0;
    virtual qzStatus CopyTo(qzResource& destination);
    virtual qzStatus MoveTo(qzResource& destination);
    virtual qzStatus Remove() = 0;
    virtual bool IsDirectory() = 0;
    virtual bool IsOpen() const = 0;
    virtual qzWString GetPath() const = 0;
    virtual qzWString GetDirectoryPart() const = 0;
    virtual qzWString GetNamePart() const = 0;
    virtual char16_t GetSeparator() const = 0;
    virtual qzWString GetTransportName() const = 0;
    virtual qzStatus GetInfo(qzFileInfo& info) = 0;
    virtual qzStatus GetOwnerAndGroup(qzFileInfo& info);

    qzStatus CopyDirectoryContents(qzResource& destination, bool removeSource);
    qzStatus RemoveRecursively();
};

class qzLocalFileResource : public qzResource {
public:
    explicit qzLocalFileResource(const qzWString& path);
    explicit qzLocalFileResource(const char* path);
    ~qzLocalFileResource() override;

    qzStatus Read(void* buffer, uint64_t length, uint64_t* count) override;
    qzStatus Write(const void* buffer, uint64_t length, uint64_t* count) override;
    qzStatus Open(int flags) override;
    qzStatus Close() override;
    qzStatus MakeDirectory() override;
    qzStatus MakeDirectories() override;
    qzStatus List(qzStringList& list, bool fullPaths) override;
    qzStatus MoveTo(qzResource& destination) override;
    qzStatus Remove() override;
    bool IsDirectory() override;
    bool IsOpen() const override { return mFile != nullptr; }
    qzWString GetPath() const override { return mPath; }
    qzWString GetDirectoryPart() const override;
    qzWString GetNamePart() const override;
    char16_t GetSeparator() const override { return u'/'; }
    qzWString GetTransportName() const override { return qzWString(u"LocalFileTransport"); }
    qzStatus GetInfo(qzFileInfo& info) override;
    qzStatus GetOwnerAndGroup(qzFileInfo& info) override;

private:
    qzWString mPath;
    std::FILE* mFile = nullptr;
    bool mInfoCached = false;
    bool mCachedIsDirectory = false;
};

// Owns one resource and guards its operations by its open state.
class qzResourceHandle {
public:
    explicit qzResourceHandle(qzResource* resource) : mResource(resource) {}
    virtual ~qzResourceHandle();
    qzResourceHandle(const qzResourceHandle&) = delete;
    qzResourceHandle& operator=(const qzResourceHandle&) = delete;

    virtual qzStatus Read(void* buffer, uint64_t length, uint64_t* count) { return mResource->Read(buffer, length, count); }
    virtual qzStatus Write(const void* buffer, uint64_t length, uint64_t* count)
    {
        return mResource->Write(buffer, length, count);
    }
    qzStatus Open(int flags);
    qzStatus SetMode(int mode);
    qzStatus MakeDirectory();
    qzStatus ReservedOperation();
    qzStatus MakeDirectories();
    qzStatus CopyTo(qzResourceHandle& destination);
    qzStatus MoveTo(qzResourceHandle& destination);
    qzStatus Close();
    qzStatus List(qzStringList& list, bool fullPaths);
    // Directories go with their whole tree unless flags hold 0x40.
    qzStatus Remove(int flags);
    qzStatus GetInfo(qzFileInfo& info, bool withOwner);
    bool IsDirectory() { return mResource->IsDirectory(); }
    bool IsOpen() const { return mResource->IsOpen(); }
    qzWString GetPath() const { return mResource->GetPath(); }
    qzWString GetDirectoryPart() const { return mResource->GetDirectoryPart(); }
    qzWString GetNamePart() const { return mResource->GetNamePart(); }
    char16_t GetSeparator() const { return mResource->GetSeparator(); }
    qzWString GetTransportName() const { return mResource->GetTransportName(); }
    qzResource* GetResource() const { return mResource; }

private:
    qzResource* mResource;
};

class qzTransport {
public:
    virtual ~qzTransport() = default;
    virtual qzResource* CreateResource(const qzWString& path) = 0;
};

// "file:" URLs (leading "/" of the path dropped) and every other string as a local path.
class qzFileTransport : public qzTransport {
public:
    qzResource* CreateResource(const qzWString& path) override;
};

class qzTransportRegistry {
public:
    static qzTransportRegistry& Instance();
    virtual ~qzTransportRegistry();

    // Nothing is opened yet; null when no resource can be made.
    virtual qzResourceHandle* OpenHandle(const qzWString& path);
    virtual qzResourceHandle* OpenHandle(const char* path);
    virtual qzResource* CreateResource(const qzWString& path);
    virtual qzResource* CreateResource(const char* path);
    // The registry never deletes the transports listed.
    virtual void AddTransport(qzTransport* transport);

private:
    qzTransportRegistry();
    std::vector<qzTransport*> mTransports;
    qzTransport* mDefault = nullptr;
};

// The path's record through a resource made for it (code 1 when none can be made).
qzStatus GetPathInfo(const qzWString& path, qzFileInfo& info);
bool PathExists(const qzWString& path);
bool PathIsWritable(const qzWString& path);
// Reads exactly length bytes: the count, 0 for length 0, -1 on any failure (a shorter file too).
int64_t ReadFileToBuffer(const qzWString& path, void* buffer, int64_t length);
// 0 when the copy succeeds (or either side cannot be made), 1 when it fails.
int CopyFile(const qzWString& source, const qzWString& destination);
