#include "sdk/animation/QelAnimCurve.h"
#include "sdk/animation/QelAnimLayer.h"
#include "sdk/animation/QelAnimStack.h"
#include "sdk/formats/motion/QelC3dFile.h"
#include "sdk/formats/motion/QelMotionOptions.h"
#include "sdk/io/QelIOSettings.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelStatus.h"
#include "sdk/scene/QelMarker.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"

#include "platform/PlatformFileSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

struct C3dSample {
    double x, y, z;
    bool valid;
};

// What a hand-made C3D file holds; the builder lays it out in any processor form.
struct C3dContent {
    int processor = kQelC3dIntel;
    bool real = false;
    int parameterBlock = 2;
    float scale = 0.5f; // integer data: file value = word x scale
    float rate = 60.0f;
    int firstFrame = 1;
    std::string units = "mm";
    std::vector<std::string> labels;
    int labelChunk = 255;
    bool usesPrefixes = false;
    std::vector<int> timecode;
    std::vector<std::vector<C3dSample>> frames;
    int analogPerFrame = 0;
    // As capture systems write them: events in the header, analog and trial groups before the
    // points, locked entries and descriptions.
    bool otherGroups = false;
    int pointGroup = 1;
    int analogGroup = 2;
    // The POINT group's record after its parameters, which the format allows.
    bool pointGroupLast = false;
    // USED, FRAMES, DATA_START, SCALE and RATE in the POINT group, locked, as capture systems keep them.
    bool pointParameters = false;
    char labelPad = ' ';
    // The last entry's offset word 0, the section's end.
    bool lastOffsetZero = false;
};

class C3dBytes {
public:
    explicit C3dBytes(int processor) : mProcessor(processor) {}
    void Byte(int b) { mBytes.push_back(uint8_t(b)); }
    void Word(int w)
    {
        const uint8_t lo = uint8_t(w & 0xFF), hi = uint8_t((w >> 8) & 0xFF);
        if (mProcessor == kQelC3dMips) Byte(hi), Byte(lo);
        else Byte(lo), Byte(hi);
    }
    // Floats from the forms' own definitions, not through the reader's conversion: a DEC float's
    // bits are the IEEE bits of four times its value, the two 16-bit halves high one first; MIPS
    // is IEEE big-endian.
    void Float(float f)
    {
        const float stored = mProcessor == kQelC3dDec ? f * 4.0f : f;
        uint32_t bits = 0;
        std::memcpy(&bits, &stored, 4);
        if (mProcessor == kQelC3dDec) Byte(int(bits >> 16)), Byte(int(bits >> 24)), Byte(int(bits)), Byte(int(bits >> 8));
        else if (mProcessor == kQelC3dMips) Byte(int(bits >> 24)), Byte(int(bits >> 16)), Byte(int(bits >> 8)), Byte(int(bits));
        else Byte(int(bits)), Byte(int(bits >> 8)), Byte(int(bits >> 16)), Byte(int(bits >> 24));
    }
    void Text(const std::string& text)
    {
        for (char c : text) Byte(c);
    }
    void PadTo(size_t size, int fill = 0)
    {
        while (mBytes.size() < size) Byte(fill);
    }
    void SetWord(size_t at, int w)
    {
        const uint8_t lo = uint8_t(w & 0xFF), hi = uint8_t((w >> 8) & 0xFF);
        mBytes[at] = mProcessor == kQelC3dMips ? hi : lo;
        mBytes[at + 1] = mProcessor == kQelC3dMips ? lo : hi;
    }
    size_t Size() const { return mBytes.size(); }
    const std::vector<uint8_t>& Bytes() const { return mBytes; }
    std::vector<uint8_t>& Bytes() { return mBytes; }

    // A parameter: name, group, type, dimensions, then the value bytes the caller appends.
    void Entry(const std::string& name, int id, int type, const std::vector<int>& dims,
               const std::function<void()>& value, bool locked = false, const std::string& description = "")
    {
        Byte(locked ? -int(name.size()) : int(name.size()));
        Byte(id);
        Text(name);
        const size_t offsetAt = Size();
        Word(0);
        if (id > 0) {
            Byte(type);
            Byte(int(dims.size()));
            for (int d : dims) Byte(d);
            value();
        }
        Byte(int(description.size()));
        Text(description);
        SetWord(offsetAt, int(Size() - offsetAt));
        lastOffsetAt = offsetAt;
    }
    size_t lastOffsetAt = 0;

private:
    int mProcessor;
    std::vector<uint8_t> mBytes;
};

