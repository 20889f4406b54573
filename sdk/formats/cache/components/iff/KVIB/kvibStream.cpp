#include "sdk/formats/cache/components/iff/KVIB/kvibStream.h"

#include "platform/PlatformFileSystem.h"
#include "platform/PlatformProcess.h"
#include "sdk/core/QelMemory.h"
#include "sdk/formats/cache/components/iff/KVIB/kvibChunk.h"
#include "sdk/formats/cache/components/iff/KVIB/kvibCommand.h"
#include "sdk/formats/cache/components/iff/KVIB/kvibSearch.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <thread>

namespace {

std::mutex gKvibListLock;
KvibListLinks* gKvibHead = nullptr; // newest first
int gKvibCount = 0;
std::atomic<int> gKvibOptions{0};
std::atomic<int> gKvibRetries{0};

constexpr int64_t kKvibWriteBufferBytes = 0x500000;
constexpr int64_t kKvibShortSeek = 256;
constexpr size_t kKvibStep = 512;

void KvibLink(KvibListLinks* item)
{
    std::lock_guard<std::mutex> hold(gKvibListLock);
    item->previous = nullptr;
    item->next = gKvibHead;
    if (gKvibHead) gKvibHead->previous = item;
    gKvibHead = item;
    ++gKvibCount;
}

void KvibUnlink(KvibListLinks* item)
{
    std::lock_guard<std::mutex> hold(gKvibListLock);
    if (item->previous) item->previous->next = item->next;
    else if (gKvibHead == item) gKvibHead = item->next;
    if (item->next) item->next->previous = item->previous;
    item->previous = item->next = nullptr;
    --gKvibCount;
}

// Records the system error behind a failure: error 40 whenever errno says something.
void KvibFailSystem()
{
    kvibSetError(kKvibErrorSystem);
}

bool KvibParseDecimal(const char* begin, const char* end, int64_t& value)
{
    if (begin == end) return false;
    const auto [next, error] = std::from_chars(begin, end, value);
    return error == std::errc() && next == end;
}

enum class KvibNameKind { Plain, Standard, Descriptor, Memory, MemoryImage, Pipe, Driver };

// A prefix is a word of two or more characters before the first ":" holding no separator; a single
// letter before ":" is a drive.
KvibNameKind KvibClassify(const std::string& name, size_t& pathOffset)
{
    pathOffset = 0;
    const size_t colon = name.find(':');
    if (colon != std::string::npos && colon >= 2 && name.find_first_of("/\\") > colon) {
        const std::string prefix = name.substr(0, colon);
        pathOffset = colon + 1;
        if (prefix == "mmap") return KvibNameKind::MemoryImage;
        if (prefix == "pipe") return KvibNameKind::Pipe;
        if (prefix == "fd") return KvibNameKind::Descriptor;
        if (prefix == "mem") return KvibNameKind::Memory;
        return KvibNameKind::Driver;
    }
    if (name == "stdin" || name == "stdout" || name == "stderr") return KvibNameKind::Standard;
    return KvibNameKind::Plain;
}

} // namespace

// A pump thread and what it works on: it owns its source or destination (the stream's earlier
// file, memory or memory image) until it ends, apart from the stream the caller keeps using.
struct KvibPump {
    std::thread thread;
    int fd = -1;                 // the pipe end it writes (feeder) or reads (drainer)
    std::vector<uint8_t> first;  // bytes delivered before the file's (a feeder's pushback)
    const uint8_t* bytes = nullptr;
    size_t length = 0;           // feeder: bytes to send; drainer: room in the memory block
    uint8_t* memory = nullptr;   // drainer into memory
    std::FILE* file = nullptr;   // feeder from / drainer into a file
    bool closeFile = false;
    void* mapped = nullptr;      // a memory image to unmap at the end
    size_t mappedBytes = 0;
    bool feeder = true;

    void Run()
    {
        uint8_t block[kKvibStep];
        if (feeder) {
            bool ok = first.empty() || Platform::WriteDescriptor(fd, first.data(), first.size());
            for (size_t at = 0; ok && at < length; at += kKvibStep)
                ok = Platform::WriteDescriptor(fd, bytes + at, std::min(kKvibStep, length - at));
            for (size_t n; ok && file && (n = std::fread(block, 1, sizeof block, file)) > 0;)
                ok = Platform::WriteDescriptor(fd, block, n);
            if (!ok) kvibSetError(kKvibErrorSystem);
        } else {
            size_t used = 0;
            for (int64_t n; (n = Platform::ReadDescriptor(fd, block, sizeof block)) > 0;) {
                if (memory) {
                    // The caller's block ends where it ends; the rest of the output is dropped.
                    const size_t room = std::min(size_t(n), length - used);
                    std::memcpy(memory + used, block, room);
                    used += room;
                } else if (file) {
                    std::fwrite(block, 1, size_t(n), file);
                }
            }
        }
        Platform::CloseDescriptor(fd);
        if (file && closeFile) std::fclose(file);
        else if (file) std::fflush(file);
        Platform::UnmapDescriptor(mapped, mappedBytes);
    }
};

// ---- Library-wide ----------------------------------------------------------------------------

void kvibSetOption(int kind, int value)
{
    int options = gKvibOptions.load();
    switch (kind) {
    case 1: options = (options & ~0xf0) | (value == 0 ? 0xf0 : value == 2 ? 0x10 : 0); break;
    case 2: options = value ? options | 0x100 : options & ~0x100; break;
    case 3: options = value ? options & ~0x200 : options | 0x200; break;
    case 4: options = value ? options & ~0x400 : options | 0x400; break;
    default: return;
    }
    gKvibOptions.store(options);
}

int kvibGetOptions() { return gKvibOptions.load(); }

void kvibSetOptionBit(int bit, bool on)
{
    if (on) gKvibOptions.fetch_or(bit);
    else gKvibOptions.fetch_and(~bit);
}

int kvibSetReadRetries(int count)
{
    gKvibRetries.store(count < 0 ? 0 : count);
    return gKvibRetries.load();
}

int kvibModeKind(const char* mode)
{
    if (!mode) return 0;
    return mode[0] == 'r' ? 1 : mode[0] == 'w' ? 2 : 0;
}

