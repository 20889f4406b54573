#include "tests/sdk/formats/motion/MotionKeyDigest.h"
#include "sdk/animation/QelAnimCurve.h"
#include "sdk/animation/QelAnimStack.h"
#include "sdk/formats/motion/QelHtrWriter.h"
#include "sdk/formats/motion/QelMotionAnalysisReader.h"
#include "sdk/formats/motion/QelMotionOptions.h"
#include "sdk/io/QelIOSettings.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelStatus.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelPose.h"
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

namespace {

std::string HtrHeader(const char* extra, int segments, int frames)
{
    return std::string("# written by hand\n[Header]\nFileType htr\nDataType HTRS\nFileVersion 1\n") +
           "NumSegments " + std::to_string(segments) + "\nNumFrames " + std::to_string(frames) +
           "\nDataFrameRate 60\nEulerRotationOrder XYZ\nCalibrationUnits mm\nRotationUnits Degrees\n"
           "GlobalAxisofGravity Y\nBoneLengthAxis Y\nScaleFactor 1.0\n" +
           extra;
}

// Two segments over two frames, tabs and CRLF as capture programs write them.
const std::string kArm = HtrHeader("", 2, 2) +
                         "[SegmentNames&Hierarchy]\r\nUpper\tGLOBAL\r\nLower\tUpper\r\n"
                         "[BasePosition]\r\nUpper\t10\t20\t30\t0\t30\t0\t100\r\nLower\t0\t100\t0\t0\t0\t0\t50\r\n"
                         "[Upper]\r\n1\t1\t2\t3\t0\t0\t0\t1.0\r\n2\t4\t5\t6\t0\t10\t0\t1.0\r\n"
                         "[Lower]\r\n1\t0\t0\t0\t5\t0\t0\t1.0\r\n2\t0\t0\t0\t15\t0\t0\t1.0\r\n"
                         "[EndOfFile]\r\n";

class HtrTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RenewMotionManager(manager, scene, settings);
        ASSERT_TRUE(Platform::CreateTemporaryFolder(nullptr, "qelhtrtest.", folder));
    }
    void TearDown() override
    {
        manager->Destroy();
        Platform::RemoveFolderTree(folder.c_str());
    }

    std::string Put(const std::string& bytes, const char* name = "arm.htr")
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
        QelMotionAnalysisReader reader(manager, 0, &status);
        reader.SetIOSettings(settings);
        if (!reader.OpenFile(path.c_str())) return false;
        if (scan && !reader.GetReadOptions(false)) return false;
        return reader.Read(scene);
    }
    QelNode* Find(const char* name) const { return scene->GetRootNode()->FindChild(name, true); }
    QelAnimCurve* Curve(const char* node, const char* property, const char* axis) const
    {
        QelNode* n = Find(node);
        QelAnimStack* stack = scene->GetCurrentAnimationStack();
        if (!n || !stack) return nullptr;
        QelProperty& p = std::string(property) == "Lcl Rotation" ? n->LclRotation : n->LclTranslation;
        return p.GetCurve(stack->GetLayer(0), property, axis, false);
    }

    QelManager* manager = nullptr;
    QelScene* scene = nullptr;
    QelIOSettings* settings = nullptr;
    QelStatus status;
    std::string folder;
};

