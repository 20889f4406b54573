#include "sdk/formats/cache/components/qz/qzCache/qzTransport.h"

#include "platform/PlatformFileSystem.h"
#include "platform/PlatformProcess.h"
#include "sdk/core/QelMemory.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <memory>
#include <mutex>

namespace {

constexpr const char* kTransportCodeTexts[] = {
    "",
    "Not Implemented",
    "File Exists",
    "End Of File",
    "An I/O problem has occurred",
    "No write permission",
    "No read permission",
    "No Overwrite permission",
    "File is not open",
    "File is open",
    "Resource is not a directory",
    "Resource is not a file",
    "The path is too long",
    "The directory is not empty",
    "ErrSyscall",
    "The URL is invalid",
    "Permission Denied",
    "Authentication Failed",
    "File does not exist",
    "Cannot become the parent of a root directory",
};

constexpr const char* kNotImplementedText = "This function is not implemented.";

// "\" is read as "/".
qzWString TransportPath(const qzWString& path)
{
    qzWString text(path);
    text.ReplaceAll(qzWString(u"\\"), qzWString(u"/"));
    return text;
}

struct HandleDeleter {
    void operator()(qzResourceHandle* handle) const { QelDelete(handle); }
};
using HandlePtr = std::unique_ptr<qzResourceHandle, HandleDeleter>;

qzWString WithSeparator(const qzWString& path, char16_t separator)
{
    qzWString text(path);
    if (text.Length() == 0 || text.At(text.Length() - 1) != separator) text.Append(separator);
    return text;
}

} // namespace

// ---- Status ----------------------------------------------------------------------------------

qzStatus::qzStatus(const qzStatus& other) : mCode(other.mCode)
{
    if (other.mMessage) mMessage = QelNew<qzWString>(*other.mMessage);
}

qzStatus::qzStatus(int code, const char* format, ...) : mCode(code)
{
    if (!format || !*format) return;
    va_list args;
    va_start(args, format);
    qzString text;
    const uint32_t length = text.VFormat(format, args);
    va_end(args);
    if (length != qzNpos && length > 0) mMessage = QelNew<qzWString>(text, 1);
}

qzStatus::~qzStatus() { QelDelete(mMessage); }

qzStatus& qzStatus::operator=(const qzStatus& other)
{
    if (this != &other) {
        qzStatus copy(other);
        swap(copy);
    }
    return *this;
}

const char* qzStatus::CodeText(int code)
{
    return code >= 0 && size_t(code) < std::size(kTransportCodeTexts) ? kTransportCodeTexts[code] : "";
}

qzStatus qzStatus::FromCode(int code) { return qzStatus(code, "%s", CodeText(code)); }

const char* qzStatus::GetMessage() const { return mMessage ? mMessage->Utf8() : ""; }

void qzStatus::swap(qzStatus& other)
{
    std::swap(mCode, other.mCode);
    std::swap(mMessage, other.mMessage);
}

bool qzStatus::operator==(const qzStatus& other) const
{
    if (mCode != other.mCode || (mMessage == nullptr) != (other.mMessage == nullptr)) return false;
    return !mMessage || *mMessage == *other.mMessage;
}

// ---- Resource base ---------------------------------------------------------------------------

qzStatus qzResource::SetMode(int) { return qzStatus(-1, "%s", kNotImplementedText); }
qzStatus qzResource::ReservedOperation() { return qzStatus(-1, "%s", kNotImplementedText); }
qzStatus qzResource::MakeDirectories() { return qzStatus(-1, "%s", kNotImplementedText); }

qzStatus qzResource::GetOwnerAndGroup(qzFileInfo& info)
{
    info.owner = "Unknown";
    info.group = "Unknown";
    return qzStatus(-1, "This function still not supported.");
}

