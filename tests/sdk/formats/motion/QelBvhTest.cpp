#include "tests/sdk/formats/motion/MotionKeyDigest.h"
#include "sdk/animation/QelAnimCurve.h"
#include "sdk/animation/QelAnimStack.h"
#include "sdk/core/QelAffineMatrix.h"
#include "sdk/formats/motion/QelBvhReader.h"
#include "sdk/formats/motion/QelBvhWriter.h"
#include "sdk/formats/motion/QelMotionOptions.h"
#include "sdk/io/QelIOSettings.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelStatus.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"
#include "sdk/scene/QelSkeleton.h"

#include "platform/PlatformFileSystem.h"
#include "MotionTestManager.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// A file as other programs write them: CRLF, tabs, a blank line and channel orders of their own.
constexpr const char* kWalk =
    "HIERARCHY\r\n"
    "ROOT Hips\r\n"
    "{\r\n"
    "\tOFFSET 0 0 0\r\n"
    "\tCHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation Yrotation\r\n"
    "\tJOINT Chest\r\n"
    "\t{\r\n"
    "\t\tOFFSET 0 10 0\r\n"
    "\r\n"
    "\t\tCHANNELS 3 Xrotation Yrotation Zrotation\r\n"
    "\t\tEnd Site\r\n"
    "\t\t{\r\n"
    "\t\t\tOFFSET 0 5 0\r\n"
    "\t\t}\r\n"
    "\t}\r\n"
    "}\r\n"
    "MOTION\r\n"
    "Frames:\t3\r\n"
    "Frame Time:\t0.0333333\r\n"
    "1 2 3 0 0 0 10 0 0\r\n"
    "4 5 6 0 0 0 20 0 0\r\n"
    "7 8 9 0 90 0 30 0 0\r\n";

class BvhTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RenewMotionManager(manager, scene, settings);
        ASSERT_TRUE(Platform::CreateTemporaryFolder(nullptr, "qelbvhtest.", folder));
    }
    void TearDown() override
    {
        manager->Destroy();
        Platform::RemoveFolderTree(folder.c_str());
    }

    std::string Put(const std::string& bytes, const char* name = "walk.bvh")
    {
        const std::string path = folder + "/" + name;
        std::FILE* file = std::fopen(path.c_str(), "wb");
        EXPECT_NE(file, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
        return path;
    }
    bool Read(const std::string& path, bool scan = true)
    {
        QelBvhReader reader(manager, 0, &status);
        reader.SetIOSettings(settings);
        if (!reader.OpenFile(path.c_str())) return false;
        if (scan && !reader.GetReadOptions(false)) return false;
        return reader.Read(scene);
    }
    QelNode* Find(const char* name) const { return scene->GetRootNode()->FindChild(name, true); }
    QelAnimCurve* Curve(const char* node, bool rotation, const char* axis) const
    {
        QelNode* n = Find(node);
        QelAnimStack* stack = scene->GetCurrentAnimationStack();
        if (!n || !stack) return nullptr;
        QelProperty& property = rotation ? n->LclRotation : n->LclTranslation;
        return property.GetCurve(stack->GetLayer(0), rotation ? "Lcl Rotation" : "Lcl Translation", axis, false);
    }

    QelManager* manager = nullptr;
    QelScene* scene = nullptr;
    QelIOSettings* settings = nullptr;
    QelStatus status;
    std::string folder;
};

TEST_F(BvhTest, JointsChannelsKeysAndPeriod)
{
    ASSERT_TRUE(Read(Put(kWalk))) << status.GetErrorString();
    EXPECT_EQ(settings->GetIntProp(QelMotionOptions::kImportFrameCount, -1), 3);
    EXPECT_NEAR(settings->GetDoubleProp(QelMotionOptions::kImportFrameRate, 0), 30.0, 1e-9);
    QelNode* reference = Find("BVH:reference");
    ASSERT_NE(reference, nullptr);
    QelNode* hips = Find("Hips");
    ASSERT_NE(hips, nullptr);
    EXPECT_EQ(hips->GetParent(), reference);
    QelNode* chest = Find("Chest");
    ASSERT_NE(chest, nullptr);
    EXPECT_EQ(chest->GetParent(), hips);
    ASSERT_NE(Find("Chest_End"), nullptr);
    ASSERT_NE(chest->GetSkeleton(), nullptr);
    EXPECT_EQ(chest->GetSkeleton()->GetSkeletonType(), kQelSkeletonLimbNode);

    QelAnimCurve* x = Curve("Hips", false, "X");
    ASSERT_NE(x, nullptr);
    ASSERT_EQ(x->KeyGetCount(), 3);
    EXPECT_FLOAT_EQ(x->KeyGetValue(2), 7.0f);
    EXPECT_NEAR(x->KeyGetTime(1).GetSeconds(), 1.0 / 30.0, 1e-9);
    // The chest has rotations only: its translation keeps the offset and gets no keys.
    EXPECT_EQ(Curve("Chest", false, "Y") ? Curve("Chest", false, "Y")->KeyGetCount() : 0, 0);
    QelAnimCurve* chestX = Curve("Chest", true, "X");
    ASSERT_NE(chestX, nullptr);
    ASSERT_EQ(chestX->KeyGetCount(), 3);
    EXPECT_NEAR(chestX->KeyGetValue(0), 10.0, 1e-4);
    EXPECT_NEAR(chestX->KeyGetValue(2), 30.0, 1e-4);
    QelAnimCurve* hipsX = Curve("Hips", true, "X");
    ASSERT_NE(hipsX, nullptr);
    EXPECT_NEAR(hipsX->KeyGetValue(2), 90.0, 1e-3);
    EXPECT_EQ(scene->ActiveAnimStackName.Get<QelString>(), QelString("walk"));
}

