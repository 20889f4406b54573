// The zlib-format array coder: deflating contiguous and strided data through a sink, and the exact
// inflate that native arrays rely on.
#include "sdk/formats/native/QelArrayCompressor.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

class ByteSink : public QelArrayCompressorSink {
public:
    size_t Write(const void* bytes, size_t count) override
    {
        const size_t take = count < room ? count : room;
        const auto* p = static_cast<const uint8_t*>(bytes);
        data.insert(data.end(), p, p + take);
        room -= take;
        return take;
    }
    std::vector<uint8_t> data;
    size_t room = SIZE_MAX;
};

std::vector<double> Ramp(size_t n)
{
    std::vector<double> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = double(i % 97) * 0.25;
    return v;
}

} // namespace

TEST(QelArrayCompressor, DeflatesToAZlibStreamThatInflatesExactly)
{
    const std::vector<double> values = Ramp(100000);
    ByteSink sink;
    QelArrayCompressor compressor;
    const int64_t written = compressor.Compress(sink, values.data(), int64_t(values.size()), 8, 0, 1);
    ASSERT_GT(written, 0);
    EXPECT_EQ(size_t(written), sink.data.size());

    // zlib itself reads it back.
    std::vector<double> back(values.size());
    uLongf size = uLongf(back.size() * 8);
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(back.data()), &size, sink.data.data(), uLong(sink.data.size())), Z_OK);
    EXPECT_EQ(back, values);

    // Inflate accepts only the exact stream length and the exact size.
    std::vector<double> out(values.size());
    EXPECT_NE(compressor.Inflate(sink.data.data(), sink.data.size(), out.data(), out.size() * 8), nullptr);
    EXPECT_EQ(out, values);
    EXPECT_EQ(compressor.Inflate(sink.data.data(), sink.data.size() - 1, out.data(), out.size() * 8), nullptr);
    EXPECT_EQ(compressor.Inflate(sink.data.data(), sink.data.size(), out.data(), out.size() * 8 - 8), nullptr);
    std::vector<double> bigger(values.size() + 1);
    EXPECT_EQ(compressor.Inflate(sink.data.data(), sink.data.size(), bigger.data(), bigger.size() * 8), nullptr);
    std::vector<uint8_t> longer = sink.data;
    longer.push_back(0);
    EXPECT_EQ(compressor.Inflate(longer.data(), longer.size(), out.data(), out.size() * 8), nullptr);
}

TEST(QelArrayCompressor, StridedSourcesGiveTheStreamOfTheirPackedValues)
{
    // x of four-double records (small elements, gathered) and whole 2 KiB records (in place).
    struct Case {
        int components;
        int64_t stride;
    } cases[] = {{1, 32}, {3, 32}, {256, 4096}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.components);
        const int64_t count = 3000;
        std::vector<uint8_t> records(size_t(count * c.stride));
        std::vector<double> packed;
        for (int64_t i = 0; i < count; ++i) {
            for (int k = 0; k < c.components; ++k) {
                const double v = double(i * 7 + k);
                std::memcpy(records.data() + i * c.stride + k * 8, &v, 8);
                packed.push_back(v);
            }
        }
        ByteSink strided;
        ByteSink contiguous;
        QelArrayCompressor a;
        QelArrayCompressor b;
        ASSERT_GT(a.Compress(strided, records.data(), count, 8, c.stride, c.components), 0);
        ASSERT_GT(b.Compress(contiguous, packed.data(), int64_t(packed.size()), 8, 0, 1), 0);
        EXPECT_EQ(strided.data, contiguous.data);
    }
}

TEST(QelArrayCompressor, LevelsOutsideZeroToNineAreIgnored)
{
    QelArrayCompressor compressor;
    EXPECT_EQ(compressor.GetLevel(), 3);
    compressor.SetLevel(10);
    EXPECT_EQ(compressor.GetLevel(), 3);
    compressor.SetLevel(-1);
    EXPECT_EQ(compressor.GetLevel(), 3);
    compressor.SetLevel(0);
    EXPECT_EQ(compressor.GetLevel(), 0);
}

TEST(QelArrayCompressor, ASinkThatRefusesBytesEndsWithAnError)
{
    const std::vector<double> values = Ramp(200000);
    ByteSink sink;
    sink.room = 1000;
    QelArrayCompressor compressor;
    const int64_t result = compressor.Compress(sink, values.data(), int64_t(values.size()), 8, 0, 1);
    ASSERT_LT(result, 0);
    EXPECT_EQ(-result - 1, 1000); // the bytes taken before the refusal

    // In steps: pieces, then the finish.
    ByteSink whole;
    ASSERT_TRUE(compressor.StartDeflate());
    ASSERT_GE(compressor.DeflateMore(whole, values.data(), 1000, 8, 0, 1), 0);
    ASSERT_GE(compressor.DeflateMore(whole, values.data() + 1000, int64_t(values.size()) - 1000, 8, 0, 1), 0);
    ASSERT_GT(compressor.FinishDeflate(whole), 0);
    std::vector<double> back(values.size());
    EXPECT_NE(compressor.Inflate(whole.data.data(), whole.data.size(), back.data(), back.size() * 8), nullptr);
    EXPECT_EQ(back, values);
}