qzStatus qzResource::CopyTo(qzResource& destination)
{
    if (IsOpen() || destination.IsOpen()) return qzStatus::FromCode(qzStatus::kOpen);
    if (GetPath() == destination.GetPath()) return qzStatus::FromCode(qzStatus::kNoOverwrite);
    if (IsDirectory()) {
        const qzStatus made = destination.MakeDirectory();
        if (!made.ok() && made.code() != qzStatus::kFileExists) return made;
        return CopyDirectoryContents(destination, false);
    }
    if (!destination.Open(kWrite | 0x20).ok()) return qzStatus::FromCode(qzStatus::kIoProblem);
    qzStatus result = Open(kRead | 0x2);
    if (result.ok()) {
        char block[4096];
        for (;;) {
            uint64_t got = 0;
            const qzStatus read = Read(block, sizeof block, &got);
            if (!read.ok() && read.code() != qzStatus::kEndOfFile) {
                result = read;
                break;
            }
            if (got > 0) {
                const qzStatus written = destination.Write(block, got, nullptr);
                if (!written.ok()) {
                    result = written;
                    break;
                }
            }
            if (read.code() == qzStatus::kEndOfFile) break;
        }
        Close();
    }
    destination.Close();
    return result;
}

qzStatus qzResource::MoveTo(qzResource& destination)
{
    if (IsOpen()) return qzStatus::FromCode(qzStatus::kOpen);
    if (GetPath() == destination.GetPath()) return qzStatus::FromCode(qzStatus::kNoOverwrite);
    const qzStatus copied = CopyTo(destination);
    return copied.ok() ? Remove() : copied;
}

qzStatus qzResource::CopyDirectoryContents(qzResource& destination, bool removeSource)
{
    if (!IsDirectory() || !destination.IsDirectory()) return qzStatus::FromCode(qzStatus::kNotDirectory);
    qzStringList names;
    const qzStatus listed = List(names, false);
    if (!listed.ok()) return listed;
    qzStatus first;
    const qzWString from = WithSeparator(GetPath(), GetSeparator());
    const qzWString to = WithSeparator(destination.GetPath(), destination.GetSeparator());
    for (const qzWString& name : names) {
        if (name == qzWString(u".") || name == qzWString(u"..")) continue;
        HandlePtr source(qzTransportRegistry::Instance().OpenHandle(from + name));
        HandlePtr target(qzTransportRegistry::Instance().OpenHandle(to + name));
        qzStatus status = source && target ? source->CopyTo(*target) : qzStatus::FromCode(qzStatus::kNotImplemented);
        if (status.ok() && removeSource) status = source->Remove(0x40);
        if (!status.ok() && first.ok()) first = status;
    }
    return first;
}

qzStatus qzResource::RemoveRecursively()
{
    // A link is removed as a link: what it points at is never walked.
    qzFileInfo info;
    if (GetInfo(info).ok() && info.isLink) return Remove();
    qzStringList names;
    const qzStatus listed = List(names, false);
    if (!listed.ok()) return listed;
    const qzWString from = WithSeparator(GetPath(), GetSeparator());
    for (const qzWString& name : names) {
        if (name == qzWString(u".") || name == qzWString(u"..")) continue;
        HandlePtr child(qzTransportRegistry::Instance().OpenHandle(from + name));
        if (child) child->Remove(0x80);
    }
    return Remove();
}

// ---- Local files -----------------------------------------------------------------------------

qzLocalFileResource::qzLocalFileResource(const qzWString& path) : mPath(TransportPath(path)) {}

qzLocalFileResource::qzLocalFileResource(const char* path) : mPath(TransportPath(qzWString(path ? path : "", 1))) {}

qzLocalFileResource::~qzLocalFileResource() { Close(); }

qzStatus qzLocalFileResource::Open(int flags)
{
    Close();
    std::string mode;
    if (flags & kRead) mode += 'r';
    if (flags & kWrite) mode += 'w';
    if (flags & kAppend) mode = "a+";
    mode += (flags & kText) ? "" : "b";
    if (mode == "b" || mode.empty()) return qzStatus::FromCode(qzStatus::kIoProblem);
    if (mode == "rwb") mode = "r+b";
    Platform::SetSystemError(0);
    mFile = Platform::OpenFile(mPath.Utf8(), mode.c_str());
    if (mFile) return qzStatus();
    const int error = Platform::LastSystemError();
    return qzStatus::FromCode(error == ENOENT ? qzStatus::kMissing : error == EEXIST ? qzStatus::kFileExists
                                                                                      : qzStatus::kIoProblem);
}

