#include "platform/PlatformRegistry.h"

#include "platform/PlatformFileSystem.h"
#include "platform/PlatformTempFile.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace Platform {

namespace {

constexpr char kHeader[] = "# Orvanta registry key: type name value\n";

bool IsNameChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '.';
}

std::string ConfigurationFolder()
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') return xdg;
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.config";
    return std::string();
}

// Splits a key path into its components; false for an empty path or a "." or ".." component.
bool SplitKeyPath(const char* keyPath, std::vector<std::string>& parts)
{
    parts.clear();
    if (!keyPath) return false;
    std::string part;
    for (const char* p = keyPath;; ++p) {
        const char c = *p;
        if (c == '/' || c == '\\' || c == '\0') {
            if (!part.empty()) {
                if (part == "." || part == "..") return false;
                parts.push_back(part);
                part.clear();
            }
            if (c == '\0') break;
        } else {
            part += c;
        }
    }
    return !parts.empty();
}

std::string_view NextField(std::string_view& line)
{
    size_t start = 0;
    while (start < line.size() && (line[start] == ' ' || line[start] == '\t')) ++start;
    size_t end = start;
    while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
    const std::string_view field = line.substr(start, end - start);
    line.remove_prefix(end);
    return field;
}

bool ParseNumber(std::string_view text, uint64_t& value)
{
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty()) return false;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value, base);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

bool ReadWhole(const std::string& path, std::string& text, bool& missing)
{
    missing = false;
    FileStatus status;
    if (!GetFileStatus(path.c_str(), status)) {
        missing = true;
        return false;
    }
    if (!status.isFile || status.size < 0 || uint64_t(status.size) > RegistryKey::kMaxFileSize) return false;
    std::FILE* file = OpenFile(path.c_str(), "rb");
    if (!file) return false;
    text.assign(size_t(status.size), '\0');
    const size_t read = text.empty() ? 0 : std::fread(text.data(), 1, text.size(), file);
    // A file that grew meanwhile is read up to the size seen; one that shrank is cut.
    text.resize(read);
    std::fclose(file);
    return true;
}

} // namespace

bool RegistryKey::IsAcceptableName(const char* name)
{
    if (!name || !*name) return false;
    size_t length = 0;
    for (const char* p = name; *p; ++p, ++length)
        if (!IsNameChar(*p) || length >= kMaxNameLength) return false;
    return true;
}

std::string RegistryKey::KeyFilePath(const char* keyPath)
{
    std::vector<std::string> parts;
    const std::string root = ConfigurationFolder();
    if (root.empty() || !SplitKeyPath(keyPath, parts)) return std::string();
    std::string path = root;
    for (const std::string& part : parts) path += "/" + part;
    return path;
}

bool RegistryKey::Parse(const char* text, size_t size, std::vector<RegistryValue>& values)
{
    values.clear();
    if (size > kMaxFileSize) return false;
    if (!text) return size == 0;
    std::string_view rest(text, size);
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::string_view type = NextField(line);
        const std::string_view name = NextField(line);
        const std::string_view number = NextField(line);
        if (type.empty() || type[0] == '#' || name.empty() || number.empty() || !NextField(line).empty()) continue;
        RegistryValue entry;
        uint64_t value = 0;
        if (!ParseNumber(number, value)) continue;
        if (type == "dword" && value <= 0xFFFFFFFFu)
            entry.type = RegistryType::Dword;
        else if (type == "qword")
            entry.type = RegistryType::Qword;
        else
            continue;
        entry.name.assign(name);
        if (!IsAcceptableName(entry.name.c_str())) continue;
        entry.value = value;
        bool replaced = false;
        for (RegistryValue& existing : values) {
            if (existing.name == entry.name) {
                existing = entry;
                replaced = true;
                break;
            }
        }
        if (replaced) continue;
        if (values.size() >= kMaxValueCount) {
            values.clear();
            return false;
        }
        values.push_back(std::move(entry));
    }
    return true;
}

std::string RegistryKey::Format(const std::vector<RegistryValue>& values)
{
    std::string text = kHeader;
    for (const RegistryValue& v : values) {
        char number[32];
        if (v.type == RegistryType::Dword) {
            std::snprintf(number, sizeof(number), "%u", unsigned(v.value));
            text += "dword ";
        } else {
            std::snprintf(number, sizeof(number), "0x%016llx", static_cast<unsigned long long>(v.value));
            text += "qword ";
        }
        text += v.name;
        text += ' ';
        text += number;
        text += '\n';
    }
    return text;
}

bool RegistryKey::Open(const char* keyPath, bool forWriting)
{
    Close();
    const std::string path = KeyFilePath(keyPath);
    if (path.empty()) return false;
    if (forWriting) {
        // Each folder on the way, private to the user as a registry hive is.
        size_t slash = path.find('/', 1);
        while (slash != std::string::npos) {
            const std::string folder = path.substr(0, slash);
            if (!IsFolder(folder.c_str()) && !CreateFolder(folder.c_str())) return false;
            slash = path.find('/', slash + 1);
        }
    }
    std::string text;
    bool missing = false;
    if (!ReadWhole(path, text, missing)) {
        // A key that cannot be read is replaced whole by the first write.
        if (!forWriting) return false;
        text.clear();
    }
    std::vector<RegistryValue> values;
    // A damaged key reads as empty; writing replaces it.
    if (!Parse(text.data(), text.size(), values) && !forWriting) return false;
    mValues = std::move(values);
    mFile = path;
    mWritable = forWriting;
    return true;
}

bool RegistryKey::OpenForReading(const char* keyPath)
{
    return Open(keyPath, false);
}

bool RegistryKey::OpenForWriting(const char* keyPath)
{
    return Open(keyPath, true);
}

void RegistryKey::Close()
{
    mFile.clear();
    mValues.clear();
    mWritable = false;
}

bool RegistryKey::Query(const char* name, RegistryType& type, uint64_t& value) const
{
    if (!name) return false;
    for (const RegistryValue& v : mValues) {
        if (v.name == name) {
            type = v.type;
            value = v.value;
            return true;
        }
    }
    return false;
}

bool RegistryKey::Set(const char* name, RegistryType type, uint64_t value)
{
    if (!mWritable || !IsAcceptableName(name)) return false;
    bool found = false;
    for (RegistryValue& v : mValues) {
        if (v.name == name) {
            v.type = type;
            v.value = value;
            found = true;
            break;
        }
    }
    if (!found) {
        if (mValues.size() >= kMaxValueCount) return false;
        mValues.push_back({name, type, value});
    }
    return Write();
}

bool RegistryKey::SetDword(const char* name, uint32_t value)
{
    return Set(name, RegistryType::Dword, value);
}

bool RegistryKey::SetQword(const char* name, uint64_t value)
{
    return Set(name, RegistryType::Qword, value);
}

bool RegistryKey::Write() const
{
    const size_t slash = mFile.rfind('/');
    if (slash == std::string::npos) return false;
    const std::string folder = mFile.substr(0, slash);
    const std::string leaf = mFile.substr(slash + 1) + ".";
    std::string temporary;
    std::FILE* file = OpenTemporaryFile(folder.c_str(), leaf.c_str(), temporary);
    if (!file) return false;
    const std::string text = Format(mValues);
    bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    ok = std::fflush(file) == 0 && ok;
    ok = fsync(fileno(file)) == 0 && ok;
    ok = std::fclose(file) == 0 && ok;
    if (ok) ok = RenameFile(temporary.c_str(), mFile.c_str());
    if (!ok) RemoveFile(temporary.c_str());
    return ok;
}

} // namespace Platform
