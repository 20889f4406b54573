// Documents, references, scene information and embedded files of version-7 files.
#include "QelReader7TestSupport.h"

#include "sdk/core/QelMemory.h"
#include "sdk/formats/native/QelImportEvents.h"
#include "sdk/object/QelDocumentInfo.h"
#include "sdk/object/QelProperty.h"
#include "sdk/scene/QelDocument.h"
#include "sdk/scene/QelNode.h"

#include <unistd.h>

#include <cstring>
#include <vector>

using namespace Reader7;

namespace {

constexpr const char* kExtractFolder = "Import|IncludeGrp|EmbedTexture|ExtractFolder";
constexpr const char* kExtractEmbedded = "Import|AdvOptGrp|FileFormat|Qel|ExtractEmbeddedData";

class Reader7Documents : public Reader7Test {
protected:
    // The media folder the reader makes below the extraction folder.
    std::string Media() const { return scratch / "media/scene.qem"; }

    // An embedded file: its name, the announced size and the bytes it carries (in two chunks),
    // and a consumer (object id, property, URL index) when consumer >= 0.
    static void Embedded(QelNativeFile& f, const std::string& name, int announced, const std::string& bytes,
                         int64_t consumer = -1, const char* property = "", int index = 0)
    {
        Field(f, "File", [&] {
            Entry(f, "Filename", name);
            Field(f, "Content", [&] {
                const size_t half = bytes.size() / 2;
                Entry(f, "BinaryData", RawBytes{bytes.data(), int(half)});
                Entry(f, "BinaryData", RawBytes{bytes.data() + half, int(bytes.size() - half)});
            }, announced);
            if (consumer >= 0)
                Field(f, "Consumers", [&] { Entry(f, "Consumer", consumer, property, index); });
        });
    }
    // A generic object holding three URLs in one string property.
    static void Holder(QelNativeFile& f)
    {
        Object(f, "Holder", 40, "Holder", "Urls", [&] {
            Properties(f, [&] { P(f, "Paths", "ZString", "", "", "a.png|b.png|c.png"); });
        });
    }
};

} // namespace

TEST_P(Reader7Documents, FirstDocumentNamesTheSceneAndRegistersItsRootNode)
{
    Write([&](QelNativeFile& f) {
        Field(f, "Documents", [&] {
            Entry(f, "Count", 1);
            Field(f, "Document", [&] {
                Entry(f, "RootNode", int64_t(55));
                Properties(f, [&] { P(f, "ActiveAnimStackName", "ZString", "", "", "Take 1"); });
            }, int64_t(1000), "MyScene", "Scene");
        });
        Definitions(f, {"Model"});
        Field(f, "Objects", [&] { Object(f, "Model", 1, "Child", "Null"); });
        Field(f, "Connections", [&] { Connection(f, "OO", 1, 55); });
    });
    ASSERT_TRUE(Import()) << status.GetErrorString();
    EXPECT_STREQ(scene->GetName(), "MyScene");
    EXPECT_STREQ(scene->ActiveAnimStackName.Get<QelString>().Buffer(), "Take 1");
    ASSERT_EQ(scene->GetRootNode()->GetChildCount(), 1);
    EXPECT_STREQ(scene->GetRootNode()->GetChild(0)->GetName(), "Child");
}

TEST_P(Reader7Documents, DocumentsWithoutCountFailTheRead)
{
    Write([&](QelNativeFile& f) {
        Field(f, "Documents", [&] { Field(f, "Document", [] {}, int64_t(1), "Scene", "Scene"); });
    });
    EXPECT_FALSE(Import());
    EXPECT_EQ(status.GetCode(), 1);
    EXPECT_STREQ(status.GetErrorString(), "File is corrupted (or invalid)");
}

TEST_P(Reader7Documents, SubDocumentMembersLoseTheirPrefix)
{
    Write([&](QelNativeFile& f) {
        Field(f, "Documents", [&] {
            Entry(f, "Count", 2);
            Field(f, "Document", [&] { Entry(f, "RootNode", int64_t(0)); }, int64_t(1000), "Scene", "Scene");
            Field(f, "Document", [] {}, int64_t(2000), "Sub", "Document");
        });
        Definitions(f, {"Model"});
        Field(f, "Objects", [&] {
            Field(f, "Model", [] {}, int64_t(1), "Model::Sub::Cube", "Null", "Doc", int64_t(2000));
            Object(f, "Model", 2, "Sub::Other", "Null");
        });
        Field(f, "Connections", [&] { Connection(f, "OO", 2000, 1000); });
    });
    ASSERT_TRUE(Import()) << status.GetErrorString();
    QelDocument* sub = QelCast<QelDocument>(Member("Sub"));
    ASSERT_NE(sub, nullptr);
    EXPECT_NE(Member("Cube", sub), nullptr);
    EXPECT_NE(Member("Sub::Other"), nullptr);
}

TEST_P(Reader7Documents, SceneInformationIsHandedToTheScene)
{
    Write([&](QelNativeFile& f) {
        Field(f, "Documents", [&] {
            Entry(f, "Count", 1);
            Field(f, "Document", [&] {
                Entry(f, "RootNode", int64_t(0));
                Field(f, "SceneInfo", [&] {
                    Entry(f, "Type", "UserData");
                    Entry(f, "Version", 100);
                    Field(f, "MetaData", [&] {
                        Entry(f, "Title", "A title");
                        Entry(f, "Author", "Someone");
                    });
                });
            }, int64_t(1000), "Scene", "Scene");
        });
    });
    ASSERT_TRUE(Import()) << status.GetErrorString();
    QelDocumentInfo* info = scene->GetDocumentInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(info->Title.Buffer(), "A title");
    EXPECT_STREQ(info->Author.Buffer(), "Someone");
}