qzStatus qzLocalFileResource::Read(void* buffer, uint64_t length, uint64_t* count)
{
    if (!mFile) return qzStatus::FromCode(qzStatus::kIoProblem);
    const size_t got = std::fread(buffer, 1, size_t(length), mFile);
    if (count) *count = got;
    if (std::feof(mFile)) return qzStatus::FromCode(qzStatus::kEndOfFile);
    return got == length ? qzStatus() : qzStatus::FromCode(qzStatus::kIoProblem);
}

qzStatus qzLocalFileResource::Write(const void* buffer, uint64_t length, uint64_t* count)
{
    if (!mFile) return qzStatus::FromCode(qzStatus::kIoProblem);
    const size_t put = std::fwrite(buffer, 1, size_t(length), mFile);
    if (count) *count = put;
    return put == length ? qzStatus() : qzStatus::FromCode(qzStatus::kIoProblem);
}

qzStatus qzLocalFileResource::Close()
{
    if (mFile) std::fclose(mFile);
    mFile = nullptr;
    return qzStatus();
}

qzStatus qzLocalFileResource::MakeDirectory()
{
    if (Platform::PathExists(mPath.Utf8())) return qzStatus::FromCode(qzStatus::kFileExists);
    if (Platform::CreateFolder(mPath.Utf8())) {
        mInfoCached = false;
        return qzStatus();
    }
    return qzStatus::FromCode(qzStatus::kIoProblem);
}

qzStatus qzLocalFileResource::MakeDirectories()
{
    if (IsDirectory()) return qzStatus();
    qzWString path = mPath;
    while (path.Length() > 1 && path.At(path.Length() - 1) == u'/') path.Erase(path.Length() - 1);
    const uint32_t cut = path.ReverseFind(u'/');
    if (cut != qzNpos && cut > 0) {
        qzLocalFileResource parent(path.Substring(0, cut));
        const qzStatus made = parent.MakeDirectories();
        if (!made.ok()) return made;
    }
    return MakeDirectory();
}

qzStatus qzLocalFileResource::List(qzStringList& list, bool fullPaths)
{
    const qzWString folder = WithSeparator(mPath, u'/');
    Platform::FolderSearch search;
    if (!search.Open(folder.Utf8())) {
        return Platform::IsFolder(folder.Utf8()) ? qzStatus() : qzStatus::FromCode(qzStatus::kIoProblem);
    }
    do {
        const qzWString name(search.GetName(), 1);
        list.push_back(fullPaths ? folder + name : name);
    } while (search.Next());
    return qzStatus();
}

qzStatus qzLocalFileResource::MoveTo(qzResource& destination)
{
    qzFileInfo from, to;
    const qzStatus read = GetInfo(from);
    if (!read.ok()) return read;
    destination.GetInfo(to);
    if (!from.exists) return qzStatus::FromCode(qzStatus::kMissing);
    if (destination.GetTransportName() == GetTransportName() &&
        (from.isDirectory == to.isDirectory || !to.exists) &&
        Platform::RenameFile(mPath.Utf8(), destination.GetPath().Utf8()))
        return qzStatus();
    return qzResource::MoveTo(destination);
}

qzStatus qzLocalFileResource::Remove()
{
    Platform::FileStatus status;
    const bool folder = Platform::GetFileStatus(mPath.Utf8(), status, false) && status.isFolder;
    if (folder) {
        if (Platform::RemoveFolder(mPath.Utf8())) return qzStatus();
        return qzStatus::FromCode(Platform::LastSystemError() == ENOTEMPTY || Platform::LastSystemError() == EEXIST
                                      ? qzStatus::kNotEmpty
                                      : qzStatus::kIoProblem);
    }
    return Platform::RemoveFile(mPath.Utf8()) ? qzStatus() : qzStatus::FromCode(qzStatus::kIoProblem);
}