TEST_F(HtrTest, BasePositionsFramesEndsAndRestPose)
{
    ASSERT_TRUE(Read(Put(kArm))) << status.GetErrorString();
    EXPECT_EQ(settings->GetIntProp(QelMotionOptions::kImportFrameCount, -1), 2);
    EXPECT_NEAR(settings->GetDoubleProp(QelMotionOptions::kImportFrameRate, 0), 60.0, 1e-9);
    QelNode* upper = Find("Upper");
    QelNode* lower = Find("Lower");
    ASSERT_NE(upper, nullptr);
    ASSERT_NE(lower, nullptr);
    EXPECT_EQ(upper->GetParent(), Find("HTR:reference"));
    EXPECT_EQ(lower->GetParent(), upper);
    // Base translation in millimetres goes to the rotation offset in centimetres, the base
    // rotation to the pre-rotation.
    EXPECT_NEAR(upper->GetRotationOffset(0).y, 2.0, 1e-9);
    EXPECT_NEAR(upper->GetPreRotation(0).y, 30.0, 1e-6);
    QelNode* end = Find("Lower_End");
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end->GetParent(), lower);
    // After the frame conversion the end points along the parent's (zero) post-rotation.
    EXPECT_EQ(end->LclTranslation.Get<QelDouble3>()[0], 1.0);

    QelAnimCurve* tx = Curve("Upper", "Lcl Translation", "X");
    ASSERT_NE(tx, nullptr);
    ASSERT_EQ(tx->KeyGetCount(), 2);
    EXPECT_NEAR(tx->KeyGetValue(1), 0.4, 1e-6);
    QelAnimCurve* rx = Curve("Lower", "Lcl Rotation", "X");
    ASSERT_NE(rx, nullptr);
    ASSERT_EQ(rx->KeyGetCount(), 2);
    EXPECT_NEAR(rx->KeyGetValue(1), 15.0, 1e-4);

    bool restPose = false;
    for (int i = 0; i < scene->GetPoseCount(); ++i)
        if (std::string(scene->GetPose(i)->GetName()) == "HTR:reference_RESTPOSE") {
            restPose = scene->GetPose(i)->IsRestPose() && scene->GetPose(i)->GetCount() == 2;
        }
    EXPECT_TRUE(restPose);
}

// A block that comes twice overwrites the keys of the first, whether the first was constant (and
// emptied by the reducer) or not; the translation takes the second block's first values.
TEST_F(HtrTest, ABlockReadTwiceKeepsTheSecondKeys)
{
    const struct {
        const char* second;
        int keys;
    } cases[] = {{"1\t4\t5\t6\t0\t0\t0\t1.0\n2\t7\t8\t9\t0\t0\t0\t1.0\n", 2},
                 {"1\t4\t5\t6\t0\t0\t0\t1.0\n2\t4\t5\t6\t0\t0\t0\t1.0\n", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.second);
        manager->Destroy();
        manager = QelManager::Create();
        scene = QelScene::Create(manager, "File");
        settings = QelIOSettings::Create(manager, "IOSRoot");
        manager->FillIOSettings(settings, true);
        const std::string text = HtrHeader("", 2, 2) +
                                 "[SegmentNames&Hierarchy]\nUpper\tGLOBAL\nLower\tUpper\n[BasePosition]\n"
                                 "Upper\t0\t0\t0\t0\t0\t0\t100\nLower\t0\t100\t0\t0\t0\t0\t50\n"
                                 "[Upper]\n1\t1\t2\t3\t0\t0\t0\t1.0\n2\t1\t2\t3\t0\t0\t0\t1.0\n[Upper]\n" +
                                 std::string(c.second) + "[EndOfFile]\n";
        ASSERT_TRUE(Read(Put(text, "twice.htr"))) << status.GetErrorString();
        const QelDouble3 translation = Find("Upper")->LclTranslation.Get<QelDouble3>();
        const char* axes[3] = {"X", "Y", "Z"};
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(translation[axis], 0.4 + 0.1 * axis, 1e-6);
            QelAnimCurve* curve = Curve("Upper", "Lcl Translation", axes[axis]);
            ASSERT_NE(curve, nullptr);
            ASSERT_EQ(curve->KeyGetCount(), c.keys);
            if (c.keys == 2) EXPECT_NEAR(curve->KeyGetValue(1), 0.7 + 0.1 * axis, 1e-6);
        }
        QelAnimCurve* lower = Curve("Lower", "Lcl Translation", "X");
        EXPECT_EQ(lower ? lower->KeyGetCount() : 0, 0);
    }
}

