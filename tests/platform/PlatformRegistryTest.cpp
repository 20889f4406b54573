#include "platform/PlatformRegistry.h"

#include "platform/PlatformFileSystem.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Platform::RegistryKey;
using Platform::RegistryType;
using Platform::RegistryValue;

// A scratch configuration folder for the test's duration.
class PlatformRegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Platform::CreateTemporaryFolder(Platform::GetTemporaryFolder().c_str(), "orv-registry-", root));
        const char* old = std::getenv("XDG_CONFIG_HOME");
        hadOld = old != nullptr;
        if (old) oldValue = old;
        setenv("XDG_CONFIG_HOME", root.c_str(), 1);
    }
    void TearDown() override
    {
        if (hadOld)
            setenv("XDG_CONFIG_HOME", oldValue.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        Platform::RemoveFolderTree(root.c_str());
    }

    std::vector<std::string> FolderEntries(const std::string& folder)
    {
        std::vector<std::string> names;
        Platform::FolderSearch search;
        if (!search.Open(folder.c_str())) return names;
        do {
            const std::string name = search.GetName();
            if (name != "." && name != "..") names.push_back(name);
        } while (search.Next());
        return names;
    }

    void WriteFile(const std::string& path, const std::string& text)
    {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
    }

    std::string root;
    std::string oldValue;
    bool hadOld = false;
};

TEST_F(PlatformRegistryTest, KeysLiveUnderTheConfigurationFolder)
{
    EXPECT_EQ(RegistryKey::KeyFilePath("Halvoran/Orvanta/Settings"), root + "/Halvoran/Orvanta/Settings");
    EXPECT_EQ(RegistryKey::KeyFilePath("Halvoran\\Orvanta\\Settings"), root + "/Halvoran/Orvanta/Settings");
    for (const char* bad : {"", "/", "Halvoran/../etc", "./Settings", ".."}) EXPECT_EQ(RegistryKey::KeyFilePath(bad), "") << bad;
    EXPECT_EQ(RegistryKey::KeyFilePath(nullptr), "");
    // A relative XDG_CONFIG_HOME is not used.
    setenv("XDG_CONFIG_HOME", "relative/folder", 1);
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') {
        EXPECT_EQ(RegistryKey::KeyFilePath("A/B"), std::string(home) + "/.config/A/B");
    }
}

TEST_F(PlatformRegistryTest, ValuesKeepTheirTypesAndEachWriteLeavesTheOthers)
{
    RegistryKey missing;
    EXPECT_FALSE(missing.OpenForReading("Halvoran/Orvanta/Settings"));

    RegistryKey writer;
    ASSERT_TRUE(writer.OpenForWriting("Halvoran/Orvanta/Settings"));
    EXPECT_TRUE(writer.SetDword("ShadingMode", 2));
    EXPECT_TRUE(writer.SetQword("TessellationFactor", 0x401E000000000000ull));
    EXPECT_TRUE(writer.SetDword("LoopEnable", 0xFFFFFFFFu));
    writer.Close();
    EXPECT_FALSE(writer.SetDword("Closed", 1));

    // One more writer changes one value.
    RegistryKey second;
    ASSERT_TRUE(second.OpenForWriting("Halvoran/Orvanta/Settings"));
    EXPECT_TRUE(second.SetDword("ShadingMode", 0));
    EXPECT_FALSE(second.SetDword("bad name", 1));
    second.Close();

    RegistryKey reader;
    ASSERT_TRUE(reader.OpenForReading("Halvoran/Orvanta/Settings"));
    RegistryType type = RegistryType::None;
    uint64_t value = 0;
    ASSERT_TRUE(reader.Query("ShadingMode", type, value));
    EXPECT_EQ(type, RegistryType::Dword);
    EXPECT_EQ(value, 0u);
    ASSERT_TRUE(reader.Query("TessellationFactor", type, value));
    EXPECT_EQ(type, RegistryType::Qword);
    EXPECT_EQ(value, 0x401E000000000000ull);
    ASSERT_TRUE(reader.Query("LoopEnable", type, value));
    EXPECT_EQ(value, 0xFFFFFFFFu);
    EXPECT_FALSE(reader.Query("Missing", type, value));
    // Reading never writes; the rename left no temporary file behind.
    EXPECT_FALSE(reader.SetDword("ShadingMode", 1));
    EXPECT_EQ(FolderEntries(root + "/Halvoran/Orvanta"), std::vector<std::string>{"Settings"});
}

