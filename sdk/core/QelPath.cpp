#include "sdk/core/QelPath.h"

#include "sdk/core/QelArray.h"
#include "sdk/core/QelFolder.h"
#include "sdk/core/QelMemory.h"
#include "sdk/core/QelTextConversion.h"
#include "platform/PlatformFileSystem.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

enum class PathKind { Relative, Rooted, Drive, Network };

inline bool IsPathSeparator(char c) { return c == '/' || c == '\\'; }

bool IsDriveLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

PathKind PathKindOf(const char* path)
{
    if (IsDriveLetter(path[0]) && path[1] == ':') return PathKind::Drive;
    if (IsPathSeparator(path[0])) return IsPathSeparator(path[1]) ? PathKind::Network : PathKind::Rooted;
    return PathKind::Relative;
}

// Index of the last separator of either kind; SIZE_MAX when there is none.
size_t LastPathSeparator(const char* path, size_t length)
{
    for (size_t i = length; i > 0; --i)
        if (IsPathSeparator(path[i - 1])) return i - 1;
    return SIZE_MAX;
}

// Index of the dot that starts the extension (after every separator); SIZE_MAX when none.
size_t ExtensionDot(const char* path, size_t length)
{
    const size_t sep = LastPathSeparator(path, length);
    for (size_t i = length; i > 0; --i) {
        if (sep != SIZE_MAX && i - 1 <= sep) break;
        if (path[i - 1] == '.') return i - 1;
    }
    return SIZE_MAX;
}

bool EndsWithSeparator(const char* text)
{
    const size_t n = std::strlen(text);
    return n > 0 && IsPathSeparator(text[n - 1]);
}

int ComparePartsNoCase(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        unsigned char ca = static_cast<unsigned char>(*a), cb = static_cast<unsigned char>(*b);
        if (ca >= 'A' && ca <= 'Z') ca = static_cast<unsigned char>(ca + 32);
        if (cb >= 'A' && cb <= 'Z') cb = static_cast<unsigned char>(cb + 32);
        if (ca != cb || !ca) return int(ca) - int(cb);
    }
}

QelString PathFromPlatform(const std::string& text) { return QelString(text.c_str()); }

// Made absolute like the system's full-path function: normalised, but a trailing separator
// (which says "this is a folder") survives.
QelString AbsoluteKeepingFolderMark(const char* path)
{
    QelString full = QelPathUtils::GetFullPath(path);
    if (path && EndsWithSeparator(path) && !full.IsEmpty() && !EndsWithSeparator(full)) full += '/';
    return full;
}

// The parts of text between its separators, the text after the last one left out.
struct PathParts {
    char* copy = nullptr;
    QelArray<char*> items;
    int count = 0;
    explicit PathParts(const char* text)
    {
        copy = QelStrDup(text ? text : "");
        count = copy ? QelPathUtils::SplitParts(copy, items) : 0;
        if (count < 0) count = 0;
    }
    ~PathParts() { QelFree(copy); }
    PathParts(const PathParts&) = delete;
    PathParts& operator=(const PathParts&) = delete;
};

} // namespace

