#include "sdk/formats/cache/components/iff/KVIB/kvibSearch.h"

#include "platform/PlatformFileSystem.h"
#include "platform/PlatformProcess.h"
#include "sdk/formats/cache/components/iff/KVIB/kvibError.h"
#include "sdk/formats/cache/components/iff/KVIB/kvibStream.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace {

constexpr uint32_t kKvibBorrowed = 0x1;

std::mutex gKvibSearchLock;
KvibList* gKvibCurrent = nullptr;
KvibList* gKvibPathList = nullptr;
std::string gKvibGraph, gKvibProject;
bool gKvibHaveGraph = false, gKvibHaveProject = false;

void KvibFreeUnlessBorrowed(KvibList* list)
{
    if (list && !(list->flags & kKvibBorrowed)) kvibFreeList(list);
}

// Whether the candidate is a file that can be opened in the mode (not a directory).
bool KvibUsable(const std::string& candidate, bool write)
{
    if (!Platform::CanAccess(candidate.c_str(), write)) return false;
    std::string tested = candidate;
    if (tested.size() > 1 && (tested.back() == '/' || tested.back() == '\\')) tested.pop_back();
    Platform::FileStatus status;
    if (!Platform::GetFileStatus(tested.c_str(), status)) return false;
    if (status.isFolder) {
        Platform::SetSystemError(EISDIR);
        return false;
    }
    return true;
}

// Looks the name up in the list (or tests it alone); the lock is held by the caller.
bool KvibFindIn(KvibList* list, const char* name, const char* mode, std::string& directory)
{
    if (!name || !*name) {
        kvibSetError(21);
        return false;
    }
    if (!mode || mode[0] != 'r') {
        kvibSetError(kKvibErrorBadName);
        return false;
    }
    const bool write = std::strcmp(mode, "r+") == 0;
    const bool searched = list && kvibFirstNode(list) && name[0] != '0' && name[0] != '/' && name[0] != '\\' &&
                          name[1] != ':';
    if (!searched) {
        if (KvibUsable(name, write)) {
            directory.clear();
            return true;
        }
        // A folder named alone is the wrong kind of thing rather than a missing file.
        kvibSetError(Platform::LastSystemError() == EISDIR ? kKvibErrorNotRegular : kKvibErrorSystem);
        return false;
    }
    int refused = 0, last = ENOENT;
    for (KvibNode* entry = kvibFirstNode(list); entry && entry->succ; entry = entry->succ) {
        const std::string prefix = entry->name ? entry->name : "";
        if (KvibUsable(prefix + name, write)) {
            Platform::SetSystemError(0);
            kvibSetError(0);
            if (kvibGetOptions() & 0x1) kvibAddHead(list, entry);
            directory = prefix;
            return true;
        }
        last = Platform::LastSystemError();
        if (last == EPERM) refused = EPERM;
    }
    Platform::SetSystemError(refused ? refused : last);
    kvibSetError(kKvibErrorSystem);
    return false;
}

std::string KvibEnvironment(const char* name)
{
    std::string value;
    Platform::GetEnvironment(name, value);
    return value;
}

} // namespace

bool kvibFindInSearchList(const char* name, const char* mode, std::string& directory)
{
    std::lock_guard<std::mutex> hold(gKvibSearchLock);
    return KvibFindIn(gKvibCurrent, name, mode, directory);
}

bool kvibFindProgram(const char* commandLine, std::string& directory)
{
    if (!commandLine) return false;
    std::string program = commandLine;
    program = program.substr(0, program.find_first_of(" \t"));
    std::lock_guard<std::mutex> hold(gKvibSearchLock);
    if (!gKvibPathList) {
        gKvibPathList = kvibNewList();
        if (!gKvibPathList) return false;
        // PATH separates with ":" here; the list splits at ";" and tabs.
        std::string path = KvibEnvironment("PATH");
        std::replace(path.begin(), path.end(), ':', ';');
        kvibAddToSearchList(gKvibPathList, path.c_str());
        gKvibPathList->flags |= kKvibBorrowed;
    }
    return KvibFindIn(gKvibPathList, program.c_str(), "r", directory);
}