bool kvibIsTerminal(const char* name)
{
    if (!name) return false;
    if (std::strncmp(name, "fd:", 3) == 0) {
        int64_t fd = -1;
        return KvibParseDecimal(name + 3, name + std::strlen(name), fd) && fd >= 0 && fd <= INT32_MAX &&
               Platform::IsTerminal(int(fd));
    }
    if (std::strchr(name, ':')) return false;
    if (std::strcmp(name, "stdin") == 0) return Platform::IsTerminal(0);
    if (std::strcmp(name, "stdout") == 0) return Platform::IsTerminal(1);
    if (std::strcmp(name, "stderr") == 0) return Platform::IsTerminal(2);
    std::FILE* file = Platform::OpenFile(name, "rb");
    if (!file) return false;
    const bool terminal = Platform::IsTerminal(Platform::DescriptorOf(file));
    std::fclose(file);
    return terminal;
}

bool kvibCanCreate(const char* name)
{
    std::FILE* file = name ? Platform::OpenFile(name, "wb") : nullptr;
    if (!file) return false;
    std::fclose(file);
    return true;
}

int kvibOpenStreamCount()
{
    std::lock_guard<std::mutex> hold(gKvibListLock);
    return gKvibCount;
}

// ---- Streams ---------------------------------------------------------------------------------

