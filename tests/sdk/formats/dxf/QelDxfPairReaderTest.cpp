#include "sdk/core/QelMemory.h"
#include "sdk/core/QelMemoryFile.h"
#include "sdk/formats/dxf/QelDxfPairReader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// The pairs of a text, and the state the reading ended in.
struct Pairs {
    std::vector<std::pair<int, std::string>> pairs;
    QelDxfPairReader::State end;
};

class PairReaderTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        file.Close();
        QelFree(block);
    }
    QelDxfPairReader& Open(const std::string& text)
    {
        reader.reset();
        file.Close();
        QelFree(block);
        block = QelMalloc(text.size() + 1);
        std::memcpy(block, text.data(), text.size());
        EXPECT_TRUE(file.Open(block, text.size()));
        reader = std::make_unique<QelDxfPairReader>(file);
        return *reader;
    }
    Pairs All(const std::string& text)
    {
        QelDxfPairReader& pairs = Open(text);
        Pairs result;
        while (pairs.Next()) result.pairs.emplace_back(pairs.Code(), std::string(pairs.Value()));
        result.end = pairs.GetState();
        return result;
    }

    void* block = nullptr;
    QelMemoryFile file;
    std::unique_ptr<QelDxfPairReader> reader;
};

} // namespace

TEST_F(PairReaderTest, LineEndsBlanksAndTheByteOrderMarkAreTakenAsTheyCome)
{
    using List = std::vector<std::pair<int, std::string>>;
    const List expected = {{0, "SECTION"}, {2, "ENTITIES"}, {100, "AcDbEntity"}, {1001, "APP"}, {0, "EOF"}};
    const char* texts[] = {
        "0\nSECTION\n2\nENTITIES\n100\nAcDbEntity\n1001\nAPP\n0\nEOF\n",
        "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n100\r\nAcDbEntity\r\n1001\r\nAPP\r\n  0\r\nEOF",
        "\xEF\xBB\xBF 0 \rSECTION\r\t2\r  ENTITIES  \r+100\rAcDbEntity and more\r1001\rAPP\r0\rEOF\r",
    };
    for (const char* text : texts) {
        const Pairs pairs = All(text);
        EXPECT_EQ(pairs.pairs, expected) << text;
        EXPECT_EQ(pairs.end, QelDxfPairReader::State::End);
    }
}

TEST_F(PairReaderTest, CodesThatAreNoNumbersAndMissingValuesStopTheReading)
{
    EXPECT_EQ(All("0\nA\nx\nB\n").end, QelDxfPairReader::State::BadCode);
    EXPECT_EQ(All("0\nA\n\nB\n").end, QelDxfPairReader::State::BadCode);
    EXPECT_EQ(All("0\nA\n99999999999\nB\n").end, QelDxfPairReader::State::BadCode);
    const Pairs cut = All("0\nA\n10\n");
    EXPECT_EQ(cut.pairs.size(), 1u);
    EXPECT_EQ(cut.end, QelDxfPairReader::State::End);
}

TEST_F(PairReaderTest, PositionsComeBackAndAPairCanBePutBack)
{
    QelDxfPairReader& pairs = Open("0\nA\n10\n1.5\n0\nB\n");
    ASSERT_TRUE(pairs.Next());
    const int64_t second = pairs.Tell();
    ASSERT_TRUE(pairs.Next());
    EXPECT_DOUBLE_EQ(pairs.Double(), 1.5);
    pairs.Unread();
    EXPECT_EQ(pairs.Tell(), second);
    ASSERT_TRUE(pairs.Next());
    EXPECT_EQ(pairs.Code(), 10);
    ASSERT_TRUE(pairs.Next());
    EXPECT_TRUE(pairs.Is(0, "B"));
    EXPECT_FALSE(pairs.Next());
    pairs.Seek(second);
    ASSERT_TRUE(pairs.Next());
    EXPECT_EQ(pairs.Code(), 10);
}

TEST_F(PairReaderTest, LongLinesAreCutAndTheRestSkipped)
{
    const std::string text = "1\n" + std::string(3000, 'v') + "\n2\nnext\n";
    const Pairs pairs = All(text);
    ASSERT_EQ(pairs.pairs.size(), 2u);
    EXPECT_EQ(pairs.pairs[0].second.size(), size_t(QelDxfPairReader::kMaxLine));
    EXPECT_EQ(pairs.pairs[1], (std::pair<int, std::string>{2, "next"}));
    EXPECT_EQ(reader->GetCutLines(), 1);
}

TEST_F(PairReaderTest, NumbersAreReadWithoutTheLocale)
{
    struct Case {
        const char* text;
        double decimal;
        int integer;
    };
    const Case cases[] = {
        {"1.5", 1.5, 1},       {"-2.25e2", -225, -2},  {"+3", 3, 3},           {".5", 0.5, 0},
        {"12abc", 12, 12},     {"abc", 0, 0},          {"nan", 0, 0},          {"1e999", 0, 1},
        {"99999999999", 99999999999.0, 2147483647},    {"-99999999999", -99999999999.0, -2147483647 - 1},
    };
    for (const Case& c : cases) {
        double decimal = 0;
        int integer = 0;
        if (!QelDxfPairReader::ParseDouble(c.text, decimal)) decimal = 0;
        if (!QelDxfPairReader::ParseInt(c.text, integer)) integer = 0;
        EXPECT_EQ(decimal, c.decimal) << c.text;
        EXPECT_EQ(integer, c.integer) << c.text;
    }
}
