#include "../../io/QelNameTestSupport.h"

#include "sdk/formats/native/QelNativeNameStrategy5.h"
#include "sdk/object/QelObjectName.h"
#include "sdk/rigging/QelShape.h"

namespace {

using NativeNameStrategy5Test = NamedSceneTest;

TEST_F(NativeNameStrategy5Test, RepeatsAreNumberedAndNothingIsReserved)
{
    AddNamedObjects({"A", "A", "A", "Scene", "Rig:Arm"});
    QelShape* shape = QelShape::CreateInContainer(scene, "A");
    QelNativeNameStrategy5 strategy;
    EXPECT_TRUE(strategy.EncodeScene(scene));
    EXPECT_EQ(Names(nodes), (std::vector<std::string>{"A", "A_ncl1_1", "A_ncl1_2", "Scene", "Rig:Arm"}));
    EXPECT_STREQ(nodes[4]->GetNameSpaceOnly().Buffer(), "Rig");
    // One list of names in use serves every class: shapes (node attributes) and then materials.
    EXPECT_STREQ(shape->GetName(), "A_ncl1_3");
    EXPECT_EQ(Names(materials)[0], "A_ncl1_4");
    EXPECT_EQ(Names(materials)[3], "Scene_ncl1_1");

    QelNativeNameStrategy5 reader;
    EXPECT_TRUE(reader.DecodeScene(scene));
    EXPECT_EQ(Names(nodes), (std::vector<std::string>{"A", "A", "A", "Scene", "Rig:Arm"}));
    EXPECT_STREQ(shape->GetName(), "A");
}

TEST_F(NativeNameStrategy5Test, ParenthesisSuffixesOfOtherWritersDecode)
{
    QelNativeNameStrategy5 reader;
    for (const char* stored : {"Arm(12)", "Arm(1x)"}) {
        QelObjectName record(stored);
        reader.DecodeName(record);
        EXPECT_STREQ(record.GetCurrentName(), std::string(stored) == "Arm(12)" ? "Arm" : "Arm(1x)");
    }
}

TEST_F(NativeNameStrategy5Test, EveryHardNameSurvivesEncodingAndDecoding)
{
    AddNamedObjects(HardNames());
    QelNativeNameStrategy5 writer;
    writer.EncodeScene(scene);
    std::vector<std::string> written = Names(nodes);
    const std::vector<std::string> writtenMaterials = Names(materials);
    written.insert(written.end(), writtenMaterials.begin(), writtenMaterials.end());
    EXPECT_TRUE(Repeats(written, false).empty()) << Repeats(written, false).front();
    QelNativeNameStrategy5 reader;
    reader.DecodeScene(scene);
    EXPECT_EQ(Names(nodes), HardNames());
    EXPECT_EQ(Names(materials), HardNames());
}

} // namespace