namespace {

template <bool Wide> using KvibS = KvibStreamT<Wide>;

template <bool Wide> bool KvibIsMemory(const KvibS<Wide>* s) { return (s->flags & (kKvibMemory | kKvibMemoryImage)) != 0; }

// Writes the buffered bytes; the C stream then stands at the stream position.
template <bool Wide> bool KvibFlushBuffer(KvibS<Wide>* s)
{
    if (s->writeHighWater == 0 || !s->file) {
        s->writeHighWater = s->writePosition = 0;
        return true;
    }
    const size_t bytes = size_t(s->writeHighWater);
    bool ok = std::fwrite(s->writeBuffer.data(), 1, bytes, s->file) == bytes;
    if (ok && s->writePosition != s->writeHighWater)
        ok = Platform::SeekFile(s->file, int64_t(s->position), 0);
    s->writeHighWater = s->writePosition = 0;
    if (!ok) KvibFailSystem();
    return ok;
}

template <bool Wide> void KvibRaise(KvibS<Wide>* s)
{
    if (s->extent != KvibS<Wide>::kUnknown && s->position > s->extent) s->extent = s->position;
    if (s->size != KvibS<Wide>::kUnknown && s->position > s->size) s->size = s->position;
}

// The descriptor is one of the process's standard streams, which are never closed here.
bool KvibStandardDescriptor(std::FILE* file)
{
    const int fd = Platform::DescriptorOf(file);
    return fd >= 0 && fd <= 2;
}

// Hands the temporary file of "w+" output to its real destination, from the start, in 512-byte
// steps. False when a read or write failed.
template <bool Wide> bool KvibDeliverOutput(KvibS<Wide>* s)
{
    if (!s->secondaryOutput || !s->file) return true;
    bool ok = std::fflush(s->file) == 0 && Platform::SeekFile(s->file, 0, 0);
    uint8_t step[512];
    while (ok) {
        const size_t got = std::fread(step, 1, sizeof step, s->file);
        if (got > 0 && std::fwrite(step, 1, got, s->secondaryOutput) != got) ok = false;
        if (got < sizeof step) {
            ok = ok && !std::ferror(s->file);
            break;
        }
    }
    ok = std::fflush(s->secondaryOutput) == 0 && ok;
    if (!ok) KvibFailSystem();
    return ok;
}

// Releases what an open made, leaving the object for a reopen or the final free.
template <bool Wide> int KvibReleaseFiles(KvibS<Wide>* s, bool sync)
{
    int result = 0;
    if (s->secondaryOutput) {
        if (KvibStandardDescriptor(s->secondaryOutput)) std::fflush(s->secondaryOutput);
        else if (std::fclose(s->secondaryOutput) != 0) result = -1;
        s->secondaryOutput = nullptr;
    }
    if (s->flags & kKvibMemoryImage) {
        Platform::UnmapDescriptor(s->data, s->mappedBytes);
        s->mappedBytes = 0;
    }
    if (s->file) {
        if (s->flags & kKvibStandard) {
            std::fflush(s->file);
        } else {
            if ((s->flags & kKvibWrite) && std::fflush(s->file) == 0 && sync &&
                Platform::GetDescriptorKind(Platform::DescriptorOf(s->file)) == Platform::DescriptorKind::Regular)
                Platform::SyncDescriptor(Platform::DescriptorOf(s->file));
            result = std::fclose(s->file);
            if (result != 0) KvibFailSystem();
        }
    }
    s->file = nullptr;
    s->data = nullptr;
    if (s->process != -1) {
        // The command sees the end of its input or output first, then is waited for.
        Platform::WaitProcess(s->process);
        s->process = -1;
    }
    if (s->pump) {
        // A drainer still copying the command's last output finishes before the close returns.
        if (s->pump->thread.joinable()) s->pump->thread.join();
        QelDelete(s->pump);
        s->pump = nullptr;
    }
    if ((s->flags & kKvibDeleteOnClose) && *s->path()) Platform::RemoveFile(s->path());
    s->pushback.clear();
    s->scratch.clear();
    s->writeBuffer.clear();
    s->writeBuffer.shrink_to_fit();
    s->writeHighWater = s->writePosition = s->writeCapacity = 0;
    return result;
}

template <bool Wide> bool KvibOpenName(KvibS<Wide>* s, const char* mode);
template <bool Wide> bool KvibTemporaryCopy(KvibS<Wide>* s);
template <bool Wide> bool KvibTemporaryOutput(KvibS<Wide>* s, const char* mode);
template <bool Wide> bool KvibCompression(KvibS<Wide>* s, bool reading);

// "pipe:" streams: the command's output (reading) or input (writing) on a pipe whose other end
// this stream reads or writes as "fd:N".
template <bool Wide> bool KvibOpenPipe(KvibS<Wide>* s, const char* command, const char* mode)
{
    int ends[2];
    if (!Platform::CreatePipe(ends)) {
        KvibFailSystem();
        return false;
    }
    const bool reading = mode[0] == 'r';
    const int64_t pid = reading ? kvibRunCommand(command, -1, ends[1]) : kvibRunCommand(command, ends[0], -1);
    Platform::CloseDescriptor(reading ? ends[1] : ends[0]);
    const int kept = reading ? ends[0] : ends[1];
    if (pid < 0) {
        Platform::CloseDescriptor(kept);
        return false;
    }
    std::FILE* file = Platform::OpenDescriptor(kept, reading ? "rb" : "wb");
    if (!file) {
        Platform::CloseDescriptor(kept);
        Platform::WaitProcess(pid);
        KvibFailSystem();
        return false;
    }
    s->file = file;
    s->process = pid;
    return true;
}

template <bool Wide> bool KvibOpenName(KvibS<Wide>* s, const char* mode)
{
    using Size = typename KvibS<Wide>::Size;
    Platform::SetSystemError(0);
    if (!s->plainFile && !s->name.empty() && s->name[0] == '|') s->name = "pipe:" + s->name.substr(1);
    s->pathOffset = 0;
    const KvibNameKind kind = s->plainFile ? KvibNameKind::Plain : KvibClassify(s->name, s->pathOffset);
    const char* path = s->path();
    const bool reading = mode[0] == 'r';
    uint32_t flags = reading ? kKvibRead : kKvibWrite;
    if (std::strchr(mode, '+')) flags |= kKvibRead | kKvibWrite;
    bool statFile = true;
    s->size = s->extent = KvibS<Wide>::kUnknown;
    switch (kind) {
    case KvibNameKind::Standard:
        s->file = s->name == "stdin" ? stdin : s->name == "stdout" ? stdout : stderr;
        flags |= kKvibStandard | kKvibUnseekable;
        statFile = false;
        break;
    case KvibNameKind::Descriptor: {
        int64_t fd = -1;
        if (!KvibParseDecimal(path, path + std::strlen(path), fd) || fd < 0 || fd > INT32_MAX) {
            kvibSetError(kKvibErrorBadName);
            return false;
        }
        s->file = Platform::OpenDescriptor(int(fd), mode);
        break;
    }
    case KvibNameKind::Memory: {
        if (!*path) {
            // The stream's own block, empty until written.
            s->ownedMemory.clear();
            s->data = nullptr;
            s->size = s->extent = 0;
            flags |= kKvibMemory | kKvibOwnedMemory;
            statFile = false;
            break;
        }
        const char* comma = std::strchr(path, ',');
        int64_t address = 0, size = KvibS<Wide>::kUnknown;
        const char* addressEnd = comma ? comma : path + std::strlen(path);
        if (!KvibParseDecimal(path, addressEnd, address) ||
            (comma && (!KvibParseDecimal(comma + 1, comma + std::strlen(comma), size) || size < 0 ||
                       uint64_t(size) > uint64_t(std::numeric_limits<Size>::max())))) {
            kvibSetError(kKvibErrorBadName);
            return false;
        }
        s->data = reinterpret_cast<uint8_t*>(uintptr_t(address));
        s->size = s->extent = Size(size);
        flags |= kKvibMemory;
        statFile = false;
        break;
    }
    case KvibNameKind::Pipe:
        if (!KvibOpenPipe(s, path, mode)) return false;
        flags |= kKvibUnseekable;
        statFile = false;
        break;
    case KvibNameKind::Driver:
    case KvibNameKind::MemoryImage:
    case KvibNameKind::Plain: {
        if (kind == KvibNameKind::Driver) {
            // "name@driver:path" or "driver:path": a driver program on the driver path serves it.
            std::string driver = s->name.substr(0, s->pathOffset - 1);
            if (const size_t at = driver.find('@'); at != std::string::npos) driver = driver.substr(at + 1);
            std::string folder;
            if (kvibFindDriver(driver.c_str(), folder)) {
                const std::string command = folder + driver + (reading ? " read " : " write ") + path;
                if (!KvibOpenPipe(s, command.c_str(), mode)) return false;
                flags |= kKvibUnseekable | kKvibDriver;
                statFile = false;
                break;
            }
        }
        if (s->plainFile) {
            // Only a regular file is read, and opening one never blocks.
            // A handle handed over (kvibAdoptFileT) is used as it is.
            if (!s->file && (std::strcmp(mode, "r") == 0 || std::strcmp(mode, "rb") == 0))
                s->file = Platform::OpenRegularFile(path, true, std::numeric_limits<int64_t>::max());
            else if (!s->file)
                s->file = Platform::OpenFile(path, mode);
            if (!s->file && reading && Platform::LastSystemError() == 0) Platform::SetSystemError(ENOENT);
            flags |= kKvibNoCompressionTest;
            break;
        }
        std::string opened = path;
        if (reading) {
            // Files read are looked up in the current search list.
            if (!kvibFindInSearchList(path, mode, s->foundDirectory)) return false;
            opened = s->foundDirectory + path;
        }
        const bool image = (kind == KvibNameKind::MemoryImage && std::strcmp(mode, "r") == 0) ||
                           (kind == KvibNameKind::Plain && reading && std::strcmp(mode, "r") == 0 &&
                            (gKvibOptions.load() & 0x100));
        s->file = Platform::OpenFile(opened.c_str(), mode);
        if (image) flags |= kKvibMemoryImage;
        break;
    }
    }
    if (!s->file && !(flags & kKvibMemory)) {
        KvibFailSystem();
        return false;
    }
    s->position = 0;
    if (statFile) {
        int64_t length = 0;
        const int fd = Platform::DescriptorOf(s->file);
        switch (Platform::GetDescriptorKind(fd, &length)) {
        case Platform::DescriptorKind::Regular:
            if (uint64_t(length) > uint64_t(std::numeric_limits<Size>::max())) {
                kvibSetError(kKvibErrorBadLength); // beyond what this flavour can address
                return false;
            }
            s->size = s->extent = Size(length);
            if (kind == KvibNameKind::Descriptor && mode[0] == 'w' && length > 0) {
                // A descriptor that already holds data is appended to, never rewound over.
                Platform::SeekFile(s->file, 0, 2);
                flags |= kKvibUnseekable;
            }
            break;
        case Platform::DescriptorKind::Fifo:
        case Platform::DescriptorKind::CharacterDevice:
        case Platform::DescriptorKind::Missing:
            if (s->plainFile) {
                kvibSetError(kKvibErrorNotRegular);
                return false;
            }
            flags |= kKvibUnseekable;
            break;
        default: kvibSetError(kKvibErrorNotRegular); return false;
        }
    }
    if (flags & kKvibUnseekable) {
        s->size = s->extent = KvibS<Wide>::kUnknown;
        flags &= ~kKvibMemoryImage;
    }
    if (flags & kKvibMemoryImage) {
        s->mappedBytes = size_t(s->size);
        s->data = static_cast<uint8_t*>(Platform::MapDescriptor(Platform::DescriptorOf(s->file), s->mappedBytes));
        if (!s->data && s->mappedBytes) {
            KvibFailSystem();
            return false;
        }
    }
    s->flags = flags | kKvibLastWrite | kKvibLastRead;
    if ((s->flags & kKvibWrite) && !KvibIsMemory(s)) {
        s->writeCapacity = Size(kKvibWriteBufferBytes);
        s->writeBuffer.resize(size_t(kKvibWriteBufferBytes) + 256);
    }
    if (kind == KvibNameKind::Descriptor || kind == KvibNameKind::Pipe) {
        if (reading) {
            // Something must be there to read: a command that writes nothing fails here.
            uint8_t probe = 0;
            if (kvibReadT<Wide>(s, &probe, 1) != 1) {
                Platform::SetSystemError(ENOENT);
                KvibFailSystem();
                return false;
            }
            kvibUnreadT<Wide>(s, &probe, 1);
        }
    }
    if ((s->flags & kKvibUnseekable) && std::strcmp(mode, "r+") == 0 && !KvibTemporaryCopy(s)) return false;
    if ((s->flags & kKvibUnseekable) && std::strcmp(mode, "w+") == 0 && !KvibTemporaryOutput(s, mode)) return false;
    return (s->flags & kKvibStandard) || KvibCompression(s, reading);
}

// Unseekable "r+" input is read whole into an anonymous temporary file, which the stream then
// reads as a C stream (policy 0x10) or as a memory image (policy 0); policy 0xf0 makes no copy.
// The copy may hold no more than the flavour can address.
template <bool Wide> bool KvibTemporaryCopy(KvibS<Wide>* s)
{
    using Size = typename KvibS<Wide>::Size;
    const int policy = gKvibOptions.load() & 0xf0;
    if (policy == 0xf0) return true;
    const int fd = kvibTempDescriptor();
    if (fd < 0) {
        kvibSetError(kKvibErrorSystem);
        return false;
    }
    std::vector<uint8_t> step(16384);
    int64_t total = 0;
    int failure = 0;
    for (;;) {
        const Size got = kvibReadT(s, step.data(), Size(step.size()));
        if (got <= 0) break;
        if (total + got > int64_t(std::numeric_limits<Size>::max())) {
            failure = kKvibErrorBadLength;
            break;
        }
        if (!Platform::WriteDescriptor(fd, step.data(), size_t(got))) {
            failure = kKvibErrorSystem;
            break;
        }
        total += got;
    }
    if (!failure && total == 0) failure = kKvibErrorNoInput;
    if (failure) {
        Platform::CloseDescriptor(fd);
        kvibSetError(failure);
        return false;
    }
    // The input is done with: a command behind it is waited for.
    if (!(s->flags & kKvibStandard)) {
        std::fclose(s->file);
        s->file = nullptr;
        if (s->process != -1) {
            Platform::WaitProcess(s->process);
            s->process = -1;
        }
    }
    s->file = nullptr;
    s->pushback.clear();
    uint32_t flags = (s->flags & ~(kKvibUnseekable | kKvibStandard)) | kKvibTemporaryCopy | kKvibWrite;
    if (policy == 0x10) {
        s->file = Platform::OpenDescriptor(fd, "r+");
        if (!s->file) {
            Platform::CloseDescriptor(fd);
            KvibFailSystem();
            return false;
        }
        Platform::SeekFile(s->file, 0, 0);
    } else {
        s->mappedBytes = size_t(total);
        s->data = static_cast<uint8_t*>(Platform::MapDescriptor(fd, s->mappedBytes));
        Platform::CloseDescriptor(fd);
        if (!s->data) {
            s->mappedBytes = 0;
            KvibFailSystem();
            return false;
        }
        flags |= kKvibMemoryImage;
    }
    s->flags = flags;
    s->size = s->extent = Size(total);
    s->position = 0;
    return true;
}

// Unseekable "w+" output is written to an anonymous temporary file, where chunk sizes can be
// patched; the close hands it to the real destination.
template <bool Wide> bool KvibTemporaryOutput(KvibS<Wide>* s, const char* mode)
{
    const int fd = kvibTempDescriptor();
    std::FILE* temporary = fd >= 0 ? Platform::OpenDescriptor(fd, mode) : nullptr;
    if (!temporary) {
        if (fd >= 0) Platform::CloseDescriptor(fd);
        kvibSetError(kKvibErrorSystem);
        return false;
    }
    s->secondaryOutput = s->file;
    s->file = temporary;
    s->flags &= ~(kKvibUnseekable | kKvibStandard);
    s->size = s->extent = 0;
    s->position = 0;
    return true;
}

// Output named ".Z" goes through "compress"; input that starts with the compress magic through
// "zcat". Either command works on the file's own descriptor; the stream keeps the pipe's other end.
// Input that is not a seekable file is left as it is: its bytes could only reach a command through
// a pump thread. An input with nothing at all to read fails.
template <bool Wide> bool KvibCompression(KvibS<Wide>* s, bool reading)
{
    const int options = gKvibOptions.load();
    if (!reading) {
        if ((options & 0x200) || s->plainFile || (s->flags & (kKvibUnseekable | kKvibMemory | kKvibMemoryImage)) ||
            !kvibHasExtension(s->name.c_str(), "Z"))
            return true;
    } else {
        if ((options & 0x400) || (s->flags & kKvibNoCompressionTest)) return true;
        uint8_t magic[2] = {};
        const auto got = kvibReadT<Wide>(s, magic, 2);
        if (got <= 0) {
            Platform::SetSystemError(std::strncmp(s->name.c_str(), "fd:", 3) == 0 ? ENOENT : EPIPE);
            KvibFailSystem();
            return false;
        }
        kvibUnreadT<Wide>(s, magic, got);
        if (got < 2 || magic[0] != 0x1F || magic[1] != 0x9D ||
            (s->flags & (kKvibUnseekable | kKvibMemory | kKvibMemoryImage)))
            return true;
        // The command reads the descriptor itself, from the start, whatever this side buffered.
        if (!Platform::SeekDescriptor(Platform::DescriptorOf(s->file), 0)) {
            KvibFailSystem();
            return false;
        }
    }
    int ends[2];
    if (!Platform::CreatePipe(ends)) {
        KvibFailSystem();
        return false;
    }
    const int fd = Platform::DescriptorOf(s->file);
    const int64_t pid = reading ? kvibRunCommand("zcat", fd, ends[1]) : kvibRunCommand("compress", ends[0], fd);
    Platform::CloseDescriptor(reading ? ends[1] : ends[0]);
    const int kept = reading ? ends[0] : ends[1];
    std::FILE* pipe = pid < 0 ? nullptr : Platform::OpenDescriptor(kept, reading ? "rb" : "wb");
    if (!pipe) {
        Platform::CloseDescriptor(kept);
        if (pid >= 0) Platform::WaitProcess(pid);
        KvibFailSystem();
        return false;
    }
    std::fclose(s->file); // the command holds its own copy
    s->file = pipe;
    s->process = pid;
    s->flags |= kKvibUnseekable;
    s->size = s->extent = KvibS<Wide>::kUnknown;
    s->position = 0;
    s->pushback.clear();
    return true;
}

template <bool Wide> void KvibDestroy(KvibS<Wide>* s)
{
    kvibFreeBlocks(&s->userBlocks);
    KvibUnlink(s);
    s->~KvibS<Wide>();
    QelFree(s);
}

} // namespace