TEST_F(HtrTest, HeaderValuesChangeUnitsAnglesAndOrders)
{
    struct Case {
        const char* from;
        const char* to;
        double translation; // Upper's base Y in centimetres
        double rotation;    // Lower's second-frame X key
    };
    const Case cases[] = {
        {"CalibrationUnits mm", "CalibrationUnits in", 20 * 2.54, 15},
        {"CalibrationUnits mm", "CalibrationUnits furlongs", 2.0, 15},
        {"ScaleFactor 1.0", "ScaleFactor 2", 1.0, 15},
        {"RotationUnits Degrees", "RotationUnits Radians", 2.0, 15 * 57.29577951308232},
    };
    for (const Case& c : cases) {
        std::string text = kArm;
        text.replace(text.find(c.from), std::strlen(c.from), c.to);
        // Radian frames of 15 would wrap: keep the test about the factor.
        if (std::string(c.to) == "RotationUnits Radians") {
            const std::string frame = "2\t0\t0\t0\t15\t";
            text.replace(text.find(frame), frame.size(), "2\t0\t0\t0\t0.1\t");
        }
        scene->Destroy();
        scene = QelScene::Create(manager, "File");
        ASSERT_TRUE(Read(Put(text))) << c.to << ": " << status.GetErrorString();
        EXPECT_NEAR(Find("Upper")->GetRotationOffset(0).y, c.translation, 1e-6) << c.to;
        QelAnimCurve* rx = Curve("Lower", "Lcl Rotation", "X");
        ASSERT_NE(rx, nullptr);
        const double expected = std::string(c.to) == "RotationUnits Radians" ? 0.1 * 57.29577951308232 : c.rotation;
        EXPECT_NEAR(rx->KeyGetValue(1), expected, 1e-3) << c.to;
    }
}

TEST_F(HtrTest, BrokenFilesFailWithAStatus)
{
    const std::string cases[] = {
        // No header before the hierarchy.
        "[SegmentNames&Hierarchy]\nA\tGLOBAL\n[BasePosition]\nA 0 0 0 0 0 0 1\n[A]\n1 0 0 0 0 0 0 1\n",
        // Base positions in another order than the hierarchy.
        HtrHeader("[SegmentNames&Hierarchy]\nA\tGLOBAL\nB\tA\n[BasePosition]\nB 0 0 0 0 0 0 1\nA 0 0 0 0 0 0 1\n", 2, 1),
        // Two roots.
        HtrHeader("[SegmentNames&Hierarchy]\nA\tX\nB\tY\n[BasePosition]\nA 0 0 0 0 0 0 1\nB 0 0 0 0 0 0 1\n"
                  "[A]\n1 0 0 0 0 0 0 1\n[B]\n1 0 0 0 0 0 0 1\n[EndOfFile]\n",
                  2, 1),
        // A block shorter than the frame count.
        HtrHeader("[SegmentNames&Hierarchy]\nA\tGLOBAL\n[BasePosition]\nA 0 0 0 0 0 0 1\n[A]\n1 0 0 0 0 0 0 1\n"
                  "[EndOfFile]\n",
                  1, 2),
        // A frame count far beyond the file.
        HtrHeader("[SegmentNames&Hierarchy]\nA\tGLOBAL\n[BasePosition]\nA 0 0 0 0 0 0 1\n[A]\n1 0 0 0 0 0 0 1\n", 1,
                  2000000000),
        // A block of an unknown segment, a bad segment count, segments that are each other's parent
        // below a root, a segment its own parent.
        HtrHeader("[SegmentNames&Hierarchy]\nA\tGLOBAL\n[BasePosition]\nA 0 0 0 0 0 0 1\n[Z]\n1 0 0 0 0 0 0 1\n", 1, 1),
        HtrHeader("[SegmentNames&Hierarchy]\nA\tGLOBAL\n[BasePosition]\nA 0 0 0 0 0 0 1\n", 3, 1),
        HtrHeader("[SegmentNames&Hierarchy]\nR\tGLOBAL\nB\tA\nA\tB\n[BasePosition]\nR 0 0 0 0 0 0 1\nB 0 0 0 0 0 0 1\n"
                  "A 0 0 0 0 0 0 1\n[R]\n1 0 0 0 0 0 0 1\n[B]\n1 0 0 0 0 0 0 1\n[A]\n1 0 0 0 0 0 0 1\n",
                  3, 1),
        HtrHeader("[SegmentNames&Hierarchy]\nR\tGLOBAL\nA\tA\n[BasePosition]\nR 0 0 0 0 0 0 1\nA 0 0 0 0 0 0 1\n"
                  "[R]\n1 0 0 0 0 0 0 1\n[A]\n1 0 0 0 0 0 0 1\n",
                  2, 1),
        "",
    };
    int index = 0;
    for (const std::string& text : cases) {
        status.Clear();
        EXPECT_FALSE(Read(Put(text), false)) << index;
        EXPECT_EQ(status.GetCode(), 1) << index;
        ++index;
    }
}

