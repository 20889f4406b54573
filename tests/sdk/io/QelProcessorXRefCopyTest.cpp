#include "QelIOTestSupport.h"

#include "sdk/core/QelFileUtils.h"
#include "sdk/core/QelLogMsg.h"
#include "sdk/core/QelMessageEmitter.h"
#include "sdk/io/QelXRefManager.h"
#include "sdk/io/processors/QelProcessorXRefCopy.h"
#include "sdk/object/QelDataType.h"
#include "sdk/object/QelDocumentInfo.h"
#include "sdk/object/QelGenericNode.h"
#include "sdk/scene/QelDocument.h"
#include "sdk/scene/QelLibrary.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

// The formatted text of every log message the manager emits.
class CopyLogRecorder : public QelMessageListener {
public:
    void Receive(QelMessage* message) override
    {
        char text[1024];
        if (QelLogMsg::FormatArguments(*message, text, sizeof text, nullptr)) texts.emplace_back(text);
    }
    std::vector<std::string> texts;
};

class CopyMissingUrls : public QelMissingUrlHandler {
public:
    void MissingUrl(const QelString& url, QelProperty& property) override
    {
        seen.emplace_back(url.Buffer(), property.GetName().Buffer());
    }
    std::vector<std::pair<std::string, std::string>> seen;
};

class XRefCopyTest : public IOTest {
protected:
    void SetUp() override
    {
        IOTest::SetUp();
        manager->GetMessageEmitter().AddListener(&log);
        ASSERT_TRUE(QelPathUtils::CreateFolder(PathIn("scene/img").c_str()));
        WriteTestFile(PathIn("scene/img/a.png"), "picture a");
        WriteTestFile(PathIn("elsewhere.png"), "picture b");
        document = QelDocument::Create(manager, "Scene");
        document->GetDocumentInfo()->DocumentUrl.Set(QelString(PathIn("scene/scene.qel").c_str()));
    }
    void TearDown() override
    {
        manager->GetMessageEmitter().RemoveListener(&log);
        IOTest::TearDown();
    }

    // A member of the document with one property of the data type holding the value.
    QelGenericNode* Asset(const std::string& value, QelStandardDataType type = kQelDataTypeXRefUrl,
                          QelDocument* in = nullptr)
    {
        QelGenericNode* asset = QelGenericNode::CreateInContainer(in ? in : document, "Asset");
        QelProperty file = QelProperty::Create(asset, QelGetStandardDataType(type), "File", "");
        file.Set(QelString(value.c_str()));
        return asset;
    }
    static std::string File(const QelObject* asset) { return asset->FindProperty("File").GetString().Buffer(); }

    QelProcessorXRefCopy* Copier(const std::string& output)
    {
        QelProcessorXRefCopy* copier = QelProcessorXRefCopy::Create(manager, "");
        copier->OutputDirectory.Set(QelString(output.c_str()));
        return copier;
    }

    CopyLogRecorder log;
    QelDocument* document = nullptr;
};

TEST_F(XRefCopyTest, SettingsAreDeclaredWithTheirDefaults)
{
    QelProcessorXRefCopyUserLibrary* copier = QelProcessorXRefCopyUserLibrary::Create(manager, "");
    ASSERT_NE(copier, nullptr);
    EXPECT_TRUE(copier->GetClassId().Is(QelProcessor::ClassId));
    EXPECT_TRUE(copier->OutputDirectory.GetString().IsEmpty());
    const std::pair<const QelProperty*, bool> settings[] = {
        {&copier->UpdateProperties, true}, {&copier->TrackUpdatedProperties, false}, {&copier->ForceCopy, true},
        {&copier->CopyFileTimes, true},    {&copier->CopyAllAssets, false},          {&copier->CopyExternalAssets, true},
        {&copier->CopyAbsoluteUrlAssets, false},
    };
    for (const auto& setting : settings) {
        SCOPED_TRACE(setting.first->GetName().Buffer());
        EXPECT_EQ(setting.first->Get<bool>(), setting.second);
        EXPECT_TRUE(setting.first->GetFlag(kQelPropertyFlagDeclared));
    }
    EXPECT_EQ(copier->GetMissingUrlHandler(), nullptr);
    // A second processor starts from the same defaults, whatever the first one was set to.
    copier->ForceCopy.Set(false);
    QelProcessorXRefCopyUserLibrary* second = QelProcessorXRefCopyUserLibrary::Create(manager, "");
    EXPECT_TRUE(second->ForceCopy.Get<bool>());
    second->Destroy();
    copier->Destroy();
}