std::vector<uint8_t> BuildC3d(const C3dContent& c)
{
    C3dBytes b(c.processor);
    const int points = int(c.labels.size());
    const int lastFrame = c.firstFrame + int(c.frames.size()) - 1;
    b.Byte(c.parameterBlock);
    b.Byte(0x50);
    b.Word(points);
    b.Word(c.analogPerFrame);
    b.Word(c.firstFrame);
    b.Word(lastFrame);
    b.Word(0);
    b.Float(c.real ? -c.scale : c.scale);
    const size_t dataStartAt = b.Size();
    b.Word(0);
    b.Word(1);
    b.Float(c.rate);
    if (c.otherGroups) {
        // The event key and two events with their times, display flags and labels.
        b.PadTo(2 * 149);
        b.Word(12345);
        b.Word(2);
        b.PadTo(2 * 152);
        b.Float(0.5f);
        b.Float(1.25f);
        b.PadTo(2 * 188);
        b.Byte(0);
        b.Byte(1);
        b.PadTo(2 * 198);
        b.Text("RHS LTO ");
    }
    b.PadTo(512);
    // Anything between the header and the parameters: a processor byte there would mislead.
    b.PadTo(size_t(c.parameterBlock - 1) * 512, 0xAB);
    b.Byte(1);
    b.Byte(0x50);
    const size_t blockCountAt = b.Size();
    b.Byte(0);
    b.Byte(83 + c.processor);
    const int pg = c.pointGroup, ag = c.analogGroup;
    if (c.otherGroups) {
        b.Entry("ANALOG", -ag, 0, {}, [] {}, false, "Analog data parameters");
        b.Entry("USED", ag, 2, {}, [&] { b.Word(c.analogPerFrame); }, true, "Number of analog channels");
        b.Entry("LABELS", ag, -1, {4, 2}, [&] { b.Text("CH1 CH2 "); }, false, "Channel labels");
        // Analog units in millivolts: a unit of another group leaves the points alone.
        b.Entry("UNITS", ag, -1, {4, 2}, [&] { b.Text("mV  V   "); });
        b.Entry("TRIAL", -3, 0, {}, [] {});
        b.Entry("ACTUAL_START_FIELD", 3, 2, {2}, [&] { b.Word(c.firstFrame), b.Word(0); }, true);
    }
    if (!c.pointGroupLast) b.Entry("POINT", -pg, 0, {}, [] {}, false, c.otherGroups ? "3-D point parameters" : "");
    size_t dataStartParameter = 0;
    if (c.pointParameters) {
        const int frames = int(c.frames.size());
        b.Entry("USED", pg, 2, {}, [&] { b.Word(points); }, true, "Number of points");
        b.Entry("FRAMES", pg, 2, {}, [&] { b.Word(frames); }, true);
        b.Entry("DATA_START", pg, 2, {}, [&] { dataStartParameter = b.Size(), b.Word(0); }, true);
        b.Entry("SCALE", pg, 4, {}, [&] { b.Float(c.real ? -c.scale : c.scale); }, true);
        b.Entry("RATE", pg, 4, {}, [&] { b.Float(c.rate); }, true);
    }
    b.Entry("UNITS", pg, -1, {int(c.units.size())}, [&] { b.Text(c.units); }, c.otherGroups, c.otherGroups ? "Units" : "");
    size_t longest = 1;
    for (const std::string& l : c.labels) longest = std::max(longest, l.size());
    for (size_t first = 0, chunk = 0; first < c.labels.size(); first += size_t(c.labelChunk), ++chunk) {
        const size_t rows = std::min(c.labels.size() - first, size_t(c.labelChunk));
        const std::string name = chunk == 0 ? "LABELS" : "LABELS" + std::to_string(chunk + 1);
        b.Entry(name, pg, -1, {int(longest), int(rows)}, [&] {
            for (size_t r = 0; r < rows; ++r) {
                std::string label = c.labels[first + r];
                label.resize(longest, c.labelPad);
                b.Text(label);
            }
        });
    }
    if (c.usesPrefixes) b.Entry("USES_PREFIXES", 3, 2, {}, [&] { b.Word(1); });
    if (!c.timecode.empty()) b.Entry("TIMECODES", 4, 2, {int(c.timecode.size())}, [&] {
        for (int v : c.timecode) b.Word(v);
    });
    if (c.pointGroupLast) b.Entry("POINT", -pg, 0, {}, [] {});
    if (c.lastOffsetZero) b.SetWord(b.lastOffsetAt, 0);
    b.PadTo((b.Size() + 511) / 512 * 512);
    const int dataStart = int(b.Size() / 512) + 1;
    b.Bytes()[blockCountAt] = uint8_t(dataStart - c.parameterBlock);
    b.SetWord(dataStartAt, dataStart);
    if (dataStartParameter) b.SetWord(dataStartParameter, dataStart);
    for (const std::vector<C3dSample>& frame : c.frames) {
        for (const C3dSample& s : frame) {
            if (c.real) {
                b.Float(float(s.x));
                b.Float(float(s.y));
                b.Float(float(s.z));
                b.Float(s.valid ? 901.0f : -1.0f);
            } else {
                b.Word(int(s.x / c.scale) & 0xFFFF);
                b.Word(int(s.y / c.scale) & 0xFFFF);
                b.Word(int(s.z / c.scale) & 0xFFFF);
                // Residual word: cameras 0 and 1 with a residual of 133, or -1 for a point not seen.
                b.Word(s.valid ? 0x0385 : -1);
            }
        }
        for (int a = 0; a < c.analogPerFrame; ++a) c.real ? b.Float(7.0f) : b.Word(7);
    }
    return b.Bytes();
}

