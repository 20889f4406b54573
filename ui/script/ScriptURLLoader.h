// ScriptURLLoader: what a data load reports to. Scripts have no URLLoader class to name, so the
// movie root's data loads (QueueURLLoad) serve whoever implements this: the format it wants the
// file in, and the completion operations the movie root calls once the file is read or fails.
#pragma once

#include "ui/kernel/RefCount.h"
#include "ui/kernel/String.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Vantorium::Wqo {

// One decoded name=value pair of a URL-encoded variables text, in the order the text gives them.
struct ScriptURLVariable {
    String Name;
    String Value;
};

class ScriptURLLoader : public RefCountBase<ScriptURLLoader, 2> {
public:
    enum class DataFormat : uint8_t { Text, Binary, Variables };

    virtual DataFormat GetDataFormat() const = 0;
    // The file's content: text (UTF-8; decoded from a UTF-16 file, a UTF-8 byte-order mark
    // dropped), the bytes as they are, or the decoded variables.
    virtual void SetDataText(const char* text, size_t size) = 0;
    virtual void SetDataBytes(const uint8_t* data, size_t size) = 0;
    virtual void SetDataVariables(const std::vector<ScriptURLVariable>& variables) = 0;
    // "Can't open <url>" when the file cannot be read (refused names included).
    virtual void OnError(const char* message) = 0;
    virtual void OnOpen() = 0;
    virtual void OnProgress(uint64_t loaded, uint64_t total) = 0;
    virtual void OnComplete() = 0;
};

// A loaded file's text as UTF-8: a UTF-8 byte-order mark is dropped, a UTF-16 file (by its mark,
// either byte order) is converted, surrogate pairs joined and lone surrogates made U+FFFD; other
// bytes are taken as they are.
std::string DecodeLoadedText(const uint8_t* data, size_t size);
// The "name=value" pairs of a URL-encoded text, split at '&', each side %-decoded to UTF-8 bytes
// ("%XX" a byte, "%uXXXX" a code point); a pair without '=' has an empty value, empty pairs are
// skipped, and a side whose escapes are malformed stays as written.
std::vector<ScriptURLVariable> DecodeURLVariables(const char* text, size_t size);

} // namespace Vantorium::Wqo