TEST_F(BvhTest, ReadWithoutOptionScanReadsEveryFrame)
{
    settings->SetBoolProp(QelMotionOptions::kBvhReferenceNode, false);
    ASSERT_TRUE(Read(Put(kWalk), false)) << status.GetErrorString();
    ASSERT_NE(Curve("Hips", false, "Z"), nullptr);
    EXPECT_EQ(Curve("Hips", false, "Z")->KeyGetCount(), 3);
}

TEST_F(BvhTest, AJointHeldStillKeepsItsPose)
{
    const char* text = "HIERARCHY\nROOT r\n{\nOFFSET 0 0 0\nCHANNELS 6 Xposition Yposition Zposition Xrotation "
                       "Yrotation Zrotation\nEnd Site\n{\nOFFSET 0 1 0\n}\n}\nMOTION\nFrames: 3\nFrame Time: 0.1\n"
                       "5 6 7 10 0 0\n5 6 7 10 0 0\n5 6 7 10 0 0\n";
    ASSERT_TRUE(Read(Put(text))) << status.GetErrorString();
    QelNode* root = Find("r");
    ASSERT_NE(root, nullptr);
    EXPECT_NEAR(root->LclTranslation.Get<QelDouble3>()[1], 6.0, 1e-6);
    EXPECT_NEAR(root->LclRotation.Get<QelDouble3>()[0], 10.0, 1e-4);
}

// Every channel order of three rotations, one of two, one with a repeated axis and a root whose
// position channels sit between its rotations: each frame's keyed rotation is the turn that the
// product of the channels' own rotation matrices makes (as matrices, since continuity and
// unrolling may pick another Euler triple for the same turn).
TEST_F(BvhTest, KeyedRotationsAreTheProductOfTheChannelMatrices)
{
    const char* orders[] = {"6 Zrotation Xposition Yrotation Yposition Xrotation Zposition",
                            "3 Xrotation Yrotation Zrotation",
                            "3 Xrotation Zrotation Yrotation",
                            "3 Yrotation Xrotation Zrotation",
                            "3 Yrotation Zrotation Xrotation",
                            "3 Zrotation Xrotation Yrotation",
                            "3 Zrotation Yrotation Xrotation",
                            "2 Yrotation Xrotation",
                            "3 Xrotation Yrotation Xrotation"};
    constexpr int kOrders = int(sizeof orders / sizeof orders[0]);
    constexpr int kFrames = 40;
    std::string text = "HIERARCHY\n";
    int channels[kOrders][6];
    int counts[kOrders];
    for (int j = 0; j < kOrders; ++j) {
        text += std::string(j ? "JOINT J" : "ROOT J") + std::to_string(j) + "\n{\nOFFSET 0 1 0\nCHANNELS " +
                orders[j] + "\n";
        counts[j] = orders[j][0] - '0';
        const char* word = orders[j] + 2;
        for (int c = 0; c < counts[j]; ++c, word += 10) channels[j][c] = word[1] == 'r' ? word[0] - 'X' : -1;
    }
    text += "End Site\n{\nOFFSET 0 1 0\n}\n";
    for (int j = 0; j < kOrders; ++j) text += "}\n";
    text += "MOTION\nFrames: " + std::to_string(kFrames) + "\nFrame Time: 0.04\n";
    // Angles from a fixed sequence over more than a turn each way, so no run of keys is flat.
    uint32_t seed = 12345u;
    std::vector<double> values;
    char number[32];
    for (int f = 0; f < kFrames; ++f) {
        for (int j = 0; j < kOrders; ++j)
            for (int c = 0; c < counts[j]; ++c) {
                seed = seed * 1664525u + 1013904223u;
                values.push_back(double(seed >> 8) / double(1u << 24) * 500.0 - 250.0);
                std::snprintf(number, sizeof number, "%.6f ", values.back());
                text += number;
            }
        text += "\n";
    }
    ASSERT_TRUE(Read(Put(text))) << status.GetErrorString();

    QelAnimCurve* timeline = Curve("J1", true, "X");
    ASSERT_NE(timeline, nullptr);
    ASSERT_EQ(timeline->KeyGetCount(), kFrames);
    size_t next = 0;
    for (int f = 0; f < kFrames; ++f) {
        for (int j = 0; j < kOrders; ++j) {
            SCOPED_TRACE(testing::Message() << "frame " << f << ", " << orders[j]);
            QelAffineMatrix expected;
            for (int c = 0; c < counts[j]; ++c, ++next) {
                if (channels[j][c] < 0) continue;
                double euler[3] = {0.0, 0.0, 0.0};
                euler[channels[j][c]] = values[next];
                QelAffineMatrix channel;
                channel.SetRotation(QelVector4(euler[0], euler[1], euler[2], 0.0));
                expected = expected * channel;
            }
            const std::string name = "J" + std::to_string(j);
            double keyed[3];
            for (int axis = 0; axis < 3; ++axis) {
                QelAnimCurve* curve = Curve(name.c_str(), true, std::string(1, char('X' + axis)).c_str());
                ASSERT_NE(curve, nullptr);
                // The reducer may thin a curve that stays still (the third axis of two channels).
                keyed[axis] = curve->Evaluate(timeline->KeyGetTime(f));
            }
            QelAffineMatrix got;
            got.SetRotation(QelVector4(keyed[0], keyed[1], keyed[2], 0.0));
            for (int i = 0; i < 11; ++i)
                if (i % 4 != 3) EXPECT_NEAR(got.data[i], expected.data[i], 2e-5) << "entry " << i;
        }
    }
}