TEST_F(HtrTest, DeepHierarchiesAreRefused)
{
    std::string hierarchy = "[SegmentNames&Hierarchy]\nS0\tGLOBAL\n";
    std::string base = "[BasePosition]\nS0 0 0 0 0 0 0 1\n";
    const int count = 300;
    for (int i = 1; i < count; ++i) {
        hierarchy += "S" + std::to_string(i) + "\tS" + std::to_string(i - 1) + "\n";
        base += "S" + std::to_string(i) + " 0 0 0 0 0 0 1\n";
    }
    EXPECT_FALSE(Read(Put(HtrHeader((hierarchy + base).c_str(), count, 0)), false));
    EXPECT_STREQ(status.GetErrorString(), "File is corrupted (or invalid)");
}

TEST_F(HtrTest, WriteThenReadGivesTheSameSegmentsAndKeys)
{
    QelScene* source = QelScene::Create(manager, "Source");
    source->CreateAnimStack("Take");
    source->ActiveAnimStackName.Set(QelString("Take"));
    QelAnimLayer* layer = source->FindAnimStack("Take")->GetLayer(0);
    QelNode* root = QelNode::Create(manager, "Hip");
    QelNode* knee = QelNode::Create(manager, "Knee");
    QelNode* end = QelNode::Create(manager, "Knee_End");
    for (QelNode* node : {root, knee, end}) {
        QelSkeleton* skeleton = QelSkeleton::Create(manager, "");
        skeleton->SetSkeletonType(kQelSkeletonLimbNode);
        node->SetNodeAttribute(skeleton);
    }
    source->GetRootNode()->AddChild(root);
    root->SetObjectFlag8(true);
    root->AddChild(knee);
    knee->AddChild(end);
    knee->LclTranslation.Set(QelDouble3(0, -40, 0));
    const float hipY[3] = {90, 91, 93};
    const float kneeX[3] = {0, 30, 60};
    for (int f = 0; f < 3; ++f) {
        QelTime time;
        time.SetSeconds(f / 30.0);
        QelAnimCurve* ty = root->LclTranslation.GetCurve(layer, "Lcl Translation", "Y", true);
        ty->KeySetInterpolation(ty->KeyAdd(time, QelAnimCurveKey(time, hipY[f])), 2);
        QelAnimCurve* rx = knee->LclRotation.GetCurve(layer, "Lcl Rotation", "X", true);
        rx->KeySetInterpolation(rx->KeyAdd(time, QelAnimCurveKey(time, kneeX[f])), 2);
    }
    const std::string path = folder + "/out.htr";
    {
        QelHtrWriter writer(manager, 0, &status);
        writer.SetIOSettings(settings);
        ASSERT_TRUE(writer.CreateOutputFile(path.c_str()));
        ASSERT_TRUE(writer.GetWriteOptions());
        settings->SetIntProp(QelMotionOptions::kExportFrameCount, 3);
        settings->SetMotionFrameRate(settings->GetExportMotionSettings(), 0, 30.0);
        ASSERT_TRUE(writer.Write(source)) << status.GetErrorString();
        ASSERT_TRUE(writer.CloseOutputFile());
    }
    ASSERT_TRUE(Read(path)) << status.GetErrorString();
    ASSERT_NE(Find("Hip"), nullptr);
    ASSERT_NE(Find("Knee"), nullptr);
    ASSERT_NE(Find("Knee_End"), nullptr);
    EXPECT_EQ(Find("Knee")->GetParent(), Find("Hip"));
    EXPECT_NEAR(settings->GetDoubleProp(QelMotionOptions::kImportFrameRate, 0), 30.0, 1e-9);
    QelAnimCurve* hip = Curve("Hip", "Lcl Translation", "Y");
    QelAnimCurve* kneeTranslation = Curve("Knee", "Lcl Translation", "Y");
    QelAnimCurve* kneeRotation = Curve("Knee", "Lcl Rotation", "X");
    ASSERT_NE(hip, nullptr);
    ASSERT_NE(kneeRotation, nullptr);
    ASSERT_NE(kneeTranslation, nullptr);
    for (int f = 0; f < 3; ++f) {
        EXPECT_NEAR(hip->KeyGetValue(f), hipY[f], 1e-4) << f;
        EXPECT_NEAR(kneeRotation->KeyGetValue(f), kneeX[f], 1e-3) << f;
    }
    // A constant channel may lose its keys to the reducer; its value stays on the property.
    EXPECT_NEAR(Find("Knee")->LclTranslation.Get<QelDouble3>()[1], -40.0, 1e-4);
    if (kneeTranslation->KeyGetCount() > 0) EXPECT_NEAR(kneeTranslation->KeyGetValue(0), -40.0, 1e-4);
}

