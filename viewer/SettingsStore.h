// The viewer's eighteen persisted settings in the per-user registry key "Halvoran/Orvanta/Settings":
// read once at start-up (after the renderer exists, before the first scene) and written one value
// at a time whenever a setting changes (event 5). Booleans and ints are dwords, the two floats are
// qwords holding the bits of a double. A value of the wrong type or out of its range keeps the
// setting as it is, so a damaged or hand-edited key cannot hide the interface or pick a mode that
// does not exist.
#pragma once

#include <cstdint>

namespace Platform {
class RegistryKey;
}

namespace Tessarin {

class Viewport;

class SettingsStore {
public:
    static constexpr const char* kKeyPath = "Halvoran/Orvanta/Settings";

    // True when the key holds a value of that name, whatever its type.
    static bool Exists(const Platform::RegistryKey& key, const char* name);
    // The dword; 0 for any other type or when absent.
    static int32_t ReadInt(const Platform::RegistryKey& key, const char* name);
    static bool ReadBool(const Platform::RegistryKey& key, const char* name);
    // The double held by a qword; 0.0 for any other type or when absent.
    static double ReadDouble(const Platform::RegistryKey& key, const char* name);
    static bool WriteInt(Platform::RegistryKey& key, const char* name, int32_t value);
    static bool WriteBool(Platform::RegistryKey& key, const char* name, bool value);
    static bool WriteDouble(Platform::RegistryKey& key, const char* name, double value);

    // Applies every stored setting through the viewport's setters, in the fixed read order, with
    // event 5 detached meanwhile (and put back as it was); false when the key cannot be opened.
    static bool ReadSettings(Viewport& viewport);
    // Writes the current value of one setting; false when the key cannot be opened for writing. An
    // index that names no setting writes nothing and answers true.
    static bool SaveSetting(const Viewport& viewport, int index);
};

} // namespace Tessarin
