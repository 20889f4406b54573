// The external-reference resolver: its project list and how URLs of a document are found in the
// document's folders and in the project folders.
#include "sdk/io/QelXRefManager.h"

#include "tests/sdk/core/QelFileTestSupport.h"

#include "sdk/core/QelPath.h"
#include "sdk/object/QelDataType.h"
#include "sdk/object/QelDocumentInfo.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelProperty.h"
#include "sdk/object/QelStringList.h"
#include "sdk/scene/QelScene.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class XRefTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = QelManager::Create();
        ASSERT_NE(manager, nullptr);
        scene = QelScene::Create(manager, "Scene");
        ASSERT_NE(scene, nullptr);
    }
    void TearDown() override
    {
        if (manager) manager->Destroy();
    }
    void SetUrl(const std::string& url) { scene->GetDocumentInfo()->DocumentUrl.Set(QelString(url.c_str())); }
    void Touch(const std::string& path)
    {
        ASSERT_TRUE(QelPathUtils::CreateFolder(QelPathUtils::GetFolderName(path.c_str()).Buffer()));
        QelPutFile(path, "x");
    }

    QelScratchFolder scratch;
    QelManager* manager = nullptr;
    QelScene* scene = nullptr;
    QelXRefManager resolver;
};

} // namespace

TEST_F(XRefTest, ProjectsAreKeptByExactNameInRegistrationOrder)
{
    EXPECT_EQ(resolver.GetXRefProjectCount(), 0);
    EXPECT_TRUE(resolver.AddXRefProject(kQelXRefTemporaryFileProject, "/tmp/a/../b"));
    EXPECT_TRUE(resolver.AddXRefProject("Other", "ext", "/other"));
    EXPECT_TRUE(resolver.AddXRefProject("other", "/lower"));
    EXPECT_EQ(resolver.GetXRefProjectCount(), 3);
    EXPECT_STREQ(resolver.GetXRefProjectUrl(kQelXRefTemporaryFileProject), "/tmp/b");
    // Adding under an existing name replaces its folder in place.
    EXPECT_TRUE(resolver.AddXRefProject("Other", "/again"));
    EXPECT_STREQ(resolver.GetXRefProjectName(1), "Other");
    EXPECT_STREQ(resolver.GetXRefProjectUrl(1), "/again");
    EXPECT_STREQ(resolver.GetXRefProjectUrl("other"), "/lower");
    EXPECT_EQ(resolver.GetXRefProjectUrl("OTHER"), nullptr);
    EXPECT_EQ(resolver.GetXRefProjectName(3), nullptr);
    EXPECT_TRUE(resolver.RemoveXRefProject("Other"));
    EXPECT_FALSE(resolver.RemoveXRefProject("Other"));
    EXPECT_STREQ(resolver.GetXRefProjectName(1), "other");
    EXPECT_TRUE(resolver.RemoveAllXRefProjects());
    EXPECT_EQ(resolver.GetXRefProjectCount(), 0);
}

TEST_F(XRefTest, RelativeUrlsTryTheDocumentFolderBeforeItsMediaFolder)
{
    const std::string root = scratch.Path();
    SetUrl(root + "/scenes/a.qel");
    QelString resolved;
    EXPECT_FALSE(resolver.GetResolvedUrl("tex/wood.png", scene, resolved));
    Touch(root + "/scenes/a.qem/tex/wood.png");
    ASSERT_TRUE(resolver.GetResolvedUrl("tex/wood.png", scene, resolved));
    EXPECT_EQ(std::string(resolved.Buffer()), root + "/scenes/a.qem/tex/wood.png");
    Touch(root + "/scenes/tex/wood.png");
    ASSERT_TRUE(resolver.GetResolvedUrl("tex/wood.png", scene, resolved));
    EXPECT_EQ(std::string(resolved.Buffer()), root + "/scenes/tex/wood.png");
}

TEST_F(XRefTest, UrlsFoundNowhereKeepAPath)
{
    QelString resolved;
    EXPECT_FALSE(resolver.ResolveInProjects("some/dir/../wood.png", resolved));
    EXPECT_STREQ(resolved.Buffer(), "wood.png"); // the bare file name, searched again
    EXPECT_FALSE(resolver.ResolveInProjects("wood.png", resolved));
    EXPECT_STREQ(resolved.Buffer(), "wood.png");
    EXPECT_FALSE(resolver.GetResolvedUrl("/no/such/file.png", scene, resolved));
    EXPECT_STREQ(resolved.Buffer(), "/no/such/file.png");
    EXPECT_FALSE(resolver.GetResolvedUrl("", scene, resolved));
    EXPECT_STREQ(resolved.Buffer(), "");
}

