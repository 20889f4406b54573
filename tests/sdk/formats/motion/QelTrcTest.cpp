#include "tests/sdk/formats/motion/MotionKeyDigest.h"
#include "sdk/animation/QelAnimCurve.h"
#include "sdk/animation/QelAnimStack.h"
#include "sdk/formats/motion/QelMotionOptions.h"
#include "sdk/formats/motion/QelTrcReader.h"
#include "sdk/formats/motion/QelUniqueNameTable.h"
#include "sdk/io/QelIOSettings.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelStatus.h"
#include "sdk/scene/QelMarker.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"

#include "platform/PlatformFileSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

std::string Trc(int version, const std::string& names, int markers, int frames, const std::string& lines,
                const char* units = "mm")
{
    std::string text = "PathFileType\t" + std::to_string(version) + "\t(X/Y/Z)\tcapture.trc\r\n";
    text += version == 4 ? "DataRate\tCameraRate\tNumFrames\tNumMarkers\tUnits\tOrigDataRate\tOrigDataStartFrame\tOrigNumFrames\r\n"
                         : "DataRate\tCameraRate\tNumFrames\tNumMarkers\tUnits\r\n";
    text += "100.00\t100.00\t" + std::to_string(frames) + "\t" + std::to_string(markers) + "\t" + units;
    text += version == 4 ? "\t100.00\t101\t" + std::to_string(frames) + "\r\n" : "\r\n";
    text += "Frame#\tTime\t" + names + "\r\n\t\t";
    for (int i = 1; i <= markers; ++i) text += "X" + std::to_string(i) + "\tY" + std::to_string(i) + "\tZ" + std::to_string(i) + "\t";
    text += "\r\n\r\n" + lines;
    return text;
}

class TrcTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = QelManager::Create();
        scene = QelScene::Create(manager, "File");
        settings = QelIOSettings::Create(manager, "IOSRoot");
        manager->FillIOSettings(settings, true);
        ASSERT_TRUE(Platform::CreateTemporaryFolder(nullptr, "qeltrctest.", folder));
    }
    void TearDown() override
    {
        manager->Destroy();
        Platform::RemoveFolderTree(folder.c_str());
    }
    bool Read(const std::string& text, bool scan = true)
    {
        const std::string path = folder + "/walk.trc";
        std::FILE* file = std::fopen(path.c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
        QelTrcReader reader(manager, 0, &status);
        reader.SetIOSettings(settings);
        if (!reader.OpenFile(path.c_str())) return false;
        if (scan && !reader.GetReadOptions(false)) return false;
        return reader.Read(scene);
    }
    QelNode* Find(const char* name) const { return scene->GetRootNode()->FindChild(name, true); }
    QelAnimCurve* Curve(const char* node, const char* axis) const
    {
        QelNode* n = Find(node);
        QelAnimStack* stack = scene->FindAnimStack("walk");
        return n && stack ? n->LclTranslation.GetCurve(stack->GetLayer(0), "Lcl Translation", axis, false) : nullptr;
    }
    QelAnimCurve* Occlusion(const char* node) const
    {
        QelNode* n = Find(node);
        QelAnimStack* stack = scene->FindAnimStack("walk");
        return n && stack && n->GetMarker() ? n->GetMarker()->GetOcclusionProperty().GetCurve(stack->GetLayer(0), false)
                                            : nullptr;
    }

    QelManager* manager = nullptr;
    QelScene* scene = nullptr;
    QelIOSettings* settings = nullptr;
    QelStatus status;
    std::string folder;
};

