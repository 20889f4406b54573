#include "sdk/object/QelManager.h"
#include "sdk/scene/QelLight.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"
#include "sdk/shading/QelBindingOperator.h"
#include "sdk/shading/QelBindingTable.h"
#include "sdk/shading/QelImplementation.h"
#include "sdk/shading/QelSurfaceMaterial.h"
#include "sdk/shading/QelTexture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class BindingTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = QelManager::Create();
        ASSERT_NE(manager, nullptr);
    }
    void TearDown() override { manager->Destroy(); }

    QelManager* manager = nullptr;
};

TEST_F(BindingTableTest, NewImplementationDefaults)
{
    QelImplementation* implementation = QelImplementation::Create(manager, "Impl");
    ASSERT_NE(implementation, nullptr);
    EXPECT_STREQ(implementation->ShaderLanguage.GetString().Buffer(), "MentalRaySL");
    EXPECT_STREQ(implementation->RenderAPI.GetString().Buffer(), "MentalRay");
    EXPECT_TRUE(implementation->ShaderLanguageVersion.GetString().IsEmpty());
    EXPECT_TRUE(implementation->RenderAPIVersion.GetString().IsEmpty());
    EXPECT_TRUE(implementation->RootBindingName.GetString().IsEmpty());
    const QelProperty constants = implementation->GetConstants();
    ASSERT_TRUE(constants.IsValid());
    EXPECT_FALSE(constants.GetChild().IsValid());
    EXPECT_STREQ(implementation->GetNameWithTypePrefix().Buffer(), "Implementation::Impl");
    // The base table class cannot be made.
    EXPECT_EQ(QelBindingTableBase::Create(manager, "Base"), nullptr);
}

TEST_F(BindingTableTest, TablesAreNumberedAndFoundByTarget)
{
    QelImplementation* implementation = QelImplementation::Create(manager, "Impl");
    QelBindingTable* first = implementation->AddNewTable("T", "default");
    QelBindingTable* second = implementation->AddNewTable("T", "other");
    QelBindingOperator* op = implementation->AddNewBindingOperator("Op", "AddOp");
    ASSERT_TRUE(first && second && op);

    // "T n": consecutive numbers from the process-wide counter; the operator counter is its own.
    const std::string a = first->GetName(), b = second->GetName();
    ASSERT_EQ(a.rfind("T ", 0), 0u);
    EXPECT_EQ(std::stoi(b.substr(2)), std::stoi(a.substr(2)) + 1);
    EXPECT_EQ(std::string(op->GetName()).rfind("Op ", 0), 0u);
    EXPECT_STREQ(first->TargetType.GetString().Buffer(), "default");
    EXPECT_STREQ(first->CodeTAG.GetString().Buffer(), "shader");
    EXPECT_STREQ(first->DescTAG.GetString().Buffer(), "shader");

    EXPECT_EQ(implementation->GetTableCount(), 2);
    EXPECT_EQ(implementation->GetTable(1), second);
    EXPECT_EQ(implementation->GetTable(2), nullptr);
    EXPECT_EQ(implementation->GetBindingOperatorCount(), 1);
    EXPECT_EQ(implementation->GetTableByTargetName("T"), first);
    EXPECT_EQ(implementation->GetTableByTargetType("other"), second);
    EXPECT_EQ(implementation->GetTableByTargetName("t"), nullptr); // case-sensitive
    EXPECT_EQ(implementation->GetOperatorByTargetName("Op"), op);
    EXPECT_EQ(op->GetImplementation(), implementation);

    // No root name: the table with an empty target name, when there is one.
    EXPECT_EQ(implementation->GetRootTable(), nullptr);
    QelBindingTable* unnamed = implementation->AddNewTable("", "default");
    EXPECT_EQ(implementation->GetRootTable(), unnamed);
    implementation->RootBindingName.Set(QelString("T"));
    EXPECT_EQ(implementation->GetRootTable(), first);
}

TEST_F(BindingTableTest, TablesOfAnImplementationInADocumentJoinIt)
{
    QelScene* scene = QelScene::Create(manager, "Scene");
    QelImplementation* implementation = QelImplementation::CreateInContainer(scene, "Impl");
    ASSERT_NE(implementation, nullptr);
    QelBindingTable* table = implementation->AddNewTable("T", "default");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->GetDocument(), scene);
}

TEST_F(BindingTableTest, EntriesGrowAndAreFound)
{
    QelBindingTable* table = QelBindingTable::Create(manager, "Table");
    ASSERT_NE(table, nullptr);
    for (int i = 0; i < 40; ++i) {
        QelBindingTableEntry& entry = table->AddNewEntry();
        EXPECT_STREQ(entry.GetSource(), "");
        EXPECT_STREQ(entry.GetEntryType(true), kQelUnknownEntry);
        EXPECT_STREQ(entry.GetEntryType(false), kQelUnknownEntry);
        entry.SetSource(("src" + std::to_string(i)).c_str());
        entry.SetDestination(("dst" + std::to_string(i)).c_str());
    }
    ASSERT_EQ(table->GetEntryCount(), 40u);
    EXPECT_STREQ(table->GetEntry(39).GetDestination(), "dst39");
    EXPECT_EQ(table->FindEntryBySource("src17"), &table->GetEntry(17));
    EXPECT_EQ(table->FindEntryByDestination("dst3"), &table->GetEntry(3));
    EXPECT_EQ(table->FindEntryByDestination("nothing"), nullptr);
    // A bad index hands out a scratch entry, never memory past the table.
    table->GetEntry(1000).SetSource("ignored");
    EXPECT_EQ(table->FindEntryBySource("ignored"), nullptr);
}