TEST_F(XRefCopyTest, ACollectionsFilesAreCopiedAndItsPropertiesRewritten)
{
    const std::string absolute = PathIn("elsewhere.png");
    QelGenericNode* both = Asset("img/a.png|" + absolute);
    QelGenericNode* text = Asset("img/a.png", kQelDataTypeZString);
    QelProcessorXRefCopy* copier = Copier(PathIn("out/deeper"));
    EXPECT_TRUE(copier->ProcessCollection(document));

    EXPECT_EQ(ReadTestFile(PathIn("out/deeper/img/a.png")), "picture a");
    EXPECT_EQ(ReadTestFile(PathIn("out/deeper/elsewhere.png")), "picture b");
    EXPECT_EQ(File(both), "img/a.png|elsewhere.png");
    // Only "XRefUrl" properties are references.
    EXPECT_EQ(File(text), "img/a.png");
    // The copy keeps its source's modification time.
    EXPECT_EQ(QelFileUtils::GetModificationTime(PathIn("out/deeper/img/a.png").c_str()),
              QelFileUtils::GetModificationTime(PathIn("scene/img/a.png").c_str()));
    EXPECT_TRUE(log.texts.empty());
    copier->Destroy();
}

TEST_F(XRefCopyTest, AnOutputFolderThatCannotBeMadeStopsTheCollection)
{
    WriteTestFile(PathIn("blocker"), "a file");
    QelGenericNode* asset = Asset("img/a.png");
    QelProcessorXRefCopy* copier = Copier(PathIn("blocker/out"));
    EXPECT_FALSE(copier->ProcessCollection(document));
    EXPECT_EQ(File(asset), "img/a.png");
    copier->Destroy();
}

TEST_F(XRefCopyTest, UnresolvedUrlsGoToTheHandlerAndKeepTheirNormalisedText)
{
    CopyMissingUrls missing;
    QelGenericNode* asset = Asset("img\\a.png|gone\\x.png");
    QelProcessorXRefCopy* copier = Copier(PathIn("out"));
    copier->SetMissingUrlHandler(&missing);
    EXPECT_TRUE(copier->ProcessObject(asset));
    EXPECT_EQ(File(asset), "img/a.png|gone/x.png");
    ASSERT_EQ(missing.seen.size(), 1u);
    EXPECT_EQ(missing.seen[0], std::make_pair(std::string("gone/x.png"), std::string("File")));
    // ProcessObject does not make the folder itself; the copy's own folder is made per file.
    EXPECT_EQ(ReadTestFile(PathIn("out/img/a.png")), "picture a");
    copier->Destroy();
}

TEST_F(XRefCopyTest, APropertyOfManyUrlsIsWalkedOnce)
{
    // Each URL once cost several walks of the whole property.
    std::string value = "img\\a.png|";
    std::string expected = "img/a.png";
    for (int i = 0; i < 20000; ++i) {
        value += (i % 2 ? "gone\\" : "|gone/") + std::to_string(i) + ".png|";
        expected += "|gone/" + std::to_string(i) + ".png";
    }
    CopyMissingUrls missing;
    QelGenericNode* asset = Asset("|" + value);
    QelProcessorXRefCopy* copier = Copier(PathIn("out"));
    copier->SetMissingUrlHandler(&missing);
    EXPECT_TRUE(copier->ProcessObject(asset));
    EXPECT_TRUE(File(asset) == expected);
    ASSERT_EQ(missing.seen.size(), 20000u);
    EXPECT_EQ(missing.seen.back().first, "gone/19999.png");
    EXPECT_EQ(ReadTestFile(PathIn("out/img/a.png")), "picture a");
    copier->Destroy();
}