TEST_F(TrcTest, MarkersOcclusionLastValidPositionAndExtraMarkers)
{
    settings->SetBoolProp("Import|AdvOptGrp|FileFormat|Motion_Base|MotionRenameDuplicateNames", true);
    const std::string lines = "1\t0.00\t10\t20\t30\t1\t2\t3\t\r\n"
                              "2\t0.01\t11\t21\t31\t\t\t\t4\t5\t6\t\r\n"
                              "3\t0.02\t\t\t\t7\t8\t9\t \r\n";
    ASSERT_TRUE(Read(Trc(4, "Left Knee\t\t\tLeft Knee\t\t\t", 2, 3, lines))) << status.GetErrorString();
    QelNode* reference = Find("TRC:optical");
    ASSERT_NE(reference, nullptr);
    ASSERT_EQ(reference->GetChildCount(), 3);
    EXPECT_STREQ(reference->GetChild(0)->GetName(), "Left_Knee");
    EXPECT_STREQ(reference->GetChild(1)->GetName(), "Left_Knee 1");
    EXPECT_STREQ(reference->GetChild(2)->GetName(), "*Unnamed_3");
    ASSERT_NE(reference->GetChild(0)->GetMarker(), nullptr);

    // Millimetres become centimetres; an occluded frame keeps the last seen position.
    QelAnimCurve* x = Curve("Left_Knee", "X");
    ASSERT_NE(x, nullptr);
    ASSERT_EQ(x->KeyGetCount(), 3);
    EXPECT_FLOAT_EQ(x->KeyGetValue(0), 1.0f);
    EXPECT_FLOAT_EQ(x->KeyGetValue(2), 1.1f);
    QelAnimCurve* occlusion = Occlusion("Left_Knee");
    ASSERT_NE(occlusion, nullptr);
    EXPECT_EQ(occlusion->KeyGetValue(1), 0.0f);
    EXPECT_EQ(occlusion->KeyGetValue(2), 1.0f);
    EXPECT_FLOAT_EQ(Curve("Left_Knee 1", "Z")->KeyGetValue(1), 0.3f);
    // The extra marker is absent on the first frame: zero and occluded there.
    EXPECT_EQ(Curve("*Unnamed_3", "X")->KeyGetValue(0), 0.0f);
    EXPECT_EQ(Occlusion("*Unnamed_3")->KeyGetValue(0), 1.0f);
    EXPECT_FLOAT_EQ(Curve("*Unnamed_3", "X")->KeyGetValue(1), 0.4f);
    // Version 4 with OrigDataStartFrame 101 at 100 frames per second starts at one second.
    EXPECT_NEAR(x->KeyGetTime(0).GetSeconds(), 1.0, 1e-9);
}

TEST_F(TrcTest, HeaderVariantsAndBrokenFiles)
{
    const std::string good = "1\t0\t1\t2\t3\r\n";
    EXPECT_TRUE(Read(Trc(3, "A", 1, 1, good, "MM"))) << status.GetErrorString();
    EXPECT_NEAR(Curve("A", "X")->KeyGetTime(0).GetSeconds(), 0.0, 1e-9);
    struct Case {
        std::string text;
        const char* why;
    };
    const Case broken[] = {
        {Trc(3, "A", 1, 1, good, "in"), "units"},
        {Trc(5, "A", 1, 1, good), "version"},
        {Trc(3, "A", 1, 2, good), "missing frame"},
        {[&] {
             std::string text = Trc(3, "A", 1, 1, good);
             text.replace(text.find("\t1\tmm"), 6, "\t200000000\tmm");
             return text;
         }(),
         "marker count beyond the file"},
        {Trc(3, "A\tA", 2, 1, "1\t0\t1\t2\t3\t4\t5\t6\r\n"), "duplicate names without renaming"},
        {"PathFileType\t4\r\n", "short header"},
    };
    settings->SetBoolProp("Import|AdvOptGrp|FileFormat|Motion_Base|MotionRenameDuplicateNames", false);
    for (const Case& c : broken) {
        status.Clear();
        EXPECT_FALSE(Read(c.text, false)) << c.why;
        EXPECT_EQ(status.GetCode(), 1) << c.why;
    }
    // Zero markers: nothing is made.
    scene->Destroy();
    scene = QelScene::Create(manager, "File");
    EXPECT_TRUE(Read(Trc(3, "", 0, 0, "")));
    EXPECT_EQ(scene->GetRootNode()->GetChildCount(), 0);
}