C3dContent TwoMarkers()
{
    C3dContent c;
    c.labels = {"Bob:LFHD ", " RFHD"};
    c.frames = {{{10.0, 20.0, 30.0, true}, {-4.0, 0.5, 8.0, true}},
                {{11.0, 21.0, 31.0, true}, {-5.0, 1.0, 9.0, false}},
                {{12.5, 22.0, 32.0, true}, {-6.0, 1.5, 10.0, true}}};
    return c;
}

class C3dTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = QelManager::Create();
        settings = QelIOSettings::Create(manager, "IOSRoot");
        manager->FillIOSettings(settings, true);
        manager->FillIOSettings(settings, false);
        ASSERT_TRUE(Platform::CreateTemporaryFolder(nullptr, "qelc3dtest.", folder));
    }
    void TearDown() override
    {
        manager->Destroy();
        Platform::RemoveFolderTree(folder.c_str());
    }
    std::string Put(const std::vector<uint8_t>& bytes, const char* name = "walk.c3d")
    {
        const std::string path = folder + "/" + name;
        std::FILE* file = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
        return path;
    }
    QelScene* Import(const std::string& path)
    {
        QelScene* scene = QelScene::Create(manager, "Scene");
        QelC3dReader reader(manager, 0, &status);
        reader.SetIOSettings(settings);
        settings->SetIntProp(QelMotionOptions::kImportFrameCount, 0);
        settings->SetTimeProp(QelMotionOptions::kImportStart, QelTime());
        if (!reader.OpenFile(path.c_str()) || !reader.GetReadOptions(false) || !reader.Read(scene)) return nullptr;
        return scene;
    }
    QelAnimCurve* Curve(QelScene* scene, const char* node, const char* axis)
    {
        QelNode* n = scene->GetRootNode()->FindChild(node, true);
        QelAnimStack* stack = scene->FindAnimStack("walk");
        return n && stack ? n->LclTranslation.GetCurve(stack->GetLayer(0), "Lcl Translation", axis, false) : nullptr;
    }
    QelAnimCurve* Occlusion(QelScene* scene, const char* node)
    {
        QelNode* n = scene->GetRootNode()->FindChild(node, true);
        QelAnimStack* stack = scene->FindAnimStack("walk");
        return n && n->GetMarker() ? n->GetMarker()->GetOcclusionProperty().GetCurve(stack->GetLayer(0), false) : nullptr;
    }

    QelManager* manager = nullptr;
    QelIOSettings* settings = nullptr;
    QelStatus status;
    std::string folder;
};