TEST_F(XRefTest, AbsoluteUrlsFromAnotherMachineAreRetriedInTheProjects)
{
    const std::string root = scratch.Path();
    SetUrl("/old/project/scene.qel");
    Touch(root + "/lib/wood.png");
    resolver.AddXRefProject("Library", (root + "/lib").c_str());
    QelString resolved;
    // First as tex/wood.png, then as wood.png in every project folder.
    ASSERT_TRUE(resolver.GetResolvedUrl("/old/project/tex/wood.png", scene, resolved));
    EXPECT_EQ(std::string(resolved.Buffer()), root + "/lib/wood.png");
}

TEST_F(XRefTest, UrlsOfAPropertyAreSplitAtBars)
{
    QelProperty urls = QelProperty::Create(scene, QelGetStandardDataType(kQelDataTypeZString), "Files", "");
    ASSERT_TRUE(urls.IsValid());
    urls.Set(QelString("a/./b.png|/c/d.png"));
    EXPECT_EQ(QelXRefManager::GetUrlCount(urls), 2);
    EXPECT_STREQ(QelXRefManager::GetUrl(urls, 0).Buffer(), "a/b.png");
    EXPECT_TRUE(QelXRefManager::IsRelativeUrl(urls, 0));
    EXPECT_FALSE(QelXRefManager::IsRelativeUrl(urls, 1));
    EXPECT_STREQ(QelXRefManager::GetUrl(urls, 2).Buffer(), "");
}

TEST_F(XRefTest, SplittingGivesTheUrlsTheIndexedLookupGives)
{
    QelProperty urls = QelProperty::Create(scene, QelGetStandardDataType(kQelDataTypeZString), "Files", "");
    for (const char* text : {"", "|", "a", "||a||b/./c|", "a|a", "/x/y.png|z"}) {
        SCOPED_TRACE(text);
        urls.Set(QelString(text));
        QelStringList list;
        list.Add("kept");
        QelXRefManager::SplitUrls(QelString(text), list);
        ASSERT_EQ(list.GetCount(), 1 + QelXRefManager::GetUrlCount(urls));
        EXPECT_STREQ(list[0], "kept");
        for (int i = 0; i + 1 < list.GetCount(); ++i) {
            EXPECT_STREQ(list[i + 1], QelString(text).GetToken(i, "|").Buffer());
            EXPECT_STREQ(QelPathUtils::Normalize(list[i + 1]).Buffer(), QelXRefManager::GetUrl(urls, i).Buffer());
        }
    }
}

TEST_F(XRefTest, TheFirstMatchingFileIgnoresCaseAndFolders)
{
    const std::string root = scratch.Path();
    Touch(root + "/loc/UI-fr.XLF");
    Touch(root + "/loc/ui-fr.xlf.bak");
    ASSERT_TRUE(QelPathUtils::CreateFolder((root + "/loc/ui-old.xlf").c_str()));
    resolver.AddXRefProject(kQelXRefLocalizationProject, (root + "/loc").c_str());
    QelString url;
    ASSERT_TRUE(resolver.GetFirstMatchingUrl("ui-", ".xlf", nullptr, url));
    EXPECT_EQ(std::string(url.Buffer()), root + "/loc/UI-fr.XLF");
    EXPECT_FALSE(resolver.GetFirstMatchingUrl("de-", "xlf", nullptr, url));
    ASSERT_TRUE(resolver.GetFirstMatchingUrl((root + "/loc/ui").c_str(), "XLF", nullptr, url));
}

TEST_F(XRefTest, ADocumentRegistersItsEmbeddedMediaFolder)
{
    EXPECT_FALSE(resolver.AddXRefProject(static_cast<QelDocument*>(nullptr)));
    EXPECT_FALSE(resolver.AddXRefProject(scene));
    scene->GetDocumentInfo()->SrcDocumentUrl.Set(QelString("/src/first.qel"));
    ASSERT_TRUE(resolver.AddXRefProject(scene));
    EXPECT_STREQ(resolver.GetXRefProjectUrl("Scene"), "/src/first.qem");
    scene->GetDocumentInfo()->DocumentEmbeddedUrl.Set(QelString("/media/here"));
    ASSERT_TRUE(resolver.AddXRefProject(scene));
    EXPECT_EQ(resolver.GetXRefProjectCount(), 1);
    EXPECT_STREQ(resolver.GetXRefProjectUrl("Scene"), "/media/here");
}
