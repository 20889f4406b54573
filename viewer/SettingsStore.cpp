#include "viewer/SettingsStore.h"

#include "platform/PlatformRegistry.h"
#include "viewer/Viewport.h"
#include "viewer/render/Renderer.h"

#include <cmath>
#include <cstring>

namespace Tessarin {

namespace {

enum class Kind { Bool, Int, Double };

// Where a setting lives and how it is stored. Values travel as doubles (ints and bools fit).
struct SettingRecord {
    SettingIndex index;
    const char* name;
    Kind kind;
    double minimum; // ints and doubles: the accepted range; a value outside keeps the setting
    double maximum;
    bool inRenderer;
    void (*apply)(Viewport& viewport, double value);
    double (*current)(const Viewport& viewport);
};

const Renderer& R(const Viewport& v)
{
    return *v.GetRenderer();
}

// In the read order: display first, then time, then the rest.
constexpr SettingRecord kSettings[] = {
    {kSettingShowGrid, "ShowGrid", Kind::Bool, 0, 1, true, [](Viewport& v, double x) { v.SetShowGrid(x != 0); },
     [](const Viewport& v) { return double(R(v).ShowGrid); }},
    {kSettingShowAxis, "ShowAxis", Kind::Bool, 0, 1, true, [](Viewport& v, double x) { v.SetShowAxis(x != 0); },
     [](const Viewport& v) { return double(R(v).ShowAxis); }},
    {kSettingShowStatistics, "ShowStatistics", Kind::Bool, 0, 1, true,
     [](Viewport& v, double x) { v.SetShowStatistics(x != 0); },
     [](const Viewport& v) { return double(R(v).ShowStatistics); }},
    {kSettingDisplayMode, "DisplayMode", Kind::Int, 0, 2, true,
     [](Viewport& v, double x) { v.SetDisplayMode(int(x)); }, [](const Viewport& v) { return double(R(v).DisplayMode); }},
    {kSettingShadingMode, "ShadingMode", Kind::Int, 0, 3, true,
     [](Viewport& v, double x) { v.SetShadingMode(int(x)); }, [](const Viewport& v) { return double(R(v).ShadingMode); }},
    {kSettingLightsEnable, "LightsEnable", Kind::Bool, 0, 1, true,
     [](Viewport& v, double x) { v.SetLightsEnable(x != 0); },
     [](const Viewport& v) { return double(R(v).LightsEnable); }},
    {kSettingShadowsEnable, "ShadowsEnable", Kind::Bool, 0, 1, true,
     [](Viewport& v, double x) { v.SetShadowsEnable(x != 0); },
     [](const Viewport& v) { return double(R(v).ShadowsEnable); }},
    {kSettingWireframeOverlayEnable, "WireframeOverlayEnable", Kind::Bool, 0, 1, true,
     [](Viewport& v, double x) { v.SetWireframeOverlayEnable(x != 0); },
     [](const Viewport& v) { return double(R(v).WireframeOverlayEnable); }},
    {kSettingTessellationEnable, "TessellationEnable", Kind::Bool, 0, 1, true,
     [](Viewport& v, double x) { v.SetTessellationEnable(x != 0); },
     [](const Viewport& v) { return double(R(v).TessellationEnable); }},
    // Static (0) or dynamic (1), the two the settings view offers.
    {kSettingTessellationMode, "TessellationMode", Kind::Int, 0, 1, true,
     [](Viewport& v, double x) { v.SetTessellationMode(int(x)); },
     [](const Viewport& v) { return double(R(v).TessellationMode); }},
    // From the static slider's least to the dynamic slider's greatest.
    {kSettingTessellationFactor, "TessellationFactor", Kind::Double, 1.0, 128.0, true,
     [](Viewport& v, double x) { v.SetTessellationFactor(float(x)); },
     [](const Viewport& v) { return double(R(v).TessellationFactor); }},
    {kSettingTimeProtocol, "TimeProtocol", Kind::Int, 0, 2, false,
     [](Viewport& v, double x) { v.SetTimeProtocol(int(x)); }, [](const Viewport& v) { return double(v.GetTimeProtocol()); }},
    {kSettingSnapOnFramesEnable, "SnapOnFramesEnable", Kind::Bool, 0, 1, false,
     [](Viewport& v, double x) { v.SetSnapOnFramesEnable(x != 0); },
     [](const Viewport& v) { return double(v.GetSnapOnFramesEnable()); }},
    {kSettingLoopEnable, "LoopEnable", Kind::Bool, 0, 1, false,
     [](Viewport& v, double x) { v.SetLoopEnable(x != 0); }, [](const Viewport& v) { return double(v.GetLoopEnable()); }},
    {kSettingDeformationsEnable, "DeformationsEnable", Kind::Bool, 0, 1, true,
     [](Viewport& v, double x) { v.SetDeformationsEnable(x != 0); },
     [](const Viewport& v) { return double(R(v).DeformationsEnable); }},
    {kSettingVerticalSyncEnable, "VerticalSyncEnable", Kind::Bool, 0, 1, true,
     [](Viewport& v, double x) { v.SetVerticalSyncEnable(x != 0); },
     [](const Viewport& v) { return double(R(v).GetVerticalSyncEnable()); }},
    // The scales the settings view offers: 50% to 150%.
    {kSettingInterfaceScale, "InterfaceScale", Kind::Double, 0.5, 1.5, false,
     [](Viewport& v, double x) { v.SetInterfaceScale(float(x)); },
     [](const Viewport& v) { return double(v.GetInterfaceScale()); }},
    {kSettingCullingEnable, "CullingEnable", Kind::Bool, 0, 1, true,
     [](Viewport& v, double x) { v.SetCullingEnable(x != 0); },
     [](const Viewport& v) { return double(R(v).CullingEnable); }},
};
static_assert(sizeof(kSettings) / sizeof(kSettings[0]) == kSettingCount);

// The stored value of a setting when it has the setting's type and lies in its range.
bool ReadChecked(const Platform::RegistryKey& key, const SettingRecord& setting, double& value)
{
    Platform::RegistryType type = Platform::RegistryType::None;
    uint64_t bits = 0;
    if (!key.Query(setting.name, type, bits)) return false;
    switch (setting.kind) {
    case Kind::Bool:
        if (type != Platform::RegistryType::Dword) return false;
        value = SettingsStore::ReadBool(key, setting.name) ? 1.0 : 0.0;
        return true;
    case Kind::Int:
        if (type != Platform::RegistryType::Dword) return false;
        value = SettingsStore::ReadInt(key, setting.name);
        break;
    case Kind::Double:
        if (type != Platform::RegistryType::Qword) return false;
        value = SettingsStore::ReadDouble(key, setting.name);
        break;
    }
    return std::isfinite(value) && value >= setting.minimum && value <= setting.maximum;
}

} // namespace

bool SettingsStore::Exists(const Platform::RegistryKey& key, const char* name)
{
    Platform::RegistryType type;
    uint64_t value;
    return key.Query(name, type, value);
}

int32_t SettingsStore::ReadInt(const Platform::RegistryKey& key, const char* name)
{
    Platform::RegistryType type = Platform::RegistryType::None;
    uint64_t value = 0;
    if (!key.Query(name, type, value) || type != Platform::RegistryType::Dword) return 0;
    return int32_t(uint32_t(value));
}

bool SettingsStore::ReadBool(const Platform::RegistryKey& key, const char* name)
{
    return ReadInt(key, name) != 0;
}

double SettingsStore::ReadDouble(const Platform::RegistryKey& key, const char* name)
{
    Platform::RegistryType type = Platform::RegistryType::None;
    uint64_t bits = 0;
    if (!key.Query(name, type, bits) || type != Platform::RegistryType::Qword) return 0.0;
    double value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

bool SettingsStore::WriteInt(Platform::RegistryKey& key, const char* name, int32_t value)
{
    return key.SetDword(name, uint32_t(value));
}

bool SettingsStore::WriteBool(Platform::RegistryKey& key, const char* name, bool value)
{
    return key.SetDword(name, value ? 1u : 0u);
}

bool SettingsStore::WriteDouble(Platform::RegistryKey& key, const char* name, double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return key.SetQword(name, bits);
}

bool SettingsStore::ReadSettings(Viewport& viewport)
{
    Platform::RegistryKey key;
    if (!key.OpenForReading(kKeyPath)) return false;
    // Applying a setting must not write it back.
    EventHandler saver;
    const bool hadSaver = viewport.GetHandler(kEventSaveSetting, saver);
    viewport.Unregister(kEventSaveSetting);
    for (const SettingRecord& setting : kSettings) {
        double value = 0.0;
        if (ReadChecked(key, setting, value)) setting.apply(viewport, value);
    }
    if (hadSaver) viewport.Register(kEventSaveSetting, saver);
    key.Close();
    return true;
}

bool SettingsStore::SaveSetting(const Viewport& viewport, int index)
{
    const SettingRecord* setting = nullptr;
    for (const SettingRecord& s : kSettings)
        if (s.index == index) setting = &s;
    if (setting && setting->inRenderer && !viewport.GetRenderer()) return false;
    Platform::RegistryKey key;
    if (!key.OpenForWriting(kKeyPath)) return false;
    // An index that names no setting writes nothing; the key itself was there to be written.
    if (!setting) {
        key.Close();
        return true;
    }
    const double value = setting->current(viewport);
    switch (setting->kind) {
    case Kind::Bool:
        WriteBool(key, setting->name, value != 0.0);
        break;
    case Kind::Int:
        WriteInt(key, setting->name, int32_t(value));
        break;
    case Kind::Double:
        WriteDouble(key, setting->name, value);
        break;
    }
    key.Close();
    return true;
}

} // namespace Tessarin