TEST(C3dFloatTest, DecAndMipsFormsConvertBothWays)
{
    const float one = 1.0f;
    uint8_t host[4], dec[4];
    std::memcpy(host, &one, 4);
    QelC3dBlockFile::ConvertFloat(host, dec, kQelC3dIntel, kQelC3dDec);
    EXPECT_EQ(dec[0], 0x80);
    EXPECT_EQ(dec[1], 0x40);
    EXPECT_EQ(dec[2], 0x00);
    EXPECT_EQ(dec[3], 0x00);
    const float values[] = {1.0f, -2.5f, 0.0f, 1234.5625f, -0.001f};
    for (float v : values)
        for (int from = 1; from <= 3; ++from)
            for (int to = 1; to <= 3; ++to) {
                uint8_t a[4], b[4], c[4], back[4];
                std::memcpy(a, &v, 4);
                QelC3dBlockFile::ConvertFloat(a, b, kQelC3dIntel, from);
                QelC3dBlockFile::ConvertFloat(b, c, from, to);
                QelC3dBlockFile::ConvertFloat(c, back, to, kQelC3dIntel);
                float got = 0.0f;
                std::memcpy(&got, back, 4);
                EXPECT_EQ(got, v) << v << " " << from << "->" << to;
            }
}

// The same content in the three processor forms, integer and real, with the parameters after a
// junk block or not: every variant reads the same.
TEST_F(C3dTest, SixVariantsAndAMovedParameterSectionReadTheSame)
{
    for (int processor = 1; processor <= 3; ++processor)
        for (int real = 0; real < 2; ++real)
            for (int block = 2; block <= 3; ++block) {
                SCOPED_TRACE(std::to_string(processor) + (real ? " real" : " integer") + " block " + std::to_string(block));
                C3dContent c = TwoMarkers();
                c.processor = processor;
                c.real = real != 0;
                c.parameterBlock = block;
                c.analogPerFrame = 2;
                c.otherGroups = block == 3;
                QelScene* scene = Import(Put(BuildC3d(c)));
                ASSERT_NE(scene, nullptr) << status.GetErrorString();
                EXPECT_NE(scene->GetRootNode()->FindChild("C3D:optical", false), nullptr);
                for (int m = 0; m < 2; ++m) {
                    const char* name = m == 0 ? "LFHD" : "RFHD";
                    QelAnimCurve* axes[3] = {Curve(scene, name, "X"), Curve(scene, name, "Y"), Curve(scene, name, "Z")};
                    QelAnimCurve* occlusion = Occlusion(scene, name);
                    ASSERT_NE(axes[0], nullptr) << name;
                    ASSERT_NE(occlusion, nullptr);
                    ASSERT_EQ(axes[0]->KeyGetCount(), 3);
                    for (int f = 0; f < 3; ++f) {
                        // A point not seen keeps the position of the frame before.
                        const C3dSample& s = c.frames[c.frames[f][m].valid ? f : f - 1][m];
                        // Millimetres to centimetres, the file's x mirrored and its y and z swapped.
                        EXPECT_FLOAT_EQ(axes[0]->KeyGetValue(f), float(-s.x * 0.1));
                        EXPECT_FLOAT_EQ(axes[1]->KeyGetValue(f), float(s.z * 0.1));
                        EXPECT_FLOAT_EQ(axes[2]->KeyGetValue(f), float(s.y * 0.1));
                        EXPECT_EQ(occlusion->KeyGetValue(f), c.frames[f][m].valid ? 0.0f : 1.0f);
                    }
                }
                // First frame 1 at 60 per second.
                QelTime start;
                start.SetSeconds(1.0 / 60.0);
                EXPECT_EQ(Curve(scene, "LFHD", "X")->KeyGetTime(0).Get(), start.Get());
            }
}