TEST_P(Reader7Documents, ReferencedDocumentFilesAreAnnouncedToTheScene)
{
    struct Seen {
        int count = 0;
        std::string name, type, parent, url;
    } seen;
    auto* handler = QelNew<QelFunctionEventHandler<QelEventReferencedDocument>>(
        [](const QelEventReferencedDocument* event, void* data) {
            Seen& s = *static_cast<Seen*>(data);
            ++s.count;
            s.name = event->mDocumentName.Buffer();
            s.type = event->mObjectType.Buffer();
            s.parent = event->mParentPath.Buffer();
            s.url = event->mUrl.Buffer();
        },
        &seen);
    scene->GetEmitter().AddListener(*handler);
    Write([&](QelNativeFile& f) {
        Documents(f);
        Field(f, "References", [&] {
            Field(f, "Reference", [&] {
                Entry(f, "Object", "Model::Chair");
                Entry(f, "DocumentPath", "Props", "Chairs");
            }, "Ext", "External");
            Field(f, "FilePathUrl", [&] {
                Entry(f, "ObjectType", "Model");
                Entry(f, "DocumentPath", "Props", "Chairs");
            }, "props/chairs.qel");
            Field(f, "FilePathUrl", [&] { Entry(f, "DocumentPath", "Nobody"); }, "other.qel");
        });
    });
    ASSERT_TRUE(Import());
    EXPECT_EQ(seen.count, 1);
    EXPECT_EQ(seen.name, "Chairs");
    EXPECT_EQ(seen.type, "Model");
    EXPECT_EQ(seen.parent, "Props");
    EXPECT_EQ(seen.url, "props/chairs.qel");
}

TEST_P(Reader7Documents, EmbeddedFilesAreExtractedIntoTheMediaFolder)
{
    settings->SetStringProp(kExtractFolder, QelString((scratch / "media").c_str()));
    const std::string bytes = QelPatternBytes(600);
    Write([&](QelNativeFile& f) {
        Documents(f);
        Definitions(f, {"Holder"});
        Field(f, "Objects", [&] { Holder(f); });
        Field(f, "Embedding", [&] {
            // 1000 bytes announced, 600 carried: the file holds the 600.
            Embedded(f, "tex/wood.png", 1000, bytes, 40, "Paths", 1);
            Embedded(f, "cut.bin", 10, bytes);
        });
    });
    ASSERT_TRUE(Import()) << status.GetErrorString();
    EXPECT_EQ(QelGetFile(Media() + "/tex/wood.png"), bytes);
    EXPECT_EQ(QelGetFile(Media() + "/cut.bin"), bytes.substr(0, 10));
    QelObject* holder = Member("Holder");
    ASSERT_NE(holder, nullptr);
    EXPECT_STREQ(holder->FindProperty("Paths").GetString().Buffer(), "a.png|tex/wood.png|c.png");
    ASSERT_NE(scene->GetDocumentInfo(), nullptr);
    EXPECT_STREQ(scene->GetDocumentInfo()->DocumentEmbeddedUrl.GetString().Buffer(), (Media() + "/").c_str());
}

TEST_P(Reader7Documents, EmbeddedNamesLeavingTheMediaFolderAreRefused)
{
    settings->SetStringProp(kExtractFolder, QelString((scratch / "media").c_str()));
    ASSERT_TRUE(QelPathUtils::CreateFolder(Media().c_str()));
    ASSERT_EQ(::symlink(scratch.Path().c_str(), (Media() + "/link").c_str()), 0);
    const std::vector<std::string> names = {scratch / "abs.png", "../up.png", "sub/../../up.png", "sub/../in.png",
                                            "C:drive.png", "//server/share.png", "\\\\server\\share.png",
                                            "link/escaped.png", ""};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        Write([&](QelNativeFile& f) {
            Documents(f);
            Definitions(f, {"Holder"});
            Field(f, "Objects", [&] { Holder(f); });
            Field(f, "Embedding", [&] { Embedded(f, name, 4, "evil", 40, "Paths", 0); });
        });
        status = QelStatus();
        EXPECT_TRUE(Import());
        EXPECT_EQ(status.GetCode(), 1);
        EXPECT_EQ(QelGetFile(scratch / "abs.png"), "<missing>");
        EXPECT_EQ(QelGetFile(scratch / "media/up.png"), "<missing>");
        EXPECT_EQ(QelGetFile(scratch / "escaped.png"), "<missing>");
        EXPECT_EQ(QelGetFile(Media() + "/in.png"), "<missing>");
        // The consumer keeps the name it had.
        QelObject* holder = Member("Holder");
        ASSERT_NE(holder, nullptr);
        EXPECT_STREQ(holder->FindProperty("Paths").GetString().Buffer(), "a.png|b.png|c.png");
    }
}

TEST_P(Reader7Documents, ExtractionOffWritesNothingAndKeepsConsumers)
{
    settings->SetStringProp(kExtractFolder, QelString((scratch / "media").c_str()));
    settings->SetBoolProp(kExtractEmbedded, false);
    Write([&](QelNativeFile& f) {
        Documents(f);
        Definitions(f, {"Holder"});
        Field(f, "Objects", [&] { Holder(f); });
        Field(f, "Embedding", [&] { Embedded(f, "wood.png", 4, "wood", 40, "Paths", 2); });
    });
    ASSERT_TRUE(Import()) << status.GetErrorString();
    EXPECT_EQ(QelGetFile(Media() + "/wood.png"), "<missing>");
    EXPECT_STREQ(Member("Holder")->FindProperty("Paths").GetString().Buffer(), "a.png|b.png|c.png");
}

INSTANTIATE_TEST_SUITE_P(Encodings, Reader7Documents, ::testing::Values(true, false), Reader7EncodingName);
