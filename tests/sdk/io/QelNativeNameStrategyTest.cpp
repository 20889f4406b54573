#include "QelNameTestSupport.h"

#include "sdk/io/QelNativeNameStrategy.h"
#include "sdk/object/QelObjectName.h"
#include "sdk/rigging/QelBlendShape.h"
#include "sdk/rigging/QelShape.h"
#include "sdk/scene/QelNull.h"

namespace {

using NativeNameStrategyTest = NamedSceneTest;

TEST_F(NativeNameStrategyTest, RepeatedNamesAreNumberedAcrossClassesAndDecodedBack)
{
    QelNativeNameStrategy strategy;
    for (const char* name : {"Cube", "Cube", "Cube"}) {
        QelNode* node = QelNode::CreateInContainer(scene, name);
        scene->GetRootNode()->AddChild(node);
        nodes.push_back(node);
    }
    QelNode* wood = QelNode::CreateInContainer(scene, "Wood");
    QelSurfaceMaterial* woodMaterial = QelSurfaceLambert::CreateInContainer(scene, "Wood");
    EXPECT_TRUE(strategy.EncodeScene(scene));
    EXPECT_EQ(Names(nodes), (std::vector<std::string>{"Cube", "Cube_ncl1_1", "Cube_ncl1_2"}));
    EXPECT_STREQ(wood->GetName(), "Wood");
    EXPECT_STREQ(woodMaterial->GetName(), "Wood_ncl1_1"); // materials are walked after nodes
    EXPECT_STREQ(scene->GetRootNode()->GetName(), "RootNode");

    QelNativeNameStrategy reader;
    EXPECT_TRUE(reader.DecodeScene(scene));
    EXPECT_EQ(Names(nodes), (std::vector<std::string>{"Cube", "Cube", "Cube"}));
    EXPECT_STREQ(woodMaterial->GetName(), "Wood");
    EXPECT_FALSE(reader.DecodeScene(scene));
}

TEST_F(NativeNameStrategyTest, ReservedSceneNamesAreCountedPerStrategy)
{
    auto encode = [](QelNativeNameStrategy& strategy, const char* name, bool allowReserved = false) {
        QelObjectName record(name);
        strategy.EncodeName(record, allowReserved);
        return std::string(record.GetCurrentName());
    };
    QelNativeNameStrategy first;
    EXPECT_EQ(encode(first, "Scene"), "Scene_ncl1_1");
    EXPECT_EQ(encode(first, "scene"), "scene_ncl1_2");
    EXPECT_EQ(encode(first, "SCENE"), "SCENE_ncl1_3");
    EXPECT_EQ(encode(first, "Scenes"), "Scenes");
    // A second file starts from 1 again: its names never depend on what was written before.
    QelNativeNameStrategy second;
    EXPECT_EQ(encode(second, "Scene"), "Scene_ncl1_1");
    EXPECT_EQ(encode(second, "Scene", true), "Scene");

    QelObjectName written("Scene_ncl1_3");
    EXPECT_TRUE(first.DecodeName(written));
    EXPECT_STREQ(written.GetCurrentName(), "Scene");
}

TEST_F(NativeNameStrategyTest, NameSpacesComeFromTheLastSeparatorAndOthersAreKept)
{
    QelNode* spaced = QelNode::CreateInContainer(scene, "ns:sub:Cube");
    QelNode* plain = QelNode::CreateInContainer(scene, "Plain");
    plain->SetNameSpace("kept");
    QelNativeNameStrategy strategy;
    strategy.EncodeScene(scene);
    EXPECT_STREQ(spaced->GetName(), "ns:sub:Cube");
    EXPECT_STREQ(spaced->GetNameSpaceOnly().Buffer(), "ns:sub");
    EXPECT_STREQ(plain->GetNameSpaceOnly().Buffer(), "kept");
    strategy.DecodeScene(scene);
    EXPECT_STREQ(plain->GetNameSpaceOnly().Buffer(), "kept");
}

TEST_F(NativeNameStrategyTest, BlendShapeTargetsKeepTheirNames)
{
    QelShape* shape = QelShape::CreateInContainer(scene, "Cube");
    QelNull* attribute = QelNull::CreateInContainer(scene, "Cube");
    QelNode* node = QelNode::CreateInContainer(scene, "Cube");
    QelNativeNameStrategy strategy;
    EXPECT_TRUE(strategy.EncodeScene(scene));
    EXPECT_STREQ(node->GetName(), "Cube");
    EXPECT_STREQ(shape->GetName(), "Cube");
    EXPECT_STREQ(attribute->GetName(), "Cube_ncl1_1");
}

TEST_F(NativeNameStrategyTest, EveryHardNameSurvivesEncodingAndDecoding)
{
    AddNamedObjects(HardNames());
    QelNativeNameStrategy writer;
    EXPECT_TRUE(writer.EncodeScene(scene));
    std::vector<std::string> written = Names(nodes);
    const std::vector<std::string> writtenMaterials = Names(materials);
    written.insert(written.end(), writtenMaterials.begin(), writtenMaterials.end());
    written.emplace_back(scene->GetRootNode()->GetName());
    EXPECT_TRUE(Repeats(written, false).empty()) << Repeats(written, false).front();

    QelNativeNameStrategy reader;
    reader.DecodeScene(scene);
    EXPECT_EQ(Names(nodes), HardNames());
    EXPECT_EQ(Names(materials), HardNames());
    EXPECT_STREQ(scene->GetRootNode()->GetName(), "RootNode");
}

TEST_F(NativeNameStrategyTest, DecodingNamesFromOtherWritersFollowsTheirSuffixes)
{
    struct Case {
        const char* stored;
        const char* decoded;
    };
    QelNativeNameStrategy reader;
    for (const Case& c : {Case{"Arm(12)", "Arm"}, Case{"Arm(1x)", "Arm(1x)"}, Case{"Cube_ncl1_7", "Cube"},
                          Case{"Cube_ncl2_ul1", "cube"}, Case{"Box_ncl1_2_ncl2_ul1", "box"}}) {
        QelObjectName record(c.stored);
        EXPECT_EQ(reader.DecodeName(record), std::string(c.stored) != c.decoded) << c.stored;
        EXPECT_STREQ(record.GetCurrentName(), c.decoded) << c.stored;
    }
}

} // namespace
