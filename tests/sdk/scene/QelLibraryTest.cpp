#include "QelSceneTestSupport.h"
#include "../core/QelFileTestSupport.h"
#include "sdk/core/QelLocalization.h"
#include "sdk/core/QelMemory.h"
#include "sdk/core/QelStringTable.h"
#include "sdk/io/QelXRefManager.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/object/QelCollection.h"
#include "sdk/object/QelDataType.h"
#include "sdk/object/QelDocumentInfo.h"
#include "sdk/object/QelGenericNode.h"
#include "sdk/scene/QelDocument.h"
#include "sdk/scene/QelGlobalSettings.h"
#include "sdk/scene/QelLibrary.h"
#include "sdk/scene/QelLight.h"
#include "sdk/scene/QelNode.h"
#include "sdk/shading/QelTexture.h"

#include <sys/stat.h>

namespace {

class QelLibraryTest : public SceneTestBase {
protected:
    void SetUp() override
    {
        SceneTestBase::SetUp();
        library = QelLibrary::Create(manager, "Assets");
        ASSERT_NE(library, nullptr);
        ASSERT_NE(library->GetDocumentInfo(), nullptr);
    }

    static void SetUrl(QelProperty& property, const std::string& url)
    {
        ASSERT_TRUE(property.Set(QelString(url.c_str())));
    }

