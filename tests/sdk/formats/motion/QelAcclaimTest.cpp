#include "sdk/animation/QelAnimCurve.h"
#include "sdk/animation/QelAnimLayer.h"
#include "sdk/animation/QelAnimStack.h"
#include "sdk/formats/motion/QelAcclaimPlugins.h"
#include "sdk/formats/motion/QelAsfSkeleton.h"
#include "sdk/formats/motion/QelMotionOptions.h"
#include "sdk/io/QelExporter.h"
#include "sdk/io/QelIOSettings.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelStatus.h"
#include "sdk/scene/QelLimits.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"
#include "sdk/scene/QelSkeleton.h"

#include "platform/PlatformFileSystem.h"
#include "MotionTestManager.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// A leg: a dummy hip bone without DOFs between the root and the femur, limits on the femur.
constexpr const char* kLegAsf = ":version 1.10\n"
                             ":name leg\n"
                             ":units\n"
                             "  mass 1.0\n"
                             "  length 0.45\n"
                             "  angle deg\n"
                             ":documentation\n"
                             "  hand made\n"
                             ":root\n"
                             "  order TX TY TZ RX RY RZ\n"
                             "  axis XYZ\n"
                             "  position 0 0 0\n"
                             "  orientation 0 0 0\n"
                             ":bonedata\n"
                             "  begin\n"
                             "    id 1\n"
                             "    name lhip\n"
                             "    direction 1 0 0\n"
                             "    length 1\n"
                             "    axis 0 0 0 XYZ\n"
                             "  end\n"
                             "  begin\n"
                             "    id 2\n"
                             "    name lfemur\n"
                             "    direction 0 -2 0\n"
                             "    length 1\n"
                             "    axis 0 0 20 XYZ\n"
                             "    dof rx ry rz l\n"
                             "    limits (-90 90)\n"
                             "           (-inf inf)\n"
                             "           (-10.5 inf)\n"
                             "  end\n"
                             "  begin\n"
                             "    id 3\n"
                             "    name ltibia\n"
                             "    direction 0 -1 0\n"
                             "    length 2\n"
                             "    axis 0 0 20 XYZ\n"
                             "    dof rx\n"
                             "    limits (0 170)\n"
                             "  end\n"
                             ":hierarchy\n"
                             "  begin\n"
                             "    root lhip\n"
                             "    lhip lfemur\n"
                             "    lfemur ltibia\n"
                             "    lhip ltibia\n"
                             "  end\n";

constexpr const char* kWalkAmc = "# made by hand\n"
                              ":FULLY-SPECIFIED\n"
                              ":DEGREES\n"
                              ":SAMPLES-PER-SECOND 120\n"
                              ":FRAME-RANGE 1-2\n"
                              "1\n"
                              "root 1 2 3 0 0 0\n"
                              "lfemur 10 0 0\n"
                              "ltibia 5\n"
                              "2\n"
                              "root 2 2 3 0 0 0\n"
                              "lfemur 20 0 0\n"
                              "ltibia 15\n"
                              "3\n"
                              "root 9 9 9 0 0 0\n"
                              "lfemur 30 0 0\n"
                              "ltibia 25\n";

class AcclaimTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RenewMotionManager(manager, scene, settings);
        ASSERT_TRUE(Platform::CreateTemporaryFolder(nullptr, "qelacclaimtest.", folder));
    }
    void TearDown() override
    {
        manager->Destroy();
        Platform::RemoveFolderTree(folder.c_str());
    }

    std::string Put(const std::string& bytes, const char* name)
    {
        const std::string path = folder + "/" + name;
        std::FILE* file = std::fopen(path.c_str(), "wb");
        EXPECT_NE(file, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
        return path;
    }
    template <typename Reader>
    bool Read(const std::string& path, QelScene* into, bool scan = true, void (*between)(QelIOSettings*) = nullptr)
    {
        Reader reader(manager, 0, &status);
        reader.SetIOSettings(settings);
        if (!reader.OpenFile(path.c_str())) return false;
        if (scan && !reader.GetReadOptions(false)) return false;
        if (between) between(settings);
        return reader.Read(into);
    }
    // Writes the scene with the fixture's settings; false when any step failed (status says why).
    template <typename Writer> bool Write(QelScene* from, const std::string& path)
    {
        Writer writer(manager, 0, &status);
        writer.SetIOSettings(settings);
        if (!writer.CreateOutputFile(path.c_str()) || !writer.GetWriteOptions()) return false;
        const bool written = writer.Write(from);
        return writer.CloseOutputFile() && written;
    }
    // The scene written as out.asf and out.amc and read back into a scene of its own; null when a
    // step failed (status says why).
    QelScene* WrittenAndReadBack(QelScene* from)
    {
        const std::string asfPath = folder + "/out.asf";
        const std::string amcPath = folder + "/out.amc";
        if (!Write<QelAsfWriter>(from, asfPath) || !Write<QelAmcWriter>(from, amcPath)) return nullptr;
        QelScene* back = QelScene::Create(manager, "Back");
        if (!Read<QelAsfReader>(asfPath, back) || !Read<QelAmcReader>(amcPath, back)) return nullptr;
        return back;
    }
    QelNode* Find(QelScene* in, const char* name) const { return in->GetRootNode()->FindChild(name, true); }

    QelManager* manager = nullptr;
    QelScene* scene = nullptr;
    QelIOSettings* settings = nullptr;
    QelStatus status;
    std::string folder;
};

TEST(AsfRotationOrder, DofListsGiveTheirOrderAndBack)
{
    struct Case {
        int dofs[4];
        int count;
        int order;
    } cases[] = {
        {{kQelAsfRx, kQelAsfRy, kQelAsfRz}, 3, 0}, {{kQelAsfRz, kQelAsfRy, kQelAsfRx}, 3, 5},
        {{kQelAsfRx, kQelAsfRz, kQelAsfRy}, 3, 1}, {{kQelAsfRy, kQelAsfRz, kQelAsfRx}, 3, 2},
        {{kQelAsfRy, kQelAsfRx, kQelAsfRz}, 3, 3}, {{kQelAsfRz, kQelAsfRx, kQelAsfRy}, 3, 4},
        {{kQelAsfTx, kQelAsfTy}, 2, 0},             {{kQelAsfTx, kQelAsfRx, kQelAsfRy, kQelAsfRz}, 4, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QelAsfDofRotationOrder(c.dofs, c.count), c.order) << c.order;
        if (c.count < 3 || c.dofs[c.count - 3] < kQelAsfRz) continue;
        int sorted[4] = {c.dofs[0], c.dofs[1], c.dofs[2], c.dofs[3]};
        QelAsfSortRotationDofs(sorted, c.count, c.order);
        for (int i = 0; i < c.count; ++i) EXPECT_EQ(sorted[i], c.dofs[i]) << c.order;
    }
}