TEST_F(BvhTest, FrameTimesGiveRates)
{
    const struct {
        const char* frameTime;
        double rate;
    } cases[] = {{"0.0333333", 30}, {"0.04", 25}, {"0.008333", 120}};
    for (const auto& c : cases) {
        const std::string text = std::string("HIERARCHY\nROOT a\n{\nOFFSET 0 0 0\nCHANNELS 0\n}\nMOTION\nFrames: 0\n") +
                                 "Frame Time: " + c.frameTime + "\n";
        QelBvhReader reader(manager, 0, &status);
        reader.SetIOSettings(settings);
        ASSERT_TRUE(reader.OpenFile(Put(text).c_str()));
        ASSERT_TRUE(reader.GetReadOptions(false)) << c.frameTime;
        EXPECT_NEAR(settings->GetDoubleProp(QelMotionOptions::kImportFrameRate, 0), c.rate, 1e-9) << c.frameTime;
    }
}

TEST_F(BvhTest, HostileFilesFailWithAStatus)
{
    std::string deep = "HIERARCHY\nROOT r\n{\nOFFSET 0 0 0\nCHANNELS 0\n";
    for (int i = 0; i < 400; ++i) deep += "JOINT j\n{\nOFFSET 0 0 0\nCHANNELS 0\n";
    const std::string header = "HIERARCHY\nROOT r\n{\nOFFSET 0 0 0\n";
    const std::string cases[] = {
        header + "CHANNELS 7 Xposition Yposition Zposition Xrotation Yrotation Zrotation Xrotation\n}\nMOTION\n"
                 "Frames: 1\nFrame Time: 0.1\n1 2 3 4 5 6 7\n",
        header + "CHANNELS -1\n}\nMOTION\nFrames: 1\nFrame Time: 0.1\n\n",
        deep,
        header + "CHANNELS 1 Xposition\n}\nMOTION\nFrames: 2000000000\nFrame Time: 0.1\n1\n2\n",
        header + "CHANNELS 2 Xposition Wrotation\n}\nMOTION\nFrames: 1\nFrame Time: 0.1\n1 2\n",
        header + "CHANNELS 0\nJOINT a\n{\nOFFSET 0 0 0\nCHANNELS 0\n}\nJOINT a\n{\nOFFSET 0 0 0\nCHANNELS 0\n}\n}\n"
                 "MOTION\nFrames: 0\nFrame Time: 0.1\n",
        "ROOT r\n{\n}\n",
        // A second skeleton after the first one's hierarchy: only a "HIERARCHY" or "MOTION" may follow.
        header + "CHANNELS 0\n}\nROOT s\n{\nOFFSET 0 0 0\nCHANNELS 0\n}\nMOTION\nFrames: 0\nFrame Time: 0.1\n",
        "",
        header + "CHANNELS 3 Xposition Yposition Zposition\n}\nMOTION\nFrames: 2\nFrame Time: 0.1\n1 2 3\n4 5\n",
    };
    int index = 0;
    for (const std::string& text : cases) {
        status.Clear();
        // Each file in a scene of its own, so that the nodes found below are the last file's.
        scene = QelScene::Create(manager, "File");
        EXPECT_FALSE(Read(Put(text), false)) << index;
        EXPECT_EQ(status.GetCode(), 1) << index;
        ++index;
    }
    // The short last file keeps the keys of its complete frames, and none unset after them.
    QelAnimCurve* x = Curve("r", false, "X");
    ASSERT_NE(x, nullptr);
    EXPECT_LE(x->KeyGetCount(), 1);
    EXPECT_EQ(Find("r")->LclTranslation.Get<QelDouble3>()[0], 1.0);
}

