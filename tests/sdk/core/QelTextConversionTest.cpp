#include "sdk/core/QelTextConversion.h"

#include "sdk/core/QelMemory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Hooks {
    static inline int mallocs = 0;
    static inline int frees = 0;
    static inline bool fail = false;
    static void* Malloc(size_t n)
    {
        ++mallocs;
        return fail ? nullptr : std::malloc(n);
    }
    static void Free(void* p)
    {
        if (p) ++frees;
        std::free(p);
    }
};

class QelTextConversionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Hooks::mallocs = Hooks::frees = 0;
        Hooks::fail = false;
        QelSetMallocHandler(&Hooks::Malloc);
        QelSetFreeHandler(&Hooks::Free);
    }
    void TearDown() override
    {
        // Every block handed out (and every temporary) went back through QelFree.
        EXPECT_EQ(Hooks::frees, Hooks::fail ? Hooks::frees : Hooks::mallocs);
        Hooks::fail = false;
        QelSetMallocHandler(&std::malloc);
        QelSetFreeHandler(&std::free);
    }
};

// Text before the terminator, checking that it lies within the reported capacity.
std::u16string Wide(char16_t* p, size_t size)
{
    std::u16string s;
    for (size_t i = 0; i < size && p[i]; ++i) s += p[i];
    EXPECT_LT(s.size(), size);
    QelFree(p);
    return s;
}

std::string Narrow(char* p, size_t size)
{
    EXPECT_LT(strnlen(p, size), size);
    std::string s(p);
    QelFree(p);
    return s;
}

const char kText[] = "h\xC3\xA9llo \xE2\x82\xAC \xF0\x9D\x84\x9E";
const char16_t kWide[] = u"h\u00E9llo \u20AC \U0001D11E";

} // namespace

TEST_F(QelTextConversionTest, NullInputLeavesTheOutputNullAndTheSizeUntouched)
{
    char16_t* wide = reinterpret_cast<char16_t*>(this);
    char* narrow = reinterpret_cast<char*>(this);
    size_t size = 123;
    QelUTF8ToWideChar(nullptr, &wide, &size);
    EXPECT_EQ(wide, nullptr);
    QelAnsiToWideChar(nullptr, &wide, &size);
    EXPECT_EQ(wide, nullptr);
    using Narrowing = void (*)(const char16_t*, char**, size_t*);
    using Copying = void (*)(const char*, char**, size_t*);
    for (Narrowing f : {&QelWideCharToUTF8, &QelWideCharToAnsi}) {
        narrow = reinterpret_cast<char*>(this);
        f(nullptr, &narrow, &size);
        EXPECT_EQ(narrow, nullptr);
    }
    for (Copying f : {&QelAnsiToUTF8, &QelUTF8ToAnsi}) {
        narrow = reinterpret_cast<char*>(this);
        f(nullptr, &narrow, &size);
        EXPECT_EQ(narrow, nullptr);
    }
    EXPECT_EQ(size, 123u);
    EXPECT_EQ(Hooks::mallocs, 0);
}

TEST_F(QelTextConversionTest, CapacitiesFollowTheInputLength)
{
    char16_t* wide = nullptr;
    char* narrow = nullptr;
    size_t size = 0;

    QelUTF8ToWideChar("", &wide, &size);
    EXPECT_EQ(size, 1u);
    EXPECT_EQ(Wide(wide, size), u"");

    QelUTF8ToWideChar(kText, &wide, &size);
    EXPECT_EQ(size, sizeof kText);
    EXPECT_EQ(Wide(wide, size), kWide);

    QelAnsiToWideChar(kText, &wide, &size);
    EXPECT_EQ(size, sizeof kText);
    EXPECT_EQ(Wide(wide, size), kWide);

    // Whatever the text: 8 bytes per unit, terminator included.
    for (const char16_t* three : {u"abc", u"\u20AC\u20AC\u20AC", u"\U0001D11E\u00E9"}) {
        QelWideCharToUTF8(three, &narrow, &size);
        EXPECT_EQ(size, 32u);
        Narrow(narrow, size);
    }
    QelWideCharToUTF8(kWide, &narrow, &size);
    EXPECT_EQ(Narrow(narrow, size), kText);

    QelWideCharToAnsi(u"ab\u00E9", &narrow, &size);
    EXPECT_EQ(size, 8u);
    EXPECT_EQ(Narrow(narrow, size), "ab\xC3\xA9");

    QelAnsiToUTF8(kText, &narrow, &size);
    EXPECT_EQ(size, sizeof kText);
    EXPECT_EQ(Narrow(narrow, size), kText);

    QelUTF8ToAnsi(kText, &narrow, &size);
    EXPECT_EQ(size, sizeof kText);
    EXPECT_EQ(Narrow(narrow, size), kText);

    // The size pointer is optional.
    QelUTF8ToWideChar("x", &wide);
    EXPECT_EQ(Wide(wide, 2), u"x");
}

TEST_F(QelTextConversionTest, TextLongerInUtf8ThanTheBoundStillConvertsWhole)
{
    char* narrow = nullptr;
    size_t size = 0;
    // Three euro signs take 9 bytes plus the terminator: more than 2 bytes per unit.
    QelWideCharToAnsi(u"\u20AC\u20AC\u20AC", &narrow, &size);
    EXPECT_EQ(size, 10u);
    EXPECT_EQ(Narrow(narrow, size), "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC");

    // Each invalid byte becomes a 3-byte U+FFFD.
    QelUTF8ToAnsi("a\xFF\xFF", &narrow, &size);
    EXPECT_EQ(size, 8u);
    EXPECT_EQ(Narrow(narrow, size), "a\xEF\xBF\xBD\xEF\xBF\xBD");
    QelAnsiToUTF8("a\xFF\xFF", &narrow, &size);
    EXPECT_EQ(size, 8u);
    EXPECT_EQ(Narrow(narrow, size), "a\xEF\xBF\xBD\xEF\xBF\xBD");

    char16_t* wide = nullptr;
    QelUTF8ToWideChar("\xE2\x82", &wide, &size);
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(Wide(wide, size), u"\uFFFD");
    QelWideCharToUTF8(u"\xD800", &narrow, &size);
    EXPECT_EQ(Narrow(narrow, size), "\xEF\xBF\xBD");
}

TEST_F(QelTextConversionTest, FailedAllocationGivesNullAndZeroSize)
{
    Hooks::fail = true;
    char16_t* wide = reinterpret_cast<char16_t*>(this);
    char* narrow = reinterpret_cast<char*>(this);
    size_t size = 123;
    QelUTF8ToWideChar("abc", &wide, &size);
    EXPECT_EQ(wide, nullptr);
    EXPECT_EQ(size, 0u);
    size = 123;
    QelWideCharToAnsi(u"abc", &narrow, &size);
    EXPECT_EQ(narrow, nullptr);
    EXPECT_EQ(size, 0u);
    size = 123;
    narrow = reinterpret_cast<char*>(this);
    QelAnsiToUTF8("abc", &narrow, &size);
    EXPECT_EQ(narrow, nullptr);
    EXPECT_EQ(size, 0u);
    size = 123;
    narrow = reinterpret_cast<char*>(this);
    QelUTF8ToAnsi("abc", &narrow, &size);
    EXPECT_EQ(narrow, nullptr);
    EXPECT_EQ(size, 0u);
}