TEST(AsfRotationOrder, EulerAnglesSurviveEveryOrder)
{
    const QelVector4 angles(10.0, -25.0, 40.0, 0.0);
    for (int order = 0; order < 6; ++order) {
        const QelVector4 back = QelAsfEuler(QelAsfRotation(angles, order), order);
        EXPECT_NEAR(back.x, angles.x, 1e-9) << order;
        EXPECT_NEAR(back.y, angles.y, 1e-9) << order;
        EXPECT_NEAR(back.z, angles.z, 1e-9) << order;
    }
}

TEST_F(AcclaimTest, SkeletonBecomesLimbNodesBelowItsReference)
{
    const std::string path = Put(kLegAsf, "leg.asf");
    ASSERT_TRUE(Read<QelAsfReader>(path, scene, true, [](QelIOSettings* s) {
        s->SetBoolProp("Import|AdvOptGrp|FileFormat|Acclaim_ASF|MotionLimits", true);
    })) << status.GetErrorString();
    QelNode* reference = Find(scene, "leg:reference");
    ASSERT_NE(reference, nullptr);
    EXPECT_EQ(reference->GetParent(), scene->GetRootNode());
    QelNode* root = Find(scene, "root");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetParent(), reference);
    // The hip has no DOF: it is dropped and the femur hangs from the root.
    EXPECT_EQ(Find(scene, "lhip"), nullptr);
    QelNode* femur = Find(scene, "lfemur");
    QelNode* tibia = Find(scene, "ltibia");
    ASSERT_NE(femur, nullptr);
    ASSERT_NE(tibia, nullptr);
    EXPECT_EQ(femur->GetParent(), root);
    // The second hierarchy line naming ltibia is ignored.
    EXPECT_EQ(tibia->GetParent(), femur);
    ASSERT_NE(femur->GetSkeleton(), nullptr);
    EXPECT_EQ(femur->GetSkeleton()->GetSkeletonType(), kQelSkeletonLimbNode);

    // Lengths in the file's unit: 1 x 2.54 / 0.45 = 5.6444 cm; the femur starts at the hip's end.
    const double unit = 2.54 / 0.45;
    const QelVector4 femurOffset = femur->GetRotationOffset(0);
    EXPECT_NEAR(femurOffset.x, unit, 1e-9);
    EXPECT_NEAR(femurOffset.y, 0.0, 1e-9);
    // The tibia's end node sits at its end in its own axes.
    QelNode* end = Find(scene, "ltibia_End");
    ASSERT_NE(end, nullptr);
    const QelVector4 endOffset = end->GetRotationOffset(0);
    EXPECT_NEAR(std::sqrt(endOffset.x * endOffset.x + endOffset.y * endOffset.y), 2.0 * unit, 1e-9);
    EXPECT_NEAR(std::fabs(endOffset.x), 2.0 * unit * std::sin(20.0 * M_PI / 180.0), 1e-9);
    // The pre-rotation is the axis relative to the parent's axes.
    EXPECT_NEAR(femur->GetPreRotation(0).z, 20.0, 1e-9);
    EXPECT_NEAR(tibia->GetPreRotation(0).z, 0.0, 1e-9);
    EXPECT_EQ(femur->LclTranslation.Get<QelDouble3>()[0], 0.0);

    // Limits: rx -90..90, ry free (-inf inf), rz with only a minimum.
    QelLimits& limits = femur->GetRotationLimits();
    EXPECT_TRUE(limits.GetActive());
    bool x = false, y = false, z = false;
    limits.GetMinActive(x, y, z);
    EXPECT_TRUE(x);
    EXPECT_FALSE(y);
    EXPECT_TRUE(z);
    limits.GetMaxActive(x, y, z);
    EXPECT_TRUE(x);
    EXPECT_FALSE(y);
    EXPECT_FALSE(z);
    EXPECT_EQ(limits.GetMin()[0], -90.0);
    EXPECT_EQ(limits.GetMin()[2], -10.5);
    EXPECT_EQ(limits.GetMax()[1], 0.0);

    QelAsfSkeleton* skeleton = QelAcclaimSkeletonOf(settings->GetImportMotionSettings());
    ASSERT_NE(skeleton, nullptr);
    QelAsfBone* bone = skeleton->GetRoot()->FindByName("lfemur");
    ASSERT_NE(bone, nullptr);
    EXPECT_EQ(bone->dofCount, 3); // "l" is no DOF
}

TEST_F(AcclaimTest, DummyBonesStayWhenAskedFor)
{
    const std::string path = Put(kLegAsf, "leg.asf");
    ASSERT_TRUE(Read<QelAsfReader>(path, scene, true, [](QelIOSettings* s) {
        s->SetBoolProp("Import|AdvOptGrp|FileFormat|Acclaim_ASF|MotionDummyNodes", true);
        s->SetBoolProp("Import|AdvOptGrp|FileFormat|Acclaim_ASF|MotionCreateReferenceNode", false);
    })) << status.GetErrorString();
    QelNode* hip = Find(scene, "lhip");
    ASSERT_NE(hip, nullptr);
    EXPECT_EQ(Find(scene, "root")->GetParent(), scene->GetRootNode());
    EXPECT_EQ(Find(scene, "lfemur")->GetParent(), hip);
}

TEST_F(AcclaimTest, BrokenSkeletonsAreRefused)
{
    const std::string head = ":name s\n:units\n  length 1\n:root\n  order TX TY TZ RX RY RZ\n";
    const std::string bone = ":bonedata\n  begin\n    name a\n    direction 0 1 0\n    length 1\n    dof rx\n  end\n";
    struct Case {
        const char* label;
        std::string text;
    } cases[] = {
        {"ends with units", ":name s\n:units\n  length 1\n"},
        {"name without token", ":name\n:root\n  order TX\n:hierarchy\n"},
        {"no root", ":name s\n:hierarchy\n  begin\n  end\n"},
        {"bone named root", head + ":bonedata\n  begin\n    name root\n    direction 0 1 0\n    length 1\n  end\n:hierarchy\n"},
        {"bone without length", head + ":bonedata\n  begin\n    name a\n    direction 0 1 0\n  end\n:hierarchy\n"},
        {"bone without direction", head + ":bonedata\n  begin\n    name a\n    length 1\n  end\n:hierarchy\n"},
        {"unknown axis order", head + ":bonedata\n  begin\n    name a\n    direction 0 1 0\n    length 1\n    axis 0 0 0 abc\n  end\n:hierarchy\n"},
        {"unknown parent", head + bone + ":hierarchy\n  begin\n    nobody a\n  end\n"},
        {"unknown child", head + bone + ":hierarchy\n  begin\n    a nobody\n  end\n"},
        {"bone below itself", head + bone + ":hierarchy\n  begin\n    a a\n  end\n"},
        {"bonedata at the end", head + bone},
        {"repeated bone names",
         head + bone + ":bonedata\n  begin\n    name a\n    direction 0 1 0\n    length 1\n    dof rx\n  end\n:hierarchy\n"},
    };
    for (const Case& c : cases) {
        QelScene* target = QelScene::Create(manager, c.label);
        const int before = target->GetRootNode()->GetChildCount();
        EXPECT_FALSE(Read<QelAsfReader>(Put(c.text, "bad.asf"), target)) << c.label;
        EXPECT_STREQ(status.GetErrorString(), "File is corrupted (or invalid)") << c.label;
        EXPECT_EQ(target->GetRootNode()->GetChildCount(), before) << c.label;
    }
    // The same skeleton with its hierarchy after the last section reads.
    EXPECT_TRUE(Read<QelAsfReader>(Put(head + bone + ":hierarchy\n", "good.asf"), scene)) << status.GetErrorString();
}