// Files as capture systems write them: the header, the names line with empty cells between the
// names, the X1 Y1 Z1 line and an empty line, then frames in which an unseen marker is empty
// fields or, on a trimmed line, absent. Every form reads as the same grid of positions.
TEST_F(TrcTest, FormsCaptureSystemsWrite)
{
    constexpr int kMarkers = 3;
    struct Seen {
        bool seen;
        double x, y, z;
    };
    // Millimetres; the second marker drops out on frames 1 and 4, the third from frame 2 on.
    const Seen grid[5][kMarkers] = {
        {{true, 10, 20, 30}, {true, 40, 50, 60}, {true, 70, 80, 90}},
        {{true, 11, 21, 31}, {false, 0, 0, 0}, {true, 71, 81, 91}},
        {{true, 12, 22, 32}, {true, 42, 52, 62}, {false, 0, 0, 0}},
        {{true, 13, 23, 33}, {true, 43, 53, 63}, {false, 0, 0, 0}},
        {{true, 14, 24, 34}, {false, 0, 0, 0}, {false, 0, 0, 0}},
    };
    struct Case {
        const char* label;
        int version;
        const char* units;
        double toCentimetres;
        int numFrames; // the header's; the file holds 5 lines
        const char* lineEnd;
        bool trailingTab;
        bool trim; // unseen markers at the end of a line are left out
        bool reads;
    } cases[] = {
        {"CR LF, trailing tabs, empty fields", 4, "mm", 0.1, 5, "\r\n", true, false, true},
        {"CR LF, lines trimmed after the last seen marker", 4, "mm", 0.1, 5, "\r\n", false, true, true},
        {"LF, trimmed lines with a trailing tab", 4, "mm", 0.1, 5, "\n", true, true, true},
        {"LF, empty fields, no trailing tab", 4, "mm", 0.1, 5, "\n", false, false, true},
        {"metres", 4, "m", 100.0, 5, "\r\n", true, false, true},
        {"version 3", 3, "mm", 0.1, 5, "\r\n", false, true, true},
        {"NumFrames below the lines present", 4, "mm", 0.1, 3, "\r\n", true, true, true},
        {"NumFrames above the lines present", 4, "mm", 0.1, 6, "\r\n", true, false, false},
    };
    // A row that fails stops only itself.
    auto check = [&](const Case& k) {
        SCOPED_TRACE(k.label);
        const double unit = k.toCentimetres * 10.0; // the grid's millimetres in the file's unit
        std::string lines;
        char field[64];
        for (int f = 0; f < 5; ++f) {
            std::snprintf(field, sizeof field, "%d\t%.3f", f + 1, f / 100.0);
            std::string line = field;
            int last = kMarkers;
            while (k.trim && last > 0 && !grid[f][last - 1].seen) --last;
            for (int m = 0; m < last; ++m) {
                const Seen& g = grid[f][m];
                if (!g.seen) {
                    line += "\t\t\t";
                    continue;
                }
                std::snprintf(field, sizeof field, "\t%.5f\t%.5f\t%.5f", g.x / unit, g.y / unit, g.z / unit);
                line += field;
            }
            lines += line + (k.trailingTab ? "\t" : "") + k.lineEnd;
        }
        std::string text = "PathFileType\t" + std::to_string(k.version) + "\t(X/Y/Z)\twalk.trc" + k.lineEnd;
        text += "DataRate\tCameraRate\tNumFrames\tNumMarkers\tUnits";
        text += k.version == 4 ? std::string("\tOrigDataRate\tOrigDataStartFrame\tOrigNumFrames") + k.lineEnd : k.lineEnd;
        text += "100.00\t100.00\t" + std::to_string(k.numFrames) + "\t3\t" + k.units;
        text += k.version == 4 ? "\t100.00\t1\t" + std::to_string(k.numFrames) + k.lineEnd : k.lineEnd;
        text += std::string("Frame#\tTime\tLFHD\t\t\tRFHD\t\t\tC7") + (k.trailingTab ? "\t\t\t" : "") + k.lineEnd;
        text += "\t\tX1\tY1\tZ1\tX2\tY2\tZ2\tX3\tY3\tZ3" + std::string(k.trailingTab ? "\t" : "") + k.lineEnd;
        text += k.lineEnd + lines;
        scene->Destroy();
        scene = QelScene::Create(manager, "File");
        settings->SetIntProp(QelMotionOptions::kImportFrameCount, 0);
        status.Clear();
        if (!k.reads) {
            EXPECT_FALSE(Read(text));
            EXPECT_STREQ(status.GetErrorString(), "File is corrupted (or invalid)");
            return;
        }
        ASSERT_TRUE(Read(text)) << status.GetErrorString();
        QelNode* reference = Find("TRC:optical");
        ASSERT_NE(reference, nullptr);
        ASSERT_EQ(reference->GetChildCount(), kMarkers);
        const char* names[kMarkers] = {"LFHD", "RFHD", "C7"};
        for (int m = 0; m < kMarkers; ++m) {
            ASSERT_STREQ(reference->GetChild(m)->GetName(), names[m]);
            QelAnimCurve* axes[3] = {Curve(names[m], "X"), Curve(names[m], "Y"), Curve(names[m], "Z")};
            QelAnimCurve* occlusion = Occlusion(names[m]);
            ASSERT_NE(axes[0], nullptr);
            ASSERT_NE(occlusion, nullptr);
            ASSERT_EQ(axes[0]->KeyGetCount(), k.numFrames);
            int seen = 0;
            for (int f = 0; f < k.numFrames; ++f) {
                SCOPED_TRACE(std::string(names[m]) + " frame " + std::to_string(f));
                // An unseen marker keeps the last seen position.
                if (grid[f][m].seen) seen = f;
                const Seen& g = grid[seen][m];
                EXPECT_NEAR(axes[0]->KeyGetValue(f), g.x * 0.1, 1e-4);
                EXPECT_NEAR(axes[1]->KeyGetValue(f), g.y * 0.1, 1e-4);
                EXPECT_NEAR(axes[2]->KeyGetValue(f), g.z * 0.1, 1e-4);
                EXPECT_EQ(occlusion->KeyGetValue(f), grid[f][m].seen ? 0.0f : 1.0f);
                EXPECT_NEAR(axes[0]->KeyGetTime(f).GetSeconds(), f / 100.0, 1e-9);
            }
        }
    };
    for (const Case& k : cases) check(k);
}