namespace {

template <bool Wide>
KvibStreamT<Wide>* KvibOpenNew(const char* name, const char* mode, size_t objectSize, bool plain, std::FILE* adopted = nullptr)
{
    kvibSetError(0);
    if (!name || !*name || !kvibModeKind(mode)) {
        if (adopted) std::fclose(adopted);
        kvibSetError(kKvibErrorBadName);
        return nullptr;
    }
    const size_t bytes = std::max(objectSize, sizeof(KvibS<Wide>));
    void* block = QelMalloc(bytes);
    if (!block) {
        if (adopted) std::fclose(adopted);
        kvibSetError(kKvibErrorNoMemory);
        return nullptr;
    }
    std::memset(block, 0, bytes);
    auto* s = new (block) KvibS<Wide>();
    kvibInitList(&s->userBlocks);
    s->wide = Wide;
    s->userAreaSize = bytes - sizeof(KvibS<Wide>);
    s->name = name;
    s->plainFile = plain;
    s->file = adopted;
    KvibLink(s);
    if (!KvibOpenName(s, mode)) {
        const int error = kvibGetError();
        KvibReleaseFiles(s, false);
        KvibDestroy(s);
        kvibSetError(error ? error : kKvibErrorSystem);
        return nullptr;
    }
    return s;
}

} // namespace

