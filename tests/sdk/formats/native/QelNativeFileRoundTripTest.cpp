// Write-then-read round trips of every value and array type through the file object, in binary
// (little-endian, raw and compressed arrays, plain and encrypted) and in ASCII.
#include "QelNativeTestSupport.h"

#include "tests/sdk/core/QelFileTestSupport.h"

#include "sdk/formats/native/QelFileHeaderInfo.h"
#include "sdk/formats/native/QelNativeFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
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

namespace {

// Reals whose shortest text is hard to read back: powers of two and their neighbours, the ends of
// the normal and subnormal ranges, halfway cases of the integers, values near decimal powers,
// signed zeros and infinities; then a fixed sweep of bit patterns over the whole range.
template <typename Real, typename Bits> std::vector<Real> HardReals(std::initializer_list<Real> table)
{
    using Limits = std::numeric_limits<Real>;
    std::vector<Real> v(table);
    for (Real r : {Real(1), Real(2), Real(0.1), Real(1e10), Limits::max(), Limits::min(), Limits::denorm_min()}) {
        v.push_back(std::nextafter(r, Real(0)));
        v.push_back(std::nextafter(r, Limits::infinity()));
    }
    uint64_t state = 0x9E3779B97F4A7C15u;
    while (v.size() < 2000) {
        state = state * 6364136223846793005u + 1442695040888963407u;
        const Bits bits = Bits(state >> (64 - 8 * sizeof(Bits)));
        Real r;
        std::memcpy(&r, &bits, sizeof r);
        if (std::isfinite(r)) v.push_back(r);
    }
    return v;
}

template <typename Real> void ExpectSameBits(const Real* read, const std::vector<Real>& written)
{
    for (size_t k = 0; k < written.size(); ++k)
        EXPECT_EQ(std::memcmp(read + k, &written[k], sizeof(Real)), 0)
            << k << ": " << written[k] << " read as " << read[k];
}

// Scalars of these magnitudes read as zero, by the scalar readers' rule.
template <typename Real> bool ReadsAsScalar(Real r)
{
    return r == 0 || !std::isfinite(r) || std::fabs(r) >= Real(1e-30);
}

} // namespace

TEST_P(NativeRoundTrip, HardRealsReadBackBitExact)
{
    const float fInf = std::numeric_limits<float>::infinity();
    const double dInf = std::numeric_limits<double>::infinity();
    const std::vector<float> floats = HardReals<float, uint32_t>(
        {0.0f, -0.0f, fInf, -fInf, 0.1f, 0.3f, 1.0f / 3.0f, 16777216.0f, 16777218.0f, 7.038531e-26f, 3.4028234e38f,
         1.1754942e-38f, 1e-45f, 8.589973e9f, 9.999999e-5f, 123456.79f, 1.00000012f});
    const std::vector<double> doubles = HardReals<double, uint64_t>(
        {0.0, -0.0, dInf, -dInf, 0.1, 0.30000000000000004, 1.0 / 3.0, 1e23, 8.98846567431158e307,
         2.2250738585072011e-308, 2.2250738585072014e-308, 9007199254740992.0, 9007199254740994.0, 5e-324,
         1.7976931348623157e308, 4.35679e-10, 123456789012345680.0, 5.764607523034235e17});
    Create([&](QelNativeFile& f) {
        f.BeginWriteField("F");
        f.WriteArrayFloat(int(floats.size()), floats.data());
        f.EndWriteField();
        f.BeginWriteField("D");
        f.WriteArrayDouble(int(doubles.size()), doubles.data());
        f.EndWriteField();
        f.BeginWriteField("Fs");
        for (float r : floats) f.WriteFloat(r);
        f.EndWriteField();
        f.BeginWriteField("Ds");
        for (double r : doubles) f.WriteDouble(r);
        f.EndWriteField();
    });
    Reopen();
    int n = 0;
    ASSERT_TRUE(in.BeginReadField("F"));
    const float* f = in.ReadArrayFloat(n);
    ASSERT_EQ(n, int(floats.size()));
    ExpectSameBits(f, floats);
    ASSERT_TRUE(in.BeginReadField("D"));
    const double* d = in.ReadArrayDouble(n);
    ASSERT_EQ(n, int(doubles.size()));
    ExpectSameBits(d, doubles);
    ASSERT_TRUE(in.BeginReadField("Fs"));
    for (float r : floats) {
        const float read = in.ReadFloat();
        if (ReadsAsScalar(r)) ExpectSameBits(&read, {r});
    }
    ASSERT_TRUE(in.BeginReadField("Ds"));
    for (double r : doubles) {
        const double read = in.ReadDouble();
        if (ReadsAsScalar(r)) ExpectSameBits(&read, {r});
    }
    EXPECT_EQ(readStatus.GetCode(), 0) << readStatus.GetErrorString();
}

TEST_P(NativeRoundTrip, LargeArraysInNestedBlocksReadBackEqual)
{
    // Arrays whose text runs over many of the reader's pieces, in blocks large enough for the
    // readers around them to step over, next to small fields before and after.
    const std::vector<double> doubles = Doubles(60000);
    std::vector<int> ints(100000);
    for (size_t i = 0; i < ints.size(); ++i) ints[i] = int(i * 7919 % 200003) - 100000;
    Create([&](QelNativeFile& f) {
        f.WriteIntField("Before", 1);
        f.BeginWriteField("Outer");
        f.BeginWriteBlock();
        f.BeginWriteField("Inner");
        f.WriteInt(2);
        f.BeginWriteBlock();
        f.BeginWriteField("D");
        f.WriteArrayDouble(int(doubles.size() / 3), doubles.data(), 3);
        f.EndWriteField();
        f.BeginWriteField("I");
        f.WriteArrayInt(int(ints.size()), ints.data());
        f.EndWriteField();
        f.EndWriteBlock();
        f.EndWriteField();
        f.WriteIntField("Between", 3);
        f.EndWriteBlock();
        f.EndWriteField();
        f.WriteIntField("After", 4);
    });
    Reopen();
    EXPECT_EQ(in.ReadIntField("Before"), 1);
    EXPECT_EQ(in.ReadIntField("After"), 4);
    ASSERT_TRUE(in.BeginReadField("Outer"));
    ASSERT_TRUE(in.BeginReadBlock());
    EXPECT_EQ(in.ReadIntField("Between"), 3);
    ASSERT_TRUE(in.BeginReadField("Inner"));
    EXPECT_EQ(in.ReadInt(), 2);
    ASSERT_TRUE(in.BeginReadBlock());
    int n = 0;
    ASSERT_TRUE(in.BeginReadField("D"));
    const double* d = in.ReadArrayDouble(n);
    ASSERT_EQ(n, int(doubles.size()));
    EXPECT_EQ(std::vector<double>(d, d + n), doubles);
    ASSERT_TRUE(in.BeginReadField("I"));
    const int* i = in.ReadArrayInt(n);
    ASSERT_EQ(n, int(ints.size()));
    EXPECT_EQ(std::vector<int>(i, i + n), ints);
    EXPECT_EQ(readStatus.GetCode(), 0) << readStatus.GetErrorString();
}

INSTANTIATE_TEST_SUITE_P(Encodings, NativeRoundTrip,
                         ::testing::Values(Encoding::Binary, Encoding::Compressed, Encoding::Encrypted, Encoding::Ascii),
                         EncodingName);