TEST_F(BvhTest, WriteThenReadGivesTheSameJointsAndKeys)
{
    // A scene of a root, a joint and its end, animated over three frames.
    QelScene* source = QelScene::Create(manager, "Source");
    source->CreateAnimStack("Take");
    QelAnimStack* stack = source->FindAnimStack("Take");
    source->ActiveAnimStackName.Set(QelString("Take"));
    QelAnimLayer* layer = stack->GetLayer(0);
    QelNode* nodes[3];
    const char* names[3] = {"Root", "Arm", "Arm_End"};
    for (int i = 0; i < 3; ++i) {
        nodes[i] = QelNode::Create(manager, names[i]);
        QelSkeleton* skeleton = QelSkeleton::Create(manager, "");
        skeleton->SetSkeletonType(kQelSkeletonLimbNode);
        nodes[i]->SetNodeAttribute(skeleton);
        (i == 0 ? source->GetRootNode() : nodes[i - 1])->AddChild(nodes[i]);
    }
    // The writer looks for the node marked as the skeleton's root.
    nodes[0]->SetObjectFlag8(true);
    nodes[1]->LclTranslation.Set(QelDouble3(0, 12, 0));
    nodes[2]->LclTranslation.Set(QelDouble3(0, 4, 0));
    const float rootX[3] = {1, 2, 3};
    const float armZ[3] = {10, 20, 35};
    for (int f = 0; f < 3; ++f) {
        QelTime time;
        time.SetSeconds(f / 30.0);
        QelAnimCurve* tx = nodes[0]->LclTranslation.GetCurve(layer, "Lcl Translation", "X", true);
        tx->KeySetInterpolation(tx->KeyAdd(time, QelAnimCurveKey(time, rootX[f])), 2);
        QelAnimCurve* rz = nodes[1]->LclRotation.GetCurve(layer, "Lcl Rotation", "Z", true);
        rz->KeySetInterpolation(rz->KeyAdd(time, QelAnimCurveKey(time, armZ[f])), 2);
    }

    const std::string path = folder + "/out.bvh";
    {
        QelBvhWriter writer(manager, 0, &status);
        writer.SetIOSettings(settings);
        ASSERT_TRUE(writer.CreateOutputFile(path.c_str()));
        ASSERT_TRUE(writer.GetWriteOptions());
        settings->SetBoolProp(QelMotionOptions::kBvhTranslation, true);
        settings->SetIntProp(QelMotionOptions::kExportFrameCount, 3);
        settings->SetDoubleProp("Export|AdvOptGrp|FileFormat|Motion_Base|MotionFrameRate", 30.0);
        settings->SetMotionFrameRate(settings->GetExportMotionSettings(), 0, 30.0);
        ASSERT_TRUE(writer.Write(source)) << status.GetErrorString();
        ASSERT_TRUE(writer.CloseOutputFile());
    }
    ASSERT_TRUE(Read(path)) << status.GetErrorString();
    ASSERT_NE(Find("Arm"), nullptr);
    ASSERT_NE(Find("Arm_End"), nullptr);
    EXPECT_EQ(Find("Arm")->LclTranslation.Get<QelDouble3>()[1], 12.0);
    QelAnimCurve* x = Curve("Root", false, "X");
    QelAnimCurve* z = Curve("Arm", true, "Z");
    ASSERT_NE(x, nullptr);
    ASSERT_NE(z, nullptr);
    ASSERT_EQ(x->KeyGetCount(), 3);
    ASSERT_EQ(z->KeyGetCount(), 3);
    for (int f = 0; f < 3; ++f) {
        EXPECT_NEAR(x->KeyGetValue(f), rootX[f], 1e-4) << f;
        EXPECT_NEAR(z->KeyGetValue(f), armZ[f], 1e-3) << f;
    }
}

TEST_F(BvhTest, NamesWithBlanksAreRefused)
{
    QelScene* source = QelScene::Create(manager, "Source");
    QelNode* root = QelNode::Create(manager, "Root");
    QelSkeleton* skeleton = QelSkeleton::Create(manager, "");
    skeleton->SetSkeletonType(kQelSkeletonLimbNode);
    root->SetNodeAttribute(skeleton);
    source->GetRootNode()->AddChild(root);
    root->SetObjectFlag8(true);
    QelNode* bad = QelNode::Create(manager, "left arm");
    bad->SetNodeAttribute(QelSkeleton::Create(manager, ""));
    root->AddChild(bad);
    const std::string path = Put("keep", "kept.bvh");
    QelBvhWriter writer(manager, 0, &status);
    writer.SetIOSettings(settings);
    ASSERT_TRUE(writer.CreateOutputFile(path.c_str()));
    EXPECT_FALSE(writer.Write(source));
    EXPECT_STREQ(status.GetErrorString(), "Spaces are not allowed in BVH node names:\n    left arm");
    writer.CloseOutputFile();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    char text[8] = {};
    std::fread(text, 1, 7, file);
    std::fclose(file);
    EXPECT_STREQ(text, "keep"); // a failed write leaves the old file alone
}

TEST_F(BvhTest, AJointsNameIsTheRestOfItsLine)
{
    const std::string a126(126, 'a');
    const struct {
        std::string head; // the root's lines up to its offset
        std::string name; // empty: the file fails
    } cases[] = {
        {"ROOT \t Bip01  L\tThigh \t\r\n{\n", "Bip01  L\tThigh"},
        {"ROOT Hips\n{\n", "Hips"},
        {"ROOT " + a126 + "aaaa\n{\n", a126 + "a"},
        {"ROOT " + a126 + " b\n{\n", a126},
        {"ROOT\n{\n", ""},
        {"ROOT \t \r\n{\n", ""},
        // The brace opens the joint only on a line of its own.
        {"ROOT Hips {\n", ""},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.head);
        status.Clear();
        scene = QelScene::Create(manager, "File");
        const std::string text = "HIERARCHY\n" + row.head + "OFFSET 0 0 0\nCHANNELS 0\n}\nMOTION\nFrames: 0\nFrame Time: 0.1\n";
        const bool read = Read(Put(text), false);
        EXPECT_EQ(read, !row.name.empty());
        if (!read) {
            EXPECT_EQ(status.GetCode(), 1);
            continue;
        }
        QelNode* reference = scene->GetRootNode()->FindChild("BVH:reference", false);
        ASSERT_NE(reference, nullptr);
        ASSERT_EQ(reference->GetChildCount(), 1);
        EXPECT_EQ(std::string(reference->GetChild(0)->GetName()), row.name);
    }
}