TEST_F(XRefCopyTest, CopiesThatWouldLeaveTheOutputFolderAreRefused)
{
    WriteTestFile(PathIn("secret.txt"), "secret");
    WriteTestFile(PathIn("scene/secret.txt"), "secret");
    // Both resolve (beside the scene's folder, and beside the nested document's), and both copies
    // would go to out/deep/../secret.txt.
    QelGenericNode* asset = Asset("img/../../secret.txt|img/a.png");
    QelDocument* nested = QelDocument::Create(manager, "Nested");
    nested->GetDocumentInfo()->DocumentUrl.Set(QelString(PathIn("scene/img/nested.qel").c_str()));
    QelGenericNode* climbing = Asset("..\\secret.txt", kQelDataTypeXRefUrl, nested);
    QelProcessorXRefCopy* copier = Copier(PathIn("out/deep"));
    EXPECT_TRUE(copier->ProcessObject(asset));
    EXPECT_TRUE(copier->ProcessObject(climbing));
    EXPECT_EQ(ReadTestFile(PathIn("out/secret.txt")), "<missing>");
    EXPECT_EQ(ReadTestFile(PathIn("out/deep/img/a.png")), "picture a");
    // The refused URLs stay as they were written.
    EXPECT_EQ(File(asset), "img/../../secret.txt|img/a.png");
    EXPECT_EQ(File(climbing), "..\\secret.txt");
    ASSERT_EQ(log.texts.size(), 2u);
    for (const std::string& text : log.texts) {
        EXPECT_EQ(text.rfind("Asset.File: Unable to copy copy \"", 0), 0u) << text;
        const std::string tail = "\" to \"" + PathIn("out/secret.txt") + "\".";
        EXPECT_EQ(text.substr(text.size() - std::min(text.size(), tail.size())), tail);
    }
    copier->Destroy();
}

TEST_F(XRefCopyTest, AFailedCopyIsLoggedAndStillNamed)
{
    // The destination's folder is a file, so the copy cannot be made.
    ASSERT_TRUE(QelPathUtils::CreateFolder(PathIn("out").c_str()));
    WriteTestFile(PathIn("out/img"), "not a folder");
    QelGenericNode* asset = Asset("img/a.png");
    QelProcessorXRefCopy* copier = Copier(PathIn("out"));
    EXPECT_TRUE(copier->ProcessObject(asset));
    EXPECT_EQ(File(asset), "img/a.png");
    ASSERT_EQ(log.texts.size(), 1u);
    EXPECT_EQ(log.texts[0], "Asset.File: Unable to copy copy \"" + PathIn("scene/img/a.png") + "\" to \"" +
                                PathIn("out/img/a.png") + "\".");
    copier->Destroy();
}