bool qzLocalFileResource::IsDirectory()
{
    if (mInfoCached) return mCachedIsDirectory;
    qzWString path = mPath;
    if (path.Length() > 1 && path.At(path.Length() - 1) == u'/') path.Erase(path.Length() - 1);
    Platform::FileStatus status;
    if (!Platform::GetFileStatus(path.Utf8(), status, true)) return false;
    mInfoCached = true;
    mCachedIsDirectory = status.isFolder;
    return mCachedIsDirectory;
}

qzWString qzLocalFileResource::GetDirectoryPart() const
{
    const uint32_t cut = mPath.ReverseFind(u'/');
    return cut == qzNpos ? qzWString() : mPath.Substring(0, cut + 1);
}

qzWString qzLocalFileResource::GetNamePart() const
{
    const uint32_t cut = mPath.ReverseFind(u'/');
    return cut == qzNpos ? qzWString() : mPath.Substring(cut + 1);
}

qzStatus qzLocalFileResource::GetInfo(qzFileInfo& info)
{
    Platform::FileStatus status;
    if (!Platform::GetFileStatus(mPath.Utf8(), status, true)) {
        info.exists = info.readable = info.writable = false;
        return qzStatus();
    }
    Platform::FileStatus link;
    info.exists = true;
    info.readable = Platform::CanAccess(mPath.Utf8(), false);
    info.writable = Platform::CanAccess(mPath.Utf8(), true);
    info.isDirectory = status.isFolder;
    info.isFile = !status.isFolder;
    info.isLink = Platform::GetFileStatus(mPath.Utf8(), link, false) && link.isLink;
    info.size = uint64_t(status.size);
    info.creationTime = status.changeTime;
    info.modificationTime = status.modificationTime;
    return qzStatus();
}

qzStatus qzLocalFileResource::GetOwnerAndGroup(qzFileInfo& info)
{
    info.owner = "Unknown";
    info.group = "Unknown";
    std::string owner, group;
    if (!Platform::GetOwnerAndGroup(mPath.Utf8(), owner, group))
        return qzStatus(-1, "Failed to query Owner/Group of %s", mPath.Utf8());
    info.owner = owner.c_str();
    info.group = group.c_str();
    return qzStatus();
}

// ---- Handles ---------------------------------------------------------------------------------

qzResourceHandle::~qzResourceHandle() { QelDelete(mResource); }

qzStatus qzResourceHandle::Open(int flags)
{
    return IsOpen() ? qzStatus::FromCode(qzStatus::kOpen) : mResource->Open(flags);
}

qzStatus qzResourceHandle::SetMode(int mode)
{
    return IsOpen() ? qzStatus::FromCode(qzStatus::kOpen) : mResource->SetMode(mode);
}

qzStatus qzResourceHandle::MakeDirectory()
{
    return IsOpen() ? qzStatus::FromCode(qzStatus::kOpen) : mResource->MakeDirectory();
}

qzStatus qzResourceHandle::ReservedOperation()
{
    return IsOpen() ? qzStatus::FromCode(qzStatus::kOpen) : mResource->ReservedOperation();
}

qzStatus qzResourceHandle::MakeDirectories()
{
    return IsOpen() ? qzStatus::FromCode(qzStatus::kOpen) : mResource->MakeDirectories();
}

qzStatus qzResourceHandle::CopyTo(qzResourceHandle& destination)
{
    return IsOpen() ? qzStatus::FromCode(qzStatus::kOpen) : mResource->CopyTo(*destination.mResource);
}

qzStatus qzResourceHandle::MoveTo(qzResourceHandle& destination)
{
    return IsOpen() ? qzStatus::FromCode(qzStatus::kOpen) : mResource->MoveTo(*destination.mResource);
}

qzStatus qzResourceHandle::Close()
{
    return IsOpen() ? mResource->Close() : qzStatus::FromCode(qzStatus::kNotOpen);
}

qzStatus qzResourceHandle::List(qzStringList& list, bool fullPaths)
{
    if (!mResource->IsDirectory()) return qzStatus::FromCode(qzStatus::kNotDirectory);
    list.clear();
    return mResource->List(list, fullPaths);
}

