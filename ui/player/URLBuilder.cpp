#include "ui/player/URLBuilder.h"

#include "platform/PlatformFileSystem.h"
#include "ui/kernel/ArrayData.h"

#include <cstring>
#include <string>

namespace Vantorium::Wqo {

namespace {

bool IsBelow(const std::string& path, const std::string& folder)
{
    const size_t n = folder.size();
    if (n == 0 || path.size() <= n || path.compare(0, n, folder) != 0) return false;
    return folder[n - 1] == '/' || path[n] == '/';
}

// Whether the deepest part of path (folder joined to kept steps) that exists on disk really lies
// in the folder once its links are resolved: a link inside the folder leading out of it is
// refused, whatever it is named. A path none of which exists passes: the host's opener may serve
// names of its own, and the file system's opener finds nothing there.
bool StaysInsideOnDisk(const String& folder, const String& path)
{
    const std::string base = folder.IsEmpty() ? std::string(".") : std::string(folder.ToCStr());
    std::string probe(path.ToCStr());
    const size_t floor = folder.GetSize();
    Platform::FileStatus status;
    while (probe.size() > floor && !Platform::GetFileStatus(probe.c_str(), status, false)) {
        size_t cut = probe.find_last_of('/');
        if (cut == std::string::npos || cut < floor) cut = floor;
        probe.resize(cut);
    }
    if (probe.size() <= floor) return true;
    std::string realBase, realProbe;
    if (!Platform::GetRealPath(base.c_str(), realBase) || !Platform::GetRealPath(probe.c_str(), realProbe)) return false;
    return IsBelow(realProbe, realBase);
}

} // namespace

bool URLBuilder::HasScheme(const char* url)
{
    // A scheme is letters, digits, '+', '-' or '.' after a letter, ended by ':' (a drive letter too).
    const char* p = url;
    if (!((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z'))) return false;
    while ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9') || *p == '+' ||
           *p == '-' || *p == '.')
        ++p;
    return *p == ':';
}

bool URLBuilder::IsAbsolute(const char* url) { return url[0] == '/' || url[0] == '\\'; }

String URLBuilder::FolderOf(const String& path)
{
    const char* s = path.ToCStr();
    size_t end = path.GetSize();
    while (end > 0 && s[end - 1] != '/' && s[end - 1] != '\\') --end;
    return String(s, end);
}

bool URLBuilder::JoinInside(String* out, const String& folder, const String& relative)
{
    // The kept steps as (start, length) into the relative name.
    struct Step {
        size_t Start, Length;
    };
    ArrayData<Step> steps;
    const char* s = relative.ToCStr();
    const size_t n = relative.GetSize();
    size_t i = 0;
    while (i <= n) {
        size_t j = i;
        while (j < n && s[j] != '/' && s[j] != '\\') ++j;
        const size_t len = j - i;
        if (len == 2 && s[i] == '.' && s[i + 1] == '.') {
            if (steps.GetSize() == 0) return false;
            steps.Resize(steps.GetSize() - 1);
        } else if (len > 0 && !(len == 1 && s[i] == '.')) {
            if (!steps.PushBack(Step{i, len})) return false;
        }
        i = j + 1;
    }
    if (steps.GetSize() == 0) return false;
    String result = folder;
    for (size_t k = 0; k < steps.GetSize(); ++k) {
        if (k) result.AppendString("/", 1);
        result.AppendString(s + steps[k].Start, intptr_t(steps[k].Length));
    }
    if (!StaysInsideOnDisk(folder, result)) return false;
    *out = result;
    return true;
}

bool URLBuilder::OpenedInside(File* file, const String& folder)
{
    if (!file) return false;
    const int descriptor = file->GetDescriptor();
    if (descriptor < 0) return true;
    const std::string base = folder.IsEmpty() ? std::string(".") : std::string(folder.ToCStr());
    std::string realBase, realOpened;
    if (!Platform::GetRealPath(base.c_str(), realBase) || !Platform::GetDescriptorRealPath(descriptor, realOpened))
        return false;
    return IsBelow(realOpened, realBase);
}

bool URLBuilder::BuildURL(String* out, const LocationInfo& loc)
{
    *out = String();
    const char* name = loc.FileName.ToCStr();
    if (loc.FileName.IsEmpty()) return false;
    // The host names the top-level movie itself, as a path of its own choosing.
    if (loc.ParentPath.IsEmpty() && loc.Use == File_Regular) {
        *out = loc.FileName;
        return true;
    }
    if (HasScheme(name) || IsAbsolute(name)) return false;
    return JoinInside(out, FolderOf(loc.ParentPath), loc.FileName);
}

} // namespace Vantorium::Wqo
