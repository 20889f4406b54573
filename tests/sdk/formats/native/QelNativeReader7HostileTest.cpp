// Version-7 files made byte by byte whose records hold values of the wrong types, too few values,
// lying counts and cycles: each import ends with a result and a status, reads nothing out of bounds
// (the sanitizer build checks) and writes nothing outside its media folder.
#include "QelNativeTestBytes.h"

#include "tests/sdk/core/QelFileTestSupport.h"

#include "sdk/io/QelIOSettings.h"
#include "sdk/io/QelImporter.h"
#include "sdk/object/QelManager.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace QelNativeTest;

namespace {

class Reader7Hostile : public ::testing::Test {
protected:
    void SetUp() override { manager = QelManager::Create(); }
    void TearDown() override { manager->Destroy(); }

    static Record R(const char* name, std::vector<Value> values, std::vector<Record> children = {}, bool block = false)
    {
        return Record(name, std::move(values), std::move(children), block);
    }
    Record Documents() { return R("Documents", {}, {R("Count", {e.Int(1)}), R("Document", {e.Long(1), e.Text("S"), e.Text("Scene")}, {R("RootNode", {e.Long(0)})})}); }
    Record Definitions(std::vector<const char*> types)
    {
        std::vector<Record> children;
        for (const char* type : types) children.push_back(R("ObjectType", {e.Text(type)}));
        return R("Definitions", {}, children);
    }

    // Imports the records as a file's main section; the import's result. inspect sees the scene
    // before it goes.
    bool Import(const std::vector<Record>& records, const std::function<void(QelScene*)>& inspect = nullptr)
    {
        FileSpec spec;
        spec.sections = {records};
        const std::string file = scratch / "hostile.qel";
        const Bytes bytes = Build(spec);
        QelPutFile(file, std::string(bytes.begin(), bytes.end()));
        QelIOSettings* settings = QelIOSettings::Create(manager, "IOSRoot");
        settings->SetStringProp("Import|IncludeGrp|EmbedTexture|ExtractFolder", QelString((scratch / "media").c_str()));
        QelImporter* importer = QelImporter::Create(manager, "");
        QelScene* scene = QelScene::Create(manager, "");
        bool result = importer->Initialize(file.c_str(), -1, settings);
        if (result) result = importer->Import(scene);
        code = importer->GetStatus().GetCode();
        nodes = scene->GetNodeCount();
        if (inspect) inspect(scene);
        importer->Destroy();
        scene->Destroy();
        settings->Destroy();
        return result;
    }

    Encoder e;
    QelScratchFolder scratch;
    QelManager* manager = nullptr;
    int code = 0;
    int nodes = 0;
};

} // namespace

TEST_F(Reader7Hostile, RecordsWithWrongOrMissingValuesAreLeftOut)
{
    const std::vector<std::vector<Record>> cases = {
        // An object record whose id is a text and whose name is missing.
        {Documents(), Definitions({"Model"}), R("Objects", {}, {R("Model", {e.Text("one")}, {}, true)})},
        // A property record with no values at all, and one whose value is a text.
        {Documents(), Definitions({"Model"}),
         R("Objects", {}, {R("Model", {e.Long(1), e.Text("Model::A"), e.Text("Null")},
                             {R("Properties70", {}, {R("P", {}), R("P", {e.Text("Visibility"), e.Text("Number"), e.Text(""), e.Text(""), e.Text("x")}),
                                                     R("P", {e.Int(5), e.Int(6), e.Int(7), e.Int(8)})})})})},
        // Connections whose ids are texts or missing, kinds that are no text.
        {Documents(), R("Connections", {}, {R("C", {e.Text("OO"), e.Text("1"), e.Text("2")}), R("C", {}),
                                            R("C", {e.Int(7)}), R("C", {e.Text("PP"), e.Long(0)})})},
        // A blob property whose chunks are no bytes, with a negative count.
        {Documents(), Definitions({"Model"}),
         R("Objects", {}, {R("Model", {e.Long(1), e.Text("Model::A"), e.Text("Null")},
                             {R("Properties70", {}, {R("P", {e.Text("B"), e.Text("Blob"), e.Text(""), e.Text(""), e.Int(-5)},
                                                       {R("BinaryData", {e.Int(3)})}),
                                                     R("P", {e.Text("C"), e.Text("Blob"), e.Text(""), e.Text(""), e.Int(10)},
                                                       {R("BinaryData", {e.Int(3), e.Raw({1, 2})})})})})})},
        // References that lie about their kind and id, and a record that names them.
        {Documents(), R("References", {}, {R("Reference", {e.Text("R"), e.Text("Internal")}, {R("Object", {e.Text("x")})}),
                                           R("Reference", {}, {}, true), R("FilePathUrl", {})}),
         Definitions({"Model"}),
         R("Objects", {}, {R("Model", {e.Long(2), e.Text("Model::B"), e.Text("Null"), e.Text("ReferenceTo"), e.Text("R"), e.Text("Doc"), e.Text("x")}, {}, true)})},
        // Embedded files with a negative size, no name, or chunks of the wrong type.
        {Documents(), R("Embedding", {}, {R("File", {}, {R("Filename", {e.Text("a.bin")}), R("Content", {e.Int(-1)}, {R("BinaryData", {e.Raw({1})})})}),
                                          R("File", {}, {R("Content", {e.Int(4)}, {R("BinaryData", {e.Raw({1, 2, 3, 4})})})}),
                                          R("File", {}, {R("Filename", {e.Text("b.bin")}), R("Content", {e.Int(4)}, {R("BinaryData", {e.Int(7)})})}),
                                          R("File", {}, {R("Filename", {e.Text("c.bin")}), R("Consumers", {}, {R("Consumer", {e.Text("no")})})})})},
        // Takes and definitions whose fields hold the wrong types.
        {R("Takes", {}, {R("Current", {e.Int(3)}), R("Take", {e.Int(1)}, {R("LocalTime", {e.Text("t")})}), R("Take", {})}),
         Documents(), R("Definitions", {}, {R("ObjectType", {}), R("ObjectType", {e.Int(1)}, {R("PropertyTemplate", {e.Int(2)}, {R("Properties70", {e.Int(1)})})})})},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        Import(cases[i]);
    }
    EXPECT_EQ(QelGetFile(scratch / "media/hostile.qem/a.bin"), "");
    EXPECT_EQ(QelGetFile(scratch / "media/hostile.qem/b.bin"), "<missing>");
}

