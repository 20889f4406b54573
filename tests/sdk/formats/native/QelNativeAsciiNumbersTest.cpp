// Numbers of ASCII native files: an array block in the writers' form converts straight from the
// file's bytes, any other form through the general block reader; both give the same elements, for
// every element type and for texts no writer writes. Blocks on either side of the form's edges.
#include "QelNativeTestSupport.h"

#include "sdk/core/QelStream.h"
#include "sdk/formats/native/QelNativeFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A caller's stream over text that seeks from its start but cannot tell where it stands, so the
// file layer cannot learn its size.
class SizelessStream : public QelStream {
public:
    explicit SizelessStream(std::string text) : mText(std::move(text)) {}
    int GetState() override { return 1; }
    bool Open(void*) override { return true; }
    bool Close() override { return true; }
    bool Discard() override { return true; }
    int Write(const void*, int) override { return 0; }
    int Read(void* buffer, int count) override
    {
        const size_t n = std::min(size_t(count), mText.size() - mPosition);
        std::memcpy(buffer, mText.data() + mPosition, n);
        mPosition += n;
        return int(n);
    }
    int GetReaderId() override { return -1; }
    int GetWriterId() override { return -1; }
    void Seek(int64_t* offset, int* origin) override
    {
        if (*origin == 0) mPosition = size_t(std::clamp<int64_t>(*offset, 0, int64_t(mText.size())));
    }
    int GetPosition() override { return 0; }
    void SetPosition(int position) override { mPosition = size_t(position); }
    int GetError() override { return 0; }
    void ClearError() override {}

private:
    std::string mText;
    size_t mPosition = 0;
};

class NativeAsciiNumbers : public QelNativeFileFixture {
protected:
    bool OpenText(const std::string& body)
    {
        const std::string text = "; QEL 7.4.0 project file\n\n" + body;
        return Open(QelNativeTest::Bytes(text.begin(), text.end()));
    }
    // The elements of field name's array as bytes; empty when it does not read.
    std::vector<unsigned char> Elements(const char* name, char code)
    {
        if (!mFile.BeginReadField(name)) return {};
        int n = 0;
        const void* data = nullptr;
        size_t width = 1;
        switch (code) {
        case 'b': data = mFile.ReadArrayBool(n); break;
        case 'c': data = mFile.ReadArrayChar(n); break;
        case 'h': data = mFile.ReadArrayShort(n), width = 2; break;
        case 'i': data = mFile.ReadArrayInt(n), width = 4; break;
        case 'l': data = mFile.ReadArrayLongLong(n), width = 8; break;
        case 'f': data = mFile.ReadArrayFloat(n), width = 4; break;
        default: data = mFile.ReadArrayDouble(n), width = 8; break;
        }
        mFile.EndReadField();
        const auto* bytes = static_cast<const unsigned char*>(data);
        return std::vector<unsigned char>(bytes, bytes + size_t(n) * width);
    }
};

} // namespace

TEST_F(NativeAsciiNumbers, WritersFormAndOtherFormsReadAlike)
{
    // Element texts, writers' and not: signs, ranges, junk after a number, no number at all,
    // bytes above 127.
    const char* const texts[] = {
        "0",     "-0",   "+5",    "-5",      "1.5",     "-2.25e-3",  "1e400", "-1e400",
        "1e-400", "4.9e-324", "3.5e38", "inf",  "-inf",    "nan",       "12abc", "abc",
        "0x10",  "1.5e", "--1",   "+-1",     ".5",      "5.",        "99999999999999999999",
        "-99999999999999999999", "9223372036854775808", "-9223372036854775809", "18446744073709551615",
        "\xC3\xA9", "7\x80", "300", "-129", "65536",
    };
    std::string list;
    for (const char* t : texts) list += std::string(list.empty() ? "" : ",") + t;
    const std::string count = std::to_string(sizeof texts / sizeof texts[0]);
    // "Plain" has the writers' form; "General" holds a comment line, which only the general
    // reader reads.
    ASSERT_TRUE(OpenText("Plain: *" + count + " {\n\ta: " + list + "\n} \n" + "General: *" + count + " {\n\ta: " +
                         list + "\n; a comment\n} \n"));
    for (char code : {'b', 'c', 'h', 'i', 'l', 'f', 'd'}) {
        SCOPED_TRACE(code);
        const std::vector<unsigned char> plain = Elements("Plain", code);
        EXPECT_FALSE(plain.empty());
        EXPECT_EQ(plain, Elements("General", code));
        mFile.RewindBlock();
    }
    EXPECT_EQ(mStatus.GetCode(), 0) << mStatus.GetErrorString();
}