TEST_F(BindingTableTest, EntrySidesViewOneSide)
{
    QelBindingTable* table = QelBindingTable::Create(manager, "Table");
    QelBindingTableEntry& entry = table->AddNewEntry();
    entry.SetDestination("TEXCOORD12");
    entry.SetSource("DiffuseColor");

    QelSemanticEntrySide semantic(&entry, false, true);
    EXPECT_STREQ(entry.GetEntryType(false), kQelSemanticEntry);
    EXPECT_STREQ(entry.GetEntryType(true), kQelUnknownEntry); // the source stays alone
    EXPECT_TRUE(semantic.IsValid());

    // Another kind over the same side is not valid and reads nothing.
    QelPropertyEntrySide wrongSide(&entry, false);
    EXPECT_FALSE(wrongSide.IsValid());
    EXPECT_STREQ(wrongSide.GetName(), "");
    wrongSide.SetName("lost");
    EXPECT_STREQ(entry.GetDestination(), "TEXCOORD12");

    QelPropertyEntrySide property(&entry, true, true);
    EXPECT_TRUE(property.IsValid());
    EXPECT_STREQ(property.GetName(), "DiffuseColor");
    EXPECT_STREQ(property.GetTypeName(), kQelPropertyEntry);

    QelOperatorEntrySide none(nullptr, true, true);
    EXPECT_FALSE(none.IsValid());
    EXPECT_FALSE(none.SetType());
    EXPECT_STREQ(none.GetName(), "");

    struct Case {
        const char* text;
        const char* semantic;
        int index;
    };
    const Case cases[] = {{"TEXCOORD12", "TEXCOORD", 12}, {"TEXCOORD0", "TEXCOORD", 0}, {"COLOR", "COLOR", 0},
                          {"X1", "X1", 0},                {"12", "12", 0},               {"", "", 0}};
    for (const Case& c : cases) {
        semantic.SetName(c.text);
        EXPECT_STREQ(semantic.GetSemantic().Buffer(), c.semantic) << c.text;
        EXPECT_STREQ(semantic.GetSemantic(true).Buffer(), c.text) << c.text;
        EXPECT_EQ(semantic.GetIndex(), c.index) << c.text;
    }
}

TEST_F(BindingTableTest, CopyDuplicatesEntriesWithoutUserData)
{
    QelBindingTable* source = QelBindingTable::Create(manager, "Source");
    QelBindingTable* target = QelBindingTable::Create(manager, "Target");
    QelBindingOperator* op = QelBindingOperator::Create(manager, "Op");
    int marker = 0;
    for (int i = 0; i < 3; ++i) {
        QelBindingTableEntry& entry = source->AddNewEntry();
        entry.SetSource(std::to_string(i).c_str());
        entry.SetUserData(&marker);
    }
    source->TargetName.Set(QelString("Name"));
    target->AddNewEntry().SetSource("old");

    target->Copy(*source);
    ASSERT_EQ(target->GetEntryCount(), 3u);
    for (uint64_t i = 0; i < 3; ++i) {
        EXPECT_STREQ(target->GetEntry(i).GetSource(), std::to_string(i).c_str());
        EXPECT_EQ(target->GetEntry(i).GetUserData(), nullptr);
        EXPECT_EQ(source->GetEntry(i).GetUserData(), &marker);
    }
    EXPECT_STREQ(target->TargetName.GetString().Buffer(), "Name");

    // Another class: nothing changes.
    op->Copy(*source);
    EXPECT_EQ(op->GetEntryCount(), 0u);
}

TEST_F(BindingTableTest, ApiFilterMatchesEachCriterion)
{
    QelImplementation* implementation = QelImplementation::Create(manager, "Impl");
    implementation->ShaderLanguage.Set(QelString("HLSL"));
    implementation->RenderAPI.Set(QelString("DirectX"));
    implementation->RenderAPIVersion.Set(QelString("11"));
    QelSurfaceLambert* material = QelSurfaceLambert::Create(manager, "M");

    const QelImplementationApiFilter any;
    EXPECT_TRUE(any.Accept(implementation));
    EXPECT_FALSE(any.Accept(nullptr));
    EXPECT_FALSE(any.Accept(material));
    EXPECT_TRUE(any.Reject(material));

    EXPECT_TRUE(QelImplementationApiFilter("DirectX", "*", "HLSL", "*").Accept(implementation));
    EXPECT_TRUE(QelImplementationApiFilter("DirectX", "11", "HLSL", "").Accept(implementation));
    EXPECT_FALSE(QelImplementationApiFilter("directx", "*", "HLSL", "*").Accept(implementation));
    EXPECT_FALSE(QelImplementationApiFilter("DirectX", "10", "*", "*").Accept(implementation));
    EXPECT_FALSE(QelImplementationApiFilter("*", "*", "CGFX", "*").Accept(implementation));
}

TEST_F(BindingTableTest, ShadingObjectsAreLightsMaterialsAndTextures)
{
    EXPECT_TRUE(QelIsShadingObject(QelLight::Create(manager, "L")));
    EXPECT_TRUE(QelIsShadingObject(QelSurfacePhong::Create(manager, "M")));
    EXPECT_TRUE(QelIsShadingObject(QelTexture::Create(manager, "T")));
    EXPECT_FALSE(QelIsShadingObject(QelNode::Create(manager, "N")));
    EXPECT_FALSE(QelIsShadingObject(nullptr));
}

} // namespace
