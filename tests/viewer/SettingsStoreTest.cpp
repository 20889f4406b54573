// The persisted settings in a scratch configuration folder.
#include "tests/viewer/ViewportTestSupport.h"

#include "platform/PlatformFileSystem.h"
#include "platform/PlatformRegistry.h"
#include "viewer/SettingsStore.h"
#include "viewer/render/Renderer.h"

#include <cstdlib>
#include <cstring>

namespace {

using namespace ViewerTest;
using namespace Tessarin;
using Platform::RegistryKey;
using Platform::RegistryType;

class SettingsStoreTest : public ViewportFixture {
protected:
    void SetUp() override
    {
        ViewportFixture::SetUp();
        ASSERT_TRUE(Platform::CreateTemporaryFolder(Platform::GetTemporaryFolder().c_str(), "orv-settings-", root));
        const char* old = std::getenv("XDG_CONFIG_HOME");
        hadOld = old != nullptr;
        if (old) oldValue = old;
        setenv("XDG_CONFIG_HOME", root.c_str(), 1);
        keyFile = RegistryKey::KeyFilePath(SettingsStore::kKeyPath);
    }
    void TearDown() override
    {
        ViewportFixture::TearDown();
        if (hadOld)
            setenv("XDG_CONFIG_HOME", oldValue.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        Platform::RemoveFolderTree(root.c_str());
    }

    // The viewport saves each change, as the program's handler of event 5 does.
    void OpenSaving()
    {
        Open();
        if (IsSkipped()) return;
        EventHandler saver;
        saver.context = viewport.get();
        saver.callback = [](void* v, void* index) {
            return SettingsStore::SaveSetting(*static_cast<Viewport*>(v), *static_cast<int*>(index));
        };
        viewport->Register(kEventSaveSetting, saver);
    }

    void Put(const char* name, RegistryType type, uint64_t value)
    {
        RegistryKey key;
        ASSERT_TRUE(key.OpenForWriting(SettingsStore::kKeyPath));
        ASSERT_TRUE(type == RegistryType::Dword ? key.SetDword(name, uint32_t(value)) : key.SetQword(name, value));
    }
    void PutDouble(const char* name, double value)
    {
        uint64_t bits;
        std::memcpy(&bits, &value, sizeof(bits));
        Put(name, RegistryType::Qword, bits);
    }
    std::vector<std::string> StoredNames()
    {
        std::vector<std::string> names;
        std::FILE* file = std::fopen(keyFile.c_str(), "rb");
        if (!file) return names;
        std::string text;
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof(buffer), file)) > 0) text.append(buffer, n);
        std::fclose(file);
        std::vector<Platform::RegistryValue> values;
        RegistryKey::Parse(text.data(), text.size(), values);
        for (const auto& v : values) names.push_back(v.name);
        return names;
    }

    std::string root, oldValue, keyFile;
    bool hadOld = false;
};

TEST_F(SettingsStoreTest, WithoutAKeyEveryDefaultStaysAndNothingIsWritten)
{
    OpenSaving();
    EXPECT_FALSE(SettingsStore::ReadSettings(*viewport));
    EXPECT_FALSE(Platform::PathExists(keyFile.c_str()));
    EXPECT_TRUE(renderer->ShowGrid);
    EXPECT_EQ(renderer->ShadingMode, 3);
    // An empty key: the defaults as well.
    for (const char* folder : {"/Halvoran", "/Halvoran/Orvanta"}) ASSERT_TRUE(Platform::CreateFolder((root + folder).c_str()));
    std::FILE* empty = std::fopen(keyFile.c_str(), "wb");
    ASSERT_NE(empty, nullptr);
    std::fclose(empty);
    EXPECT_TRUE(SettingsStore::ReadSettings(*viewport));
    EXPECT_FALSE(renderer->ShowAxis);
    EXPECT_EQ(renderer->DisplayMode, 1);
    EXPECT_EQ(renderer->TessellationFactor, 16.0f);
    EXPECT_EQ(viewport->GetTimeProtocol(), 1);
}

TEST_F(SettingsStoreTest, AChangeWritesExactlyItsOwnValue)
{
    OpenSaving();
    viewport->SetShadingMode(1);
    EXPECT_EQ(StoredNames(), std::vector<std::string>{"ShadingMode"});
    viewport->SetTessellationFactor(7.5f);
    viewport->ToggleLights();
    EXPECT_EQ(StoredNames(), (std::vector<std::string>{"ShadingMode", "TessellationFactor", "LightsEnable"}));
    RegistryKey key;
    ASSERT_TRUE(key.OpenForReading(SettingsStore::kKeyPath));
    EXPECT_EQ(SettingsStore::ReadInt(key, "ShadingMode"), 1);
    EXPECT_EQ(SettingsStore::ReadDouble(key, "TessellationFactor"), 7.5);
    EXPECT_FALSE(SettingsStore::ReadBool(key, "LightsEnable"));
    // An index that names no setting writes nothing and is no failure.
    EXPECT_TRUE(SettingsStore::SaveSetting(*viewport, 18));
    EXPECT_TRUE(SettingsStore::SaveSetting(*viewport, -1));
    EXPECT_EQ(StoredNames(), (std::vector<std::string>{"ShadingMode", "TessellationFactor", "LightsEnable"}));
}