TEST_F(Reader7Hostile, DocumentsThatLieAboutTheirCountFail)
{
    for (const Value& count : {e.Text("1"), e.Int(0), e.Int(-3)}) {
        EXPECT_FALSE(Import({R("Documents", {}, {R("Count", {count}), R("Document", {e.Long(1), e.Text("S"), e.Text("Scene")}, {}, true)})}));
        EXPECT_EQ(code, 1);
    }
    // A document of a word that names no document class.
    EXPECT_FALSE(Import({R("Documents", {}, {R("Count", {e.Int(2)}), R("Document", {e.Long(1), e.Text("S"), e.Text("Scene")}, {}, true),
                                             R("Document", {e.Long(2), e.Text("N"), e.Text("Model")}, {}, true)})}));
}

TEST_F(Reader7Hostile, NodeConnectionsKeepTheHierarchyATree)
{
    std::vector<Record> objects;
    // Node i has the id 10 + i (id 1 is the document's); the root node is 0.
    for (int i = 1; i <= 4; ++i)
        objects.push_back(R("Model", {e.Long(10 + i), e.Text("Model::N" + std::to_string(i)), e.Text("Null")}, {}, true));
    // N1 under the root, N2 under N1; then N1 under N2 (a cycle through the root's child), N3
    // under N2 and again under N1 (a second parent), N4 under N3, the root under N4.
    const std::pair<int, int> links[] = {{1, 0}, {2, 1}, {1, 2}, {3, 2}, {3, 1}, {4, 3}, {0, 4}, {4, 4}};
    std::vector<Record> connections;
    for (const auto& [child, parent] : links)
        connections.push_back(R("C", {e.Text("OO"), e.Long(child ? 10 + child : 0), e.Long(parent ? 10 + parent : 0)}));
    EXPECT_TRUE(Import({Documents(), Definitions({"Model"}), R("Objects", {}, objects), R("Connections", {}, connections)},
                       [](QelScene* scene) {
                           QelNode* root = scene->GetRootNode();
                           ASSERT_EQ(root->GetChildCount(), 1);
                           QelNode* n1 = root->GetChild(0);
                           ASSERT_STREQ(n1->GetName(), "N1");
                           ASSERT_EQ(n1->GetChildCount(), 1);
                           QelNode* n2 = n1->GetChild(0);
                           ASSERT_EQ(n2->GetChildCount(), 1);
                           QelNode* n3 = n2->GetChild(0);
                           EXPECT_STREQ(n3->GetName(), "N3");
                           EXPECT_EQ(n3->GetParent(), n2);
                           ASSERT_EQ(n3->GetChildCount(), 1);
                           EXPECT_EQ(n3->GetChild(0)->GetChildCount(), 0);
                           EXPECT_EQ(root->GetChildCount(true), 4);
                           EXPECT_EQ(root->GetParent(), nullptr);
                       }));
}

TEST_F(Reader7Hostile, ConnectionCyclesAndSelfConnectionsDoNotHang)
{
    std::vector<Record> objects;
    std::vector<Record> connections;
    for (int i = 1; i <= 4; ++i) {
        objects.push_back(R("Model", {e.Long(i), e.Text("Model::N" + std::to_string(i)), e.Text("Null")}, {}, true));
        connections.push_back(R("C", {e.Text("OO"), e.Long(i), e.Long(i % 4 + 1)}));
        connections.push_back(R("C", {e.Text("OO"), e.Long(i), e.Long(i)}));
    }
    Import({Documents(), Definitions({"Model"}), R("Objects", {}, objects), R("Connections", {}, connections)});
    EXPECT_EQ(nodes, 5);
}
