// The cursor over fields, blocks and values of an open binary file, and every typed read, on
// hand-made files in both byte orders.
#include "QelNativeTestSupport.h"

#include "sdk/formats/native/QelNativeFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace QelNativeTest;

namespace {

// A small scene-like section: three "Model" records, a field without values, nested blocks.
std::vector<Record> SampleSection(const Encoder& e)
{
    std::vector<Record> top;
    for (const char* name : {"Model::Cube", "Model::Sphere", "Model::Cone"}) {
        Record model("Model");
        model.values = {e.Text(name), e.Text("Mesh"), e.Int(int32_t(top.size()))};
        top.push_back(model);
    }
    Record objects("Objects");
    objects.block = true;
    Record geometry("Geometry");
    geometry.values = {e.Long(123456789012345LL), e.Text("Geometry::Box")};
    Record vertices("Vertices");
    vertices.values = {e.Array<double>('d', {1.5, -2.0, 3.25})};
    Record empty("Layer");
    empty.block = true; // an empty nested block: just the null record
    geometry.children = {vertices, empty};
    Record flags("Flags");
    objects.children = {geometry, flags};
    top.push_back(objects);

    Record scalars("Scalars");
    scalars.values = {e.Char('q'),   e.Byte(-5),      e.Short(-1234), e.Int(-70000), e.Long(-5000000000LL),
                      e.Float(1.25f), e.Double(-0.5), e.Int(7),       e.Text("tail")};
    top.push_back(scalars);
    Record version("Version");
    top.push_back(version); // present, without values
    return top;
}

class NativeRead : public QelNativeFileFixture, public ::testing::WithParamInterface<bool> {
protected:
    void OpenSample()
    {
        FileSpec spec;
        spec.bigEndian = GetParam();
        spec.sections = {SampleSection(Encoder(spec.bigEndian))};
        ASSERT_TRUE(Open(Build(spec))) << mStatus.GetErrorString();
    }
};

} // namespace

TEST_P(NativeRead, FieldsAreVisitedByNameInFileOrder)
{
    OpenSample();
    const char* expected[] = {"Model::Cube", "Model::Sphere", "Model::Cone"};
    for (const char* name : expected) {
        ASSERT_TRUE(mFile.BeginReadField("Model"));
        EXPECT_STREQ(mFile.ReadString(), name);
        EXPECT_STREQ(mFile.ReadString(), "Mesh");
        mFile.EndReadField();
    }
    EXPECT_FALSE(mFile.BeginReadField("Model"));
    EXPECT_EQ(mFile.GetFieldInstanceCount("model"), 3);
    mFile.RewindBlock();
    ASSERT_TRUE(mFile.BeginReadField("MODEL"));
    EXPECT_STREQ(mFile.ReadString(), "Model::Cube");
    mFile.EndReadField();
    // Instances by number, and by the field's place in name order.
    ASSERT_TRUE(mFile.BeginReadFieldInstance("Model", 2));
    EXPECT_STREQ(mFile.ReadString(), "Model::Cone");
    EXPECT_FALSE(mFile.BeginReadFieldInstance("Model", 3));
    EXPECT_FALSE(mFile.BeginReadFieldInstance("Nothing", 0));
}

TEST_P(NativeRead, FieldNamesAreListedOnceInCaseInsensitiveOrder)
{
    OpenSample();
    std::vector<std::string> names;
    for (int i = 0; i < mFile.GetFieldCount(); ++i) names.push_back(mFile.GetFieldName(i));
    const std::vector<std::string> expected = {"CreationTime", "Creator", "FileId", "Model", "Objects", "Scalars",
                                               "Version"};
    EXPECT_EQ(names, expected);
    EXPECT_STREQ(mFile.GetFieldName(99), "");
    ASSERT_TRUE(mFile.BeginReadFieldByIndex(3, 1));
    EXPECT_STREQ(mFile.ReadString(), "Model::Sphere");
}

