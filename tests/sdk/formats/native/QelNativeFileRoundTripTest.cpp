// Write-then-read round trips of every value and array type through the file object, in binary
// (little-endian, raw and compressed arrays, plain and encrypted) and in ASCII.
#include "QelNativeTestSupport.h"

#include "tests/sdk/core/QelFileTestSupport.h"

#include "sdk/formats/native/QelFileHeaderInfo.h"
#include "sdk/formats/native/QelNativeFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

enum class Encoding { Binary, Compressed, Encrypted, Ascii };

std::string EncodingName(const ::testing::TestParamInfo<Encoding>& info)
{
    switch (info.param) {
    case Encoding::Binary: return "Binary";
    case Encoding::Compressed: return "Compressed";
    case Encoding::Encrypted: return "Encrypted";
    default: return "Ascii";
    }
}

class NativeRoundTrip : public ::testing::TestWithParam<Encoding> {
protected:
    bool Binary() const { return GetParam() != Encoding::Ascii; }

    // Creates the file, lets write fill the main section, closes it and opens it again.
    template <typename Write> void Create(Write write, QelFileHeaderInfo* info = nullptr)
    {
        path = scratch / "scene.qel";
        QelNativeFile out(&writeStatus);
        out.SetVersion7Mode(true);
        out.SetArrayCompression(GetParam() == Encoding::Compressed);
        ASSERT_TRUE(out.ProjectCreateWithHeader(path.c_str(), nullptr, Binary(), GetParam() == Encoding::Encrypted, info))
            << writeStatus.GetErrorString();
        write(out);
        ASSERT_EQ(writeStatus.GetCode(), 0) << writeStatus.GetErrorString();
        ASSERT_TRUE(out.CloseProject());
    }
    void Reopen(QelFileHeaderInfo* info = nullptr)
    {
        in.SetVersion7Mode(true);
        ASSERT_TRUE(in.ProjectOpen(path.c_str(), nullptr, false, true, info)) << readStatus.GetErrorString();
    }

    QelScratchFolder scratch;
    std::string path;
    QelStatus writeStatus;
    QelStatus readStatus;
    QelNativeFile in{&readStatus};
};

std::vector<double> Doubles(int n)
{
    std::vector<double> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) v[size_t(i)] = std::sin(i * 0.37) * 1e3 + 1.0 / (i + 3);
    return v;
}

} // namespace