std::string kvibBuildSearchPath(const char* leaf)
{
    const std::string l = leaf ? leaf : "";
    const std::string home = KvibEnvironment("HOME"), graph = kvibGetGraph();
    const std::string kvib = KvibEnvironment("KVIB"), torsk = KvibEnvironment("TORSK");
    return ". " + home + "/.kvib/" + l + " " + home + "/.torsk/" + l + " " + graph + "/kvib/" + l + " " + graph +
           "/torsk/" + l + " " + kvib + "/" + l + " " + torsk + "/" + l + " /usr/lib/kvib/" + l + " /usr/lib/torsk/" +
           l + " /usr/local/torsk/lib/" + l + " /usr/local/ovk/lib/" + l;
}

bool kvibFindDriver(const char* driver, std::string& directory)
{
    if (!driver || !*driver) return false;
    // The driver path separates its directories with blanks: each is an entry of its own.
    std::string text = kvibBuildSearchPath("drivers");
    std::replace(text.begin(), text.end(), ' ', ';');
    KvibList* list = kvibNewSearchList(text.c_str());
    if (!list) return false;
    bool found = false;
    {
        std::lock_guard<std::mutex> hold(gKvibSearchLock);
        found = KvibFindIn(list, driver, "r", directory);
    }
    kvibFreeList(list);
    return found && Platform::PathExists((directory + driver).c_str());
}

void kvibAddToSearchList(KvibList* list, const char* text)
{
    if (!list || !text) return;
    std::string piece;
    for (const char* p = text;; ++p) {
        if (*p == '\t' || *p == ';' || *p == '\0') {
            while (piece.size() > 1 && piece.back() == '/') piece.pop_back();
            if (!piece.empty()) {
                if (piece.back() != '/') piece += '/';
                if (KvibNode* node = kvibNewNode(piece.c_str(), 0, sizeof(KvibNode))) kvibAddTail(list, node);
            }
            piece.clear();
            if (!*p) break;
        } else {
            piece += *p;
        }
    }
}

KvibList* kvibNewSearchList(const char* text)
{
    KvibList* list = kvibNewList();
    if (!list) return nullptr;
    kvibAddToSearchList(list, text);
    list->flags |= kKvibBorrowed;
    return list;
}

void kvibSetSearchPath(const char* text)
{
    KvibList* list = kvibNewList();
    if (!list) return;
    kvibAddToSearchList(list, text);
    std::lock_guard<std::mutex> hold(gKvibSearchLock);
    KvibFreeUnlessBorrowed(gKvibCurrent);
    gKvibCurrent = list;
}

void kvibAddSearchPath(const char* text)
{
    std::lock_guard<std::mutex> hold(gKvibSearchLock);
    if (!gKvibCurrent) gKvibCurrent = kvibNewList();
    kvibAddToSearchList(gKvibCurrent, text);
}

void kvibUseSearchList(KvibList* list)
{
    std::lock_guard<std::mutex> hold(gKvibSearchLock);
    if (gKvibCurrent != list) KvibFreeUnlessBorrowed(gKvibCurrent);
    gKvibCurrent = list;
}

KvibList* kvibSwapSearchList(KvibList* list)
{
    std::lock_guard<std::mutex> hold(gKvibSearchLock);
    KvibList* previous = gKvibCurrent;
    gKvibCurrent = list;
    return previous;
}

void kvibFreeSearchList(KvibList* list)
{
    if (!list) return;
    {
        std::lock_guard<std::mutex> hold(gKvibSearchLock);
        if (gKvibCurrent == list) gKvibCurrent = nullptr;
    }
    kvibFreeList(list);
}