// A long take (frames past several of the reader's key blocks) over mixed channel orders, angles
// that sweep past half a turn, flat stretches and signed zeros: every key of every curve (times,
// values, interpolation, tangents, weights), after continuity, unrolling and reduction, is the
// one the frame-by-frame keying gave. A file cut short keeps the keys of its whole frames. The
// digests were taken from the frame-by-frame read.
std::string BvhLongTake(int frames, int written)
{
    std::string text = "HIERARCHY\nROOT Hips\n{\nOFFSET 0 0 0\nCHANNELS 6 Xposition Yposition Zposition Zrotation "
                       "Xrotation Yrotation\nJOINT Spine\n{\nOFFSET 0 10 0\nCHANNELS 3 Xrotation Yrotation Zrotation\n"
                       "JOINT Head\n{\nOFFSET 0 5 0\nCHANNELS 3 Yrotation Zrotation Xrotation\nEnd Site\n{\nOFFSET 0 2 0\n"
                       "}\n}\n}\nJOINT Leg\n{\nOFFSET 3 -10 0\nCHANNELS 6 Xposition Yposition Zposition Xrotation "
                       "Yrotation Zrotation\nEnd Site\n{\nOFFSET 0 -9 0\n}\n}\n}\nMOTION\nFrames: " +
                       std::to_string(frames) + "\nFrame Time: 0.0333333\n";
    char number[64];
    for (int f = 0; f < written; ++f) {
        const double t = f / 30.0;
        // Flat stretches (the reducer's runs), a sweep past +-180 and a turn through zero with sign.
        const double step = (f / 200) % 2 ? 0.0 : std::floor(t);
        const double values[] = {std::sin(t) * 10.0, 90.0, step, 170.0 * std::sin(t * 0.7), -0.0, 190.0 * std::cos(t * 0.3),
                                 (f % 400) < 150 ? 0.0 : 30.0 * std::sin(t), 200.0 * std::sin(t * 0.2), -0.0,
                                 5.0 * std::cos(t), 179.5 + std::sin(t), -179.5 - std::cos(t), 0.0, -10.0, step * 0.5,
                                 45.0 * std::sin(t * 2.0), 89.9 + 0.2 * std::sin(t), 0.0};
        for (size_t i = 0; i < sizeof values / sizeof values[0]; ++i) {
            std::snprintf(number, sizeof number, i ? " %.4f" : "%.4f", values[i]);
            text += number;
        }
        text += "\n";
    }
    // A cut file ends in the middle of a frame line.
    if (written < frames) text += "1 2 3";
    return text;
}

uint64_t BvhKeyDigest(QelScene* scene, int& keys)
{
    MotionKeyDigest digest;
    keys = 0;
    QelAnimStack* stack = scene->GetCurrentAnimationStack();
    if (!stack) return 0;
    for (const char* name : {"Hips", "Spine", "Head", "Leg"}) {
        QelNode* node = scene->GetRootNode()->FindChild(name, true);
        if (!node) return 0;
        for (int rotation = 0; rotation < 2; ++rotation) {
            QelProperty& property = rotation ? node->LclRotation : node->LclTranslation;
            const QelDouble3 value = property.Get<QelDouble3>();
            digest.Mix(&value, sizeof value);
            for (const char* axis : {"X", "Y", "Z"}) {
                QelAnimCurve* curve = property.GetCurve(stack->GetLayer(0), rotation ? "Lcl Rotation" : "Lcl Translation",
                                                        axis, false);
                const int count = curve ? curve->KeyGetCount() : -1;
                digest.Mix(&count, sizeof count);
                if (curve) digest.MixKeys(curve, true);
                keys += count > 0 ? count : 0;
            }
        }
    }
    return digest.hash;
}

TEST_F(BvhTest, LongTakeKeysAreTheFrameByFrameKeys)
{
    const struct {
        int frames;
        int written;
        bool read;
        int keys;
        uint64_t digest;
    } cases[] = {{2600, 2600, true, 29001, 3797048037952272905ull}, {2600, 1500, false, 16735, 719015938783139289ull}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        manager->Destroy();
        manager = QelManager::Create();
        scene = QelScene::Create(manager, "File");
        settings = QelIOSettings::Create(manager, "IOSRoot");
        manager->FillIOSettings(settings, true);
        EXPECT_EQ(Read(Put(BvhLongTake(c.frames, c.written), "long.bvh")), c.read) << status.GetErrorString();
        int keys = 0;
        const uint64_t digest = BvhKeyDigest(scene, keys);
        EXPECT_EQ(keys, c.keys);
        EXPECT_EQ(digest, c.digest);
    }
}

} // namespace

