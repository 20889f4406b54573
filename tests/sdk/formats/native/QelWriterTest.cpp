// The writer base: its defaults, the single-root search, the node-name check, the registry's
// built-in flag (and the header-extension flag it drives) and plug-in parameter records.
#include "sdk/formats/native/QelWriter.h"

#include "tests/sdk/core/QelFileTestSupport.h"

#include "sdk/formats/native/QelFileHeaderInfo.h"
#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/io/QelIOPluginRegistry.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelStatus.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The least a writer must be; it writes nothing itself.
class PlainWriter : public QelWriter {
public:
    using QelWriter::QelWriter;
    bool CreateOutputFile(const char*) override { return true; }
    bool CloseOutputFile() override { return true; }
    bool IsOutputFileOpen() override { return false; }
    bool GetWriteOptions() override { return true; }
    bool Write(QelDocument*) override { return true; }
    bool PrepareScene(QelScene*) override { return true; }
    bool RestoreScene(QelScene*) override { return true; }
};

const char* const kPluginExtensions[] = {"plg", nullptr};
void* PluginInfo(QelIOInfoRequest request, unsigned int)
{
    return request == kQelIOInfoExtensions ? const_cast<char**>(kPluginExtensions) : nullptr;
}

class WriterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = QelManager::Create();
        ASSERT_NE(manager, nullptr);
        scene = QelScene::Create(manager, "Scene");
        ASSERT_NE(scene, nullptr);
    }
    void TearDown() override { manager->Destroy(); }
    QelNode* Node(const char* name, QelNode* parent)
    {
        QelNode* node = QelNode::Create(manager, name);
        EXPECT_TRUE(parent->AddChild(node));
        return node;
    }

    QelManager* manager = nullptr;
    QelScene* scene = nullptr;
    QelStatus status;
};

} // namespace

TEST_F(WriterTest, StartsEmptyAndKeepsWhatItIsGiven)
{
    PlainWriter writer(manager, 3, &status);
    EXPECT_EQ(writer.GetExportValue(), 0.0);
    EXPECT_EQ(writer.GetExportMode(), 0);
    EXPECT_EQ(writer.GetIOSettings(), nullptr);
    EXPECT_FALSE(writer.SupportsStreams());
    EXPECT_FALSE(writer.CreateOutputStream(nullptr, nullptr));
    EXPECT_TRUE(writer.SetFileName("/out/scene.qel"));
    EXPECT_STREQ(writer.GetFileName().Buffer(), "/out/scene.qel");
    EXPECT_EQ(writer.GetWriterId(), 3);
    EXPECT_EQ(writer.GetStatus(), &status);
}

TEST_F(WriterTest, TheSingleRootChildIsTheFlaggedNodeOfASingleChain)
{
    PlainWriter writer(manager, 0, &status);
    QelNode* a = Node("A", scene->GetRootNode());
    QelNode* b = Node("B", a);
    EXPECT_EQ(writer.FindSingleRootChild(scene), nullptr); // no flag, and B ends the chain
    b->SetObjectFlag8(true);
    EXPECT_EQ(writer.FindSingleRootChild(scene), b);
    Node("Other", scene->GetRootNode());
    EXPECT_EQ(writer.FindSingleRootChild(scene), nullptr); // the root has two children
    EXPECT_EQ(writer.FindSingleRootChild(nullptr), nullptr);
}

TEST_F(WriterTest, NodeNamesWithWhiteSpaceAreListed)
{
    PlainWriter writer(manager, 0, &status);
    QelNode* hip = Node("Hip", scene->GetRootNode());
    Node("Left Leg", hip);
    QelNode* arm = Node("Arm", hip);
    Node("Tab\tName", arm);
    QelString text;
    EXPECT_FALSE(writer.AppendNodeNameNote(hip, text));
    EXPECT_STREQ(text.Buffer(), "\n    Left Leg\n    Tab\tName");
    // A subtree of clean names adds nothing.
    QelNode* leg = Node("Leg", scene->GetRootNode());
    Node("Foot", leg);
    QelString none;
    EXPECT_TRUE(writer.AppendNodeNameNote(leg, none));
    EXPECT_STREQ(none.Buffer(), "");
}

TEST_F(WriterTest, OnlyWritersOfPlugInsMarkTheirFiles)
{
    QelIOPluginRegistry* registry = manager->GetIOPluginRegistry();
    ASSERT_NE(registry, nullptr);
    int firstId = -1;
    int count = 0;
    registry->RegisterWriter(nullptr, PluginInfo, &firstId, &count);
    ASSERT_EQ(count, 1);
    PlainWriter plugin(manager, firstId, &status);
    PlainWriter builtIn(manager, registry->GetNativeWriterId(), &status);
    EXPECT_FALSE(plugin.IsBuiltIn());
    EXPECT_TRUE(builtIn.IsBuiltIn());
    EXPECT_FALSE(PlainWriter(manager, 9999, &status).IsBuiltIn());

    QelScratchFolder scratch;
    for (PlainWriter* writer : {&plugin, &builtIn}) {
        const std::string path = scratch / (writer == &plugin ? "plugin.qel" : "builtin.qel");
        {
            QelNativeFile file(&status);
            ASSERT_TRUE(file.ProjectCreateWithHeader(path.c_str(), writer, true, false, nullptr));
            // No plug-in is loaded: no records.
            writer->WritePluginParameters(file, true);
        }
        QelNativeFile in(&status);
        in.SetVersion7Mode(true);
        QelFileHeaderInfo info;
        ASSERT_TRUE(in.ProjectOpen(path.c_str(), nullptr, false, true, &info)) << status.GetErrorString();
        EXPECT_EQ(info.mFlagIOPlugin, writer == &plugin);
        EXPECT_EQ(in.GetFieldInstanceCount("PluginParameters"), 0);
    }
}