TEST_F(NativeAsciiNumbers, EveryFormOfTheElementBlockReads)
{
    struct Case {
        const char* what;
        const char* block; // the text between the braces
        int count;          // elements expected (from "*3")
    } cases[] = {
        {"writers' form", "\n\ta: 1,2,3\n", 3},
        {"on one line", "a: 1,2,3", 3},
        {"broken lines and blanks", "\r\n\t a:1 ,2,\r\n\r\n 3 \r\n", 3},
        {"empty values", "\n\ta: ,1,,2,,3,\n", 3},
        {"a comment line", "\n; 1,2\n\ta: 1,2,3\n", 3},
        {"another name", "\n\tvalues: 1,2,3\n", 3},
        {"quoted elements", "\n\ta: \"1\",\"2\",\"3\"\n", 3},
        {"an escape", "\n\ta: 1,2&lf;,3\n", 3},
        {"a marker-like text", "\n\ta: 1,2,3@\n", 3},
        {"blanks in the name", "\n\ta : 1,2,3\n", 3},
        {"values before the name", "\n\t1, a: 2,3\n", 0},
        {"two names", "\n\ta: 1,2\n\tb: 3\n", 0},
        {"a nested block", "\n\ta: 1,2,3 {\n\t}\n", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(OpenText(std::string("A: *3 {") + c.block + "} \nB: 4\n"));
        const std::vector<unsigned char> bytes = Elements("A", 'i');
        ASSERT_EQ(bytes.size(), size_t(c.count) * 4);
        if (c.count == 3) {
            int values[3];
            std::memcpy(values, bytes.data(), sizeof values);
            EXPECT_EQ(values[0], 1);
            EXPECT_EQ(values[1], 2);
            EXPECT_EQ(values[2], 3);
            EXPECT_EQ(mStatus.GetCode(), 0);
        } else {
            EXPECT_EQ(mStatus.GetCode(), 7);
        }
        // The block's closing brace was found: what follows it reads.
        EXPECT_EQ(mFile.ReadIntField("B"), 4);
    }
}

TEST_F(NativeAsciiNumbers, ArraysReadFromStreamsOfUnknownSize)
{
    // Without the stream's size, room for the elements is made as they come.
    std::string text = "; QEL 7.4.0 project file\n\nA: *200000 {\n\ta: ";
    for (int i = 0; i < 200000; ++i) text += std::to_string(i * 3 - 7) + (i + 1 < 200000 ? "," : "\n} \n");
    SizelessStream stream(text);
    QelStatus status;
    QelNativeFile file(&status);
    file.SetVersion7Mode(true);
    ASSERT_TRUE(file.ProjectOpenStream(&stream, nullptr, nullptr, false, true, nullptr)) << status.GetErrorString();
    ASSERT_TRUE(file.BeginReadField("A"));
    int n = 0;
    const int* values = file.ReadArrayInt(n);
    ASSERT_EQ(n, 200000);
    for (int i = 0; i < n; ++i) ASSERT_EQ(values[i], i * 3 - 7) << i;
    EXPECT_EQ(status.GetCode(), 0) << status.GetErrorString();
}

TEST_F(NativeAsciiNumbers, TextsRoundOnceToTheNearestValue)
{
    // Texts no writer writes, at the edges of rounding and range: each converts to its type in
    // one rounding (never through a wider type), beyond the range to an infinity or a zero.
    struct Case {
        const char* text;
        uint32_t floatBits;
        uint64_t doubleBits;
    } cases[] = {
        // Just above the halfway point between 1 and the next float: through a double it would
        // land on the halfway point and round to 1.
        {"1.0000000596046447755", 0x3F800001u, 0x3FF0000010000000u},
        {"1.00000005960464477539062499", 0x3F800000u, 0x3FF0000010000000u},
        {"9007199254740993", 0x5A000000u, 0x4340000000000000u},
        {"9007199254740995", 0x5A000000u, 0x4340000000000002u},
        {"2.2250738585072011e-308", 0x00000000u, 0x000FFFFFFFFFFFFFu},
        {"2.2250738585072012e-308", 0x00000000u, 0x0010000000000000u},
        {"4.9406564584124654e-324", 0x00000000u, 0x0000000000000001u},
        {"2e-324", 0x00000000u, 0x0000000000000000u},
        {"-2e-324", 0x80000000u, 0x8000000000000000u},
        // Just below the halfway point between the largest float and the infinity: its nearest double
        // is that point, which would round to the infinity.
        {"3.4028235677973366e38", 0x7F7FFFFFu, 0x47EFFFFFF0000000u},
        {"3.4028235e38", 0x7F7FFFFFu, 0x47EFFFFFE54DAFF8u},
        {"1.4e-45", 0x00000001u, 0x369FF868BF4D956Au},
        {"1e400", 0x7F800000u, 0x7FF0000000000000u},
        {"-1e400", 0xFF800000u, 0xFFF0000000000000u},
        {"1e-400", 0x00000000u, 0x0000000000000000u},
        {"-1e-400", 0x80000000u, 0x8000000000000000u},
        {"1e99999", 0x7F800000u, 0x7FF0000000000000u},
        {"-1e-99999", 0x80000000u, 0x8000000000000000u},
        {"1000000000000000000000000000000000000000000", 0x7F800000u, 0x48A6F578C4E0A061u},
        {"+0.1", 0x3DCCCCCDu, 0x3FB999999999999Au},
        {"-0", 0x80000000u, 0x8000000000000000u},
    };
    std::string list;
    for (const Case& c : cases) list += std::string(list.empty() ? "" : ",") + c.text;
    const std::string count = std::to_string(sizeof cases / sizeof cases[0]);
    ASSERT_TRUE(OpenText("Plain: *" + count + " {\n\ta: " + list + "\n} \n" + "General: *" + count + " {\n\ta: " +
                         list + "\n; a comment\n} \n" + "Scalars: " + list + "\n"));
    for (const char* field : {"Plain", "General"}) {
        SCOPED_TRACE(field);
        const std::vector<unsigned char> floats = Elements(field, 'f');
        mFile.RewindBlock();
        const std::vector<unsigned char> doubles = Elements(field, 'd');
        ASSERT_EQ(floats.size(), sizeof cases / sizeof cases[0] * 4);
        ASSERT_EQ(doubles.size(), sizeof cases / sizeof cases[0] * 8);
        for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
            uint32_t f = 0;
            uint64_t d = 0;
            std::memcpy(&f, floats.data() + 4 * i, 4);
            std::memcpy(&d, doubles.data() + 8 * i, 8);
            EXPECT_EQ(f, cases[i].floatBits) << cases[i].text;
            EXPECT_EQ(d, cases[i].doubleBits) << cases[i].text;
        }
        mFile.RewindBlock();
    }
    // One value at a time, the same; values too small for the scalar readers read as zero.
    auto scalars = [&](auto read, auto bitsOf, auto tiny) {
        mFile.RewindBlock();
        ASSERT_TRUE(mFile.BeginReadField("Scalars"));
        for (const Case& c : cases) {
            const auto value = read();
            auto expected = value;
            const auto bits = bitsOf(c);
            std::memcpy(&expected, &bits, sizeof expected);
            if (std::fabs(expected) < tiny) expected = std::copysign(decltype(value)(0), expected);
            EXPECT_EQ(std::memcmp(&value, &expected, sizeof value), 0) << c.text << " read as " << value;
        }
        mFile.EndReadField();
    };
    scalars([this] { return mFile.ReadFloat(); }, [](const Case& c) { return c.floatBits; }, 1e-30f);
    scalars([this] { return mFile.ReadDouble(); }, [](const Case& c) { return c.doubleBits; }, 1e-300);
    EXPECT_EQ(mStatus.GetCode(), 0) << mStatus.GetErrorString();
}
