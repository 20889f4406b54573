#include "QelIOTestSupport.h"

#include "sdk/core/QelPath.h"
#include "sdk/formats/native/QelStringHashMap.h"
#include "sdk/io/processors/QelProcessorShaderDependency.h"
#include "sdk/object/QelGenericNode.h"
#include "sdk/shading/QelBindingTable.h"

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::set<std::string> ShaderFilesIn(const std::string& folder)
{
    std::set<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) names.insert(entry.path().filename().string());
    return names;
}

std::vector<std::string> ShaderSplit(const std::string& text)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t bar; (bar = text.find('|', start)) != std::string::npos; start = bar + 1)
        parts.push_back(text.substr(start, bar - start));
    parts.push_back(text.substr(start));
    return parts;
}

TEST(QelStringHashMap, BucketsAreFixedAndNewestKeysComeFirst)
{
    // Reference values of the bucket function, signed bytes included.
    EXPECT_EQ(QelStringHashMap::BucketOf("a"), 18);
    EXPECT_EQ(QelStringHashMap::BucketOf("common.h"), 14);
    EXPECT_EQ(QelStringHashMap::BucketOf("/fx/main.fx"), 5);
    EXPECT_EQ(QelStringHashMap::BucketOf("\xc3\xa9"), 13);
    EXPECT_EQ(QelStringHashMap::BucketOf(""), 0);

    QelStringHashMap map;
    EXPECT_EQ(map.begin(), map.end());
    std::vector<std::string> keys;
    for (int i = 0; i < 100; ++i) keys.push_back("key" + std::to_string(i));
    for (const std::string& key : keys) ASSERT_NE(map.Insert(key.c_str(), ("v" + key).c_str(), ""), nullptr);
    EXPECT_EQ(map.GetCount(), 100);
    // Updating a key keeps its place and count.
    map.Insert("key7", "changed", "second");
    EXPECT_EQ(map.GetCount(), 100);
    EXPECT_STREQ(map.Find("key7")->value.Buffer(), "changed");
    EXPECT_STREQ(map.Find("key7")->secondValue.Buffer(), "second");
    EXPECT_EQ(map.Find("KEY7"), nullptr);

    // Buckets in order; within one, later insertions first.
    std::vector<std::string> visited;
    for (const QelStringHashMap::Node& node : map) visited.emplace_back(node.key.Buffer());
    std::vector<std::string> expected;
    for (int bucket = 0; bucket < QelStringHashMap::kBucketCount; ++bucket)
        for (auto it = keys.rbegin(); it != keys.rend(); ++it)
            if (QelStringHashMap::BucketOf(it->c_str()) == bucket) expected.push_back(*it);
    EXPECT_EQ(visited, expected);
    map.Clear();
    EXPECT_EQ(map.GetCount(), 0);
    EXPECT_EQ(map.begin(), map.end());
}

class ShaderDependencyTest : public IOTest {
protected:
    void SetUp() override
    {
        IOTest::SetUp();
        // The processor's own folders go below the test's folder.
        previousTemporary = QelPathUtils::GetTemporaryFolder();
        ASSERT_TRUE(QelPathUtils::CreateFolder(PathIn("tmp").c_str()));
        QelPathUtils::SetTemporaryFolder((PathIn("tmp") + "/").c_str());
        ASSERT_TRUE(QelPathUtils::CreateFolder(PathIn("fx/a").c_str()));
        ASSERT_TRUE(QelPathUtils::CreateFolder(PathIn("fx/b").c_str()));
    }
    void TearDown() override
    {
        QelPathUtils::SetTemporaryFolder(previousTemporary.Buffer());
        IOTest::TearDown();
    }

    QelBindingTable* Table(const std::string& urls)
    {
        QelBindingTable* table = QelBindingTable::Create(manager, "Table");
        table->DescAbsoluteURL.Set(QelString(urls.c_str()));
        return table;
    }
    QelProcessorShaderDependency* Processor()
    {
        processor = QelProcessorShaderDependency::Create(manager, "");
        return processor;
    }
    std::string Root() const { return processor->RootProcessPath.GetString().Buffer(); }
    static std::string Urls(const QelBindingTable* table) { return table->DescAbsoluteURL.GetString().Buffer(); }

    QelString previousTemporary;
    QelProcessorShaderDependency* processor = nullptr;
};