TEST_F(SettingsStoreTest, EverySettingComesBackInTheNextSession)
{
    OpenSaving();
    viewport->SetTimeProtocol(0);
    viewport->SetLoopEnable(false);
    viewport->SetSnapOnFramesEnable(false);
    viewport->SetShowGrid(false);
    viewport->SetShowAxis(true);
    viewport->SetShowStatistics(true);
    viewport->SetDisplayMode(2);
    viewport->SetLightsEnable(false);
    viewport->SetShadowsEnable(false);
    viewport->SetShadingMode(2);
    viewport->SetWireframeOverlayEnable(true);
    viewport->SetTessellationEnable(true);
    viewport->SetTessellationMode(0);
    viewport->SetTessellationFactor(7.5f);
    viewport->SetDeformationsEnable(false);
    viewport->SetVerticalSyncEnable(false);
    viewport->SetInterfaceScale(1.25f);
    viewport->SetCullingEnable(false);
    EXPECT_EQ(StoredNames().size(), 18u);

    // The next session reads them all, writing nothing while it does.
    const auto before = StoredNames();
    OpenSaving();
    TakeEvents();
    ASSERT_TRUE(SettingsStore::ReadSettings(*viewport));
    EXPECT_EQ(StoredNames(), before);
    EXPECT_EQ(viewport->GetTimeProtocol(), 0);
    EXPECT_EQ(QelTime::GetGlobalTimeProtocol(), QelTimeProtocol::SMPTE);
    EXPECT_FALSE(viewport->GetLoopEnable());
    EXPECT_FALSE(viewport->GetSnapOnFramesEnable());
    EXPECT_FALSE(renderer->ShowGrid);
    EXPECT_TRUE(renderer->ShowAxis);
    EXPECT_TRUE(renderer->ShowStatistics);
    EXPECT_EQ(renderer->DisplayMode, 2);
    EXPECT_FALSE(renderer->LightsEnable);
    EXPECT_FALSE(renderer->ShadowsEnable);
    EXPECT_EQ(renderer->ShadingMode, 2);
    EXPECT_TRUE(renderer->WireframeOverlayEnable);
    EXPECT_TRUE(renderer->TessellationEnable);
    EXPECT_EQ(renderer->TessellationMode, 0);
    EXPECT_EQ(renderer->TessellationFactor, 7.5f);
    EXPECT_FALSE(renderer->DeformationsEnable);
    EXPECT_FALSE(renderer->GetVerticalSyncEnable());
    EXPECT_FALSE(renderer->CullingEnable);
    // Each applied setting told the views; the saver was detached meanwhile and is back.
    const auto events = TakeEvents();
    EXPECT_EQ(std::count(events.begin(), events.end(), "3"), 18);
    viewport->SetShowGrid(true);
    RegistryKey key;
    ASSERT_TRUE(key.OpenForReading(SettingsStore::kKeyPath));
    EXPECT_TRUE(SettingsStore::ReadBool(key, "ShowGrid"));
}

TEST_F(SettingsStoreTest, ValuesOfTheWrongTypeOrOutOfRangeKeepTheSetting)
{
    OpenSaving();
    // Wrong types.
    Put("InterfaceScale", RegistryType::Dword, 1);
    Put("ShadingMode", RegistryType::Qword, 1);
    Put("ShowGrid", RegistryType::Qword, 0);
    // Out of range.
    Put("DisplayMode", RegistryType::Dword, 0xFFFFFFFFu);
    Put("TimeProtocol", RegistryType::Dword, 3);
    Put("TessellationMode", RegistryType::Dword, 5);
    PutDouble("TessellationFactor", 1000.0);
    // In range, applied.
    Put("LightsEnable", RegistryType::Dword, 0);
    Put("CullingEnable", RegistryType::Dword, 7);
    ASSERT_TRUE(SettingsStore::ReadSettings(*viewport));
    EXPECT_EQ(renderer->ShadingMode, 3);
    EXPECT_TRUE(renderer->ShowGrid);
    EXPECT_EQ(renderer->DisplayMode, 1);
    EXPECT_EQ(viewport->GetTimeProtocol(), 1);
    EXPECT_EQ(renderer->TessellationMode, 1);
    EXPECT_EQ(renderer->TessellationFactor, 16.0f);
    EXPECT_FALSE(renderer->LightsEnable);
    EXPECT_TRUE(renderer->CullingEnable);

    // An interface scale of 0 (or NaN) would hide the interface: it is not applied.
    for (double scale : {0.0, -1.0, 2.5, std::nan("")}) {
        PutDouble("InterfaceScale", scale);
        TakeEvents();
        ASSERT_TRUE(SettingsStore::ReadSettings(*viewport));
        const auto events = TakeEvents();
        EXPECT_EQ(std::count(events.begin(), events.end(), "3"), 2) << scale; // LightsEnable and CullingEnable
    }
    // The plain reads give 0 for a wrong type.
    RegistryKey key;
    ASSERT_TRUE(key.OpenForReading(SettingsStore::kKeyPath));
    EXPECT_EQ(SettingsStore::ReadInt(key, "ShadingMode"), 0);
    EXPECT_EQ(SettingsStore::ReadDouble(key, "LightsEnable"), 0.0);
    EXPECT_TRUE(SettingsStore::Exists(key, "ShadingMode"));
    EXPECT_FALSE(SettingsStore::Exists(key, "Missing"));
}

} // namespace