TEST_F(AcclaimTest, AmcFramesAnimateTheAsfSkeletonHandedOver)
{
    ASSERT_TRUE(Read<QelAsfReader>(Put(kLegAsf, "leg.asf"), scene)) << status.GetErrorString();
    // The AMC reader's option request resets the record; the ASF skeleton (owned) must survive it.
    const std::string amc = Put(kWalkAmc, "walk.amc");
    ASSERT_TRUE(Read<QelAmcReader>(amc, scene)) << status.GetErrorString();
    EXPECT_EQ(settings->GetImportMotionSettings().mTimeMode, int(QelTime::ConvertFrameRateToTimeMode(120.0, 0.001)));
    EXPECT_EQ(settings->GetIntProp(QelMotionOptions::kImportFrameCount, 0), 2);
    QelTime period;
    period.SetSeconds(1.0 / 120.0);
    EXPECT_EQ(settings->GetTimeProp(QelMotionOptions::kImportStart, QelTime()).Get(), period.Get());

    QelAnimStack* stack = scene->FindAnimStack("walk");
    ASSERT_NE(stack, nullptr);
    QelAnimLayer* layer = stack->GetLayer(0);
    ASSERT_NE(layer, nullptr);
    // The nodes of the ASF import get the curves: no second skeleton is made.
    QelNode* femur = Find(scene, "lfemur");
    ASSERT_NE(femur, nullptr);
    EXPECT_EQ(scene->GetRootNode()->GetChildCount(), 1);
    QelAnimCurve* rx = femur->LclRotation.GetCurve(layer, "Lcl Rotation", "X", false);
    ASSERT_NE(rx, nullptr);
    ASSERT_EQ(rx->KeyGetCount(), 2); // the range stops the read after two frames
    EXPECT_FLOAT_EQ(rx->KeyGetValue(0), 10.0f);
    EXPECT_FLOAT_EQ(rx->KeyGetValue(1), 20.0f);
    // Frame 1 sits at MotionStart.
    EXPECT_EQ(rx->KeyGetTime(0).Get(), period.Get());
    // A bone with rotations only has no translation curves.
    EXPECT_EQ(Find(scene, "ltibia")->LclTranslation.GetCurve(layer, "Lcl Translation", "X", false), nullptr);
    QelAnimCurve* tx = Find(scene, "root")->LclTranslation.GetCurve(layer, "Lcl Translation", "X", false);
    ASSERT_NE(tx, nullptr);
    EXPECT_NEAR(tx->KeyGetValue(1), 2.0 * 2.54 / 0.45, 1e-4);

    // A second import of the same file makes a second take.
    ASSERT_TRUE(Read<QelAmcReader>(amc, scene)) << status.GetErrorString();
    EXPECT_NE(scene->FindAnimStack("walk 1"), nullptr);
}

// Keys in rising time go to the curves in batches; a frame before the last one keyed, a frame
// number repeated, a bone line repeated within a frame, a frame without a bone and frames listing
// their bones in another order all key as adding each key by its time does: one key per time,
// the last value given for it, on the bone named. The take is long enough for several batches,
// and its values move enough that no filter touches them.
TEST_F(AcclaimTest, AmcFramesInAnyOrderKeyAsAddedByTime)
{
    ASSERT_TRUE(Read<QelAsfReader>(Put(kLegAsf, "leg.asf"), scene)) << status.GetErrorString();
    std::map<int, float> femur[3], tibia;
    std::string text = ":FULLY-SPECIFIED\n:DEGREES\n:SAMPLES-PER-SECOND 120\n";
    char line[160];
    auto frame = [&](int number, int salt, bool tibiaLine, bool twice) {
        std::snprintf(line, sizeof line, "%d\nroot 1 2 3 0 0 0\n", number);
        text += line;
        const bool tibiaFirst = number % 7 == 0 && tibiaLine;
        const float t = float((number * 41 + salt) % 113) * 0.5f;
        if (tibiaFirst) {
            std::snprintf(line, sizeof line, "ltibia %.2f\n", t);
            text += line;
            tibia[number] = t;
        }
        for (int pass = 0; pass < (twice ? 2 : 1); ++pass) {
            const float v[3] = {float((number * 37 + salt + pass) % 101) * 0.5f - 25.0f,
                                float((number * 53 + salt + pass) % 97) * 0.25f - 12.0f,
                                float((number * 29 + salt + pass) % 89) * 0.5f - 22.0f};
            std::snprintf(line, sizeof line, "lfemur %.2f %.2f %.2f\n", v[0], v[1], v[2]);
            text += line;
            for (int axis = 0; axis < 3; ++axis) femur[axis][number] = v[axis];
        }
        if (!tibiaLine || tibiaFirst) return;
        std::snprintf(line, sizeof line, "ltibia %.2f\n", t);
        text += line;
        tibia[number] = t;
    };
    for (int number = 1; number <= 1500; ++number) frame(number, 0, number != 1400, number == 1200);
    frame(700, 5, true, false);
    frame(1500, 9, false, false);
    frame(1, 3, true, false);
    for (int number = 1501; number <= 2600; ++number) frame(number, 0, true, false);
    frame(2600, 1, true, true);
    ASSERT_TRUE(Read<QelAmcReader>(Put(text, "shuffled.amc"), scene)) << status.GetErrorString();

    QelAnimLayer* layer = scene->FindAnimStack("shuffled")->GetLayer(0);
    QelTime period;
    period.SetSeconds(1.0 / 120.0);
    auto check = [&](QelNode* node, const char* axis, const std::map<int, float>& want) {
        SCOPED_TRACE(std::string(node->GetName()) + " " + axis);
        QelAnimCurve* curve = node->LclRotation.GetCurve(layer, "Lcl Rotation", axis, false);
        ASSERT_NE(curve, nullptr);
        ASSERT_EQ(curve->KeyGetCount(), int(want.size()));
        int i = 0;
        for (const auto& [number, value] : want) {
            ASSERT_EQ(curve->KeyGetTime(i).Get(), period.Get() * (number - 1)) << number;
            ASSERT_EQ(curve->KeyGetValue(i), value) << number;
            ASSERT_EQ(curve->KeyGetInterpolation(i), curve->KeyGetInterpolation(0)) << number;
            ASSERT_EQ(curve->KeyGetTangentMode(i, true), curve->KeyGetTangentMode(0, true)) << number;
            ++i;
        }
    };
    const char* axes[3] = {"X", "Y", "Z"};
    for (int axis = 0; axis < 3; ++axis) check(Find(scene, "lfemur"), axes[axis], femur[axis]);
    check(Find(scene, "ltibia"), "X", tibia);
}