TEST_F(ShaderDependencyTest, AShaderAndItsIncludesAreGatheredAndRewritten)
{
    WriteTestFile(PathIn("fx/main.fx"), "#include \"common.h\"\n#include <a/lights.h>\nfloat4 main();\n");
    WriteTestFile(PathIn("fx/common.h"), "// common\n");
    WriteTestFile(PathIn("fx/a/lights.h"), "#include \"common.h\"\n");
    QelBindingTable* table = Table(PathIn("fx/main.fx"));
    ASSERT_TRUE(Processor()->ProcessObject(table));

    const std::string root = Root();
    ASSERT_EQ(root.back(), '/');
    EXPECT_EQ(fs::path(root).parent_path().parent_path(), fs::path(PathIn("tmp")));
    EXPECT_EQ(fs::path(root).parent_path().filename().string().rfind("qel.shader.temp.", 0), 0u);
    EXPECT_EQ(ShaderFilesIn(root), (std::set<std::string>{"main.fx", "common.h", "lights.h"}));
    // Angle brackets become quotes; a file included twice is copied once.
    EXPECT_EQ(ReadTestFile(root + "main.fx"), "#include \"common.h\"\n#include \"lights.h\"\nfloat4 main();\n");
    EXPECT_EQ(ReadTestFile(root + "lights.h"), "#include \"common.h\"\n");
    EXPECT_EQ(ReadTestFile(root + "common.h"), "// common\n");

    const std::vector<std::string> urls = ShaderSplit(Urls(table));
    ASSERT_EQ(urls.size(), 3u);
    EXPECT_EQ(urls[0], root + "main.fx");
    EXPECT_EQ(std::set<std::string>(urls.begin() + 1, urls.end()),
              (std::set<std::string>{root + "common.h", root + "lights.h"}));

    // Anything but a binding table is left alone.
    QelGenericNode* other = QelGenericNode::Create(manager, "Other");
    EXPECT_TRUE(processor->ProcessObject(other));
    EXPECT_TRUE(processor->ProcessObject(nullptr));

    processor->Destroy();
    EXPECT_FALSE(fs::exists(root));
}

TEST_F(ShaderDependencyTest, FilesOfTheSameNameGetNumberedCopies)
{
    WriteTestFile(PathIn("fx/main.fx"), "#include \"a/common.h\"\n#include \"b/common.h\"\n");
    WriteTestFile(PathIn("fx/a/common.h"), "a");
    WriteTestFile(PathIn("fx/b/common.h"), "b");
    WriteTestFile(PathIn("fx/b/main.fx"), "#include \"common.h\"\n");
    QelBindingTable* first = Table(PathIn("fx/main.fx"));
    ASSERT_TRUE(Processor()->ProcessObject(first));
    const std::string root = Root();
    EXPECT_EQ(ReadTestFile(root + "common.h"), "a");
    EXPECT_EQ(ReadTestFile(root + "common1.h"), "b");
    EXPECT_EQ(ReadTestFile(root + "main.fx"), "#include \"common.h\"\n#include \"common1.h\"\n");

    // A second table shares the folder; its copies are numbered past the first table's.
    QelBindingTable* second = Table(PathIn("fx/b/main.fx"));
    ASSERT_TRUE(processor->ProcessObject(second));
    EXPECT_EQ(Root(), root);
    EXPECT_EQ(ReadTestFile(root + "main1.fx"), "#include \"common2.h\"\n");
    EXPECT_EQ(Urls(second), root + "main1.fx|" + root + "common2.h");
    processor->Destroy();
}