template <bool Wide> KvibStreamT<Wide>* kvibOpenSizedT(const char* name, const char* mode, size_t objectSize)
{
    return KvibOpenNew<Wide>(name, mode, objectSize, false);
}

template <bool Wide> KvibStreamT<Wide>* kvibOpenFileT(const char* path, const char* mode)
{
    return KvibOpenNew<Wide>(path, mode, sizeof(KvibS<Wide>), true);
}

template <bool Wide> KvibStreamT<Wide>* kvibAdoptFileT(std::FILE* file, const char* path, const char* mode)
{
    if (!file) {
        kvibSetError(kKvibErrorBadName);
        return nullptr;
    }
    return KvibOpenNew<Wide>(path, mode, sizeof(KvibS<Wide>), true, file);
}

template <bool Wide>
const uint8_t* kvibMemoryDataT(const KvibStreamT<Wide>* s, typename KvibStreamT<Wide>::Size* size)
{
    if (!s || !KvibIsMemory(s)) return nullptr;
    if (size) *size = s->extent >= 0 ? s->extent : s->size;
    return s->data;
}

template <bool Wide> bool kvibGrowMemoryT(KvibStreamT<Wide>* s, int64_t end)
{
    using Size = typename KvibS<Wide>::Size;
    if (!s || !(s->flags & kKvibOwnedMemory)) return true;
    if (end < 0 || end > int64_t(std::numeric_limits<Size>::max())) {
        kvibSetError(kKvibErrorBadLength);
        return false;
    }
    if (uint64_t(end) <= s->ownedMemory.size()) return true;
    try {
        s->ownedMemory.resize(size_t(end));
    } catch (const std::bad_alloc&) {
        kvibSetError(kKvibErrorNoMemory);
        return false;
    }
    s->data = s->ownedMemory.data();
    return true;
}

template <bool Wide> int kvibCloseT(KvibStreamT<Wide>* s)
{
    if (!s) return -1;
    const int saved = kvibGetError();
    kvibSetError(0);
    // Open chunks and groups get their final sizes before the bytes go; a size that cannot be
    // written makes the close fail, as the file is not whole.
    const int ended = ((s->flags & kKvibWrite) && !s->levels.empty()) ? kvibEndAllChunksT(s) : 0;
    KvibFlushBuffer(s);
    kvibFlushT(s);
    KvibDeliverOutput(s); // a failure shows in the error, which fails the close
    const int result = KvibReleaseFiles(s, !Wide);
    KvibDestroy(s);
    if (ended != 0) {
        kvibSetError(ended);
        return -1;
    }
    if (kvibGetError() != 0) return -1;
    kvibSetError(saved);
    return result;
}

template <bool Wide> int kvibAbandonT(KvibStreamT<Wide>* s)
{
    if (!s) return -1;
    s->flags &= ~kKvibWrite;
    return kvibCloseT(s);
}

template <bool Wide>
KvibStreamT<Wide>* kvibReopenT(const char* name, const char* mode, KvibStreamT<Wide>* s)
{
    if (!s) return kvibOpenSizedT<Wide>(name, mode, sizeof(KvibS<Wide>));
    if (!kvibModeKind(mode)) {
        kvibCloseT(s);
        kvibSetError(kKvibErrorBadName);
        return nullptr;
    }
    if ((s->flags & kKvibRead) && !(s->flags & kKvibUnseekable) && std::strcmp(mode, "r") == 0 &&
        (!name || s->name == name)) {
        return kvibSeekT(s, 0, 0) == 0 ? s : nullptr;
    }
    KvibFlushBuffer(s);
    KvibDeliverOutput(s); // output kept in a temporary file reaches its destination first
    KvibReleaseFiles(s, !Wide);
    if (name) s->name = name;
    s->flags = 0;
    s->levels.clear();
    kvibSetError(0);
    if (!KvibOpenName(s, mode)) {
        const int error = kvibGetError();
        KvibReleaseFiles(s, false);
        KvibDestroy(s);
        kvibSetError(error ? error : kKvibErrorSystem);
        return nullptr;
    }
    return s;
}