TEST_F(AcclaimTest, AmcFailures)
{
    const std::string amc = Put(kWalkAmc, "walk.amc");
    // No ASF import before: no skeleton, and the status says the skeleton file is needed.
    EXPECT_FALSE(Read<QelAmcReader>(amc, scene));
    EXPECT_EQ(status.GetCode(), 1);
    EXPECT_STREQ(status.GetErrorString(),
                 "An AMC motion needs its skeleton: import the ASF skeleton file before the AMC file");

    ASSERT_TRUE(Read<QelAsfReader>(Put(kLegAsf, "leg.asf"), scene)) << status.GetErrorString();
    struct Case {
        const char* label;
        const char* text;
        const char* message;
    } cases[] = {
        {"unknown bone", "1\nroot 0 0 0 0 0 0\nknee 1\n", "File is corrupted (or invalid)"},
        {"root twice", "1\nroot 0 0 0 0 0 0\nroot 0 0 0 0 0 0\n", "File is corrupted (or invalid)"},
        {"first-frame indexed", ":FORMAT FIRSTFRAME-INDEXED\n1\n", "File is corrupted"},
        {"header at the end", "1\nroot 0 0 0 0 0 0\n:DEGREES\n", "File is corrupted (or invalid)"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(Read<QelAmcReader>(Put(c.text, "bad.amc"), scene)) << c.label;
        EXPECT_STREQ(status.GetErrorString(), c.message) << c.label;
    }
    // The skeleton still serves a good file after the failures.
    EXPECT_TRUE(Read<QelAmcReader>(amc, scene)) << status.GetErrorString();
}

TEST_F(AcclaimTest, AmcReadRunsItsHeaderScanItself)
{
    ASSERT_TRUE(Read<QelAsfReader>(Put(kLegAsf, "leg.asf"), scene)) << status.GetErrorString();
    ASSERT_TRUE(Read<QelAmcReader>(Put(kWalkAmc, "walk.amc"), scene, false)) << status.GetErrorString();
    QelAnimLayer* layer = scene->FindAnimStack("walk")->GetLayer(0);
    QelAnimCurve* rx = Find(scene, "lfemur")->LclRotation.GetCurve(layer, "Lcl Rotation", "X", false);
    ASSERT_NE(rx, nullptr);
    EXPECT_EQ(rx->KeyGetCount(), 2);
}

// Export of an imported skeleton and motion, read back into a new scene: every node sits where
// it sat on every frame.
TEST_F(AcclaimTest, WrittenSkeletonAndMotionReadBackInPlace)
{
    ASSERT_TRUE(Read<QelAsfReader>(Put(kLegAsf, "leg.asf"), scene)) << status.GetErrorString();
    ASSERT_TRUE(Read<QelAmcReader>(Put(kWalkAmc, "walk.amc"), scene, true, [](QelIOSettings* s) {
        s->SetIntProp(QelMotionOptions::kImportFrameCount, 0);
    })) << status.GetErrorString();
    QelNode* reference = Find(scene, "leg:reference");
    ASSERT_NE(reference, nullptr);
    Find(scene, "root")->SetObjectFlag8(true);
    const char* names[] = {"root", "lfemur", "ltibia"};
    const int frames = 3;
    QelTime period;
    period.SetSeconds(1.0 / 120.0);
    QelVector4 expected[3][3];
    for (int f = 0; f < frames; ++f)
        for (int n = 0; n < 3; ++n)
            expected[f][n] = Find(scene, names[n])->EvaluateGlobalTransform(QelTime(period.Get() * f)).GetTranslation();

    const std::string asfPath = folder + "/out.asf";
    const std::string amcPath = folder + "/out.amc";
    ASSERT_TRUE(Write<QelAsfWriter>(scene, asfPath)) << status.GetErrorString();
    {
        QelAmcWriter writer(manager, 0, &status);
        writer.SetIOSettings(settings);
        ASSERT_TRUE(writer.CreateOutputFile(amcPath.c_str()));
        ASSERT_TRUE(writer.GetWriteOptions());
        settings->SetIntProp(QelMotionOptions::kExportFrameCount, frames);
        settings->SetMotionFrameRate(settings->GetExportMotionSettings(), 0, 120.0);
        ASSERT_TRUE(writer.Write(scene)) << status.GetErrorString();
        ASSERT_TRUE(writer.CloseOutputFile());
    }
    QelScene* back = QelScene::Create(manager, "Back");
    ASSERT_TRUE(Read<QelAsfReader>(asfPath, back)) << status.GetErrorString();
    ASSERT_TRUE(Read<QelAmcReader>(amcPath, back)) << status.GetErrorString();
    for (int f = 0; f < frames; ++f)
        for (int n = 0; n < 3; ++n) {
            QelNode* node = Find(back, names[n]);
            ASSERT_NE(node, nullptr) << names[n];
            const QelVector4 got = node->EvaluateGlobalTransform(QelTime(period.Get() * f)).GetTranslation();
            EXPECT_NEAR(got.x, expected[f][n].x, 1e-3) << names[n] << " frame " << f;
            EXPECT_NEAR(got.y, expected[f][n].y, 1e-3) << names[n] << " frame " << f;
            EXPECT_NEAR(got.z, expected[f][n].z, 1e-3) << names[n] << " frame " << f;
        }
}

std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Three frames from frame 1 at 120 frames a second, as motion libraries publish them.
const std::string kStepAmc = Replaced(kWalkAmc, ":FRAME-RANGE 1-2\n", "");

// The global positions of the leg's bones at each of three frames from the first key.
std::vector<QelVector4> LegPositions(QelScene* scene, QelTime first)
{
    std::vector<QelVector4> positions;
    QelTime period;
    period.SetSeconds(1.0 / 120.0);
    for (int f = 0; f < 3; ++f)
        for (const char* name : {"root", "lfemur", "ltibia"}) {
            QelNode* node = scene->GetRootNode()->FindChild(name, true);
            positions.push_back(node ? node->EvaluateGlobalTransform(QelTime(first.Get() + period.Get() * f)).GetTranslation()
                                     : QelVector4(1e9, 1e9, 1e9, 0.0));
        }
    return positions;
}

void ExpectSamePositions(const std::vector<QelVector4>& got, const std::vector<QelVector4>& expected, double tolerance)
{
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x, expected[i].x, tolerance) << "bone and frame " << i;
        EXPECT_NEAR(got[i].y, expected[i].y, tolerance) << "bone and frame " << i;
        EXPECT_NEAR(got[i].z, expected[i].z, tolerance) << "bone and frame " << i;
    }
}