// Forms capture systems write, each read against what the format itself says the file holds:
// marker names, positions in centimetres (x mirrored, y and z swapped), occlusion from the
// residual, and the start from the first frame.
TEST_F(C3dTest, FormsCaptureSystemsWrite)
{
    struct Case {
        const char* label;
        std::function<void(C3dContent&)> form;
    } cases[] = {
        {"Intel integer", [](C3dContent&) {}},
        {"DEC integer", [](C3dContent& c) { c.processor = kQelC3dDec; }},
        {"MIPS integer", [](C3dContent& c) { c.processor = kQelC3dMips; }},
        {"Intel real", [](C3dContent& c) { c.real = true; }},
        {"DEC real", [](C3dContent& c) { c.processor = kQelC3dDec, c.real = true; }},
        {"MIPS real", [](C3dContent& c) { c.processor = kQelC3dMips, c.real = true; }},
        {"DEC real, 6 analog values a frame", [](C3dContent& c) { c.processor = kQelC3dDec, c.real = true, c.analogPerFrame = 6; }},
        {"MIPS integer, 3 analog values a frame", [](C3dContent& c) { c.processor = kQelC3dMips, c.analogPerFrame = 3; }},
        {"Intel integer, 5 analog values a frame", [](C3dContent& c) { c.analogPerFrame = 5; }},
        {"labels padded with NULs", [](C3dContent& c) { c.labelPad = '\0'; }},
        {"last entry's offset 0", [](C3dContent& c) { c.lastOffsetZero = true; }},
        {"first frame 100", [](C3dContent& c) { c.firstFrame = 100; }},
        {"POINT parameters, locked entries and descriptions",
         [](C3dContent& c) { c.otherGroups = true, c.pointParameters = true, c.analogPerFrame = 2, c.parameterBlock = 3; }},
        {"POINT group 2 after an ANALOG group 1",
         [](C3dContent& c) { c.otherGroups = true, c.pointGroup = 2, c.analogGroup = 1, c.analogPerFrame = 2; }},
        {"POINT group record after its parameters", [](C3dContent& c) { c.pointGroup = 4, c.pointGroupLast = true; }},
        {"parameters over several blocks, MIPS real, last offset 0",
         [](C3dContent& c) {
             c.processor = kQelC3dMips, c.real = true, c.lastOffsetZero = true, c.pointParameters = true;
             c.labels.clear();
             for (int i = 0; i < 90; ++i) c.labels.push_back("Subject01:M" + std::to_string(i));
             for (size_t f = 0; f < c.frames.size(); ++f)
                 for (int i = 0; i < 90; ++i)
                     c.frames[f].push_back({0.5 * i, -1.5 * double(f), 2.0 + i, (i + int(f)) % 7 != 1});
         }},
    };
    // A row that fails stops only itself.
    auto check = [&](const Case& k) {
        SCOPED_TRACE(k.label);
        C3dContent c = TwoMarkers();
        c.frames.push_back({{13.0, 23.5, 33.0, false}, {-7.0, 2.0, 11.0, false}});
        k.form(c);
        if (c.frames[0].size() > c.labels.size())
            for (std::vector<C3dSample>& frame : c.frames) frame.erase(frame.begin(), frame.begin() + 2);
        const std::vector<uint8_t> bytes = BuildC3d(c);
        if (c.labels.size() > 2) ASSERT_GT(bytes[512 * (c.parameterBlock - 1) + 2], 1) << "one parameter block only";
        QelScene* scene = Import(Put(bytes));
        ASSERT_NE(scene, nullptr) << status.GetErrorString();
        QelNode* reference = scene->GetRootNode()->FindChild("C3D:optical", false);
        ASSERT_NE(reference, nullptr);
        ASSERT_EQ(reference->GetChildCount(), int(c.labels.size()));
        for (int m = 0; m < int(c.labels.size()); ++m) {
            // Blanks trimmed, the actor's prefix dropped.
            std::string name = c.labels[size_t(m)];
            name.erase(0, name.find_first_not_of(' '));
            name.erase(name.find_last_not_of(' ') + 1);
            if (name.find(':') != std::string::npos) name.erase(0, name.find(':') + 1);
            ASSERT_STREQ(reference->GetChild(m)->GetName(), name.c_str());
            QelAnimCurve* axes[3] = {Curve(scene, name.c_str(), "X"), Curve(scene, name.c_str(), "Y"),
                                     Curve(scene, name.c_str(), "Z")};
            QelAnimCurve* occlusion = Occlusion(scene, name.c_str());
            ASSERT_NE(axes[0], nullptr);
            ASSERT_NE(occlusion, nullptr);
            ASSERT_EQ(axes[0]->KeyGetCount(), int(c.frames.size()));
            int seen = 0;
            for (int f = 0; f < int(c.frames.size()); ++f) {
                SCOPED_TRACE("marker " + std::to_string(m) + " frame " + std::to_string(f));
                // An unseen point keeps the last seen position (the file's own on the first frame).
                const C3dSample& own = c.frames[size_t(f)][size_t(m)];
                if (own.valid || f == 0) seen = f;
                const C3dSample& s = c.frames[size_t(seen)][size_t(m)];
                EXPECT_FLOAT_EQ(axes[0]->KeyGetValue(f), float(-s.x * 0.1));
                EXPECT_FLOAT_EQ(axes[1]->KeyGetValue(f), float(s.z * 0.1));
                EXPECT_FLOAT_EQ(axes[2]->KeyGetValue(f), float(s.y * 0.1));
                EXPECT_EQ(occlusion->KeyGetValue(f), own.valid ? 0.0f : 1.0f);
            }
        }
        QelTime start;
        start.SetSeconds(c.firstFrame / 60.0);
        EXPECT_EQ(Curve(scene, reference->GetChild(0)->GetName(), "X")->KeyGetTime(0).Get(), start.Get());
        EXPECT_EQ(settings->GetIntProp(QelMotionOptions::kImportFrameCount, 0), int(c.frames.size()));
    };
    for (const Case& k : cases) check(k);
}