template <bool Wide>
typename KvibStreamT<Wide>::Size kvibReadT(KvibStreamT<Wide>* s, void* buffer, typename KvibStreamT<Wide>::Size length)
{
    using Size = typename KvibS<Wide>::Size;
    if (!s || length < 0 || (length > 0 && !buffer)) {
        kvibSetError(kKvibErrorBadLength);
        return 0;
    }
    if (!KvibFlushBuffer(s)) return 0;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    if (KvibIsMemory(s)) {
        Size count = length;
        if (s->size != KvibS<Wide>::kUnknown) count = std::max<Size>(0, std::min<Size>(length, s->size - s->position));
        if (count > 0) std::memcpy(out, s->data + s->position, size_t(count));
        s->position += count;
        KvibRaise(s);
        return count;
    }
    Size got = 0;
    if (!s->pushback.empty()) {
        const Size given = Size(std::min<size_t>(s->pushback.size(), size_t(length)));
        std::memcpy(out, s->pushback.data(), size_t(given));
        s->pushback.erase(s->pushback.begin(), s->pushback.begin() + std::ptrdiff_t(given));
        got = given;
    }
    if (!(s->flags & kKvibUnseekable) && (s->flags & kKvibLastWrite) && got < length) {
        if (std::fflush(s->file) != 0 || !Platform::SeekFile(s->file, int64_t(s->position), 0)) {
            KvibFailSystem();
            return 0;
        }
    }
    s->flags = (s->flags & ~kKvibLastWrite) | kKvibLastRead;
    int retries = gKvibRetries.load();
    while (got < length) {
        const size_t n = std::fread(out + got, 1, size_t(length - got), s->file);
        got += Size(n);
        if (got >= length) break;
        if (std::ferror(s->file)) {
            if (errno == EINTR) {
                std::clearerr(s->file);
                continue;
            }
            KvibFailSystem();
            break;
        }
        // At the end of the input: wait for more while the budget lasts.
        if (retries-- <= 0) break;
        std::clearerr(s->file);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (n > 0) retries = gKvibRetries.load();
    }
    s->position += got;
    KvibRaise(s);
    return got;
}

template <bool Wide>
typename KvibStreamT<Wide>::Size kvibUnreadT(KvibStreamT<Wide>* s, const void* bytes, typename KvibStreamT<Wide>::Size length)
{
    if (!s || length <= 0 || !bytes) return 0;
    if (!(s->flags & kKvibUnseekable)) return kvibSeekT(s, s->position - length, 0) == 0 ? length : 0;
    const uint8_t* in = static_cast<const uint8_t*>(bytes);
    s->pushback.insert(s->pushback.begin(), in, in + length);
    s->position -= length;
    return length;
}

template <bool Wide> const uint8_t* kvibReadDirectT(KvibStreamT<Wide>* s, typename KvibStreamT<Wide>::Size length)
{
    if (!s || length < 0 || (s->size != KvibS<Wide>::kUnknown && s->size - s->position < length)) {
        kvibSetError(kKvibErrorBadLength);
        return nullptr;
    }
    if (KvibIsMemory(s)) {
        const uint8_t* at = s->data + s->position;
        s->position += length;
        KvibRaise(s);
        return at;
    }
    s->scratch.resize(size_t(length) + 1);
    return kvibReadT(s, s->scratch.data(), length) == length ? s->scratch.data() : nullptr;
}

template <bool Wide>
typename KvibStreamT<Wide>::Size kvibWriteT(KvibStreamT<Wide>* s, const void* bytes, typename KvibStreamT<Wide>::Size length)
{
    if (!s || length < 0 || (length > 0 && !bytes)) {
        kvibSetError(kKvibErrorBadLength);
        return 0;
    }
    if (!(s->flags & kKvibWrite) || (s->flags & kKvibMemoryImage)) {
        kvibSetError(kKvibErrorBadName); // a memory image is the file's, read only
        return 0;
    }
    if (s->flags & kKvibMemory) {
        if (s->flags & kKvibOwnedMemory) {
            if (!kvibGrowMemoryT(s, int64_t(s->position) + length)) return 0;
        } else if (s->size != KvibS<Wide>::kUnknown && s->size - s->position < length) {
            // The caller's block ends at its size: nothing is written past it.
            kvibSetError(kKvibErrorBeyond);
            return 0;
        }
        if (length > 0) std::memcpy(s->data + s->position, bytes, size_t(length));
        s->position += length;
        KvibRaise(s);
        return length;
    }
    if (!(s->flags & kKvibUnseekable) && (s->flags & kKvibLastRead)) {
        if (!KvibFlushBuffer(s) || std::fflush(s->file) != 0 || !Platform::SeekFile(s->file, int64_t(s->position), 0)) {
            KvibFailSystem();
            return 0;
        }
    }
    s->flags = (s->flags & ~kKvibLastRead) | kKvibLastWrite;
    if (s->writeCapacity > 0 && s->writePosition + length < s->writeCapacity) {
        std::memcpy(s->writeBuffer.data() + s->writePosition, bytes, size_t(length));
        s->writePosition += length;
        s->writeHighWater = std::max(s->writeHighWater, s->writePosition);
    } else {
        if (!KvibFlushBuffer(s)) return 0;
        if (std::fwrite(bytes, 1, size_t(length), s->file) != size_t(length)) {
            KvibFailSystem();
            return 0;
        }
    }
    s->position += length;
    KvibRaise(s);
    return length;
}

template <bool Wide> int kvibSeekT(KvibStreamT<Wide>* s, typename KvibStreamT<Wide>::Size offset, int origin)
{
    using Size = typename KvibS<Wide>::Size;
    if (!s) return kKvibErrorBadName;
    int64_t target = 0;
    switch (origin) {
    case 0: target = offset; break;
    case 1: target = int64_t(s->position) + offset; break;
    case 2:
        if (s->extent == KvibS<Wide>::kUnknown) {
            kvibSetError(kKvibErrorUnknownEnd);
            return kKvibErrorUnknownEnd;
        }
        target = int64_t(s->extent) + offset;
        break;
    default: kvibSetError(kKvibErrorBadName); return kKvibErrorBadName;
    }
    if (target == s->position) return 0;
    if (target < 0 || target > int64_t(std::numeric_limits<Size>::max())) {
        kvibSetError(kKvibErrorBadLength);
        return kKvibErrorBadLength;
    }
    if (s->flags & kKvibUnseekable) {
        if (target < s->position) {
            kvibSetError(kKvibErrorBackwards);
            return kKvibErrorBackwards;
        }
        uint8_t discard[kKvibStep];
        while (s->position < target) {
            const Size step = Size(std::min<int64_t>(int64_t(kKvibStep), target - s->position));
            if (kvibReadT(s, discard, step) != step) {
                kvibSetError(kKvibErrorBeyond);
                return kKvibErrorBeyond;
            }
        }
        return 0;
    }
    if (KvibIsMemory(s)) {
        if (s->size != KvibS<Wide>::kUnknown && target > s->size) {
            kvibSetError(kKvibErrorBeyond);
            return kKvibErrorBeyond;
        }
        s->position = Size(target);
        return 0;
    }
    const int64_t distance = target - s->position;
    if ((s->flags & kKvibRead) && s->writeHighWater == 0 && distance > 0 && distance <= kKvibShortSeek) {
        // A short hop forwards reads through what is already buffered.
        uint8_t discard[kKvibShortSeek];
        if (kvibReadT(s, discard, Size(distance)) != Size(distance)) {
            kvibSetError(kKvibErrorSystem);
            return kKvibErrorSystem;
        }
        return 0;
    }
    s->flags &= ~(kKvibLastRead | kKvibLastWrite);
    const int64_t bufferStart = int64_t(s->position) - s->writePosition;
    if (s->writeHighWater > 0 && target >= bufferStart && target <= bufferStart + s->writeHighWater) {
        s->writePosition = Size(target - bufferStart);
        s->position = Size(target);
        return 0;
    }
    if (!KvibFlushBuffer(s) || !Platform::SeekFile(s->file, target, 0)) {
        KvibFailSystem();
        return kKvibErrorSystem;
    }
    s->position = Size(target);
    return 0;
}