// Skeletons and motions as other programs write them read as the plain ones, and what is read
// goes out through both writers with their defaults alone (no frame count, no flagged root) and
// comes back frame for frame.
TEST_F(AcclaimTest, ToolWrittenFilesReadAsThePlainOnesAndRoundTripWithDefaults)
{
    const double radian = 3.14159265358979323846 / 180.0;
    auto radians = [&](double degrees) {
        char text[40];
        std::snprintf(text, sizeof text, "%.17g", degrees * radian);
        return std::string(text);
    };
    struct Variant {
        const char* label;
        std::string asf;
        std::string amc;
        // False: other motion, only read and written back.
        bool asPlain = true;
    };
    const std::string asf = kLegAsf;
    const Variant variants[] = {
        {"plain", asf, kStepAmc},
        {"CRLF and tabs", Replaced(Replaced(asf, "\n", "\r\n"), "  ", "\t"), Replaced(Replaced(kStepAmc, "\n", "\r\n"), " ", "\t")},
        // The bones' axes stay in degrees whatever the unit.
        {"byte-order marks", "\xEF\xBB\xBF" + asf, "\xEF\xBB\xBF" + kStepAmc},
        {"angles in radians", Replaced(asf, "angle deg", "angle rad"),
         Replaced(Replaced(Replaced(Replaced(Replaced(Replaced(Replaced(kStepAmc, ":DEGREES\n", ""), "ltibia 15\n",
                                                                     "ltibia " + radians(15) + "\n"),
                                                   "ltibia 25\n", "ltibia " + radians(25) + "\n"), "lfemur 10", "lfemur " + radians(10)),
                                    "lfemur 20", "lfemur " + radians(20)),
                           "lfemur 30", "lfemur " + radians(30)),
                  "ltibia 5\n", "ltibia " + radians(5) + "\n")},
        {"a femur turning in ZYX order", Replaced(asf, "dof rx ry rz l", "dof rz ry rx l"),
         Replaced(Replaced(Replaced(kStepAmc, "lfemur 10 0 0", "lfemur 0 0 10"), "lfemur 20 0 0", "lfemur 0 0 20"),
                  "lfemur 30 0 0", "lfemur 0 0 30")},
        {"a root turning about every axis in ZYX order", Replaced(asf, "order TX TY TZ RX RY RZ", "order TX TY TZ RZ RY RX"),
         Replaced(Replaced(Replaced(kStepAmc, "root 1 2 3 0 0 0", "root 1 2 3 30 -20 10"), "root 2 2 3 0 0 0", "root 2 2 3 35 -25 15"),
                  "root 9 9 9 0 0 0", "root 9 9 9 40 -30 170"),
         false},
    };
    std::vector<QelVector4> plain;
    for (const Variant& variant : variants) {
        SCOPED_TRACE(variant.label);
        QelScene* read = QelScene::Create(manager, "Read");
        ASSERT_TRUE(Read<QelAsfReader>(Put(variant.asf, "leg.asf"), read)) << status.GetErrorString();
        ASSERT_TRUE(Read<QelAmcReader>(Put(variant.amc, "walk.amc"), read)) << status.GetErrorString();
        const std::vector<QelVector4> positions = LegPositions(read, QelTime());
        if (plain.empty()) plain = positions;
        else if (variant.asPlain) ExpectSamePositions(positions, plain, 1e-4);

        QelScene* back = WrittenAndReadBack(read);
        ASSERT_NE(back, nullptr) << status.GetErrorString();
        EXPECT_EQ(settings->GetIntProp(QelMotionOptions::kImportFrameCount, 0), 3);
        ExpectSamePositions(LegPositions(back, QelTime()), positions, 1e-3);
    }
}

// What each plug-in's option request forces, over options first set the other way.
TEST_F(AcclaimTest, OptionRequestsForceTheirValues)
{
    struct Forced {
        const char* key;
        bool value;
    };
    const std::string asf = Put(kLegAsf, "leg.asf");
    const std::string amc = Put(kWalkAmc, "walk.amc");
    const Forced readerValues[] = {{"MotionCreateReferenceNode", true},
                                   {"MotionDummyNodes", false},
                                   {"MotionLimits", false},
                                   {"MotionBaseTInOffset", true},
                                   {"MotionBaseRInPrerotation", true}};
    for (const char* group : {"Import|AdvOptGrp|FileFormat|Acclaim_ASF|", "Import|AdvOptGrp|FileFormat|Acclaim_AMC|"}) {
        for (const Forced& f : readerValues) settings->SetBoolProp((std::string(group) + f.key).c_str(), !f.value);
        const bool isAsf = std::string(group).find("ASF") != std::string::npos;
        if (isAsf) {
            QelAsfReader reader(manager, 0, &status);
            reader.SetIOSettings(settings);
            ASSERT_TRUE(reader.OpenFile(asf.c_str()));
            ASSERT_TRUE(reader.GetReadOptions(false));
            ASSERT_TRUE(reader.Read(scene));
        } else {
            QelAmcReader reader(manager, 0, &status);
            reader.SetIOSettings(settings);
            ASSERT_TRUE(reader.OpenFile(amc.c_str()));
            ASSERT_TRUE(reader.GetReadOptions(false)) << status.GetErrorString();
        }
        for (const Forced& f : readerValues)
            EXPECT_EQ(settings->GetBoolProp((std::string(group) + f.key).c_str(), !f.value), f.value) << group << f.key;
    }

    const Forced asfWriter[] = {{"Export|AdvOptGrp|FileFormat|Motion_Base|MotionFromGlobalPosition", false},
                                {"Export|AdvOptGrp|FileFormat|Acclaim_ASF|MotionTranslation", false},
                                {"Export|AdvOptGrp|FileFormat|Acclaim_ASF|MotionFrameRateUsed", true},
                                {"Export|AdvOptGrp|FileFormat|Acclaim_ASF|MotionFrameRange", false},
                                {"Export|AdvOptGrp|FileFormat|Acclaim_ASF|MotionWriteDefaultAsBaseTR", false}};
    const Forced amcWriter[] = {{"Export|AdvOptGrp|FileFormat|Motion_Base|MotionFromGlobalPosition", false},
                                {"Export|AdvOptGrp|FileFormat|Acclaim_AMC|MotionTranslation", false},
                                {"Export|AdvOptGrp|FileFormat|Acclaim_AMC|MotionFrameRateUsed", true},
                                {"Export|AdvOptGrp|FileFormat|Acclaim_AMC|MotionFrameRange", false}};
    for (const Forced& f : asfWriter) settings->SetBoolProp(f.key, !f.value);
    {
        QelAsfWriter writer(manager, 0, &status);
        writer.SetIOSettings(settings);
        ASSERT_TRUE(writer.GetWriteOptions());
    }
    for (const Forced& f : asfWriter) EXPECT_EQ(settings->GetBoolProp(f.key, !f.value), f.value) << f.key;
    for (const Forced& f : amcWriter) settings->SetBoolProp(f.key, !f.value);
    {
        QelAmcWriter writer(manager, 0, &status);
        writer.SetIOSettings(settings);
        ASSERT_TRUE(writer.GetWriteOptions());
    }
    for (const Forced& f : amcWriter) EXPECT_EQ(settings->GetBoolProp(f.key, !f.value), f.value) << f.key;
}

