// Reads arbitrary bytes as a registry key file; whatever parses must format and parse back to the
// same values.
#include "platform/PlatformRegistry.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<Platform::RegistryValue> values;
    if (!Platform::RegistryKey::Parse(reinterpret_cast<const char*>(data), size, values)) return 0;
    const std::string text = Platform::RegistryKey::Format(values);
    std::vector<Platform::RegistryValue> again;
    if (!Platform::RegistryKey::Parse(text.data(), text.size(), again) || again.size() != values.size()) std::abort();
    for (size_t i = 0; i < values.size(); ++i)
        if (again[i].name != values[i].name || again[i].type != values[i].type || again[i].value != values[i].value)
            std::abort();
    return 0;
}