template <bool Wide> int kvibFlushT(KvibStreamT<Wide>* s)
{
    if (!s) return kKvibErrorBadName;
    if (KvibIsMemory(s) || !s->file) return 0;
    // Buffered output goes too: a flush that left it behind would report data as written.
    if (!KvibFlushBuffer(s)) return kKvibErrorSystem;
    if (s->flags & (kKvibLastRead | kKvibLastWrite)) {
        s->flags &= ~(kKvibLastRead | kKvibLastWrite);
        if (std::fflush(s->file) != 0) {
            KvibFailSystem();
            return kKvibErrorSystem;
        }
    }
    return 0;
}

template <bool Wide> char* kvibGetLineT(KvibStreamT<Wide>* s, char* buffer, int capacity)
{
    if (!s || !buffer || capacity < 2) return nullptr;
    // Inside an open chunk the line ends with the chunk.
    const bool inChunk = !s->levels.empty() && s->levels.back().tag != 0;
    int n = 0;
    while (n < capacity - 1) {
        char c = 0;
        const auto got = inChunk ? kvibReadChunkBytesT(s, &c, 1) : kvibReadT(s, &c, 1);
        if (got != 1 || c == '\0') break;
        buffer[n++] = c;
        if (c == '\n' || c == '\r') break;
    }
    buffer[n] = '\0';
    return n > 0 ? buffer : nullptr;
}

template <bool Wide> int kvibPutStringT(KvibStreamT<Wide>* s, const char* text)
{
    if (!s || !text) {
        kvibSetError(kKvibErrorBadName);
        return kKvibErrorBadName;
    }
    using Size = typename KvibS<Wide>::Size;
    const size_t count = std::strlen(text);
    if (count >= size_t(std::numeric_limits<Size>::max())) {
        kvibSetError(kKvibErrorBadLength);
        return kKvibErrorBadLength;
    }
    // Inside an open chunk the text goes with its NUL, counted against the chunk.
    if (!s->levels.empty() && s->levels.back().tag != 0) {
        const Size length = Size(count + 1);
        if (kvibWriteChunkBytesT(s, text, length) != length) return kvibGetError() ? kvibGetError() : kKvibErrorSystem;
        return 0;
    }
    const Size length = Size(count);
    if (kvibWriteT(s, text, length) != length) return kvibGetError() ? kvibGetError() : kKvibErrorSystem;
    return 0;
}

template <bool Wide> void kvibSetWriteBufferT(KvibStreamT<Wide>* s, typename KvibStreamT<Wide>::Size capacity)
{
    if (!s || capacity < 0 || !KvibFlushBuffer(s)) return;
    s->writeCapacity = capacity;
    s->writeBuffer.assign(capacity > 0 ? size_t(capacity) + 256 : 0, 0);
}

namespace {

template <bool Wide> size_t KvibStreamBytes(const KvibS<Wide>* s, size_t& overhead)
{
    size_t blocks = 0;
    const size_t bytes = s->scratch.capacity() + s->pushback.capacity() + s->writeBuffer.capacity() +
                         s->ownedMemory.capacity() +
                         kvibBlockUsage(&s->userBlocks, &blocks);
    overhead += blocks + sizeof(*s) + s->userAreaSize;
    return bytes;
}

} // namespace

template <bool Wide> size_t kvibMemoryUsageT(const KvibStreamT<Wide>* s, size_t* overhead)
{
    size_t spent = 0, bytes = 0;
    if (s) {
        bytes = KvibStreamBytes(s, spent);
    } else {
        // Every open stream of this width; the list is shared with the other width.
        std::lock_guard<std::mutex> hold(gKvibListLock);
        for (KvibListLinks* item = gKvibHead; item; item = item->next)
            if (item->wide == Wide) bytes += KvibStreamBytes(static_cast<const KvibS<Wide>*>(item), spent);
    }
    if (overhead) *overhead = spent;
    return bytes;
}

template <bool Wide> int kvibFreeUserBlockT(KvibStreamT<Wide>* s, int32_t key)
{
    KvibNode* node = s ? kvibFindByValue(&s->userBlocks, key) : nullptr;
    if (!node) return 35;
    kvibFreeBlock(node + 1);
    return 0;
}

template <bool Wide> int kvibUserBlockUnsupportedT(KvibStreamT<Wide>* s, int32_t key)
{
    return s && kvibFindByValue(&s->userBlocks, key) ? kKvibErrorUnsupported : 35;
}