// A long take (frames past several of the reader's key blocks) of three segments, with flat
// stretches, sweeps past half a turn and zeros: every key of every translation, rotation and
// scaling curve, after the conversion and the filters, is the one the key-by-key read gave; a
// file cut inside a segment's frames keeps the keys of the lines read. The digests were taken
// from the key-by-key read.
std::string HtrLongTake(int frames, int written)
{
    std::string text = HtrHeader("", 3, frames) +
                       "[SegmentNames&Hierarchy]\nHip\tGLOBAL\nKnee\tHip\nFoot\tKnee\n[BasePosition]\n"
                       "Hip\t0\t900\t0\t0\t0\t0\t400\nKnee\t0\t-400\t0\t10\t0\t0\t380\nFoot\t0\t-380\t0\t0\t0\t0\t100\n";
    char line[256];
    for (int s = 0; s < 3; ++s) {
        text += s == 0 ? "[Hip]\n" : s == 1 ? "[Knee]\n" : "[Foot]\n";
        const int lines = s == 2 ? written : frames;
        for (int f = 0; f < lines; ++f) {
            const double t = f / 60.0 + s;
            const double flat = (f / 150) % 2 ? 0.0 : std::floor(t);
            std::snprintf(line, sizeof line, "%d\t%.4f\t%.4f\t%.4f\t%.4f\t%.4f\t%.4f\t1.0\n", f + 1, 10.0 * std::sin(t),
                          flat, -0.0, 175.0 * std::sin(0.8 * t), 60.0 * std::cos(t) * (f % 300 < 100 ? 0.0 : 1.0),
                          179.0 + 3.0 * std::sin(t));
            text += line;
        }
    }
    if (written < frames) text += "7\t1\t2";
    else text += "[EndOfFile]\n";
    return text;
}

uint64_t HtrKeyDigest(QelScene* scene, int& keys)
{
    MotionKeyDigest digest;
    keys = 0;
    QelAnimStack* stack = scene->GetCurrentAnimationStack();
    if (!stack) return 0;
    for (const char* name : {"Hip", "Knee", "Foot"}) {
        QelNode* node = scene->GetRootNode()->FindChild(name, true);
        if (!node) return 0;
        QelProperty* properties[3] = {&node->LclTranslation, &node->LclRotation, &node->LclScaling};
        const char* names[3] = {"Lcl Translation", "Lcl Rotation", "Lcl Scaling"};
        for (int p = 0; p < 3; ++p) {
            const QelDouble3 value = properties[p]->Get<QelDouble3>();
            digest.Mix(&value, sizeof value);
            for (const char* axis : {"X", "Y", "Z"}) {
                QelAnimCurve* curve = properties[p]->GetCurve(stack->GetLayer(0), names[p], axis, false);
                const int count = curve ? curve->KeyGetCount() : -1;
                digest.Mix(&count, sizeof count);
                if (curve) digest.MixKeys(curve);
                keys += count > 0 ? count : 0;
            }
        }
    }
    return digest.hash;
}