// The AMC header names the rate and the range from MotionStart: 0.5 s at 30 is frame 15.
TEST_F(AcclaimTest, AmcHeaderRangeStartsAtTheRoundedFrame)
{
    ASSERT_TRUE(Read<QelAsfReader>(Put(kLegAsf, "leg.asf"), scene)) << status.GetErrorString();
    ASSERT_TRUE(Read<QelAmcReader>(Put(kWalkAmc, "walk.amc"), scene)) << status.GetErrorString();
    Find(scene, "root")->SetObjectFlag8(true);
    const std::string asfPath = folder + "/out.asf";
    const std::string amcPath = folder + "/out.amc";
    {
        QelAsfWriter writer(manager, 0, &status);
        writer.SetIOSettings(settings);
        ASSERT_TRUE(writer.CreateOutputFile(asfPath.c_str()));
        ASSERT_TRUE(writer.Write(scene)) << status.GetErrorString();
        ASSERT_TRUE(writer.CloseOutputFile());
    }
    QelAmcWriter writer(manager, 0, &status);
    writer.SetIOSettings(settings);
    ASSERT_TRUE(writer.CreateOutputFile(amcPath.c_str()));
    ASSERT_TRUE(writer.GetWriteOptions());
    settings->SetBoolProp("Export|AdvOptGrp|FileFormat|Acclaim_AMC|MotionFrameRange", true);
    QelTime start;
    start.SetSeconds(0.5);
    settings->SetTimeProp(QelMotionOptions::kExportStart, start);
    settings->SetIntProp(QelMotionOptions::kExportFrameCount, 3);
    settings->SetDoubleProp(QelMotionOptions::kExportFrameRate, 30.0);
    settings->SetMotionFrameRate(settings->GetExportMotionSettings(), 0, 30.0);
    ASSERT_TRUE(writer.Write(scene)) << status.GetErrorString();
    ASSERT_TRUE(writer.CloseOutputFile());
    std::FILE* file = std::fopen(amcPath.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    char text[256] = {};
    std::fread(text, 1, sizeof text - 1, file);
    std::fclose(file);
    EXPECT_EQ(std::string(text).rfind(":SAMPLES-PER-SECOND 30\n:FRAME-RANGE 15-17\n:FULLY-SPECIFIED\n:DEGREES\n1\n", 0), 0u)
        << text;
}

// The exporter destroys its writer without closing it; the written skeleton must still be kept.
TEST_F(AcclaimTest, TheExporterKeepsTheWrittenSkeleton)
{
    ASSERT_TRUE(Read<QelAsfReader>(Put(kLegAsf, "leg.asf"), scene)) << status.GetErrorString();
    Find(scene, "root")->SetObjectFlag8(true);
    const std::string path = folder + "/exported.asf";
    QelExporter* exporter = QelExporter::Create(manager, "");
    ASSERT_TRUE(exporter->Initialize(path.c_str()));
    EXPECT_TRUE(exporter->Export(scene)) << exporter->GetStatus().GetErrorString();
    exporter->Destroy();
    QelScene* back = QelScene::Create(manager, "Back");
    ASSERT_TRUE(Read<QelAsfReader>(path, back)) << status.GetErrorString();
    EXPECT_NE(Find(back, "ltibia"), nullptr);
}

TEST_F(AcclaimTest, ExportRefusesABoneNamedRoot)
{
    QelNode* top = QelNode::Create(manager, "Hips");
    top->SetNodeAttribute(QelSkeleton::Create(manager, ""));
    top->SetObjectFlag8(true);
    scene->GetRootNode()->AddChild(top);
    QelNode* inner = QelNode::Create(manager, "root");
    inner->SetNodeAttribute(QelSkeleton::Create(manager, ""));
    top->AddChild(inner);
    QelAsfWriter writer(manager, 0, &status);
    writer.SetIOSettings(settings);
    ASSERT_TRUE(writer.CreateOutputFile((folder + "/bad.asf").c_str()));
    EXPECT_FALSE(writer.Write(scene));
    EXPECT_STREQ(status.GetErrorString(), "Model name \"root\" is only allowed for the ASF root node");
    // The AMC writer needs the skeleton of an ASF export first.
    QelAmcWriter amc(manager, 0, &status);
    amc.SetIOSettings(settings);
    ASSERT_TRUE(amc.CreateOutputFile((folder + "/bad.amc").c_str()));
    EXPECT_FALSE(amc.Write(scene));
    EXPECT_STREQ(status.GetErrorString(), "Unknown error");
}

} // namespace