qzStatus qzResourceHandle::Remove(int flags)
{
    if (IsOpen()) return qzStatus::FromCode(qzStatus::kOpen);
    if (mResource->IsDirectory() && !(flags & 0x40)) return mResource->RemoveRecursively();
    return mResource->Remove();
}

qzStatus qzResourceHandle::GetInfo(qzFileInfo& info, bool withOwner)
{
    info.clear();
    const qzStatus status = mResource->GetInfo(info);
    return status.ok() && withOwner ? mResource->GetOwnerAndGroup(info) : status;
}

// ---- Transports ------------------------------------------------------------------------------

qzResource* qzFileTransport::CreateResource(const qzWString& path)
{
    const uint32_t colon = path.Find(u':');
    if (colon != qzNpos && path.Substring(0, colon) == qzWString(u"file")) {
        uint32_t start = colon + 1;
        while (start < path.Length() && path.At(start) == u'/') ++start;
        return QelNew<qzLocalFileResource>(path.Substring(start));
    }
    return QelNew<qzLocalFileResource>(path);
}

qzTransportRegistry::qzTransportRegistry() : mDefault(QelNew<qzFileTransport>()) {}

qzTransportRegistry::~qzTransportRegistry() { QelDelete(mDefault); }

qzTransportRegistry& qzTransportRegistry::Instance()
{
    // Built once, even when two threads ask first at the same time.
    static qzTransportRegistry registry;
    return registry;
}

qzResource* qzTransportRegistry::CreateResource(const qzWString& path)
{
    for (qzTransport* transport : mTransports)
        if (qzResource* resource = transport->CreateResource(path)) return resource;
    return mDefault ? mDefault->CreateResource(path) : nullptr;
}

qzResource* qzTransportRegistry::CreateResource(const char* path) { return CreateResource(qzWString(path ? path : "", 1)); }

qzResourceHandle* qzTransportRegistry::OpenHandle(const qzWString& path)
{
    qzResource* resource = CreateResource(path);
    if (!resource) return nullptr;
    qzResourceHandle* handle = QelNew<qzResourceHandle>(resource);
    if (!handle) QelDelete(resource);
    return handle;
}

qzResourceHandle* qzTransportRegistry::OpenHandle(const char* path) { return OpenHandle(qzWString(path ? path : "", 1)); }

void qzTransportRegistry::AddTransport(qzTransport* transport)
{
    if (transport) mTransports.push_back(transport);
}

// ---- Path functions --------------------------------------------------------------------------

qzStatus GetPathInfo(const qzWString& path, qzFileInfo& info)
{
    HandlePtr handle(qzTransportRegistry::Instance().OpenHandle(path));
    if (!handle) return qzStatus::FromCode(qzStatus::kNotImplemented);
    return handle->GetInfo(info, false);
}

bool PathExists(const qzWString& path)
{
    qzFileInfo info;
    return GetPathInfo(path, info).ok() && info.exists;
}

bool PathIsWritable(const qzWString& path)
{
    qzFileInfo info;
    return GetPathInfo(path, info).ok() && info.writable;
}

int64_t ReadFileToBuffer(const qzWString& path, void* buffer, int64_t length)
{
    if (!buffer || length < 0) return -1;
    HandlePtr handle(qzTransportRegistry::Instance().OpenHandle(path));
    if (!handle || !handle->Open(qzResource::kRead).ok()) return -1;
    if (length == 0) return 0;
    uint64_t got = 0;
    const qzStatus read = handle->Read(buffer, uint64_t(length), &got);
    handle->Close();
    return read.ok() || (read.code() == qzStatus::kEndOfFile && got == uint64_t(length)) ? int64_t(got) : -1;
}

int CopyFile(const qzWString& source, const qzWString& destination)
{
    HandlePtr from(qzTransportRegistry::Instance().OpenHandle(source));
    HandlePtr to(qzTransportRegistry::Instance().OpenHandle(destination));
    if (!from || !to) return 0;
    return from->CopyTo(*to).ok() ? 0 : 1;
}