namespace QelPathUtils {

// The SDK's temporary folder; a QelStrDup copy or null.
static char* gTemporaryFolder = nullptr;

QelString GetEnvironmentVariable(const char* name)
{
    if (!name) return QelString();
    return QelString(std::getenv(name));
}

QelString GetApplicationFolder()
{
    std::string exe;
    if (!Platform::GetExecutablePath(exe)) return QelString();
    QelString folder = GetFolderName(exe.c_str());
    if (!folder.IsEmpty() && !EndsWithSeparator(folder)) folder += '/';
    return folder;
}

void SetTemporaryFolder(const char* path)
{
    char* old = gTemporaryFolder;
    gTemporaryFolder = (path && *path) ? QelStrDup(path) : nullptr;
    QelFree(old);
}

QelString GetTemporaryFolder()
{
    if (gTemporaryFolder) return QelString(gTemporaryFolder);
    return PathFromPlatform(Platform::GetTemporaryFolder());
}

QelString GetTemporaryFileName(const char* folder, const char* prefix)
{
    const QelString where = (folder && *folder) ? QelString(folder) : GetTemporaryFolder();
    std::string path;
    if (!Platform::CreateTemporaryFile(where, prefix ? prefix : "", path)) return QelString();
    return PathFromPlatform(path);
}

QelString CreateTemporaryFolder(const char* folder, const char* prefix)
{
    const QelString where = (folder && *folder) ? QelString(folder) : GetTemporaryFolder();
    std::string path;
    if (!Platform::CreateTemporaryFolder(where, prefix ? prefix : "", path)) return QelString();
    return PathFromPlatform(path);
}

QelString GetCurrentFolder()
{
    std::string path;
    if (!Platform::GetCurrentFolder(path)) return QelString();
    return PathFromPlatform(path);
}

void SetCurrentFolder(const char* path) { Platform::SetCurrentFolder(path); }

bool IsRelative(const char* path) { return path && PathKindOf(path) == PathKind::Relative; }

QelString Join(const char* root, const char* path, bool normalize)
{
    QelString result;
    if (IsRelative(path)) {
        result = root;
        // An empty root adds nothing, so a relative path stays relative.
        if (!result.IsEmpty() && !EndsWithSeparator(result)) result += '/';
        result += path;
    } else {
        result = path;
    }
    return normalize ? Normalize(result) : result;
}

QelString WithTrailingSeparator(const char* folder)
{
    QelString text(folder ? folder : "");
    if (!text.IsEmpty() && !EndsWithSeparator(text)) text += '/';
    return text;
}

QelString GetFolderName(const char* path)
{
    if (!path) return QelString();
    const size_t sep = LastPathSeparator(path, std::strlen(path));
    if (sep == SIZE_MAX) return QelString();
    if (sep == 0) return QelString("/");
    return QelString(path, sep);
}

QelString GetFileName(const char* path, bool withExtension)
{
    if (!path) return QelString();
    const size_t length = std::strlen(path);
    const size_t sep = LastPathSeparator(path, length);
    const char* name = sep == SIZE_MAX ? path : path + sep + 1;
    if (withExtension) return QelString(name);
    const char* dot = std::strrchr(name, '.');
    return dot ? QelString(name, size_t(dot - name)) : QelString(name);
}

QelString GetExtensionName(const char* path)
{
    if (!path) return QelString();
    const size_t length = std::strlen(path);
    const size_t dot = ExtensionDot(path, length);
    return dot == SIZE_MAX ? QelString() : QelString(path + dot + 1);
}

QelString ChangeExtension(const char* path, const char* extension)
{
    if (!path) return QelString(extension);
    const size_t length = std::strlen(path);
    const size_t dot = ExtensionDot(path, length);
    QelString result(path, dot == SIZE_MAX ? length : dot);
    result += extension;
    return result;
}

QelString Normalize(const char* path)
{
    if (!path || !*path) return QelString();
    const size_t length = std::strlen(path);
    const PathKind kind = PathKindOf(path);
    const bool absolute = kind != PathKind::Relative;

    // Kept parts go into one scratch buffer as "part/part/"; ".." removes the last one.
    char* kept = static_cast<char*>(QelMalloc(length + 2));
    if (!kept) return QelString();
    size_t keptLength = 0;
    size_t leadingUp = 0;
    size_t i = kind == PathKind::Drive ? 2 : 0;
    while (i < length) {
        while (i < length && IsPathSeparator(path[i])) ++i;
        const size_t start = i;
        while (i < length && !IsPathSeparator(path[i])) ++i;
        const size_t n = i - start;
        if (n == 0 || (n == 1 && path[start] == '.')) continue;
        if (n == 2 && path[start] == '.' && path[start + 1] == '.') {
            if (keptLength > 0) {
                --keptLength;
                while (keptLength > 0 && kept[keptLength - 1] != '/') --keptLength;
            } else {
                ++leadingUp;
            }
            continue;
        }
        std::memcpy(kept + keptLength, path + start, n);
        keptLength += n;
        kept[keptLength++] = '/';
    }

    QelString result;
    if (absolute && leadingUp > 0) {
        QelFree(kept);
        return result;
    }
    const char* prefix = kind == PathKind::Drive ? path : kind == PathKind::Network ? "/" : "";
    const size_t prefixLength = kind == PathKind::Drive ? 2 : kind == PathKind::Network ? 1 : 0;
    const size_t rootLength = absolute ? prefixLength + 1 : 0;
    const size_t bodyLength = keptLength > 0 ? keptLength - 1 : 0; // without the last '/'
    const size_t total = rootLength + 3 * leadingUp + bodyLength - (leadingUp > 0 && keptLength == 0 ? 1 : 0);
    if (total == 0 || !result.AllocateBuffer(total)) {
        QelFree(kept);
        return result;
    }
    char* out = result.Buffer();
    if (absolute) {
        std::memcpy(out, prefix, prefixLength);
        out[prefixLength] = '/';
        out += rootLength;
    }
    for (size_t up = 0; up < leadingUp; ++up) {
        std::memcpy(out, "../", 3);
        out += 3;
    }
    if (keptLength > 0) {
        std::memcpy(out, kept, bodyLength);
        out += bodyLength;
    } else if (leadingUp > 0) {
        --out; // no kept parts: the last "../" loses its separator
    }
    *out = 0;
    QelFree(kept);
    return result;
}

QelString GetFullPath(const char* path)
{
    if (!path) return QelString();
    if (!IsRelative(path)) return Normalize(path);
    QelString full = GetCurrentFolder();
    if (!full.IsEmpty() && !EndsWithSeparator(full)) full += '/';
    full += path;
    return Normalize(full);
}

QelString GetRoot(const char* path)
{
    if (!path) return QelString();
    const PathKind kind = PathKindOf(path);
    if (kind == PathKind::Drive) return QelString(path, 2);
    if (kind != PathKind::Network || std::strlen(path) <= 2) return QelString();
    int separators = 0;
    size_t i = 0;
    for (; path[i]; ++i) {
        if (!IsPathSeparator(path[i])) continue;
        if (++separators == 4) return QelString(path, i);
    }
    return separators == 3 ? QelString(path) : QelString();
}

QelString GetFolderBelowRoot(const char* path)
{
    QelString folder = GetFolderName(path);
    if (folder.IsEmpty())
        folder = GetCurrentFolder();
    else if (!EndsWithSeparator(folder))
        folder += '/';
    const size_t rootLength = GetRoot(path).Length();
    return rootLength < folder.Length() ? folder.Mid(rootLength) : QelString();
}

QelString GetRelativePath(const char* reference, const char* target)
{
    const QelString fullReference = AbsoluteKeepingFolderMark(reference);
    const QelString fullTarget = AbsoluteKeepingFolderMark(target);
    if (GetRoot(fullReference) != GetRoot(fullTarget)) return fullTarget;

    const PathParts from(GetFolderBelowRoot(fullReference));
    const PathParts to(GetFolderBelowRoot(fullTarget));
    int common = 0;
    while (common < from.count && common < to.count &&
           ComparePartsNoCase(from.items.GetAt(common), to.items.GetAt(common)) == 0)
        ++common;

    QelString result;
    for (int i = common; i < from.count; ++i) result += "../";
    for (int i = common; i < to.count; ++i) {
        result += to.items.GetAt(i);
        result += '/';
    }
    result += GetFileName(fullTarget, true);
    return result;
}

QelString GetRelativeFilePath(const char* reference, const char* file)
{
    QelString folder = GetFolderName(file);
    if (folder.IsEmpty()) folder = GetCurrentFolder();
    if (!EndsWithSeparator(folder)) folder += '/';
    const QelString relative = GetRelativePath(reference, folder);
    return Join(relative, GetFileName(file, true), true);
}

namespace {

// The text lies strictly below the folder (which ends in a separator or is followed by one).
bool IsBelow(const char* text, const char* folder)
{
    const size_t n = std::strlen(folder);
    if (n == 0 || std::strncmp(text, folder, n) != 0) return false;
    if (IsPathSeparator(folder[n - 1])) return text[n] != 0;
    return IsPathSeparator(text[n]) && text[n + 1] != 0;
}

} // namespace

bool ResolveInFolder(const char* folder, const char* name, QelString& path)
{
    path.Clear();
    if (!folder || !*folder || !name || !*name || !IsRelative(name)) return false;
    const QelString base = GetFullPath(folder);
    if (base.IsEmpty()) return false;
    const QelString joined = Normalize(Join(base, name, false));
    if (joined.IsEmpty() || !IsBelow(joined, base)) return false;
    // The deepest part that exists decides where the path really leads.
    QelString probe = joined;
    Platform::FileStatus status;
    while (IsBelow(probe, base) && !Platform::GetFileStatus(probe, status, false)) probe = GetFolderName(probe);
    if (IsBelow(probe, base)) {
        std::string realBase;
        std::string realProbe;
        if (!Platform::GetRealPath(base, realBase) || !Platform::GetRealPath(probe, realProbe)) return false;
        if (!IsBelow(realProbe.c_str(), realBase.c_str())) return false;
    }
    path = joined;
    return true;
}

bool FolderExists(const char* path)
{
    const QelString normalized = Normalize(path);
    return !normalized.IsEmpty() && Platform::IsFolder(normalized);
}

bool IsFolderEmpty(const char* path)
{
    QelFolderEnumerator search;
    if (!search.Open(path)) return true;
    do {
        const QelString name = search.GetEntryName();
        if (name != "." && name != "..") return false;
    } while (search.Next());
    return true;
}

bool CreateFolder(const char* path)
{
    if (!path || !*path) return false;
    const QelString full = GetFullPath(path);
    if (full.IsEmpty()) return false;
    if (Platform::PathExists(full)) return true;
    // A drive letter names nothing on this system; making a folder called "C:" would be wrong.
    if (PathKindOf(full) == PathKind::Drive) return false;

    QelString prefix = full;
    char* text = prefix.Buffer();
    const size_t length = prefix.Length();
    size_t i = 0;
    while (i < length && IsPathSeparator(text[i])) ++i;
    if (PathKindOf(full) == PathKind::Network) {
        // The first folder that can be made is the share below the server.
        while (i < length && !IsPathSeparator(text[i])) ++i;
        ++i;
    }
    for (; i < length; ++i) {
        if (!IsPathSeparator(text[i])) continue;
        text[i] = 0;
        const bool ok = Platform::PathExists(text) || Platform::CreateFolder(text);
        text[i] = '/';
        if (!ok) return false;
    }
    return Platform::CreateFolder(full);
}

bool DeleteFolder(const char* path)
{
    if (!path) return false;
    const size_t length = std::strlen(path);
    if (length < 2) return false;
    // Any run of separators alone names the file system root.
    size_t i = 0;
    while (i < length && IsPathSeparator(path[i])) ++i;
    if (i == length) return false;
    return Platform::RemoveFolderTree(path);
}

int SplitParts(char* path, QelArray<char*>& parts)
{
    parts.Clear();
    if (!path) return -1;
    int separators = 0;
    for (char* p = path; *p; ++p) {
        if (!IsPathSeparator(*p)) continue;
        *p = 0;
        parts.Add(p + 1);
        ++separators;
    }
    return separators - 1;
}

void NormalizeWide(char16_t* buffer, int capacity, const char16_t* path)
{
    if (!buffer || capacity <= 0) return;
    buffer[0] = 0;
    char* utf8 = nullptr;
    QelWideCharToUTF8(path, &utf8);
    if (!utf8) return;
    const QelString normalized = Normalize(utf8);
    QelFree(utf8);
    char16_t* wide = nullptr;
    QelUTF8ToWideChar(normalized, &wide);
    if (!wide) return;
    int i = 0;
    for (; i < capacity - 1 && wide[i]; ++i) buffer[i] = wide[i];
    buffer[i] = 0;
    QelFree(wide);
}

} // namespace QelPathUtils