// A long take (frames past several of the reader's key blocks) of three markers with gaps: every
// position and occlusion key is the one the key-by-key read gave (digest taken from it).
TEST_F(TrcTest, LongTakeKeysAreTheKeyByKeyKeys)
{
    constexpr int kFrames = 2600;
    std::string lines;
    char line[256];
    for (int f = 0; f < kFrames; ++f) {
        const double t = f / 100.0;
        std::snprintf(line, sizeof line, "%d\t%.2f\t%.3f\t%.3f\t%.3f\t", f + 1, t, 100.0 * std::sin(t), 50.0, -0.0);
        lines += line;
        // The second marker drops out now and then; the third is flat for a stretch.
        if (f % 97 < 5) lines += "\t\t\t";
        else {
            std::snprintf(line, sizeof line, "%.3f\t%.3f\t%.3f\t", 10.0 * std::cos(t), f % 500 < 200 ? 0.0 : t, 3.0);
            lines += line;
        }
        std::snprintf(line, sizeof line, "%.3f\t%.3f\t%.3f\r\n", 0.0, std::floor(t), 1000.0 + std::sin(t * 3.0));
        lines += line;
    }
    ASSERT_TRUE(Read(Trc(4, "A\t\t\tB\t\t\tC\t\t\t", 3, kFrames, lines))) << status.GetErrorString();
    MotionKeyDigest digest;
    int keys = 0;
    for (const char* name : {"A", "B", "C"}) {
        QelAnimCurve* curves[4] = {Curve(name, "X"), Curve(name, "Y"), Curve(name, "Z"), Occlusion(name)};
        for (QelAnimCurve* curve : curves) {
            ASSERT_NE(curve, nullptr);
            digest.MixKeys(curve);
            keys += curve->KeyGetCount();
        }
    }
    EXPECT_EQ(keys, 31200);
    EXPECT_EQ(digest.hash, 803147304436678128ull);
}

TEST(UniqueNameTableTest, RepeatedNamesGetNumbers)
{
    QelUniqueNameTable table;
    const struct {
        const char* text;
        const char* stored;
    } cases[] = {
        // The hash sums the bytes as they are, so another case lands elsewhere and stays as it is.
        {"LFHD", "LFHD"}, {"lfhd", "lfhd"}, {"LFHD", "LFHD 1"}, {"LFHD", "LFHD 2"}, {"M7", "M7"}, {"M7", "M8"},
        {"  ", "Default"}, {"", nullptr}, {" ", "Default 1"}, {"clip.mpg2", "clip.mpg2"}, {"clip.mpg2", "clip.mpg2 1"},
    };
    int64_t key = 1;
    for (const auto& c : cases) {
        const char* stored = table.Insert(c.text, key);
        if (!c.stored) {
            EXPECT_EQ(stored, nullptr);
            continue;
        }
        ASSERT_NE(stored, nullptr) << c.text;
        EXPECT_STREQ(stored, c.stored) << c.text;
        EXPECT_STREQ(table.TextOfKey(key), c.stored);
        ++key;
    }
    EXPECT_EQ(table.TextOfKey(999), nullptr);
    // A text longer than the table keeps is cut.
    EXPECT_EQ(std::string(table.Insert(std::string(3000, 'n').c_str(), key)).size(), size_t(QelUniqueNameTable::kMaxText));
}

} // namespace