TEST_P(NativeRead, ScalarsConvertAsTheirTypesAllow)
{
    OpenSample();
    ASSERT_TRUE(mFile.BeginReadField("Scalars"));
    EXPECT_EQ(mFile.GetValueCount(), 9);
    EXPECT_EQ(mFile.GetValueType(), 'C');
    EXPECT_EQ(mFile.ReadChar(), 'q');
    EXPECT_EQ(mFile.ReadByte(), -5);
    EXPECT_EQ(mFile.ReadShort(), -1234);
    EXPECT_EQ(mFile.GetRemainingValueCount(), 6);
    EXPECT_EQ(mFile.ReadInt(), -70000);
    EXPECT_EQ(mFile.ReadLongLong(), -5000000000LL);
    EXPECT_EQ(mFile.ReadDouble(), 1.25);  // a float widened
    EXPECT_EQ(mFile.ReadFloat(), -0.5f); // a double narrowed
    EXPECT_EQ(mFile.ReadDouble(), 0.0);  // an int is no real, and the cursor still moves on
    EXPECT_STREQ(mFile.ReadString(), "tail");
    EXPECT_EQ(mFile.GetValueType(), 'S'); // past the end
    EXPECT_EQ(mFile.ReadInt(), 0);
    EXPECT_STREQ(mFile.ReadString(), "");
    mFile.EndReadField();

    // Unsigned reads of the same payloads, and narrower reads of wider integers.
    ASSERT_TRUE(mFile.BeginReadFieldInstance("Scalars", 0));
    EXPECT_EQ(mFile.ReadChar(), 'q');
    EXPECT_EQ(mFile.ReadUByte(), 251);
    EXPECT_EQ(mFile.ReadUShort(), 65536 - 1234);
    EXPECT_EQ(mFile.ReadUInt(), uint32_t(-70000));
    EXPECT_EQ(mFile.ReadInt(), int32_t(-5000000000LL));
}