namespace {

// A skeleton as a table: joints in file order (a parent before its children), each with its
// offset, its channel words and, per frame, its channel values.
struct BvhFormJoint {
    const char* name;
    int parent; // -1: a root
    double offset[3];
    std::vector<std::string> channels;
    std::vector<std::vector<double>> frames;
    bool endSite = false; // an "End Site" block below the joint
    double end[3] = {0, 0, 0};
};

struct BvhForm {
    const char* label;
    std::vector<BvhFormJoint> joints;
    // How the tool lays the file out.
    const char* indent = "\t";
    const char* lineEnd = "\n";
    const char* frameTime = "0.04";
    const char* trailer = "";
    // Numbers as printed; %g of the value when null.
    const char* (*number)(double) = nullptr;
    // The writer's defaults key the rotations of the joints below the root only.
    bool placesAfterWrite = true;
    // Nodes below the reference node after the read: joints and end sites.
    int nodes = 4;
    // The status of a writer that refuses the scene; null when it writes it.
    const char* refusal = nullptr;
};

std::string BvhFormText(const BvhForm& form)
{
    std::string text = std::string("HIERARCHY") + form.lineEnd;
    const int count = int(form.joints.size());
    char line[256];
    // Depth-first: children follow their parent in the table, so one walk writes the nesting.
    std::vector<int> open;
    auto pad = [&](size_t depth) {
        std::string s;
        for (size_t i = 0; i < depth; ++i) s += form.indent;
        return s;
    };
    auto close = [&](int until) {
        while (!open.empty() && open.back() != until) {
            const BvhFormJoint& joint = form.joints[size_t(open.back())];
            open.pop_back();
            if (joint.endSite) {
                std::snprintf(line, sizeof line, "OFFSET %g %g %g", joint.end[0], joint.end[1], joint.end[2]);
                text += pad(open.size() + 1) + "End Site" + form.lineEnd + pad(open.size() + 1) + "{" + form.lineEnd +
                        pad(open.size() + 2) + line + form.lineEnd + pad(open.size() + 1) + "}" + form.lineEnd;
            }
            text += pad(open.size()) + "}" + form.lineEnd;
        }
    };
    for (int j = 0; j < count; ++j) {
        const BvhFormJoint& joint = form.joints[size_t(j)];
        close(joint.parent);
        text += pad(open.size()) + (joint.parent < 0 ? "ROOT " : "JOINT ") + joint.name + form.lineEnd;
        text += pad(open.size()) + "{" + form.lineEnd;
        std::snprintf(line, sizeof line, "OFFSET %g %g %g", joint.offset[0], joint.offset[1], joint.offset[2]);
        text += pad(open.size() + 1) + line + form.lineEnd;
        text += pad(open.size() + 1) + "CHANNELS " + std::to_string(joint.channels.size());
        for (const std::string& word : joint.channels) text += " " + word;
        text += form.lineEnd;
        open.push_back(j);
    }
    close(-1);
    const size_t frames = form.joints[0].frames.size();
    text += std::string("MOTION") + form.lineEnd + "Frames:\t" + std::to_string(frames) + form.lineEnd + "Frame Time:\t" +
            form.frameTime + form.lineEnd;
    for (size_t f = 0; f < frames; ++f) {
        for (const BvhFormJoint& joint : form.joints)
            for (double v : joint.frames[f]) {
                if (form.number) text += form.number(v);
                else {
                    std::snprintf(line, sizeof line, "%g", v);
                    text += line;
                }
                text += " ";
            }
        text += form.lineEnd;
    }
    return text + form.trailer;
}

// Where each joint and end site is on each frame, by the format's own rule: a joint's local
// matrix is its translation (the offset, a position channel replacing its component) times the
// turns of its rotation channels in the order they are listed, each a right-handed turn in degrees
// about its axis (column vectors).
struct BvhPlace {
    std::string node;
    std::vector<std::array<double, 3>> positions;
};

std::vector<BvhPlace> BvhFormPlaces(const BvhForm& form)
{
    const size_t frames = form.joints[0].frames.size();
    const size_t count = form.joints.size();
    std::vector<BvhPlace> places;
    for (const BvhFormJoint& joint : form.joints) {
        places.push_back({joint.name, {}});
        if (joint.endSite) places.push_back({std::string(joint.name) + "_End", {}});
    }
    using Matrix = std::array<std::array<double, 4>, 4>;
    auto multiply = [](const Matrix& a, const Matrix& b) {
        Matrix c{};
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                for (int k = 0; k < 4; ++k) c[i][j] += a[i][k] * b[k][j];
        return c;
    };
    const Matrix identity{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    for (size_t f = 0; f < frames; ++f) {
        std::vector<Matrix> global(count);
        size_t place = 0;
        for (size_t j = 0; j < count; ++j) {
            const BvhFormJoint& joint = form.joints[j];
            Matrix local = identity;
            double t[3] = {joint.offset[0], joint.offset[1], joint.offset[2]};
            Matrix turn = identity;
            for (size_t c = 0; c < joint.channels.size(); ++c) {
                const std::string& word = joint.channels[c];
                const int axis = word[0] - 'X';
                const double v = joint.frames[f][c];
                if (word.find("position") != std::string::npos) {
                    t[axis] = v;
                    continue;
                }
                const double a = v * 3.14159265358979323846 / 180.0, cs = std::cos(a), sn = std::sin(a);
                Matrix r = identity;
                const int p = (axis + 1) % 3, q = (axis + 2) % 3;
                r[p][p] = cs;
                r[p][q] = -sn;
                r[q][p] = sn;
                r[q][q] = cs;
                turn = multiply(turn, r);
            }
            local = turn;
            for (int i = 0; i < 3; ++i) local[size_t(i)][3] = t[i];
            global[j] = joint.parent < 0 ? local : multiply(global[size_t(joint.parent)], local);
            places[place++].positions.push_back({global[j][0][3], global[j][1][3], global[j][2][3]});
            if (joint.endSite) {
                std::array<double, 3> end{};
                for (int i = 0; i < 3; ++i)
                    end[size_t(i)] = global[j][size_t(i)][3] + global[j][size_t(i)][0] * joint.end[0] +
                                     global[j][size_t(i)][1] * joint.end[1] + global[j][size_t(i)][2] * joint.end[2];
                places[place++].positions.push_back(end);
            }
        }
    }
    return places;
}

std::vector<BvhForm> BvhForms()
{
    // Three frames of turns about every axis, away from the poles.
    const std::vector<std::vector<double>> turns = {{30, -20, 45}, {-60, 35, 10}, {120, 15, -75}};
    auto with = [](std::vector<std::vector<double>> rows, std::vector<double> front, std::vector<double> back = {}) {
        for (size_t f = 0; f < rows.size(); ++f) {
            std::vector<double> row;
            for (double v : front) row.push_back(v + double(f));
            row.insert(row.end(), rows[f].begin(), rows[f].end());
            for (double v : back) row.push_back(v - double(f));
            rows[f] = row;
        }
        return rows;
    };
    const std::vector<std::string> xyz = {"Xrotation", "Yrotation", "Zrotation"};
    const std::vector<std::string> zxy = {"Zrotation", "Xrotation", "Yrotation"};
    const std::vector<std::string> yzx = {"Yrotation", "Zrotation", "Xrotation"};
    const std::vector<std::string> positions = {"Xposition", "Yposition", "Zposition"};
    auto plus = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    auto arm = [&](const char* root, std::vector<std::string> rootChannels, std::vector<std::vector<double>> rootFrames,
                   std::vector<std::string> jointChannels, std::vector<std::vector<double>> jointFrames) {
        std::vector<BvhFormJoint> joints(3);
        joints[0] = {root, -1, {0, 0, 0}, rootChannels, rootFrames};
        joints[1] = {"Shoulder", 0, {5, 10, -2}, jointChannels, jointFrames};
        joints[2] = {"Elbow", 1, {0, -12, 1}, zxy, turns};
        joints[1].endSite = false;
        joints[2].endSite = true;
        joints[2].end[0] = 3;
        joints[2].end[1] = -8;
        joints[2].end[2] = 2;
        return joints;
    };
    std::vector<BvhForm> forms;
    forms.push_back({"ZXY on every joint, positions first", arm("Hips", plus(positions, zxy), with(turns, {1, 2, 3}), zxy, turns)});
    forms.push_back({"XYZ and YZX", arm("Hips", plus(positions, xyz), with(turns, {1, 2, 3}), yzx, turns)});
    forms.push_back({"root positions after its rotations", arm("Hips", plus(yzx, positions), with(turns, {}, {4, -5, 6}), xyz, turns)});
    forms.push_back({"six channels on a joint below the root",
                     arm("Hips", plus(positions, zxy), with(turns, {1, 2, 3}), plus(positions, zxy), with(turns, {5, 11, -2}))});
    forms.back().placesAfterWrite = false;
    forms.push_back({"three position channels on a joint",
                     arm("Hips", plus(positions, zxy), with(turns, {1, 2, 3}), positions, {{5, 11, -2}, {6, 12, -1}, {4, 9, 0}})});
    forms.back().placesAfterWrite = false;
    forms.push_back({"rotations between positions",
                     arm("Hips", {"Xposition", "Zrotation", "Yposition", "Xrotation", "Zposition", "Yrotation"},
                         {{1, 30, 2, -20, 3, 45}, {2, -60, 3, 35, 4, 10}, {3, 120, 4, 15, 5, -75}}, xyz, turns)});
    forms.push_back({"names with colons, spaces, CRLF and a long frame time",
                     arm("mixamorig:Hips", plus(positions, zxy), with(turns, {1, 2, 3}), zxy, turns), "    ", "\r\n",
                     "0.0333333333333333"});
    forms.back().joints[1].name = "mixamorig:LeftArm";
    forms.back().joints[2].name = "mixamorig:LeftForeArm";
    forms.push_back({"exponents, signed zeros and blank lines after the frames",
                     arm("Hips", plus(positions, zxy), with(turns, {1, 2, 3}), zxy, turns), "\t", "\n", "0.04", "\n\n\r\n\n",
                     [](double v) -> const char* {
                         static char text[40];
                         if (v == 0.0) return "-0";
                         std::snprintf(text, sizeof text, "%.6e", v);
                         return text;
                     }});
    forms.back().joints[0].frames[0][0] = 0.0;
    forms.back().joints[0].frames[1][1] = 1.0e-05;
    // A character rig's exporter: names of several words sharing the first one, two siblings among
    // them, and blanks before each line's end.
    {
        std::vector<BvhFormJoint> rig(4);
        rig[0] = {"Bip01", -1, {0, 0, 0}, plus(positions, zxy), with(turns, {1, 2, 3})};
        rig[1] = {"Bip01 Pelvis", 0, {0, 2, 0}, zxy, turns};
        rig[2] = {"Bip01 L Thigh", 1, {4, -1, 0}, zxy, turns};
        rig[3] = {"Bip01 R Thigh", 1, {-4, -1, 0.5}, yzx, {{-10, 25, 40}, {70, -15, 5}, {-95, 30, 60}}};
        for (int j : {2, 3}) {
            rig[size_t(j)].endSite = true;
            rig[size_t(j)].end[1] = -15;
        }
        forms.push_back({"a rig's names of several words", rig, "\t", " \t\r\n"});
        forms.back().nodes = 6;
        forms.back().refusal = "Spaces are not allowed in BVH node names:\n    Bip01 Pelvis\n    Bip01 L Thigh\n"
                               "    Bip01 L Thigh_End\n    Bip01 R Thigh\n    Bip01 R Thigh_End";
    }
    return forms;
}

// Files as capture programs and other tools write them: every joint and end site is where the
// format's own rule puts it on every frame, and the file goes through the writer's defaults and
// back to the same places.
TEST_F(BvhTest, ToolFormsPlaceEveryJointByTheFormatsRule)
{
    for (const BvhForm& form : BvhForms()) {
        SCOPED_TRACE(form.label);
        RenewMotionManager(manager, scene, settings);
        const std::string text = BvhFormText(form);
        ASSERT_TRUE(Read(Put(text, "form.bvh"))) << status.GetErrorString() << "\n" << text;
        const size_t frames = form.joints[0].frames.size();
        EXPECT_EQ(settings->GetIntProp(QelMotionOptions::kImportFrameCount, -1), int(frames));
        const QelTime period = settings->GetMotionFramePeriod(settings->GetImportMotionSettings());
        const std::vector<BvhPlace> places = BvhFormPlaces(form);
        auto expectPlaces = [&](QelScene* in) {
            for (const BvhPlace& place : places) {
                QelNode* node = in->GetRootNode()->FindChild(place.node.c_str(), true);
                ASSERT_NE(node, nullptr) << place.node;
                for (size_t f = 0; f < frames; ++f) {
                    const QelVector4 got = node->EvaluateGlobalTransform(QelTime(period.Get() * int64_t(f))).GetTranslation();
                    EXPECT_NEAR(got.x, place.positions[f][0], 1e-3) << place.node << " frame " << f;
                    EXPECT_NEAR(got.y, place.positions[f][1], 1e-3) << place.node << " frame " << f;
                    EXPECT_NEAR(got.z, place.positions[f][2], 1e-3) << place.node << " frame " << f;
                }
            }
        };
        expectPlaces(scene);
        QelNode* reference = scene->GetRootNode()->FindChild("BVH:reference", false);
        ASSERT_NE(reference, nullptr);
        EXPECT_EQ(reference->GetChildCount(true), form.nodes);

        // Out with the writer's own defaults and back.
        const std::string out = folder + "/out.bvh";
        {
            QelIOSettings* writeSettings = QelIOSettings::Create(manager, "IOSWrite");
            manager->FillIOSettings(writeSettings, false);
            QelBvhWriter writer(manager, 0, &status);
            writer.SetIOSettings(writeSettings);
            ASSERT_TRUE(writer.CreateOutputFile(out.c_str()));
            ASSERT_TRUE(writer.GetWriteOptions());
            writeSettings->SetIntProp(QelMotionOptions::kExportFrameCount, int(frames));
            writeSettings->SetMotionFrameRate(writeSettings->GetExportMotionSettings(), 0,
                                              settings->GetDoubleProp(QelMotionOptions::kImportFrameRate, 0));
            if (form.refusal) {
                // A node name with a blank is not written: readers that take the first word would
                // merge the joints.
                EXPECT_FALSE(writer.Write(scene));
                EXPECT_STREQ(status.GetErrorString(), form.refusal);
                writer.CloseOutputFile();
                continue;
            }
            ASSERT_TRUE(writer.Write(scene)) << status.GetErrorString();
            ASSERT_TRUE(writer.CloseOutputFile());
        }
        QelScene* back = QelScene::Create(manager, "Back");
        scene = back;
        ASSERT_TRUE(Read(out)) << status.GetErrorString();
        EXPECT_EQ(settings->GetIntProp(QelMotionOptions::kImportFrameCount, -1), int(frames));
        reference = back->GetRootNode()->FindChild("BVH:reference", false);
        ASSERT_NE(reference, nullptr);
        EXPECT_EQ(reference->GetChildCount(true), form.nodes);
        if (form.placesAfterWrite) expectPlaces(back);
    }
}

} // namespace