    QelLibrary* library = nullptr;
};

TEST_F(QelLibraryTest, EveryManagerMakesItsThreeSystemLibraries)
{
    QelManager* fresh = QelManager::Create();
    ASSERT_NE(fresh, nullptr);
    ASSERT_EQ(fresh->GetDocumentCount(), kManagerLibraryCount);
    QelLibrary* root = fresh->GetRootLibrary();
    QelLibrary* system = fresh->GetSystemLibrary();
    QelLibrary* user = fresh->GetUserLibrary();
    ASSERT_TRUE(root && system && user);
    EXPECT_EQ(fresh->GetDocument(0), root);
    EXPECT_EQ(fresh->GetDocument(1), system);
    EXPECT_EQ(fresh->GetDocument(2), user);
    EXPECT_STREQ(root->GetName(), "Qel Libraries");
    EXPECT_STREQ(system->GetName(), "Qel System Libraries");
    EXPECT_STREQ(user->GetName(), "Qel User   Libraries");
    for (QelLibrary* library : {root, system, user}) {
        EXPECT_TRUE(library->GetObjectFlags(kQelObjectFlagSystem)) << library->GetName();
        EXPECT_EQ(library->GetManager(), fresh);
    }
    // The two are made inside the root library.
    EXPECT_EQ(root->GetSubLibraryCount(), 2);
    EXPECT_EQ(system->GetParentLibrary(), root);
    EXPECT_EQ(user->GetParentLibrary(), root);

    // Clearing the manager keeps them; destroying it takes them (the sanitizers watch for leaks).
    ASSERT_NE(QelLibrary::Create(fresh, "Other"), nullptr);
    fresh->ClearObjects();
    EXPECT_EQ(fresh->GetDocumentCount(), kManagerLibraryCount);
    EXPECT_EQ(fresh->GetRootLibrary(), root);
    fresh->Destroy();
    // Each manager has its own.
    EXPECT_NE(manager->GetRootLibrary(), nullptr);
    EXPECT_EQ(manager->GetRootLibrary()->GetManager(), manager);
}

TEST_F(QelLibraryTest, SettingsLiveOnTheDocumentInformation)
{
    EXPECT_FALSE(library->IsSystemLibrary());
    EXPECT_STREQ(library->GetLocalizationPrefix().Buffer(), "QELASSET");
    QelDocumentInfo* info = library->GetDocumentInfo();
    EXPECT_TRUE(info->FindProperty("SystemLibrary").IsValid());
    EXPECT_TRUE(info->FindProperty("LocalizationPrefix").IsValid());
    EXPECT_FALSE(library->FindProperty("SystemLibrary").IsValid());

    library->SetSystemLibrary(true);
    EXPECT_TRUE(library->IsSystemLibrary());
    EXPECT_TRUE(info->FindProperty("SystemLibrary").Get<bool>());
    library->SetLocalizationPrefix("MYLIB");
    EXPECT_STREQ(library->GetLocalizationPrefix().Buffer(), "MYLIB");
    library->SetLocalizationPrefix("");
    EXPECT_STREQ(library->GetLocalizationPrefix().Buffer(), "QELASSET");
    library->SetLocalizationPrefix(nullptr);
    EXPECT_STREQ(library->GetLocalizationPrefix().Buffer(), "QELASSET");

    // A fresh information object without the settings: they are made on first write.
    library->SetDocumentInfo(QelDocumentInfo::Create(manager, "Info"));
    EXPECT_FALSE(library->IsSystemLibrary());
    library->SetSystemLibrary(true);
    EXPECT_TRUE(library->IsSystemLibrary());

    // Without information object: nothing, false, empty.
    library->Clear();
    ASSERT_EQ(library->GetDocumentInfo(), nullptr);
    library->SetSystemLibrary(true);
    library->SetLocalizationPrefix("X");
    EXPECT_FALSE(library->IsSystemLibrary());
    EXPECT_STREQ(library->GetLocalizationPrefix().Buffer(), "");
}

TEST_F(QelLibraryTest, SubLibrariesAndParent)
{
    QelLibrary* system = QelLibrary::Create(manager, "System");
    QelLibrary* user = QelLibrary::CreateInContainer(library, "User");
    ASSERT_NE(user, nullptr);
    EXPECT_TRUE(library->AddSubLibrary(system));
    EXPECT_FALSE(library->AddSubLibrary(nullptr));
    ASSERT_EQ(library->GetSubLibraryCount(), 2);
    EXPECT_EQ(library->GetSubLibrary(0), user);
    EXPECT_EQ(library->GetSubLibrary(1), system);
    EXPECT_EQ(library->GetSubLibrary(2), nullptr);
    EXPECT_EQ(library->GetSubLibrary(-1), nullptr);
    EXPECT_EQ(system->GetParentLibrary(), library);
    EXPECT_EQ(library->GetParentLibrary(), nullptr);
    EXPECT_TRUE(library->RemoveSubLibrary(system));
    EXPECT_EQ(system->GetParentLibrary(), nullptr);
    EXPECT_EQ(library->GetSubLibraryCount(), 1);
    EXPECT_EQ(QelLibrary::CreateInContainer(nullptr, "None"), nullptr);
}

TEST_F(QelLibraryTest, ShadingObjectsAreCountedAmongAllMembers)
{
    QelLight* light = QelLight::Create(manager, "Light");
    QelGenericNode* generic = QelGenericNode::Create(manager, "Generic");
    QelTexture* texture = QelTexture::Create(manager, "Texture");
    ASSERT_TRUE(light && generic && texture);

    EXPECT_TRUE(library->AddShadingObject(light));
    EXPECT_FALSE(library->AddShadingObject(generic));
    EXPECT_FALSE(IsMember(library, generic));
    EXPECT_FALSE(library->AddShadingObject(nullptr));
    ASSERT_TRUE(library->GetRootProperty().ConnectSourceObject(generic));
    EXPECT_TRUE(library->AddShadingObject(texture));

    EXPECT_EQ(library->GetShadingObjectCount(), 2);
    EXPECT_EQ(library->GetShadingObject(0), light);
    EXPECT_EQ(library->GetShadingObject(1), texture);
    EXPECT_EQ(library->GetShadingObject(2), nullptr);
    EXPECT_EQ(library->GetShadingObject(-1), nullptr);

    EXPECT_TRUE(library->RemoveShadingObject(generic)); // any class
    EXPECT_TRUE(library->RemoveShadingObject(light));
    EXPECT_EQ(library->GetShadingObjectCount(), 1);
    EXPECT_EQ(library->GetShadingObject(0), texture);
}

TEST_F(QelLibraryTest, ImportMovesAssetsWithTheirDependenciesAndLeavesSettingsAndCollections)
{
    QelDocument* source = QelDocument::Create(manager, "Source");
    QelGlobalSettings* settings = QelGlobalSettings::CreateInContainer(source, "GlobalSettings");
    QelCollection* collection = QelCollection::CreateInContainer(source, "Set");
    QelNode* node = QelNode::CreateInContainer(source, "Body");
    QelMesh* mesh = QelMesh::Create(manager, "BodyMesh");
    ASSERT_TRUE(node->AddNodeAttribute(mesh));

    EXPECT_TRUE(library->ImportAssets(source));
    EXPECT_TRUE(IsMember(library, node));
    EXPECT_TRUE(IsMember(library, mesh));
    EXPECT_FALSE(IsMember(source, node));
    EXPECT_TRUE(IsMember(source, settings));
    EXPECT_TRUE(IsMember(source, collection));
    EXPECT_FALSE(IsMember(library, settings));
    EXPECT_FALSE(IsMember(library, collection));
    EXPECT_EQ(node->GetNodeAttribute(), mesh);

    // Nothing left to move.
    EXPECT_TRUE(library->ImportAssets(source));
    EXPECT_FALSE(library->ImportAssets(nullptr));
}

TEST_F(QelLibraryTest, ImportCopiesMediaIntoTheLibraryFolderOnly)
{
    QelScratchFolder scratch;
    ASSERT_EQ(mkdir((scratch / "src").c_str(), 0700), 0);
    ASSERT_EQ(mkdir((scratch / "src/img").c_str(), 0700), 0);
    QelPutFile(scratch / "src/img/a.png", "picture");
    QelPutFile(scratch / "src/b.png", "second");
    QelPutFile(scratch / "secret.txt", "secret");

    SetUrl(library->GetDocumentInfo()->SrcDocumentUrl, scratch / "lib/lib.qel");
    QelDocument* source = QelDocument::Create(manager, "Source");
    SetUrl(source->GetDocumentInfo()->DocumentUrl, scratch / "src/scene.qel");

    struct Case {
        std::string url;
        std::string rewritten; // the property's value afterwards
    };
    const std::string absolute = scratch / "src/b.png";
    const Case cases[] = {
        {"img/a.png", "img/a.png"},
        {"./img//a.png", "img/a.png"},
        {"img\\a.png|b.png", "img/a.png|b.png"},
        {"../secret.txt", "../secret.txt"},
        {"img/../../secret.txt", "img/../../secret.txt"},
        {"img\\..\\..\\secret.txt", "img\\..\\..\\secret.txt"},
        {"missing.png", "missing.png"},
        {absolute, absolute},
    };
    std::vector<QelGenericNode*> assets;
    for (const Case& c : cases) {
        QelGenericNode* asset = QelGenericNode::CreateInContainer(source, "Asset");
        QelProperty file = QelProperty::Create(asset, QelGetStandardDataType(kQelDataTypeXRefUrl), "File", "");
        SetUrl(file, c.url);
        assets.push_back(asset);
    }

    EXPECT_TRUE(library->ImportAssets(source));
    EXPECT_EQ(QelGetFile(scratch / "lib/lib.qem/img/a.png"), "picture");
    EXPECT_EQ(QelGetFile(scratch / "lib/lib.qem/b.png"), "second");
    // Nothing outside the media folder, and the secret never copied anywhere.
    EXPECT_EQ(QelGetFile(scratch / "lib/secret.txt"), "<missing>");
    EXPECT_EQ(QelGetFile(scratch / "lib/lib.qem/secret.txt"), "<missing>");
    EXPECT_EQ(QelGetFile(scratch / "lib/lib.qem/missing.png"), "<missing>");
    for (size_t i = 0; i < assets.size(); ++i) {
        EXPECT_TRUE(IsMember(library, assets[i])) << cases[i].url;
        EXPECT_STREQ(assets[i]->FindProperty("File").GetString().Buffer(), cases[i].rewritten.c_str()) << cases[i].url;
    }
}

TEST_F(QelLibraryTest, WithoutSourceUrlAssetsMoveWithoutCopies)
{
    QelScratchFolder scratch;
    QelPutFile(scratch / "a.png", "picture");
    QelDocument* source = QelDocument::Create(manager, "Source");
    SetUrl(source->GetDocumentInfo()->DocumentUrl, scratch / "scene.qel");
    QelGenericNode* asset = QelGenericNode::CreateInContainer(source, "Asset");
    QelProperty file = QelProperty::Create(asset, QelGetStandardDataType(kQelDataTypeXRefUrl), "File", "");
    SetUrl(file, "a.png");

    EXPECT_TRUE(library->ImportAssets(source));
    EXPECT_TRUE(IsMember(library, asset));
    EXPECT_STREQ(file.GetString().Buffer(), "a.png");
}

TEST_F(QelLibraryTest, LocalizeReadsTheCatalogNamedByThePrefix)
{
    QelScratchFolder scratch;
    QelStringTable* table = QelStringTable::Create("en");
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(QelStringTable::AddEntry(table, "Greeting", "Hello", "Hello from the library"));
    ASSERT_TRUE(QelStringTable::WriteXliff(table, (scratch / "MYLIB-en.xlf").c_str()));
    QelDelete(table);

    manager->GetXRefManager().AddXRefProject(kQelXRefLocalizationProject, scratch.Path().c_str());

    library->SetLocalizationPrefix("MYLIB");
    QelLocalization* localization = library->GetLocalization();
    ASSERT_NE(localization, nullptr);
    EXPECT_STREQ(localization->GetName(), "MYLIB");
    EXPECT_EQ(library->GetLocalization(), localization);
    EXPECT_STREQ(library->Localize("Greeting"), "Hello from the library");
    EXPECT_STREQ(library->Localize("Unknown", "Fallback"), "Fallback");

    // The library's catalog goes with it.
    library->Destroy();
    library = nullptr;
    EXPECT_STREQ(manager->Localize("Greeting", "Gone"), "Gone");
}

} // namespace
