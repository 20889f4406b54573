#include "QelIOTestSupport.h"

#include "sdk/io/processors/QelEmbeddedMediaCollector.h"
#include "sdk/object/QelCollection.h"
#include "sdk/object/QelDataType.h"
#include "sdk/object/QelDocumentInfo.h"
#include "sdk/object/QelGenericNode.h"
#include "sdk/scene/QelDocument.h"

#include <string>
#include <vector>

namespace {

class EmbeddedMediaTest : public IOTest {
protected:
    void SetUp() override
    {
        IOTest::SetUp();
        ASSERT_TRUE(QelPathUtils::CreateFolder(PathIn("scene/img").c_str()));
        WriteTestFile(PathIn("scene/img/a.png"), "a");
        WriteTestFile(PathIn("scene/img/b.png"), "b");
        document = QelDocument::Create(manager, "Scene");
        document->GetDocumentInfo()->DocumentUrl.Set(QelString(PathIn("scene/scene.qel").c_str()));
    }

    QelGenericNode* Asset(const char* name, const std::string& value, QelObject* in = nullptr,
                          const char* property = "Path")
    {
        QelGenericNode* asset = QelGenericNode::CreateInContainer(in ? in : document, name);
        QelProperty::Create(asset, QelGetStandardDataType(kQelDataTypeXRefUrl), property, "")
            .Set(QelString(value.c_str()));
        return asset;
    }
    QelEmbeddedMediaCollector* Collect(const QelPropertyNameSet& skipped = QelPropertyNameSet())
    {
        QelEmbeddedMediaCollector* collector = QelEmbeddedMediaCollector::Create(manager, "", skipped);
        EXPECT_NE(collector, nullptr);
        EXPECT_TRUE(collector->ProcessCollection(document));
        return collector;
    }
    // "path: url [object property#index ...]" for every collected file, in map order.
    static std::vector<std::string> Describe(const QelEmbeddedMediaCollector& collector)
    {
        std::vector<std::string> lines;
        for (auto* file = collector.GetFiles().First(); file; file = QelEmbeddedMediaFiles::Next(file)) {
            std::string line = std::string(file->key.Buffer()) + ": " + file->value.url.Buffer();
            for (auto* user = file->value.users.First(); user; user = QelEmbeddedMediaUsers::Next(user))
                for (auto* ref = user->value.First(); ref; ref = QelEmbeddedMediaReferences::Next(ref))
                    line += std::string(" ") + user->key->GetName() + "." + ref->key.propertyName.Buffer() + "#" +
                            std::to_string(ref->key.urlIndex);
            lines.push_back(line);
        }
        return lines;
    }

    QelDocument* document = nullptr;
};

TEST_F(EmbeddedMediaTest, FilesAreCollectedOncePerPathWithEveryUse)
{
    const std::string a = PathIn("scene/img/a.png");
    const std::string b = PathIn("scene/img/b.png");
    Asset("First", "img/a.png");
    Asset("Both", "img\\a.png|img/b.png|img/a.png");
    Asset("Missing", "img/none.png|img");
    Asset("Last", a);
    QelEmbeddedMediaCollector* collector = Collect();
    // Objects are ordered by address; compare per file without relying on it.
    const std::vector<std::string> lines = Describe(*collector);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind(a + ": " + a + " ", 0), 0u) << lines[0];
    for (const char* use : {" First.Path#0", " Both.Path#0", " Both.Path#2", " Last.Path#0"})
        EXPECT_NE(lines[0].find(use), std::string::npos) << use;
    EXPECT_EQ(lines[1], b + ": img/b.png Both.Path#1");
    collector->Destroy();
}

TEST_F(EmbeddedMediaTest, SkippedPropertiesAndEmptyScenesGiveNothing)
{
    QelEmbeddedMediaCollector* empty = Collect();
    EXPECT_EQ(empty->GetFiles().GetCount(), 0);
    empty->Destroy();

    Asset("Texture", "img/a.png");
    Asset("Other", "img/b.png", nullptr, "FileName");
    QelPropertyNameSet skipped;
    skipped.Insert(QelString("Path"));
    QelEmbeddedMediaCollector* collector = Collect(skipped);
    EXPECT_EQ(Describe(*collector), std::vector<std::string>{PathIn("scene/img/b.png") + ": img/b.png Other.FileName#0"});
    collector->Destroy();
}

TEST_F(EmbeddedMediaTest, CollectionsAmongTheMembersAreWalkedOnce)
{
    QelCollection* outer = QelCollection::CreateInContainer(document, "Outer");
    QelCollection* inner = QelCollection::Create(manager, "Inner");
    ASSERT_TRUE(outer->AddMember(inner));
    // A membership cycle.
    ASSERT_TRUE(inner->AddMember(outer));
    Asset("Deep", "img/b.png", inner);
    QelEmbeddedMediaCollector* collector = Collect();
    EXPECT_EQ(Describe(*collector), std::vector<std::string>{PathIn("scene/img/b.png") + ": img/b.png Deep.Path#0"});
    collector->Destroy();
}

} // namespace