TEST_P(NativeRoundTrip, EveryScalarReadsBackEqual)
{
    const double matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1.5, -2.25, 3e-7, 1};
    const float color[3] = {0.1f, 0.5f, 1.0f};
    const unsigned char raw[5] = {0, 1, 2, 0xFE, 0xFF};
    Create([&](QelNativeFile& f) {
        f.BeginWriteField("Scalars");
        f.WriteChar('"');
        f.WriteChar('x');
        f.WriteByte(-128);
        f.WriteUByte(255);
        f.WriteShort(-32768);
        f.WriteUShort(65535);
        f.WriteInt(std::numeric_limits<int>::min());
        f.WriteUInt(4000000000u);
        f.WriteBool(true);
        f.WriteLongLong(std::numeric_limits<int64_t>::min());
        f.WriteULongLong(std::numeric_limits<uint64_t>::max());
        f.WriteFloat(0.1f);
        f.WriteFloat(-3.0f);
        f.WriteDouble(1.0 / 3.0);
        f.WriteDouble(-1e300);
        f.EndWriteField();
        f.WriteStringField("Text", "Say \"hi\"\nand\rgo, {braces} ; semicolon");
        f.WriteStringField("Name", "Model::Cube");
        f.WriteStringField("Two", "A::B::C");
        f.WriteStringField("Empty", "");
        f.WriteBinaryBufferField("Raw", raw, 5);
        f.WriteTimeField("Time", QelTime(123456789012LL));
        f.WriteTimeSpanField("Span", QelTimeSpan(QelTime(-5), QelTime(QelTime::kTicksPerSecond)));
        f.WriteDoubleArrayField("Matrix", matrix, 16);
        f.WriteFloat3Field("Color", color);
        f.BeginWriteObject("Model", "Model::Sphere", "Mesh");
        f.WriteIntField("Version", 232);
        f.BeginWriteField("Properties70");
        f.BeginWriteBlock();
        for (int i = 0; i < 3; ++i) {
            f.BeginWriteField("P");
            f.WriteString("Prop");
            f.WriteInt(i);
            f.EndWriteField();
        }
        f.EndWriteBlock();
        f.EndWriteField();
        f.EndWriteObject();
        f.WriteStringField("With Blank: name", "quoted name");
    });
    Reopen();
    ASSERT_TRUE(in.BeginReadField("Scalars"));
    EXPECT_EQ(in.GetValueCount(), 15);
    EXPECT_EQ(in.ReadChar(), '"');
    EXPECT_EQ(in.ReadChar(), 'x');
    EXPECT_EQ(in.ReadByte(), -128);
    EXPECT_EQ(in.ReadUByte(), 255);
    EXPECT_EQ(in.ReadShort(), -32768);
    EXPECT_EQ(in.ReadUShort(), 65535);
    EXPECT_EQ(in.ReadInt(), std::numeric_limits<int>::min());
    EXPECT_EQ(in.ReadUInt(), 4000000000u);
    EXPECT_TRUE(in.ReadBool());
    EXPECT_EQ(in.ReadLongLong(), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(in.ReadULongLong(), std::numeric_limits<uint64_t>::max());
    EXPECT_EQ(in.ReadFloat(), 0.1f);
    EXPECT_EQ(in.ReadFloat(), -3.0f);
    EXPECT_EQ(in.ReadDouble(), 1.0 / 3.0);
    EXPECT_EQ(in.ReadDouble(), -1e300);
    in.EndReadField();
    EXPECT_STREQ(in.ReadStringField("Text"), "Say \"hi\"\nand\rgo, {braces} ; semicolon");
    EXPECT_STREQ(in.ReadStringField("Name"), "Model::Cube");
    EXPECT_STREQ(in.ReadStringField("Two"), "A::B::C");
    EXPECT_STREQ(in.ReadStringField("Empty", "absent"), "");
    size_t size = 0;
    const auto* bytes = static_cast<const unsigned char*>(in.ReadBinaryBufferField("Raw", size));
    ASSERT_EQ(size, 5u);
    EXPECT_EQ(std::memcmp(bytes, raw, 5), 0);
    EXPECT_EQ(in.ReadTimeField("Time").Get(), 123456789012LL);
    const QelTimeSpan span = in.ReadTimeSpanField("Span");
    EXPECT_EQ(span.GetStart().Get(), -5);
    EXPECT_EQ(span.GetStop().Get(), QelTime::kTicksPerSecond);
    double m[16] = {};
    ASSERT_TRUE(in.ReadDoubleArrayField("Matrix", m, nullptr, 16));
    EXPECT_EQ(std::memcmp(m, matrix, sizeof m), 0);
    float c[3] = {};
    ASSERT_TRUE(in.ReadFloat3Field("Color", c));
    EXPECT_EQ(c[1], 0.5f);
    ASSERT_TRUE(in.BeginReadField("Model"));
    EXPECT_STREQ(in.ReadString(), "Model::Sphere");
    ASSERT_TRUE(in.BeginReadBlock());
    EXPECT_STREQ(in.ReadStringField("Type"), "Mesh");
    EXPECT_EQ(in.ReadIntField("Version"), 232);
    ASSERT_TRUE(in.BeginReadField("Properties70"));
    ASSERT_TRUE(in.BeginReadBlock());
    EXPECT_EQ(in.GetFieldInstanceCount("P"), 3);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(in.BeginReadField("P"));
        EXPECT_STREQ(in.ReadString(), "Prop");
        EXPECT_EQ(in.ReadInt(), i);
        in.EndReadField();
    }
    in.EndReadBlock();
    in.EndReadField();
    in.EndReadBlock();
    in.EndReadField();
    EXPECT_STREQ(in.ReadStringField("With Blank: name"), "quoted name");
}