TEST_F(C3dTest, UnitsPrefixesLabelChunksAndTimecode)
{
    struct Case {
        const char* label;
        std::string units;
        bool usesPrefixes;
        double factor; // file value to centimetres
        const char* firstName;
    } cases[] = {
        {"metres", "m", false, 100.0, "LFHD"},
        {"centimetres", "cm", false, 1.0, "LFHD"},
        {"inches", "in", false, 2.54, "LFHD"},
        {"prefixes", "mm", true, 0.1, "Bob_LFHD"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        C3dContent c = TwoMarkers();
        c.units = k.units;
        c.usesPrefixes = k.usesPrefixes;
        c.scale = 0.01f;
        c.frames = {{{1.0, 0.0, 0.0, true}, {0.0, 0.0, 0.0, true}}};
        QelScene* scene = Import(Put(BuildC3d(c)));
        ASSERT_NE(scene, nullptr) << status.GetErrorString();
        QelAnimCurve* x = Curve(scene, k.firstName, "X");
        ASSERT_NE(x, nullptr);
        EXPECT_NEAR(x->KeyGetValue(0), -1.0 * k.factor, 1e-4);
    }

    // Three hundred points need LABELS (255 names) and LABELS2 (45); without LABELS2 the last 45
    // are numbered.
    {
        C3dContent c;
        for (int i = 0; i < 300; ++i) c.labels.push_back("M" + std::to_string(i));
        c.frames = {std::vector<C3dSample>(300, C3dSample{1.0, 1.0, 1.0, true})};
        QelScene* scene = Import(Put(BuildC3d(c)));
        ASSERT_NE(scene, nullptr) << status.GetErrorString();
        EXPECT_NE(scene->GetRootNode()->FindChild("M299", true), nullptr);
    }
    {
        C3dContent c;
        for (int i = 0; i < 300; ++i) c.labels.push_back("M" + std::to_string(i));
        c.frames = {std::vector<C3dSample>(300, C3dSample{1.0, 1.0, 1.0, true})};
        // Rename the second label parameter so that no reader takes it.
        std::vector<uint8_t> bytes = BuildC3d(c);
        const std::string second = "LABELS2";
        auto at = std::search(bytes.begin(), bytes.end(), second.begin(), second.end());
        ASSERT_NE(at, bytes.end());
        *at = 'X';
        QelScene* scene = Import(Put(bytes));
        ASSERT_NE(scene, nullptr) << status.GetErrorString();
        EXPECT_NE(scene->GetRootNode()->FindChild("M254", true), nullptr);
        EXPECT_NE(scene->GetRootNode()->FindChild("0255", true), nullptr);
        EXPECT_NE(scene->GetRootNode()->FindChild("0299", true), nullptr);
    }
    {
        C3dContent c = TwoMarkers();
        c.timecode = {0, 0, 2, 0};
        QelScene* scene = Import(Put(BuildC3d(c)));
        ASSERT_NE(scene, nullptr) << status.GetErrorString();
        QelTime start;
        start.SetSeconds(2.0 + 1.0 / 60.0);
        EXPECT_EQ(Curve(scene, "LFHD", "X")->KeyGetTime(0).Get(), start.Get());
    }
}

TEST_F(C3dTest, HeaderDefaultsAndBrokenFiles)
{
    // Scale 0 and rate 0 read as 0.1449 and 30.
    {
        C3dContent c = TwoMarkers();
        c.scale = 0.5f;
        c.rate = 0.0f;
        std::vector<uint8_t> bytes = BuildC3d(c);
        std::memset(bytes.data() + 12, 0, 4);
        QelScene* scene = Import(Put(bytes));
        ASSERT_NE(scene, nullptr) << status.GetErrorString();
        EXPECT_EQ(settings->GetDoubleProp(QelMotionOptions::kImportFrameRate, 0.0), 30.0);
        EXPECT_NEAR(Curve(scene, "LFHD", "X")->KeyGetValue(0), -(10.0 / 0.5) * 0.1449 * 0.1, 1e-5);
    }
    struct Case {
        const char* label;
        std::function<void(std::vector<uint8_t>&)> damage;
    } cases[] = {
        {"wrong key", [](std::vector<uint8_t>& b) { b[1] = 0x40; }},
        {"last frame before first", [](std::vector<uint8_t>& b) { b[6] = 9, b[7] = 0; }},
        {"no points", [](std::vector<uint8_t>& b) { b[2] = 0, b[3] = 0; }},
        {"parameters past the end", [](std::vector<uint8_t>& b) { b[0] = 0x7F; }},
        {"parameter block 0", [](std::vector<uint8_t>& b) { b[0] = 0; }},
        {"data cut short", [](std::vector<uint8_t>& b) { b.resize(b.size() - 4); }},
        {"dimension past its entry",
         [](std::vector<uint8_t>& b) {
             const std::string units = "UNITS";
             auto at = std::search(b.begin(), b.end(), units.begin(), units.end());
             at[5 + 2 + 1] = 9;     // dimension count
             at[5 + 2 + 2] = 255;   // and large dimensions
         }},
        {"huge point count", [](std::vector<uint8_t>& b) { b[2] = 0xFF, b[3] = 0xFF; }},
    };
    for (const Case& k : cases) {
        std::vector<uint8_t> bytes = BuildC3d(TwoMarkers());
        k.damage(bytes);
        EXPECT_EQ(Import(Put(bytes)), nullptr) << k.label;
        EXPECT_STREQ(status.GetErrorString(), "File is corrupted (or invalid)") << k.label;
    }
}

TEST_F(C3dTest, WriterRefusesRangesAndPositionsTheFileCannotHold)
{
    struct Case {
        double startSeconds;
        int frames;
        bool ok;
    } cases[] = {{0.0, 65536, true}, {0.0, 65537, false}, {1.0 / 30.0, 65536, false}, {0.0, 0, false}};
    for (const Case& k : cases) {
        QelC3dWriter writer(manager, 0, &status);
        writer.SetIOSettings(settings);
        writer.GetWriteOptions();
        QelTime start;
        start.SetSeconds(k.startSeconds);
        settings->SetTimeProp(QelMotionOptions::kExportStart, start);
        settings->SetIntProp(QelMotionOptions::kExportFrameCount, k.frames);
        settings->SetDoubleProp(QelMotionOptions::kExportFrameRate, 30.0);
        status.Clear();
        EXPECT_EQ(writer.PrepareScene(nullptr), k.ok) << k.frames;
        if (!k.ok) EXPECT_STREQ(status.GetErrorString(), "Vicon C3D only support frame range [0, 65536]");
    }

    // A position beyond the integer form's 16 bits is refused and the target left alone.
    QelScene* scene = QelScene::Create(manager, "Far");
    QelNode* node = QelNode::Create(manager, "far");
    node->SetObjectFlag8(true);
    node->LclTranslation.Set(QelDouble3(1.0e6, 0.0, 0.0));
    scene->GetRootNode()->AddChild(node);
    const std::string path = Put({'k', 'e', 'e', 'p'}, "far.c3d");
    QelC3dWriter writer(manager, 0, &status);
    writer.SetIOSettings(settings);
    ASSERT_TRUE(writer.CreateOutputFile(path.c_str()));
    writer.GetWriteOptions();
    settings->SetBoolProp("Export|AdvOptGrp|FileFormat|Motion_Base|MotionC3DRealFormat", false);
    settings->SetTimeProp(QelMotionOptions::kExportStart, QelTime());
    settings->SetIntProp(QelMotionOptions::kExportFrameCount, 1);
    EXPECT_FALSE(writer.Write(scene));
    EXPECT_EQ(status.GetCode(), 1);
    EXPECT_TRUE(writer.CloseOutputFile());
    std::FILE* file = std::fopen(path.c_str(), "rb");
    char text[8] = {};
    std::fread(text, 1, 7, file);
    std::fclose(file);
    EXPECT_STREQ(text, "keep");
}

} // namespace