void kvibSetMoveToFront(bool on) { kvibSetOptionBit(0x1, on); }

namespace {

// KVTMPDIR, else TMPDIR, else "/tmp", looked up once.
const std::string& KvibTempFolder()
{
    static const std::string folder = [] {
        std::string value = KvibEnvironment("KVTMPDIR");
        if (value.empty()) value = KvibEnvironment("TMPDIR");
        return value.empty() ? std::string("/tmp") : value;
    }();
    return folder;
}

} // namespace

std::string kvibTempName(const char* prefix) { return Platform::CreateTemporaryName(KvibTempFolder().c_str(), prefix); }

int kvibTempDescriptor() { return Platform::OpenAnonymousTemporary(KvibTempFolder().c_str(), "floc"); }

bool kvibHasExtension(const char* name, const char* extension)
{
    if (!name || !extension || name[0] == '|' || std::strncmp(name, "pipe:", 5) == 0) return false;
    const std::string want = std::string(".") + extension;
    for (const char* at = std::strstr(name, want.c_str()); at; at = std::strstr(at + 1, want.c_str())) {
        const char next = at[want.size()];
        if (next == '\0' || next == ',' || next == '.') return true;
    }
    return false;
}

void kvibSplitName(const char* name, std::string* base, std::string* extension, std::string* suffix)
{
    std::string leaf = name ? name : "";
    size_t cut = leaf.rfind('/');
    if (cut == std::string::npos) cut = leaf.rfind('\\');
    if (cut != std::string::npos) leaf = leaf.substr(cut + 1);
    auto startsSuffix = [&leaf](size_t i) {
        const auto digit = [&leaf](size_t k) { return k < leaf.size() && std::isdigit(static_cast<unsigned char>(leaf[k])); };
        return leaf[i] == '.' && (digit(i + 1) || (i + 1 < leaf.size() && leaf[i + 1] == ',') ||
                                  (i + 1 < leaf.size() && leaf[i + 1] == '-' && digit(i + 2)));
    };
    size_t version = std::string::npos;
    for (size_t i = 0; i < leaf.size(); ++i)
        if (startsSuffix(i)) {
            version = i;
            break;
        }
    std::string rest = version == std::string::npos ? leaf : leaf.substr(0, version);
    const size_t dot = rest.rfind('.');
    if (extension) *extension = dot == std::string::npos ? std::string() : rest.substr(dot + 1);
    if (suffix) *suffix = version == std::string::npos ? std::string() : leaf.substr(version + 1);
    if (base) *base = dot == std::string::npos ? rest : rest.substr(0, dot);
}

int64_t kvibWriteAll(int fd, const void* bytes, int64_t length)
{
    if (length <= 0) return 0;
    if (!Platform::WriteDescriptor(fd, bytes, size_t(length))) {
        kvibSetError(kKvibErrorSystem);
        return 0;
    }
    return length;
}

std::string kvibGetGraph(std::string* project)
{
    std::lock_guard<std::mutex> hold(gKvibSearchLock);
    if (!gKvibHaveGraph) {
        if (!Platform::GetEnvironment("GRAPH", gKvibGraph)) gKvibGraph = ".";
        gKvibHaveGraph = true;
    }
    if (project) {
        if (!gKvibHaveProject) {
            if (!Platform::GetEnvironment("PROJ", gKvibProject)) gKvibProject = ".";
            gKvibHaveProject = true;
        }
        *project = gKvibProject;
    }
    return gKvibGraph;
}

void kvibSetGraphAndProject(const char* graph, const char* project)
{
    std::lock_guard<std::mutex> hold(gKvibSearchLock);
    if (graph) {
        gKvibGraph = graph;
        gKvibHaveGraph = true;
        Platform::SetEnvironment("GRAPH", graph);
    }
    if (project) {
        gKvibProject = project;
        gKvibHaveProject = true;
        Platform::SetEnvironment("PROJ", project);
    }
}
