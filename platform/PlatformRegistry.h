// The per-user registry, as a typed key/value store: one text file per key under the user's
// configuration folder ($XDG_CONFIG_HOME, else ~/.config), e.g. "Halvoran/Orvanta/Settings".
// Values are 32-bit (dword) or 64-bit (qword) numbers kept with their type. Every write rewrites
// the key's file through a temporary file and a rename, so a reader never sees half a file.
// The file is outside input: lines that do not parse are skipped, a file above 1 MiB or with more
// than 4096 values is refused whole, and names are limited to 255 plain characters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Platform {

enum class RegistryType : uint32_t {
    None = 0,
    Dword = 4,
    Qword = 11,
};

struct RegistryValue {
    std::string name;
    RegistryType type = RegistryType::None;
    uint64_t value = 0;
};

class RegistryKey {
public:
    static constexpr size_t kMaxFileSize = size_t(1) << 20;
    static constexpr size_t kMaxValueCount = 4096;
    static constexpr size_t kMaxNameLength = 255;

    RegistryKey() = default;
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;

    // <configuration folder>/<keyPath>; keyPath uses "/" (or "\") and may hold no "." or ".."
    // component. Empty when no configuration folder can be named or the path is not acceptable.
    static std::string KeyFilePath(const char* keyPath);

    // False when the key does not exist or cannot be read.
    bool OpenForReading(const char* keyPath);
    // Creates the key's folders as needed and reads what the key holds (a file that cannot be read
    // counts as empty and is replaced by the first write); false when the folders cannot be made.
    bool OpenForWriting(const char* keyPath);
    void Close();
    bool IsOpen() const { return !mFile.empty(); }

    // False when the value is absent.
    bool Query(const char* name, RegistryType& type, uint64_t& value) const;
    // Sets the value (replacing one of any type) and writes the key; false when the key is not
    // open for writing, the name is not acceptable or the file cannot be written.
    bool SetDword(const char* name, uint32_t value);
    bool SetQword(const char* name, uint64_t value);

    // The values of a key file's text, in file order, a later line replacing an earlier one of the
    // same name; false (values empty) when the text is over the size or count limits.
    static bool Parse(const char* text, size_t size, std::vector<RegistryValue>& values);
    static std::string Format(const std::vector<RegistryValue>& values);
    static bool IsAcceptableName(const char* name);

private:
    bool Open(const char* keyPath, bool forWriting);
    bool Set(const char* name, RegistryType type, uint64_t value);
    bool Write() const;

    std::string mFile;
    bool mWritable = false;
    std::vector<RegistryValue> mValues;
};

} // namespace Platform
