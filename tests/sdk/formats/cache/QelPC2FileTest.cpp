// PC2 files: the file layout byte for byte, the header rules a reader enforces (hostile counts
// included), reads by index, the strict write order, and the temporary file that takes the target's
// name only when complete.
#include "../../core/QelFileTestSupport.h"

#include "sdk/formats/cache/QelPC2File.h"

#include <cstring>
#include <vector>

namespace {

template <typename T> void Append(std::string& bytes, T value)
{
    char raw[sizeof value];
    std::memcpy(raw, &value, sizeof value);
    bytes.append(raw, sizeof value);
}

std::string Header(const char* signature, int version, int points, float start, float step, int samples)
{
    std::string bytes(signature, 12);
    Append(bytes, version);
    Append(bytes, points);
    Append(bytes, start);
    Append(bytes, step);
    Append(bytes, samples);
    return bytes;
}

constexpr char kSignature[13] = "POINTCACHE2";

// Point p of sample s holds (s, p, s + p / 10).
std::vector<float> Sample(int s, int points)
{
    std::vector<float> values;
    for (int p = 0; p < points; ++p) values.insert(values.end(), {float(s), float(p), float(s) + float(p) / 10.0f});
    return values;
}

std::string Samples(int count, int points)
{
    std::string bytes;
    for (int s = 0; s < count; ++s)
        for (float v : Sample(s, points)) Append(bytes, v);
    return bytes;
}

class PC2FileTest : public QelScratchFileTest {};

TEST_F(PC2FileTest, FourPointsThreeSamplesAre176BytesInTheirOrder)
{
    const std::string path = mScratch / "walk.pc2";
    QelPC2File file;
    ASSERT_TRUE(file.Open(path.c_str(), true));
    ASSERT_TRUE(file.WriteHeader(4, 3, 1.5f, 0.5f));
    for (int s = 0; s < 3; ++s) ASSERT_TRUE(file.WriteSample(s, Sample(s, 4).data()));
    // Nothing carries the name before the cache is complete and closed.
    EXPECT_EQ(QelGetFile(path), "<missing>");
    file.Close();
    const std::string bytes = QelGetFile(path);
    EXPECT_EQ(bytes.size(), 176u);
    EXPECT_EQ(bytes, Header(kSignature, 1, 4, 1.5f, 0.5f, 3) + Samples(3, 4));
}

TEST_F(PC2FileTest, ReaderRefusesHeadersThatBreakARule)
{
    std::string otherSignature(kSignature, 12);
    otherSignature[11] = 'X'; // "POINTCACHE2" followed by a non-zero byte
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"signature", Header(otherSignature.c_str(), 1, 1, 0, 1, 1) + Samples(1, 1)},
        {"version 2", Header(kSignature, 2, 1, 0, 1, 1) + Samples(1, 1)},
        {"no points", Header(kSignature, 1, 0, 0, 1, 1)},
        {"negative points", Header(kSignature, 1, -4, 0, 1, 1)},
        {"step 0", Header(kSignature, 1, 1, 0, 0, 1) + Samples(1, 1)},
        {"step -1", Header(kSignature, 1, 1, 0, -1, 1) + Samples(1, 1)},
        {"no samples", Header(kSignature, 1, 1, 0, 1, 0)},
        {"short header", Header(kSignature, 1, 1, 0, 1, 1).substr(0, 30)},
        {"empty", ""},
        // Counts that announce more than the file holds, up to sizes whose product overflows 64 bits.
        {"one sample short", Header(kSignature, 1, 4, 0, 1, 3) + Samples(2, 4)},
        {"huge counts", Header(kSignature, 1, 0x7FFFFFFF, 0, 1, 0x7FFFFFFF) + Samples(1, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = Put("bad.pc2", c.bytes);
        QelPC2File file;
        EXPECT_FALSE(file.Open(path.c_str(), false));
    }
    // Not a regular file: refused at once instead of waiting on it.
    QelPC2File file;
    EXPECT_FALSE(file.Open(mScratch.Path().c_str(), false));
    EXPECT_FALSE(file.Open("/dev/zero", false));
    EXPECT_FALSE(file.Open((mScratch / "missing.pc2").c_str(), false));
}

TEST_F(PC2FileTest, SamplesAreReadByIndexWithTheExpectedPointCount)
{
    const std::string path = Put("run.pc2", Header(kSignature, 1, 2, 10.0f, 2.0f, 3) + Samples(3, 2));
    QelPC2File file;
    ASSERT_TRUE(file.Open(path.c_str(), false));
    EXPECT_EQ(file.GetPointCount(), 2);
    EXPECT_EQ(file.GetSampleCount(), 3);
    EXPECT_EQ(file.GetStartFrame(), 10.0f);
    EXPECT_EQ(file.GetSamplingStep(), 2.0f);
    EXPECT_EQ(QelPC2File::HeaderSize(), 32);
    std::vector<float> buffer(6, -1.0f);
    int points = 2;
    ASSERT_TRUE(file.ReadSample(2, buffer.data(), &points));
    EXPECT_EQ(buffer, Sample(2, 2));
    ASSERT_TRUE(file.ReadSample(0, buffer.data(), &points));
    EXPECT_EQ(buffer, Sample(0, 2));
    EXPECT_FALSE(file.ReadSample(3, buffer.data(), &points));
    EXPECT_FALSE(file.ReadSample(-1, buffer.data(), &points));
    // A wrong expectation reads nothing and learns the file's count.
    points = 5;
    std::vector<float> untouched(6, -1.0f);
    EXPECT_FALSE(file.ReadSample(1, untouched.data(), &points));
    EXPECT_EQ(points, 2);
    EXPECT_EQ(untouched, std::vector<float>(6, -1.0f));
    file.Close();
    EXPECT_FALSE(file.ReadSample(0, buffer.data(), &points));
}

TEST_F(PC2FileTest, WritesFollowTheHeaderInStrictOrder)
{
    const std::string path = mScratch / "order.pc2";
    QelPC2File file;
    ASSERT_TRUE(file.Open(path.c_str(), true));
    EXPECT_FALSE(file.WriteSample(0, Sample(0, 1).data())); // no header yet
    EXPECT_FALSE(file.WriteHeader(1, 2, 0.0f, 0.0f));
    EXPECT_FALSE(file.WriteHeader(-1, 2, 0.0f, 1.0f));
    EXPECT_FALSE(file.WriteHeader(1, -2, 0.0f, 1.0f));
    ASSERT_TRUE(file.WriteHeader(1, 2, 0.0f, 1.0f));
    EXPECT_FALSE(file.WriteSample(1, Sample(1, 1).data()));
    EXPECT_TRUE(file.WriteSample(0, Sample(0, 1).data()));
    EXPECT_TRUE(file.WriteSample(1, Sample(1, 1).data()));
    EXPECT_FALSE(file.WriteSample(2, Sample(2, 1).data()));
    EXPECT_EQ(file.GetWrittenCount(), 2);
    file.Close();
    EXPECT_EQ(QelGetFile(path), Header(kSignature, 1, 1, 0, 1, 2) + Samples(2, 1));

    // An empty cache is a complete one.
    const std::string empty = mScratch / "empty.pc2";
    ASSERT_TRUE(file.Open(empty.c_str(), true));
    ASSERT_TRUE(file.WriteHeader(0, 0, 0.0f, 1.0f));
    file.Close();
    EXPECT_EQ(QelGetFile(empty).size(), 32u);
}

TEST_F(PC2FileTest, AnUnfinishedWriteLeavesTheOldFileAndNoTemporary)
{
    const std::string path = Put("keep.pc2", "old cache");
    {
        QelPC2File file;
        ASSERT_TRUE(file.Open(path.c_str(), true));
        ASSERT_TRUE(file.WriteHeader(1, 2, 0.0f, 1.0f));
        ASSERT_TRUE(file.WriteSample(0, Sample(0, 1).data()));
    } // destroyed one sample short
    EXPECT_EQ(QelGetFile(path), "old cache");
    int entries = 0;
    Platform::FolderSearch search;
    for (bool more = search.Open(mScratch.Path().c_str()); more; more = search.Next())
        if (std::strcmp(search.GetName(), ".") != 0 && std::strcmp(search.GetName(), "..") != 0) ++entries;
    EXPECT_EQ(entries, 1);
}

} // namespace