template <bool Wide>
KvibStreamT<Wide>* kvibOpenPipeStreamT(const char* command, const char* mode, KvibStreamT<Wide>* s, bool filter)
{
    if (!command || !kvibModeKind(mode)) {
        kvibSetError(kKvibErrorBadName);
        if (s) kvibCloseT(s);
        return nullptr;
    }
    const std::string pipeName = std::string("pipe:") + command;
    if (!s) return kvibOpenSizedT<Wide>(pipeName.c_str(), mode, sizeof(KvibS<Wide>));
    if (!filter) {
        const std::string name = s->name;
        KvibS<Wide>* reopened = kvibReopenT<Wide>(pipeName.c_str(), mode, s);
        if (reopened) reopened->name = name;
        return reopened;
    }
    const bool reading = mode[0] == 'r';
    if (!KvibFlushBuffer(s)) {
        kvibCloseT(s);
        return nullptr;
    }
    KvibPump* pump = nullptr;
    int fileFd = -1;
    const bool inMemory = KvibIsMemory(s);
    if (inMemory || (s->flags & kKvibUnseekable)) {
        if (inMemory && (s->size == KvibS<Wide>::kUnknown || (s->flags & kKvibOwnedMemory))) {
            // A block of unknown size cannot be pumped, nor one that grows while it is drained into.
            kvibSetError(kKvibErrorBadName);
            kvibCloseT(s);
            return nullptr;
        }
        pump = QelNew<KvibPump>();
        if (!pump) {
            kvibSetError(kKvibErrorNoMemory);
            kvibCloseT(s);
            return nullptr;
        }
        pump->feeder = reading;
        if (inMemory) {
            pump->memory = reading ? nullptr : s->data + s->position;
            pump->bytes = reading ? s->data + s->position : nullptr;
            pump->length = size_t(s->size - s->position);
        } else {
            pump->file = s->file;
            pump->closeFile = !(s->flags & kKvibStandard);
            pump->first.swap(s->pushback);
            s->file = nullptr;
        }
        if (s->flags & kKvibMemoryImage) {
            pump->mapped = s->data;
            pump->mappedBytes = s->mappedBytes;
            s->mappedBytes = 0;
            s->flags &= ~kKvibMemoryImage;
        }
    } else {
        fileFd = Platform::DescriptorOf(s->file);
        // The command works on the file from where the stream stands.
        std::fflush(s->file);
        Platform::SeekDescriptor(fileFd, int64_t(s->position));
    }
    int streamEnds[2] = {-1, -1}, pumpEnds[2] = {-1, -1};
    bool ok = Platform::CreatePipe(streamEnds) && (!pump || Platform::CreatePipe(pumpEnds));
    int64_t pid = -1;
    if (ok) {
        // Reading: input from the file or the feeder, output to the stream. Writing: the reverse.
        const int commandIn = reading ? (pump ? pumpEnds[0] : fileFd) : streamEnds[0];
        const int commandOut = reading ? streamEnds[1] : (pump ? pumpEnds[1] : fileFd);
        pid = kvibRunCommand(command, commandIn, commandOut);
        ok = pid >= 0;
    }
    // The ends the command holds now go; the pump keeps its own end.
    Platform::CloseDescriptor(reading ? streamEnds[1] : streamEnds[0]);
    if (pump) {
        Platform::CloseDescriptor(reading ? pumpEnds[0] : pumpEnds[1]);
        pump->fd = reading ? pumpEnds[1] : pumpEnds[0];
    }
    const int kept = reading ? streamEnds[0] : streamEnds[1];
    std::FILE* pipe = ok ? Platform::OpenDescriptor(kept, reading ? "rb" : "wb") : nullptr;
    if (!pipe) {
        Platform::CloseDescriptor(kept);
        if (pump) {
            Platform::CloseDescriptor(pump->fd);
            if (pump->file && pump->closeFile) std::fclose(pump->file);
            Platform::UnmapDescriptor(pump->mapped, pump->mappedBytes);
            QelDelete(pump);
        }
        if (pid >= 0) Platform::WaitProcess(pid);
        kvibCloseT(s);
        kvibSetError(kKvibErrorSystem);
        return nullptr;
    }
    if (s->file) std::fclose(s->file); // a file the command holds a copy of
    s->file = pipe;
    s->data = nullptr;
    s->flags = (s->flags & ~(kKvibMemory | kKvibMemoryImage | kKvibStandard)) | kKvibUnseekable;
    s->size = s->extent = KvibS<Wide>::kUnknown;
    s->position = 0;
    s->pushback.clear();
    s->process = pid;
    if (pump) {
        pump->thread = std::thread([pump] { pump->Run(); });
        s->pump = pump;
    }
    return s;
}

#define KVIB_INSTANTIATE(W)                                                                                         \
    template KvibStreamT<W>* kvibOpenSizedT<W>(const char*, const char*, size_t);                                    \
    template KvibStreamT<W>* kvibReopenT<W>(const char*, const char*, KvibStreamT<W>*);                              \
    template KvibStreamT<W>* kvibOpenFileT<W>(const char*, const char*);                                             \
    template KvibStreamT<W>* kvibAdoptFileT<W>(std::FILE*, const char*, const char*);                                \
    template const uint8_t* kvibMemoryDataT<W>(const KvibStreamT<W>*, KvibStreamT<W>::Size*);                        \
    template bool kvibGrowMemoryT<W>(KvibStreamT<W>*, int64_t);                                                      \
    template int kvibCloseT<W>(KvibStreamT<W>*);                                                                     \
    template int kvibAbandonT<W>(KvibStreamT<W>*);                                                                   \
    template KvibStreamT<W>::Size kvibReadT<W>(KvibStreamT<W>*, void*, KvibStreamT<W>::Size);                        \
    template KvibStreamT<W>::Size kvibUnreadT<W>(KvibStreamT<W>*, const void*, KvibStreamT<W>::Size);                \
    template const uint8_t* kvibReadDirectT<W>(KvibStreamT<W>*, KvibStreamT<W>::Size);                               \
    template KvibStreamT<W>::Size kvibWriteT<W>(KvibStreamT<W>*, const void*, KvibStreamT<W>::Size);                 \
    template int kvibSeekT<W>(KvibStreamT<W>*, KvibStreamT<W>::Size, int);                                           \
    template int kvibFlushT<W>(KvibStreamT<W>*);                                                                     \
    template char* kvibGetLineT<W>(KvibStreamT<W>*, char*, int);                                                     \
    template int kvibPutStringT<W>(KvibStreamT<W>*, const char*);                                                    \
    template void kvibSetWriteBufferT<W>(KvibStreamT<W>*, KvibStreamT<W>::Size);                                     \
    template KvibStreamT<W>* kvibOpenPipeStreamT<W>(const char*, const char*, KvibStreamT<W>*, bool);                \
    template size_t kvibMemoryUsageT<W>(const KvibStreamT<W>*, size_t*);                                             \
    template int kvibFreeUserBlockT<W>(KvibStreamT<W>*, int32_t);                                                    \
    template int kvibUserBlockUnsupportedT<W>(KvibStreamT<W>*, int32_t);

KVIB_INSTANTIATE(false)
KVIB_INSTANTIATE(true)
