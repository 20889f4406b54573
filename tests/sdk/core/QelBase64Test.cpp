#include "sdk/core/QelBase64.h"
#include "sdk/core/QelString.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct Base64Vector {
    const char* plain;
    const char* encoded;
};

// RFC 4648, section 10.
constexpr Base64Vector kBase64RfcVectors[] = {
    {"", ""},
    {"f", "Zg=="},
    {"fo", "Zm8="},
    {"foo", "Zm9v"},
    {"foob", "Zm9vYg=="},
    {"fooba", "Zm9vYmE="},
    {"foobar", "Zm9vYmFy"},
};

int Base64Len(const char* s) { return int(std::strlen(s)); }

} // namespace

TEST(QelBase64, RfcVectorsEncodeAndDecode)
{
    for (const Base64Vector& v : kBase64RfcVectors) {
        SCOPED_TRACE(v.plain);
        char out[32];
        std::memset(out, '#', sizeof out);
        const int n = QelBase64::Encode(v.plain, Base64Len(v.plain), out, sizeof out);
        ASSERT_EQ(n, Base64Len(v.encoded));
        EXPECT_EQ(std::string(out, size_t(n)), v.encoded);
        EXPECT_EQ(out[n], '#'); // no terminator written

        QelString s;
        EXPECT_EQ(QelBase64::EncodeToString(v.plain, Base64Len(v.plain), s), Base64Len(v.encoded));
        EXPECT_STREQ(s.Buffer(), v.encoded);

        unsigned char back[32];
        const int m = QelBase64::Decode(v.encoded, back, sizeof back);
        ASSERT_EQ(m, Base64Len(v.plain));
        EXPECT_EQ(std::memcmp(back, v.plain, size_t(m)), 0);
    }
}

TEST(QelBase64, EveryByteValueRoundTrips)
{
    std::vector<unsigned char> bytes(256 * 3 + 1);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i * 7 + 3);
    for (int count : {1, 2, 3, 4, 255, 256, 769}) {
        QelString text;
        const int n = QelBase64::EncodeToString(bytes.data(), count, text);
        ASSERT_EQ(n, (count + 2) / 3 * 4);
        ASSERT_EQ(int(text.Length()), n);
        std::vector<unsigned char> back(size_t(n) * 3 / 4);
        ASSERT_EQ(QelBase64::Decode(text.Buffer(), n, back.data(), int(back.size())), count);
        EXPECT_EQ(std::memcmp(back.data(), bytes.data(), size_t(count)), 0);
    }
}

TEST(QelBase64, EncodeChecksInputAndRoom)
{
    char out[16];
    EXPECT_EQ(QelBase64::Encode(nullptr, 3, out, sizeof out), -1);
    EXPECT_EQ(QelBase64::Encode(nullptr, 0, out, sizeof out), 0);
    EXPECT_EQ(QelBase64::Encode("abc", -4, out, sizeof out), 0);
    EXPECT_EQ(QelBase64::Encode("a", 1, out, 3), -1);          // below the minimum of 4
    EXPECT_EQ(QelBase64::Encode("abc", 3, out, 5), -1);        // (4*3+8)/3 = 6 characters asked
    EXPECT_EQ(QelBase64::Encode("abc", 3, out, 6), 4);
    EXPECT_EQ(QelBase64::Encode("abc", 3, nullptr, 6), -1);
    EXPECT_EQ(QelBase64::Encode("abc", 0x7fffffff, out, sizeof out), -1); // room checked in 64 bits

    QelString s("stale");
    EXPECT_EQ(QelBase64::EncodeToString(nullptr, 2, s), -1);
    EXPECT_TRUE(s.IsEmpty());
    s = "stale";
    EXPECT_EQ(QelBase64::EncodeToString(nullptr, 0, s), 0);
    EXPECT_TRUE(s.IsEmpty());
}

TEST(QelBase64, HostileTextFailsCleanly)
{
    struct Case {
        const char* text;
        int expected;
    };
    const Case cases[] = {
        {"Zm9", -1},       // truncated: not a multiple of 4
        {"Zm9vY", -1},     // five characters
        {"Zm*v", -1},      // outside the alphabet
        {"Zm9v\x80QUJD", -1},
        {"Zm-_", -1},      // the URL alphabet is not this one
        {"Z===", -1},      // padding after one character
        {"====", -1},
        {"Zg=A", -1},      // data after padding inside the group
        {"Zg==Zm9v", -1},  // padding before the last group
        {"Zm8=Zg==", -1},
        {"Zg= ", -1},
        {"Zm8=", 2},
        {"Zg==", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        unsigned char out[16];
        EXPECT_EQ(QelBase64::Decode(c.text, out, sizeof out), c.expected);
    }
    // A NUL inside the counted length is not part of the alphabet.
    unsigned char out[8];
    EXPECT_EQ(QelBase64::Decode("Zm\0v", 4, out, sizeof out), -1);
}

TEST(QelBase64, DecodeChecksLengthAndRoom)
{
    unsigned char out[8] = {};
    EXPECT_EQ(QelBase64::Decode("Zm9v", 0, out, sizeof out), 0);
    EXPECT_EQ(QelBase64::Decode("Zm9v", -4, out, sizeof out), 0);
    EXPECT_EQ(QelBase64::Decode(nullptr, 4, out, sizeof out), -1);
    EXPECT_EQ(QelBase64::Decode(nullptr, out, sizeof out), -1);
    EXPECT_EQ(QelBase64::Decode("Zm9v", 4, nullptr, 8), -1);
    // The room asked for is length * 3 / 4 even when padding makes the result shorter.
    EXPECT_EQ(QelBase64::Decode("Zg==", 4, out, 2), -1);
    EXPECT_EQ(QelBase64::Decode("Zg==", 4, out, 3), 1);
    EXPECT_EQ(QelBase64::Decode("Zm9vYmFy", 8, out, 5), -1);
    // Only the counted characters are read: the rest of the text does not matter.
    EXPECT_EQ(QelBase64::Decode("Zm9v!!!", 4, out, 3), 3);
    EXPECT_EQ(std::memcmp(out, "foo", 3), 0);
}

TEST(QelBase64, BadCharacterKeepsBytesAlreadyDecoded)
{
    unsigned char out[8] = {};
    EXPECT_EQ(QelBase64::Decode("Zm9vYm*y", out, sizeof out), -1);
    EXPECT_EQ(std::memcmp(out, "foo", 3), 0);
}