TEST_P(NativeRoundTrip, EveryArrayTypeReadsBackEqual)
{
    const std::vector<double> doubles = Doubles(3000);
    std::vector<float> floats;
    std::vector<int> ints;
    std::vector<int64_t> longs;
    std::vector<short> shorts;
    std::vector<char> chars;
    std::vector<unsigned char> bools;
    for (int i = 0; i < 2000; ++i) {
        floats.push_back(float(doubles[size_t(i)]));
        ints.push_back(i % 2 ? -i * 1000 : i);
        longs.push_back(int64_t(i) * 5000000000LL - 7);
        shorts.push_back(short(i * 33 - 30000));
        chars.push_back(char(i % 256 - 128));
        bools.push_back(i % 3 == 0);
    }
    // Records of four doubles, of which x, y and z are written.
    std::vector<double> records(400);
    for (size_t i = 0; i < records.size(); ++i) records[i] = double(i);
    // An ASCII field holds one array: every array gets a field of its own.
    Create([&](QelNativeFile& f) {
        auto field = [&f](const char* name, auto write) {
            f.BeginWriteField(name);
            write();
            f.EndWriteField();
        };
        field("D", [&] { f.WriteArrayDouble(int(doubles.size()), doubles.data()); });
        field("F", [&] { f.WriteArrayFloat(int(floats.size()), floats.data()); });
        field("I", [&] { f.WriteArrayInt(int(ints.size()), ints.data()); });
        field("L", [&] { f.WriteArrayLongLong(int(longs.size()), longs.data()); });
        field("H", [&] { f.WriteArrayShort(int(shorts.size()), shorts.data()); });
        field("C", [&] { f.WriteArrayChar(int(chars.size()), chars.data()); });
        field("B", [&] { f.WriteArrayBool(int(bools.size()), reinterpret_cast<const bool*>(bools.data())); });
        field("XYZ", [&] { f.WriteArrayDouble(100, records.data(), 3, 32); });
        field("None", [&] { f.WriteArrayInt(0, nullptr); });
    });
    Reopen();
    int n = 0;
    auto begin = [this](const char* name) { return in.BeginReadField(name); };
    ASSERT_TRUE(begin("D"));
    const double* d = in.ReadArrayDouble(n);
    ASSERT_EQ(n, 3000);
    EXPECT_EQ(std::vector<double>(d, d + n), doubles);
    ASSERT_TRUE(begin("F"));
    const float* f = in.ReadArrayFloat(n);
    ASSERT_EQ(n, 2000);
    EXPECT_EQ(std::vector<float>(f, f + n), floats);
    ASSERT_TRUE(begin("I"));
    const int* i = in.ReadArrayInt(n);
    ASSERT_EQ(n, 2000);
    EXPECT_EQ(std::vector<int>(i, i + n), ints);
    ASSERT_TRUE(begin("L"));
    const int64_t* l = in.ReadArrayLongLong(n);
    ASSERT_EQ(n, 2000);
    EXPECT_EQ(std::vector<int64_t>(l, l + n), longs);
    ASSERT_TRUE(begin("H"));
    const short* h = in.ReadArrayShort(n);
    ASSERT_EQ(n, 2000);
    EXPECT_EQ(std::vector<short>(h, h + n), shorts);
    ASSERT_TRUE(begin("C"));
    const char* c = in.ReadArrayChar(n);
    ASSERT_EQ(n, 2000);
    EXPECT_EQ(std::vector<char>(c, c + n), chars);
    ASSERT_TRUE(begin("B"));
    const bool* b = in.ReadArrayBool(n);
    ASSERT_EQ(n, 2000);
    for (int k = 0; k < n; ++k) EXPECT_EQ(b[k], bools[size_t(k)] != 0);
    ASSERT_TRUE(begin("XYZ"));
    const double* xyz = in.ReadArrayDouble(n);
    ASSERT_EQ(n, 300);
    EXPECT_EQ(xyz[0], 0.0);
    EXPECT_EQ(xyz[2], 2.0);
    EXPECT_EQ(xyz[3], 4.0);
    EXPECT_EQ(xyz[299], 398.0);
    // A zero-count array is a value, and reads as empty.
    ASSERT_TRUE(begin("None"));
    EXPECT_EQ(in.GetValueCount(), 1);
    in.ReadArrayInt(n);
    EXPECT_EQ(n, 0);
}

INSTANTIATE_TEST_SUITE_P(Encodings, NativeRoundTrip,
                         ::testing::Values(Encoding::Binary, Encoding::Compressed, Encoding::Encrypted, Encoding::Ascii),
                         EncodingName);