TEST_F(PlatformRegistryTest, DamagedKeysReadAsWhatParsesAndAreReplacedOnWrite)
{
    ASSERT_TRUE(Platform::CreateFolder((root + "/K").c_str()));
    static const char kDamaged[] = "\x01\x02garbage\0\xff\n dword  Good  7 \ndword Bad\n";
    WriteFile(root + "/K/Settings", std::string(kDamaged, sizeof(kDamaged) - 1));
    RegistryKey reader;
    ASSERT_TRUE(reader.OpenForReading("K/Settings"));
    RegistryType type;
    uint64_t value = 0;
    EXPECT_TRUE(reader.Query("Good", type, value));
    EXPECT_EQ(value, 7u);
    EXPECT_FALSE(reader.Query("Bad", type, value));

    // Too large to be a key: refused for reading, rewritten whole by a writer.
    WriteFile(root + "/K/Settings", std::string(RegistryKey::kMaxFileSize + 1, 'x'));
    EXPECT_FALSE(reader.OpenForReading("K/Settings"));
    RegistryKey writer;
    ASSERT_TRUE(writer.OpenForWriting("K/Settings"));
    EXPECT_TRUE(writer.SetDword("Fresh", 1));
    ASSERT_TRUE(reader.OpenForReading("K/Settings"));
    EXPECT_TRUE(reader.Query("Fresh", type, value));
    EXPECT_FALSE(reader.Query("Good", type, value));
    // A folder where the file should be cannot be a key.
    ASSERT_TRUE(Platform::CreateFolder((root + "/K/Folder").c_str()));
    EXPECT_FALSE(reader.OpenForReading("K/Folder"));
}

TEST(PlatformRegistryParse, EveryLineIsCheckedOnItsOwn)
{
    const struct {
        const char* line;
        bool kept;
        RegistryType type;
        uint64_t value;
    } cases[] = {
        {"dword A 1", true, RegistryType::Dword, 1},
        {"dword A 0x10", true, RegistryType::Dword, 16},
        {"dword A 4294967295", true, RegistryType::Dword, 4294967295u},
        {"dword A 4294967296", false, RegistryType::None, 0},
        {"qword A 0xFFFFFFFFFFFFFFFF", true, RegistryType::Qword, ~0ull},
        {"qword A 0x1FFFFFFFFFFFFFFFF", false, RegistryType::None, 0},
        {"qword A 18", true, RegistryType::Qword, 18},
        {"dword A -1", false, RegistryType::None, 0},
        {"dword A 12x", false, RegistryType::None, 0},
        {"dword A 0x", false, RegistryType::None, 0},
        {"dword A 1 extra", false, RegistryType::None, 0},
        {"string A 1", false, RegistryType::None, 0},
        {"dword A/B 1", false, RegistryType::None, 0},
        {"# dword A 1", false, RegistryType::None, 0},
        {"dword A 7\r", true, RegistryType::Dword, 7},
        {"\tdword\tA\t9", true, RegistryType::Dword, 9},
        {"dword", false, RegistryType::None, 0},
        {"", false, RegistryType::None, 0},
    };
    for (const auto& c : cases) {
        std::vector<RegistryValue> values;
        ASSERT_TRUE(RegistryKey::Parse(c.line, std::char_traits<char>::length(c.line), values)) << c.line;
        ASSERT_EQ(values.size(), c.kept ? 1u : 0u) << c.line;
        if (!c.kept) continue;
        EXPECT_EQ(values[0].name, "A");
        EXPECT_EQ(values[0].type, c.type) << c.line;
        EXPECT_EQ(values[0].value, c.value) << c.line;
    }
    // A later line replaces an earlier one of the same name; names are at most 255 characters.
    std::vector<RegistryValue> values;
    const std::string text = "dword A 1\nqword A 2\ndword " + std::string(256, 'n') + " 3\n";
    ASSERT_TRUE(RegistryKey::Parse(text.data(), text.size(), values));
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].type, RegistryType::Qword);
    // Too many values: the whole text is refused.
    std::string many;
    for (size_t i = 0; i <= RegistryKey::kMaxValueCount; ++i) many += "dword V" + std::to_string(i) + " 1\n";
    EXPECT_FALSE(RegistryKey::Parse(many.data(), many.size(), values));
    EXPECT_TRUE(values.empty());
    // What Format writes, Parse reads back.
    const std::vector<RegistryValue> written = {{"X", RegistryType::Dword, 5}, {"Y", RegistryType::Qword, 1ull << 63}};
    const std::string formatted = RegistryKey::Format(written);
    ASSERT_TRUE(RegistryKey::Parse(formatted.data(), formatted.size(), values));
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[1].value, 1ull << 63);
}

} // namespace