TEST_F(HtrTest, LongTakeKeysAreTheKeyByKeyKeys)
{
    const struct {
        int written;
        bool read;
        int keys;
        uint64_t digest;
    } cases[] = {{2600, true, 53952, 12187663315286059286ull}, {1500, false, 60300, 15517577757609649955ull}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        manager->Destroy();
        manager = QelManager::Create();
        scene = QelScene::Create(manager, "File");
        settings = QelIOSettings::Create(manager, "IOSRoot");
        manager->FillIOSettings(settings, true);
        EXPECT_EQ(Read(Put(HtrLongTake(2600, c.written), "long.htr")), c.read) << status.GetErrorString();
        int keys = 0;
        const uint64_t digest = HtrKeyDigest(scene, keys);
        EXPECT_EQ(keys, c.keys);
        EXPECT_EQ(digest, c.digest);
    }
}

} // namespace

namespace {

struct HtrFormSegment {
    const char* name;
    const char* parent; // "GLOBAL" for the root
    double base[7];     // translation, rotation, bone length
    std::vector<std::array<double, 6>> frames;
};

struct HtrForm {
    const char* label;
    std::vector<std::string> header; // the lines between "[Header]" and the hierarchy
    const char* order;               // the Euler order the header names
    double unit;                     // centimetres per file unit, over the scale factor
    double angle;                    // degrees per file unit
    std::vector<HtrFormSegment> segments;
    const char* lineEnd = "\n";
    const char* comment = ""; // a comment line put between every section and block
};

std::string HtrFormText(const HtrForm& form)
{
    const std::string eol = form.lineEnd;
    const std::string comment = std::string(form.comment) + (*form.comment ? eol : "");
    std::string text = comment + "[Header]" + eol;
    for (const std::string& line : form.header) text += line + eol;
    text += comment + "[SegmentNames&Hierarchy]" + eol;
    for (const HtrFormSegment& s : form.segments) text += std::string(s.name) + "\t" + s.parent + eol;
    text += comment + "[BasePosition]" + eol;
    char line[256];
    for (const HtrFormSegment& s : form.segments) {
        std::snprintf(line, sizeof line, "%s\t%.10g\t%.10g\t%.10g\t%.10g\t%.10g\t%.10g\t%.10g", s.name, s.base[0], s.base[1],
                      s.base[2], s.base[3], s.base[4], s.base[5], s.base[6]);
        text += line + eol;
    }
    for (const HtrFormSegment& s : form.segments) {
        text += comment + "[" + s.name + "]" + eol;
        for (size_t f = 0; f < s.frames.size(); ++f) {
            const auto& v = s.frames[f];
            std::snprintf(line, sizeof line, "%d\t%.10g\t%.10g\t%.10g\t%.10g\t%.10g\t%.10g\t1.0", int(f + 1), v[0], v[1], v[2],
                          v[3], v[4], v[5]);
            text += line + eol;
        }
    }
    return text + "[EndOfFile]" + eol;
}

using HtrMatrix = std::array<std::array<double, 4>, 4>;

HtrMatrix HtrMultiply(const HtrMatrix& a, const HtrMatrix& b)
{
    HtrMatrix c{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k) c[size_t(i)][size_t(j)] += a[size_t(i)][size_t(k)] * b[size_t(k)][size_t(j)];
    return c;
}

// The turn of Euler angles (x, y, z in degrees) in the header's order: the product of the axes'
// right-handed turns with the letters read left to right (column vectors), so "ZYX" turns about X
// first.
HtrMatrix HtrTurn(const double* angles, const char* order, double factor)
{
    HtrMatrix m{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    for (int i = 0; i < 3; ++i) {
        const int axis = order[i] - 'X';
        const double a = angles[axis] * factor * 3.14159265358979323846 / 180.0;
        HtrMatrix r{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
        const size_t p = size_t(axis + 1) % 3, q = size_t(axis + 2) % 3;
        r[p][p] = std::cos(a);
        r[p][q] = -std::sin(a);
        r[q][p] = std::sin(a);
        r[q][q] = std::cos(a);
        m = HtrMultiply(m, r);
    }
    return m;
}

// Each segment's place on each frame by the format's rule: a frame's translation and rotation
// are relative to the base position, so a segment's local matrix is the base translation plus the
// frame's, turned by the base rotation and then the frame's.
std::vector<std::vector<std::array<double, 3>>> HtrFormPlaces(const HtrForm& form)
{
    const size_t count = form.segments.size();
    const size_t frames = form.segments[0].frames.size();
    std::vector<std::vector<std::array<double, 3>>> places(count);
    for (size_t f = 0; f < frames; ++f) {
        std::vector<HtrMatrix> global(count);
        for (size_t s = 0; s < count; ++s) {
            const HtrFormSegment& segment = form.segments[s];
            const auto& v = segment.frames[f];
            HtrMatrix local = HtrMultiply(HtrTurn(segment.base + 3, form.order, form.angle), HtrTurn(&v[3], form.order, form.angle));
            for (size_t i = 0; i < 3; ++i) local[i][3] = (segment.base[i] + v[i]) * form.unit;
            size_t parent = count;
            for (size_t p = 0; p < count; ++p)
                if (std::string(form.segments[p].name) == segment.parent) parent = p;
            global[s] = parent < count ? HtrMultiply(global[parent], local) : local;
            places[s].push_back({global[s][0][3], global[s][1][3], global[s][2][3]});
        }
    }
    return places;
}

std::vector<std::string> HtrFormHeader(const char* order, const char* units, const char* rotation, const char* scale)
{
    return {"FileType htr", "DataType HTRS", "FileVersion 1", "NumSegments 3", "NumFrames 3", "DataFrameRate 60",
            std::string("EulerRotationOrder ") + order, std::string("CalibrationUnits ") + units,
            std::string("RotationUnits ") + rotation, "GlobalAxisofGravity Y", "BoneLengthAxis Y",
            std::string("ScaleFactor ") + scale};
}

std::vector<HtrForm> HtrForms()
{
    const double radian = 3.14159265358979323846 / 180.0;
    std::vector<HtrFormSegment> arm = {
        {"Hips", "GLOBAL", {100, 900, -50, 10, 20, 30, 150}, {{5, 6, 7, 15, -25, 35}, {10, 0, -4, -40, 10, 60}, {0, 3, 2, 70, 30, -20}}},
        {"Chest", "Hips", {0, 150, 20, -5, 0, 45, 200}, {{0, 0, 0, 20, 10, -30}, {1, 2, 3, -35, 25, 5}, {0, 0, 0, 60, -15, 40}}},
        {"Head", "Chest", {10, 200, 0, 0, -30, 0, 100}, {{0, 0, 0, 5, 15, 25}, {0, 0, 0, -10, 40, -20}, {0, 0, 0, 80, 5, 10}}},
    };
    auto scaled = [](std::vector<HtrFormSegment> segments, double length, double angle) {
        for (HtrFormSegment& s : segments) {
            for (int i = 0; i < 7; ++i) s.base[i] *= i >= 3 && i < 6 ? angle : length;
            for (auto& v : s.frames)
                for (int i = 0; i < 6; ++i) v[size_t(i)] *= i >= 3 ? angle : length;
        }
        return segments;
    };
    std::vector<HtrForm> forms;
    forms.push_back({"ZYX in millimetres and degrees", HtrFormHeader("ZYX", "mm", "Degrees", "1.0"), "ZYX", 0.1, 1.0, arm});
    forms.push_back({"XYZ", HtrFormHeader("XYZ", "mm", "Degrees", "1.0"), "XYZ", 0.1, 1.0, arm});
    forms.push_back({"YXZ", HtrFormHeader("YXZ", "mm", "Degrees", "1.0"), "YXZ", 0.1, 1.0, arm});
    forms.push_back({"ZXY", HtrFormHeader("ZXY", "mm", "Degrees", "1.0"), "ZXY", 0.1, 1.0, arm});
    forms.push_back({"XZY in centimetres and radians", HtrFormHeader("XZY", "cm", "Radians", "1.0"), "XZY", 1.0, 1.0 / radian,
                     scaled(arm, 0.1, radian)});
    forms.push_back({"metres", HtrFormHeader("ZYX", "m", "Degrees", "1.0"), "ZYX", 100.0, 1.0, scaled(arm, 0.001, 1.0)});
    forms.push_back({"YZX in inches over a scale factor", HtrFormHeader("YZX", "in", "Degrees", "2.5"), "YZX", 2.54 / 2.5, 1.0,
                     scaled(arm, 2.5 / 25.4, 1.0)});
    // Keys in another order and case, values after tabs, comments between every section, CRLF.
    HtrForm mixed{"keys in any order and case, comments, CRLF",
                  {"scalefactor\t1.0", "EULERROTATIONORDER\tZYX", "BoneLengthAxis Z", "numframes 3", "# frames at 60",
                   "DataFrameRate 60", "rotationunits degrees", "CalibrationUnits\tmm", "NumSegments 3",
                   "GlobalAxisOfGravity Z", "FileVersion 1", "DataType HTRS", "FileType HTR"},
                  "ZYX", 0.1, 1.0, arm, "\r\n", "# Motion Analysis"};
    forms.push_back(mixed);
    return forms;
}

// Files as capture programs write them: every segment is where the format's rule puts it on every
// frame, and the file goes through the writer's defaults and back to the same places.
TEST_F(HtrTest, ToolFormsPlaceEverySegmentByTheFormatsRule)
{
    for (const HtrForm& form : HtrForms()) {
        SCOPED_TRACE(form.label);
        RenewMotionManager(manager, scene, settings);
        const std::string text = HtrFormText(form);
        ASSERT_TRUE(Read(Put(text, "form.htr"))) << status.GetErrorString() << "\n" << text;
        const size_t frames = form.segments[0].frames.size();
        EXPECT_EQ(settings->GetIntProp(QelMotionOptions::kImportFrameCount, -1), int(frames));
        const QelTime period = settings->GetMotionFramePeriod(settings->GetImportMotionSettings());
        const auto places = HtrFormPlaces(form);
        auto expectPlaces = [&](QelScene* in) {
            for (size_t s = 0; s < form.segments.size(); ++s) {
                QelNode* node = in->GetRootNode()->FindChild(form.segments[s].name, true);
                ASSERT_NE(node, nullptr) << form.segments[s].name;
                for (size_t f = 0; f < frames; ++f) {
                    const QelVector4 got = node->EvaluateGlobalTransform(QelTime(period.Get() * int64_t(f))).GetTranslation();
                    EXPECT_NEAR(got.x, places[s][f][0], 1e-3) << form.segments[s].name << " frame " << f;
                    EXPECT_NEAR(got.y, places[s][f][1], 1e-3) << form.segments[s].name << " frame " << f;
                    EXPECT_NEAR(got.z, places[s][f][2], 1e-3) << form.segments[s].name << " frame " << f;
                }
            }
        };
        expectPlaces(scene);

        const std::string out = folder + "/out.htr";
        {
            QelIOSettings* writeSettings = QelIOSettings::Create(manager, "IOSWrite");
            manager->FillIOSettings(writeSettings, false);
            QelHtrWriter writer(manager, 0, &status);
            writer.SetIOSettings(writeSettings);
            ASSERT_TRUE(writer.CreateOutputFile(out.c_str()));
            ASSERT_TRUE(writer.GetWriteOptions());
            writeSettings->SetIntProp(QelMotionOptions::kExportFrameCount, int(frames));
            writeSettings->SetMotionFrameRate(writeSettings->GetExportMotionSettings(), 0, 60.0);
            ASSERT_TRUE(writer.Write(scene)) << status.GetErrorString();
            ASSERT_TRUE(writer.CloseOutputFile());
        }
        scene = QelScene::Create(manager, "Back");
        ASSERT_TRUE(Read(out)) << status.GetErrorString();
        EXPECT_EQ(settings->GetIntProp(QelMotionOptions::kImportFrameCount, -1), int(frames));
        expectPlaces(scene);
    }
}

} // namespace