TEST_F(XRefCopyTest, WithoutForceACopyOfTheSameTimeAndSizeStays)
{
    QelGenericNode* asset = Asset("img/a.png");
    QelProcessorXRefCopy* copier = Copier(PathIn("out"));
    copier->ForceCopy.Set(false);
    ASSERT_TRUE(copier->ProcessObject(asset));
    const std::string copy = PathIn("out/img/a.png");
    const int64_t time = QelFileUtils::GetModificationTime(copy.c_str());

    struct Case {
        const char* what;
        std::string content;
        bool force;
        std::string after;
    };
    const Case cases[] = {
        {"same size and time", "PICTURE A", false, "PICTURE A"},
        {"another size", "PICTURE", false, "picture a"},
        {"forced", "PICTURE A", true, "picture a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteTestFile(copy, c.content);
        ASSERT_TRUE(QelFileUtils::SetModificationTime(copy.c_str(), time));
        copier->ForceCopy.Set(c.force);
        EXPECT_TRUE(copier->ProcessObject(asset));
        EXPECT_EQ(ReadTestFile(copy), c.after);
    }
    copier->Destroy();
}

TEST_F(XRefCopyTest, RewrittenPropertiesCanBeTrackedAndReverted)
{
    QelGenericNode* asset = Asset("./img//a.png");
    QelProcessorXRefCopy* copier = Copier(PathIn("out"));
    copier->UpdateProperties.Set(false);
    EXPECT_TRUE(copier->ProcessObject(asset));
    EXPECT_EQ(ReadTestFile(PathIn("out/img/a.png")), "picture a");
    EXPECT_EQ(File(asset), "./img//a.png");
    EXPECT_EQ(copier->GetUpdatedProperties().GetCount(), 0);

    copier->UpdateProperties.Set(true);
    copier->TrackUpdatedProperties.Set(true);
    EXPECT_TRUE(copier->ProcessObject(asset));
    EXPECT_EQ(File(asset), "img/a.png");
    asset->FindProperty("File").Set(QelString("img\\a.png"));
    EXPECT_TRUE(copier->ProcessObject(asset));
    // One entry for the property: the value before its first rewrite.
    const QelUpdatedPropertyMap& updated = copier->GetUpdatedProperties();
    ASSERT_EQ(updated.GetCount(), 1);
    ASSERT_NE(updated.Find(asset), nullptr);
    ASSERT_EQ(updated.Find(asset)->value.GetCount(), 1);
    EXPECT_STREQ(updated.Find(asset)->value.First()->key.previousValue.Buffer(), "./img//a.png");
    copier->RevertUpdatedProperties();
    EXPECT_EQ(File(asset), "./img//a.png");
    EXPECT_EQ(updated.GetCount(), 1);
    copier->Destroy();
}

// ---- User libraries ---------------------------------------------------------------------------

class UserLibraryCopyTest : public XRefCopyTest {
protected:
    QelProcessorXRefCopyUserLibrary* Copier(const std::string& output)
    {
        QelProcessorXRefCopyUserLibrary* copier = QelProcessorXRefCopyUserLibrary::Create(manager, "");
        copier->OutputDirectory.Set(QelString(output.c_str()));
        return copier;
    }
    // A system library whose file lies in lib/, holding lib/img/a.png beside it.
    QelLibrary* SystemLibrary()
    {
        QelLibrary* library = QelLibrary::Create(manager, "System");
        library->SetSystemLibrary(true);
        library->GetDocumentInfo()->DocumentUrl.Set(QelString(PathIn("lib/lib.qel").c_str()));
        EXPECT_TRUE(QelPathUtils::CreateFolder(PathIn("lib/img").c_str()));
        WriteTestFile(PathIn("lib/img/a.png"), "library picture");
        return library;
    }
};

TEST_F(UserLibraryCopyTest, WhichReferencesAreCopied)
{
    QelLibrary* system = SystemLibrary();
    QelGenericNode* libraryAsset = Asset("img/a.png", kQelDataTypeXRefUrl, system);
    // A clone by reference of the library's asset, in the scene, naming a file only the library has.
    QelGenericNode* reference = static_cast<QelGenericNode*>(libraryAsset->Clone(1, document));
    ASSERT_NE(reference, nullptr);
    reference->FindProperty("File").Set(QelString("img/a.png"));
    WriteTestFile(PathIn("scene/img/b.png"), "b");
    QelGenericNode* ownWithOwnProperty = Asset("img/b.png");

    struct Case {
        const char* what;
        QelObject* object;
        bool all, external, absolute;
        bool copied;
    };
    const std::string absolute = PathIn("elsewhere.png");
    QelGenericNode* absoluteAsset = Asset(absolute);
    // Found only through a project folder.
    ASSERT_TRUE(QelPathUtils::CreateFolder(PathIn("project").c_str()));
    WriteTestFile(PathIn("project/shared.png"), "shared");
    manager->GetXRefManager().AddXRefProject("Project", PathIn("project").c_str());
    QelGenericNode* elsewhere = Asset("shared.png");
    const Case cases[] = {
        {"absolute, by default", absoluteAsset, false, true, false, false},
        {"absolute, when asked", absoluteAsset, false, true, true, true},
        {"absolute, with every asset", absoluteAsset, true, true, false, true},
        {"relative in a system library", libraryAsset, false, true, false, false},
        {"reference supplied by a system library", reference, false, true, false, false},
        {"relative of the scene", ownWithOwnProperty, false, true, false, true},
        {"outside the document folders, own folders only", elsewhere, false, false, false, false},
        {"outside the document folders", elsewhere, false, true, false, true},
        {"inside the document folders, own folders only", ownWithOwnProperty, false, false, false, true},
        {"system library asset, every asset", libraryAsset, true, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QelProcessorXRefCopyUserLibrary* copier = Copier(PathIn("out"));
        copier->CopyAllAssets.Set(c.all);
        copier->CopyExternalAssets.Set(c.external);
        copier->CopyAbsoluteUrlAssets.Set(c.absolute);
        EXPECT_EQ(copier->IsPropertyToCopy(c.object, c.object->FindProperty("File")), c.copied);
        copier->Destroy();
    }
    // A reference whose property is its own (not the library's) is the scene's to copy.
    QelGenericNode* ownProperty = static_cast<QelGenericNode*>(libraryAsset->Clone(1, document));
    QelProperty::Create(ownProperty, QelGetStandardDataType(kQelDataTypeXRefUrl), "Extra", "").Set(QelString("img/b.png"));
    QelProcessorXRefCopyUserLibrary* copier = Copier(PathIn("out"));
    EXPECT_TRUE(copier->IsPropertyToCopy(ownProperty, ownProperty->FindProperty("Extra")));
    copier->Destroy();
}

} // namespace