namespace {

using AcclaimMatrix = std::array<std::array<double, 3>, 3>;

AcclaimMatrix AcclaimMultiply(const AcclaimMatrix& a, const AcclaimMatrix& b)
{
    AcclaimMatrix c{};
    for (size_t i = 0; i < 3; ++i)
        for (size_t j = 0; j < 3; ++j)
            for (size_t k = 0; k < 3; ++k) c[i][j] += a[i][k] * b[k][j];
    return c;
}

// A right-handed turn of degrees about one axis (column vectors).
AcclaimMatrix AcclaimTurn(int axis, double degrees)
{
    const double a = degrees * 3.14159265358979323846 / 180.0;
    AcclaimMatrix r{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    const size_t p = size_t(axis + 1) % 3, q = size_t(axis + 2) % 3;
    r[p][p] = std::cos(a);
    r[p][q] = -std::sin(a);
    r[q][p] = std::sin(a);
    r[q][q] = std::cos(a);
    return r;
}

struct AcclaimFormBone {
    const char* name;
    int parent; // index of the parent bone, -1 for the root
    double direction[3];
    double length;
    double axis[3];            // x, y, z angles of the bone's axes, in XYZ order
    std::vector<std::string> dofs; // "rx", "ry", "rz"
    std::vector<std::vector<double>> frames; // per frame the DOF values, empty: the line is left out
};

struct AcclaimForm {
    const char* label;
    std::string units;   // the ":units" section's lines
    double lengthUnit;
    double angleFactor;  // degrees per file unit in the AMC
    std::vector<std::string> rootOrder;
    std::vector<std::vector<double>> rootFrames; // tx ty tz and the rotations in rootOrder
    std::vector<AcclaimFormBone> bones;
    std::string amcHeader;
    const char* lineEnd = "\n";
};

std::string AcclaimFormAsf(const AcclaimForm& form)
{
    std::string text = ":version 1.10\n:name form\n:units\n" + form.units +
                       ":documentation\n  made by a tool\n:root\n  order";
    for (const std::string& dof : form.rootOrder) text += " " + dof;
    text += "\n  axis XYZ\n  position 0 0 0\n  orientation 0 0 0\n:bonedata\n";
    char line[256];
    for (size_t b = 0; b < form.bones.size(); ++b) {
        const AcclaimFormBone& bone = form.bones[b];
        std::snprintf(line, sizeof line, "  begin\n    id %d\n    name %s\n    direction %.10g %.10g %.10g\n    length %.10g\n"
                      "    axis %.10g %.10g %.10g XYZ\n", int(b + 1), bone.name, bone.direction[0], bone.direction[1],
                      bone.direction[2], bone.length, bone.axis[0], bone.axis[1], bone.axis[2]);
        text += line;
        if (!bone.dofs.empty()) {
            text += "    dof";
            for (const std::string& dof : bone.dofs) text += " " + dof;
            text += "\n    limits";
            for (size_t d = 0; d < bone.dofs.size(); ++d) text += d ? "           (-180.0 180.0)\n" : " (-inf inf)\n";
        }
        text += "  end\n";
    }
    text += ":hierarchy\n  begin\n";
    for (int p = -1; p < int(form.bones.size()); ++p) {
        std::string children;
        for (const AcclaimFormBone& bone : form.bones)
            if (bone.parent == p) children += std::string(" ") + bone.name;
        if (!children.empty()) text += std::string("    ") + (p < 0 ? "root" : form.bones[size_t(p)].name) + children + "\n";
    }
    text += "  end\n";
    std::string out;
    for (char c : text) out += c == '\n' ? std::string(form.lineEnd) : std::string(1, c);
    return out;
}

std::string AcclaimFormAmc(const AcclaimForm& form)
{
    std::string text = form.amcHeader;
    char number[40];
    for (size_t f = 0; f < form.rootFrames.size(); ++f) {
        text += std::to_string(f + 1) + form.lineEnd + "root";
        for (double v : form.rootFrames[f]) {
            std::snprintf(number, sizeof number, " %.10g", v);
            text += number;
        }
        text += form.lineEnd;
        for (const AcclaimFormBone& bone : form.bones) {
            if (bone.dofs.empty() || bone.frames[f].empty()) continue;
            text += bone.name;
            for (double v : bone.frames[f]) {
                std::snprintf(number, sizeof number, " %.10g", v);
                text += number;
            }
            text += form.lineEnd;
        }
    }
    return text;
}

// The turn of a DOF list's values: the DOFs turn in the order they are listed (the first one
// first).
AcclaimMatrix AcclaimDofTurn(const std::vector<std::string>& dofs, const std::vector<double>& values, double factor)
{
    AcclaimMatrix m{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    for (size_t d = 0; d < dofs.size(); ++d)
        if (std::tolower(dofs[d][0]) == 'r')
            m = AcclaimMultiply(AcclaimTurn(std::tolower(dofs[d][1]) - 'x', values[d] * factor), m);
    return m;
}

// Where each bone starts (its node) and where each leaf ends on each frame, by the format's rule:
// the root moves by its translation and turns by its DOFs; a bone's DOFs turn it about its own
// axes (C M C^-1 in the skeleton's frame) after everything its parents turned, and it reaches
// from its parent's end along its direction times its length.
std::map<std::string, std::vector<std::array<double, 3>>> AcclaimFormPlaces(const AcclaimForm& form)
{
    std::map<std::string, std::vector<std::array<double, 3>>> places;
    const double scale = 2.54 / form.lengthUnit;
    for (size_t f = 0; f < form.rootFrames.size(); ++f) {
        const std::vector<double>& root = form.rootFrames[f];
        std::array<double, 3> rootPosition{};
        for (size_t d = 0; d < form.rootOrder.size(); ++d)
            if (std::tolower(form.rootOrder[d][0]) == 't')
                rootPosition[size_t(std::tolower(form.rootOrder[d][1]) - 'x')] = root[d] * scale;
        places["root"].push_back(rootPosition);
        std::vector<AcclaimMatrix> turned(form.bones.size());
        std::vector<std::array<double, 3>> ends(form.bones.size());
        const AcclaimMatrix rootTurn = AcclaimDofTurn(form.rootOrder, root, form.angleFactor);
        for (size_t b = 0; b < form.bones.size(); ++b) {
            const AcclaimFormBone& bone = form.bones[b];
            const AcclaimMatrix parentTurn = bone.parent < 0 ? rootTurn : turned[size_t(bone.parent)];
            const std::array<double, 3> start = bone.parent < 0 ? rootPosition : ends[size_t(bone.parent)];
            const AcclaimMatrix axes = AcclaimMultiply(
                AcclaimMultiply(AcclaimTurn(2, bone.axis[2]), AcclaimTurn(1, bone.axis[1])), AcclaimTurn(0, bone.axis[0]));
            AcclaimMatrix inverse{};
            for (size_t i = 0; i < 3; ++i)
                for (size_t j = 0; j < 3; ++j) inverse[i][j] = axes[j][i];
            const std::vector<double> values =
                bone.frames[f].empty() ? std::vector<double>(bone.dofs.size(), 0.0) : bone.frames[f];
            const AcclaimMatrix own = AcclaimMultiply(axes, AcclaimDofTurn(bone.dofs, values, form.angleFactor));
            turned[b] = AcclaimMultiply(parentTurn, AcclaimMultiply(own, inverse));
            double norm = 0;
            for (double d : bone.direction) norm += d * d;
            norm = std::sqrt(norm);
            for (size_t i = 0; i < 3; ++i) {
                ends[b][i] = start[i];
                for (size_t j = 0; j < 3; ++j)
                    ends[b][i] += turned[b][i][j] * bone.direction[j] / norm * bone.length * scale;
            }
            if (!bone.dofs.empty()) places[bone.name].push_back(start);
            bool leaf = true;
            for (const AcclaimFormBone& other : form.bones) leaf = leaf && other.parent != int(b);
            if (leaf) places[std::string(bone.name) + "_End"].push_back(ends[b]);
        }
    }
    return places;
}

std::vector<AcclaimForm> AcclaimForms()
{
    const double degree = 3.14159265358979323846 / 180.0;
    const std::vector<AcclaimFormBone> leg = {
        {"lhipjoint", -1, {1, -0.5, 0.2}, 2.0, {0, 0, 0}, {}, {{}, {}, {}}},
        {"lfemur", 0, {0.34, -0.94, 0}, 7.0, {0, 0, 20}, {"rx", "ry", "rz"},
         {{-30, 10, 15}, {20, -25, 5}, {45, 5, -35}}},
        {"ltibia", 1, {0.34, -0.94, 0}, 7.5, {0, 0, 20}, {"rx"}, {{10}, {60}, {95}}},
        {"rfemur", 0, {-0.3, -0.9, 0.1}, 6.0, {10, -15, 30}, {"rz", "rx", "ry"},
         {{5, -20, 40}, {-35, 15, -10}, {60, 30, 25}}},
        {"rfoot", 3, {0, -0.2, 1}, 2.5, {-90, 8, 0}, {"ry", "rz"}, {{12, -8}, {-20, 30}, {5, 45}}},
    };
    const std::vector<std::string> rootOrder = {"TX", "TY", "TZ", "RX", "RY", "RZ"};
    const std::vector<std::vector<double>> rootFrames = {
        {1, 17, -3, 10, -20, 30}, {2, 16.5, -2, -15, 45, 5}, {4, 17.2, 0, 80, 10, -60}};
    std::vector<AcclaimForm> forms;
    const std::string units = "  mass 1.0\n  length 0.45\n  angle deg\n";
    forms.push_back({"a mocap library's form", units, 0.45, 1.0, rootOrder, rootFrames, leg,
                     ":FULLY-SPECIFIED\n:DEGREES\n"});
    forms.push_back({"units in another order, keywords in lower case, CRLF", "  angle deg\n  length 1.0\n  mass 2\n", 1.0, 1.0,
                     rootOrder, rootFrames, leg, ":fully-specified\r\n:degrees\r\n:samples-per-second 120\r\n", "\r\n"});
    forms.push_back({"a root turning in ZYX order", units, 0.45, 1.0, {"TX", "TY", "TZ", "RZ", "RY", "RX"}, rootFrames, leg,
                     ":FULLY-SPECIFIED\n:DEGREES\n"});
    // Angles in radians in the motion; the bones' axes stay in degrees.
    AcclaimForm radians{"angles in radians", "  mass 1.0\n  length 0.45\n  angle rad\n", 0.45, 1.0 / degree, rootOrder,
                        rootFrames, leg, ":FULLY-SPECIFIED\n"};
    for (auto& frame : radians.rootFrames)
        for (size_t d = 3; d < 6; ++d) frame[d] *= degree;
    for (AcclaimFormBone& bone : radians.bones)
        for (auto& frame : bone.frames)
            for (double& v : frame) v *= degree;
    forms.push_back(radians);
    // A frame that leaves a bone out: the bone is placed on the frames that name it.
    AcclaimForm missing{"a frame without a bone's line", units, 0.45, 1.0, rootOrder, rootFrames, leg,
                        ":FULLY-SPECIFIED\n:DEGREES\n"};
    forms.push_back(missing);
    forms.back().bones[4].frames[1].clear();
    return forms;
}

// Skeletons and motions as other programs write them: every bone starts, and every leaf ends,
// where the format's rule puts it on every frame, also after both writers' defaults and back.
TEST_F(AcclaimTest, ToolFormsPlaceEveryBoneByTheFormatsRule)
{
    for (const AcclaimForm& form : AcclaimForms()) {
        SCOPED_TRACE(form.label);
        RenewMotionManager(manager, scene, settings);
        QelScene* read = QelScene::Create(manager, "Read");
        const std::string asf = AcclaimFormAsf(form);
        const std::string amc = AcclaimFormAmc(form);
        ASSERT_TRUE(Read<QelAsfReader>(Put(asf, "form.asf"), read)) << status.GetErrorString() << "\n" << asf;
        ASSERT_TRUE(Read<QelAmcReader>(Put(amc, "form.amc"), read)) << status.GetErrorString() << "\n" << amc;
        const int frames = int(form.rootFrames.size());
        EXPECT_EQ(settings->GetIntProp(QelMotionOptions::kImportFrameCount, 0), frames);
        const QelTime period = settings->GetMotionFramePeriod(settings->GetImportMotionSettings());
        const auto places = AcclaimFormPlaces(form);
        auto expectPlaces = [&](QelScene* in, const char* side) {
            SCOPED_TRACE(side);
            for (const auto& [name, positions] : places) {
                QelNode* node = Find(in, name.c_str());
                ASSERT_NE(node, nullptr) << name;
                for (int f = 0; f < frames; ++f) {
                    // A bone left out of a frame is only checked on the frames that name it.
                    bool named = true;
                    for (const AcclaimFormBone& bone : form.bones)
                        if (bone.frames[size_t(f)].empty() && !bone.dofs.empty() && name.rfind(bone.name, 0) == 0 &&
                            name != bone.name)
                            named = false;
                    if (!named) continue;
                    const QelVector4 got = node->EvaluateGlobalTransform(QelTime(period.Get() * f)).GetTranslation();
                    EXPECT_NEAR(got.x, positions[size_t(f)][0], 1e-3) << name << " frame " << f;
                    EXPECT_NEAR(got.y, positions[size_t(f)][1], 1e-3) << name << " frame " << f;
                    EXPECT_NEAR(got.z, positions[size_t(f)][2], 1e-3) << name << " frame " << f;
                }
            }
        };
        expectPlaces(read, "read");

        QelScene* back = WrittenAndReadBack(read);
        ASSERT_NE(back, nullptr) << status.GetErrorString();
        EXPECT_EQ(settings->GetIntProp(QelMotionOptions::kImportFrameCount, 0), frames);
        expectPlaces(back, "written and read back");
    }
}

} // namespace