TEST_P(NativeRead, FieldFormsGiveTheDefaultOnlyForAbsentFields)
{
    OpenSample();
    EXPECT_EQ(mFile.ReadIntField("Missing", 5), 5);
    EXPECT_EQ(mFile.ReadIntField("Version", 5), 0);
    EXPECT_STREQ(mFile.ReadStringField("Missing", "none"), "none");
    QelString copy;
    EXPECT_STREQ(mFile.ReadStringField("Model", copy, "none"), "Model::Cube");
    EXPECT_STREQ(copy.Buffer(), "Model::Cube");
    const double defaults[3] = {7, 8, 9};
    double values[3] = {};
    EXPECT_FALSE(mFile.ReadDouble3Field("Missing", values, defaults));
    EXPECT_EQ(values[2], 9.0);
    EXPECT_EQ(mFile.ReadTimeField("Missing"), QelTime());
    size_t size = 1;
    EXPECT_EQ(mFile.ReadBinaryBufferField("Missing", size), nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_NE(mFile.ReadBinaryBufferField("FileId", size), nullptr);
    EXPECT_EQ(size, 16u);
}

TEST_P(NativeRead, NestedBlocksAreEnteredAndLeft)
{
    OpenSample();
    ASSERT_TRUE(mFile.BeginReadField("Model"));
    EXPECT_FALSE(mFile.HasBlock());
    EXPECT_FALSE(mFile.BeginReadBlock());
    mFile.EndReadField();

    ASSERT_TRUE(mFile.BeginReadField("Objects"));
    EXPECT_EQ(mFile.GetValueCount(), 0);
    ASSERT_TRUE(mFile.HasBlock());
    ASSERT_TRUE(mFile.BeginReadBlock());
    EXPECT_EQ(mFile.GetFieldCount(), 2);
    EXPECT_FALSE(mFile.BeginReadField("Model")); // the parent's fields are not visible
    ASSERT_TRUE(mFile.BeginReadField("Geometry"));
    EXPECT_EQ(mFile.ReadLongLong(), 123456789012345LL);
    EXPECT_STREQ(mFile.ReadString(), "Geometry::Box");
    ASSERT_TRUE(mFile.BeginReadBlock());
    ASSERT_TRUE(mFile.BeginReadField("Vertices"));
    int count = 0;
    const double* v = mFile.ReadArrayDouble(count);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(v[0], 1.5);
    EXPECT_EQ(v[1], -2.0);
    EXPECT_EQ(v[2], 3.25);
    mFile.EndReadField();
    ASSERT_TRUE(mFile.BeginReadField("Layer"));
    ASSERT_TRUE(mFile.HasBlock());
    ASSERT_TRUE(mFile.BeginReadBlock());
    EXPECT_EQ(mFile.GetFieldCount(), 0);
    mFile.EndReadBlock();
    mFile.EndReadField();
    mFile.EndReadBlock();
    mFile.EndReadField();
    EXPECT_TRUE(mFile.BeginReadField("Flags"));
    mFile.EndReadBlock();
    mFile.EndReadField();
    // Back at the top, where the cursor was.
    EXPECT_EQ(mFile.ReadIntField("Version", 5), 0);
    EXPECT_EQ(mStatus.GetCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, NativeRead, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "BigEndian" : "LittleEndian"; });

namespace {

class NativeTimes : public QelNativeFileFixture {};

} // namespace

TEST_F(NativeTimes, TicksAndSecondsGiveTheSameTime)
{
    const Encoder e;
    FileSpec spec;
    Record ticks("T");
    ticks.values = {e.Long(QelTime::kTicksPerSecond), e.Double(1.0), e.Float(2.0f), e.Int(3), e.Long(5), e.Double(6.0)};
    spec.sections = {{ticks}};
    ASSERT_TRUE(Open(Build(spec)));
    ASSERT_TRUE(mFile.BeginReadField("T"));
    EXPECT_EQ(mFile.ReadTime().Get(), QelTime::kTicksPerSecond);
    EXPECT_EQ(mFile.ReadTime().Get(), QelTime::kTicksPerSecond);
    EXPECT_EQ(mFile.ReadTime().Get(), 2 * QelTime::kTicksPerSecond);
    EXPECT_EQ(mFile.ReadTime().Get(), 0); // an int is neither ticks nor seconds
    const QelTimeSpan span = mFile.ReadTimeSpan();
    EXPECT_EQ(span.GetStart().Get(), 5);
    EXPECT_EQ(span.GetStop().Get(), 6 * QelTime::kTicksPerSecond);
}

TEST_F(NativeTimes, TinyRealsReadAsZero)
{
    const Encoder e;
    FileSpec spec;
    Record reals("R");
    reals.values = {e.Float(std::ldexp(1.0f, -127)), e.Double(std::ldexp(1.0, -1023)), e.Float(std::ldexp(1.0f, -125)),
                    e.Double(std::ldexp(1.0, -1021)), e.Double(1e300)};
    spec.sections = {{reals}};
    ASSERT_TRUE(Open(Build(spec)));
    ASSERT_TRUE(mFile.BeginReadField("R"));
    EXPECT_EQ(mFile.ReadFloat(), 0.0f);
    EXPECT_EQ(mFile.ReadDouble(), 0.0);
    EXPECT_EQ(mFile.ReadFloat(), std::ldexp(1.0f, -125));
    EXPECT_EQ(mFile.ReadDouble(), std::ldexp(1.0, -1021));
    EXPECT_TRUE(std::isinf(mFile.ReadFloat())); // beyond the float range
}

namespace {

// One array value and what reading it as doubles must give.
struct ArrayCase {
    const char* what;
    uint32_t count;
    uint32_t encoding;
    int lengthDelta; // added to the true stored length
    int elementsStored;
    bool compressed;
    int expected; // element count read, 0 for an empty result
};

const ArrayCase kArrayCases[] = {
    {"raw", 3, 0, 0, 3, false, 3},
    {"raw length too short", 3, 0, -4, 3, false, 0},
    {"raw count zero", 0, 0, 0, 0, false, 0},
    {"compressed", 3, 1, 0, 3, true, 3},
    {"compressed holds more than the count", 3, 1, 0, 6, true, 0},
    {"compressed holds fewer than the count", 6, 1, 0, 3, true, 0},
    {"compressed length one byte short", 3, 1, -1, 3, true, 0},
    {"encoding two", 3, 2, 0, 3, false, 0},
    {"encoding only in the high bytes", 3, 0x100, 0, 3, false, 3},
};

class NativeArrays : public QelNativeFileFixture, public ::testing::WithParamInterface<bool> {};

} // namespace

TEST_P(NativeArrays, OnlyConsistentArraysRead)
{
    const Encoder e(GetParam());
    for (const ArrayCase& c : kArrayCases) {
        SCOPED_TRACE(c.what);
        std::vector<double> data;
        for (int i = 0; i < c.elementsStored; ++i) data.push_back(i * 1.5 - 1.0);
        Bytes stored = c.compressed ? Encoder::Deflate(e.Elements(data)) : e.Elements(data);
        const uint32_t length = uint32_t(int(stored.size()) + c.lengthDelta);
        if (c.lengthDelta < 0) stored.resize(length);
        Record r("A");
        r.values = {e.ArrayWith('d', c.count, c.encoding, length, stored), e.Int(42)};
        FileSpec spec;
        spec.bigEndian = GetParam();
        spec.sections = {{r}};
        ASSERT_TRUE(Open(Build(spec))) << mStatus.GetErrorString();
        ASSERT_TRUE(mFile.BeginReadField("A"));
        int count = -1;
        const double* values = mFile.ReadArrayDouble(count);
        ASSERT_NE(values, nullptr);
        EXPECT_EQ(count, c.expected);
        for (int i = 0; i < count; ++i) EXPECT_EQ(values[i], data[size_t(i)]);
        // The value after the array is indexed past it; a failed array leaves the cursor on it.
        if (count == 0) {
            EXPECT_EQ(mFile.GetValueType(), 'd');
            mFile.ReadChar();
        }
        EXPECT_EQ(mFile.ReadInt(), 42);
    }
}

TEST_P(NativeArrays, EveryElementTypeReadsInMachineOrder)
{
    const Encoder e(GetParam());
    Record r("All");
    r.values = {e.Array<int8_t>('c', {-1, 2}),          e.Array<int16_t>('h', {-300, 300}),
                e.CompressedArray<int32_t>('i', {-70000, 1, 2, 3}), e.Array<int64_t>('l', {-5000000000LL}),
                e.Array<float>('f', {0.5f, -1.5f}),     e.CompressedArray<double>('d', std::vector<double>(500, 2.5)),
                e.Array<uint8_t>('b', {0, 1, 7})};
    FileSpec spec;
    spec.bigEndian = GetParam();
    spec.sections = {{r}};
    ASSERT_TRUE(Open(Build(spec)));
    ASSERT_TRUE(mFile.BeginReadField("All"));
    int n = 0;
    // A mismatching type leaves the cursor where it is.
    EXPECT_EQ(mFile.ReadArrayFloat(n)[0], 0.0f);
    EXPECT_EQ(n, 0);
    const char* c = mFile.ReadArrayChar(n);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(c[0], -1);
    const unsigned short* h = mFile.ReadArrayUShort(n);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(h[0], uint16_t(-300));
    const int* i = mFile.ReadArrayInt(n);
    ASSERT_EQ(n, 4);
    EXPECT_EQ(i[0], -70000);
    EXPECT_EQ(i[3], 3);
    const int64_t* l = mFile.ReadArrayLongLong(n);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(l[0], -5000000000LL);
    const float* f = mFile.ReadArrayFloat(n);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(f[1], -1.5f);
    const double* d = mFile.ReadArrayDouble(n);
    ASSERT_EQ(n, 500);
    EXPECT_EQ(d[499], 2.5);
    const bool* b = mFile.ReadArrayBool(n);
    ASSERT_EQ(n, 3);
    EXPECT_FALSE(b[0]);
    EXPECT_TRUE(b[1]);
    unsigned char stored;
    std::memcpy(&stored, &b[2], 1);
    EXPECT_EQ(stored, 1); // a stored 7 is handed out as a proper true
    EXPECT_EQ(mFile.GetRemainingValueCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, NativeArrays, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "BigEndian" : "LittleEndian"; });