TEST_F(ShaderDependencyTest, FailuresLeaveTheUrlsAsTheyWere)
{
    WriteTestFile(PathIn("fx/main.fx"), "#include \"common.h\"\n");
    WriteTestFile(PathIn("fx/broken.fx"), "#include \"a/missing.h\"\n#include \"common.h\"\n");
    struct Case {
        const char* what;
        std::string urls;
        bool result;
        bool rewritten;
    };
    const Case cases[] = {
        {"no description", "", false, false},
        {"missing description", PathIn("fx/none.fx") + "|" + PathIn("fx/main.fx"), false, false},
        // An include found nowhere stops the scan of its file; the file itself is gathered.
        {"unresolved include", PathIn("fx/broken.fx"), true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QelBindingTable* table = Table(c.urls);
        EXPECT_EQ(Processor()->ProcessObject(table), c.result);
        EXPECT_EQ(Urls(table) != c.urls, c.rewritten);
        processor->Destroy();
    }
}

TEST_F(ShaderDependencyTest, IncludesAreTakenOnlyFromTheShadersOwnFolderTree)
{
    WriteTestFile(PathIn("secret.h"), "secret");
    const char* const directives[] = {"#include \"../secret.h\"", "#include \"a/../../secret.h\""};
    for (const char* directive : directives) {
        SCOPED_TRACE(directive);
        WriteTestFile(PathIn("fx/main.fx"), std::string("#include \"common.h\"\n") + directive + "\n");
        WriteTestFile(PathIn("fx/common.h"), "c");
        QelBindingTable* table = Table(PathIn("fx/main.fx"));
        EXPECT_TRUE(Processor()->ProcessObject(table));
        const std::string root = Root();
        EXPECT_EQ(ShaderFilesIn(root), (std::set<std::string>{"main.fx"}));
        processor->Destroy();
    }
    // An absolute path outside the tree is refused like a relative one.
    WriteTestFile(PathIn("fx/main.fx"), "#include \"" + PathIn("secret.h") + "\"\n");
    QelBindingTable* table = Table(PathIn("fx/main.fx"));
    EXPECT_TRUE(Processor()->ProcessObject(table));
    EXPECT_EQ(ShaderFilesIn(Root()), (std::set<std::string>{"main.fx"}));
    processor->Destroy();
}

TEST_F(ShaderDependencyTest, OnlyAFolderTheProcessorMadeIsDeleted)
{
    WriteTestFile(PathIn("fx/main.fx"), "float4 main();\n");
    // The caller's own folder survives Cleanup and destruction.
    const std::string mine = PathIn("mine") + "/";
    QelBindingTable* table = Table(PathIn("fx/main.fx"));
    Processor()->RootProcessPath.Set(QelString(mine.c_str()));
    ASSERT_TRUE(processor->ProcessObject(table));
    EXPECT_EQ(ReadTestFile(mine + "main.fx"), "float4 main();\n");
    processor->Cleanup();
    EXPECT_TRUE(Root().empty());
    EXPECT_TRUE(fs::exists(mine + "main.fx"));
    processor->Destroy();
    EXPECT_TRUE(fs::exists(mine + "main.fx"));

    // Without cleanup on destruction the processor's own folder survives it.
    table = Table(PathIn("fx/main.fx"));
    Processor()->CleanupOnDestroy.Set(false);
    ASSERT_TRUE(processor->ProcessObject(table));
    const std::string root = Root();
    processor->Destroy();
    EXPECT_TRUE(fs::exists(root + "main.fx"));
}

TEST_F(ShaderDependencyTest, ManyDirectivesAndUnclosedOnesAreRewrittenInOnePass)
{
    // Thousands of includes of one file, then a tail of keywords whose '<' is never closed: each
    // once cost a pass over the rest of the file.
    std::string text;
    std::string expected;
    for (int i = 0; i < 20000; ++i) {
        text += "#include <common.h>\n";
        expected += "#include \"common.h\"\n";
    }
    // A quote closes nothing that an angle bracket opened.
    std::string tail = "#include \"common.h\" x\n";
    for (int i = 0; i < 100000; ++i) tail += "#include<";
    tail += "\"";
    text += tail;
    expected += tail;
    ASSERT_LT(text.size(), QelProcessorShaderDependency::kMaxShaderFileSize);
    WriteTestFile(PathIn("fx/main.fx"), text);
    WriteTestFile(PathIn("fx/common.h"), "c");
    QelBindingTable* table = Table(PathIn("fx/main.fx"));
    ASSERT_TRUE(Processor()->ProcessObject(table));
    EXPECT_EQ(ShaderFilesIn(Root()), (std::set<std::string>{"main.fx", "common.h"}));
    EXPECT_TRUE(ReadTestFile(Root() + "main.fx") == expected);
    processor->Destroy();
}

TEST_F(ShaderDependencyTest, AFileAboveTheSizeLimitIsCopiedButNotScanned)
{
    std::string big = "#include \"common.h\"\n";
    big.resize(QelProcessorShaderDependency::kMaxShaderFileSize + 1, ' ');
    WriteTestFile(PathIn("fx/main.fx"), big);
    WriteTestFile(PathIn("fx/common.h"), "c");
    QelBindingTable* table = Table(PathIn("fx/main.fx"));
    ASSERT_TRUE(Processor()->ProcessObject(table));
    EXPECT_EQ(ShaderFilesIn(Root()), (std::set<std::string>{"main.fx"}));
    EXPECT_EQ(ReadTestFile(Root() + "main.fx"), big);
    processor->Destroy();
}

} // namespace
