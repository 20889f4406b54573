#include "sdk/core/QelString.h"

#include "sdk/core/QelMemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <string>

namespace {

// Counts every call through the SDK's handler table and can refuse allocations.
struct Hooks {
    static inline int mallocs = 0;
    static inline int reallocs = 0;
    static inline int frees = 0;
    static inline int nullFrees = 0;
    static inline size_t lastSize = 0;
    static inline bool fail = false;

    static void* Malloc(size_t n)
    {
        ++mallocs;
        lastSize = n;
        return fail ? nullptr : std::malloc(n);
    }
    static void* Realloc(void* p, size_t n)
    {
        ++reallocs;
        lastSize = n;
        return fail ? nullptr : std::realloc(p, n);
    }
    static void Free(void* p)
    {
        ++frees;
        if (!p) ++nullFrees;
        std::free(p);
    }
    static int Allocations() { return mallocs + reallocs; }
};

class QelStringTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Hooks::mallocs = Hooks::reallocs = Hooks::frees = Hooks::nullFrees = 0;
        Hooks::fail = false;
        QelSetMallocHandler(&Hooks::Malloc);
        QelSetReallocHandler(&Hooks::Realloc);
        QelSetFreeHandler(&Hooks::Free);
    }
    void TearDown() override
    {
        Hooks::fail = false;
        QelSetMallocHandler(&std::malloc);
        QelSetReallocHandler(&std::realloc);
        QelSetFreeHandler(&std::free);
    }
    static const char* Shared() { return QelString().Buffer(); }
};

std::string Str(const QelString& s) { return std::string(s.Buffer()); }

} // namespace

TEST_F(QelStringTest, EmptyStringsShareOneBufferAndReleaseWithNull)
{
    {
        QelString a;
        QelString b(static_cast<const char*>(nullptr));
        QelString c("");
        QelString d("abc", 0);
        QelString e('x', 0);
        QelString f(a);
        QelString g = a + b;
        QelString h = QelString("x").Mid(1);
        for (const QelString* s : {&a, &b, &c, &d, &e, &f, &g, &h}) {
            EXPECT_EQ(s->Buffer(), a.Buffer());
            EXPECT_TRUE(s->IsEmpty());
            EXPECT_EQ(s->Length(), 0u);
        }
        EXPECT_EQ(a.Buffer()[0], '\0');
    }
    // Only the temporary "x" was ever allocated.
    EXPECT_EQ(Hooks::Allocations(), 1);
    EXPECT_EQ(Hooks::frees - Hooks::nullFrees, 1);
    EXPECT_GE(Hooks::nullFrees, 8); // every destruction of an empty string frees null
    EXPECT_TRUE(QelString::IsEmpty(nullptr));
    EXPECT_TRUE(QelString::IsEmpty(""));
    EXPECT_FALSE(QelString::IsEmpty("a"));
}

TEST_F(QelStringTest, AssignmentReusesABufferOfTheSameLengthAndOtherwiseResizesExactly)
{
    QelString s("xyz");
    char* before = s.Buffer();
    Hooks::reallocs = 0;
    s = "abc";
    EXPECT_EQ(s.Buffer(), before);
    EXPECT_EQ(Hooks::reallocs, 0);
    s = "ab";
    EXPECT_EQ(Hooks::reallocs, 1);
    EXPECT_EQ(Hooks::lastSize, 3u);
    EXPECT_EQ(Str(s), "ab");
    s += "cde";
    EXPECT_EQ(Hooks::lastSize, 6u);
    EXPECT_EQ(Str(s), "abcde");
    s = static_cast<const char*>(nullptr);
    EXPECT_EQ(s.Buffer(), Shared());
    s = 'q';
    EXPECT_EQ(Str(s), "q");
    s = '\0';
    EXPECT_TRUE(s.IsEmpty());
    s.Assign("hello", 3);
    EXPECT_EQ(Str(s), "hel");
    s.Assign("hi", 50); // stops at the NUL, never reads past it
    EXPECT_EQ(Str(s), "hi");
    s.Assign(nullptr, 4);
    EXPECT_TRUE(s.IsEmpty());
}

TEST_F(QelStringTest, ConstructorsAndNumberTexts)
{
    const char bytes[] = {'a', 'b', '\0', 'c'};
    EXPECT_EQ(Str(QelString(bytes, 4)), "ab");
    EXPECT_EQ(Str(QelString(bytes, 1)), "a");
    EXPECT_EQ(Str(QelString(nullptr, 3)), "");
    EXPECT_EQ(Str(QelString('-', 3)), "---");
    EXPECT_EQ(Str(QelString('-', size_t(-1))), "");
    EXPECT_EQ(Str(QelString('-', size_t(0x80000000u))), "");
    EXPECT_EQ(Str(QelString(-2147483647 - 1)), "-2147483648");
    EXPECT_EQ(Str(QelString(1.5f)), "1.500000");
    EXPECT_EQ(Str(QelString(-0.25)), "-0.250000");

    // Doubles too large for a short buffer still give their whole "%f" text.
    QelString big(1e300);
    EXPECT_EQ(big.Length(), 301u + 7u);
    EXPECT_EQ(big.Find('.'), 301);
    QelString s("n=");
    s += -1e308;
    EXPECT_EQ(s.Length(), 2u + 1u + 309u + 7u);
}

TEST_F(QelStringTest, IndexingOutOfRangeNeverTouchesTheText)
{
    QelString s("abc");
    const QelString& cs = s;
    EXPECT_EQ(s[0], 'a');
    EXPECT_EQ(cs[2], 'c');
    EXPECT_EQ(s[5], '\0');
    EXPECT_EQ(cs[-1], '\0');
    EXPECT_EQ(s[size_t(3)], '\0');
    EXPECT_EQ(s[int64_t(1) << 32], '\0'); // would be index 0 if narrowed to 32 bits
    s[1] = 'X';
    EXPECT_EQ(Str(s), "aXc");
    // A careless write through an out-of-range reference must not reach the shared empty buffer.
    s[7] = 'Z';
    EXPECT_EQ(Str(s), "aXc");
    EXPECT_EQ(Shared()[0], '\0');
    EXPECT_EQ(s[7], '\0');

    EXPECT_EQ(s.GetAt(2), 'c');
    EXPECT_EQ(s.GetAt(3), '\0');
    EXPECT_EQ(s.GetAt(5), '\0');
    EXPECT_EQ(s.GetAt(-1), '\0');
}

TEST_F(QelStringTest, Substrings)
{
    const QelString s("abc");
    struct Case {
        QelString got;
        const char* want;
    };
    const Case cases[] = {
        {s.Mid(3, 2), ""},       {s.Mid(4, 1), ""},       {s.Mid(1, 100), "bc"},
        {s.Mid(1, 0), ""},       {s.Mid(1), "bc"},        {s.Mid(0, size_t(-1)), ""},
        {s.Mid(1, size_t(INT32_MAX)), "bc"},
        {s.Left(2), "ab"},       {s.Left(0), ""},         {s.Left(SIZE_MAX), ""},
        {s.Right(10), "abc"},    {s.Right(1), "c"},       {s.Right(0), ""},
        {s.ToUpper(), "ABC"},    {QelString("aBc\xe9").ToLower(), "abc\xe9"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(Str(cases[i].got), cases[i].want) << "case " << i;
}

TEST_F(QelStringTest, StripAndPad)
{
    struct Case {
        QelString got;
        const char* want;
    };
    const Case cases[] = {
        {QelString("  a b  ").Strip(QelString::kBoth, 0), "a b"},
        {QelString(" \t\r\n\v\fa\n").Strip(), "a"},
        {QelString("--a--").Strip(QelString::kRight, '-'), "--a"},
        {QelString("--a--").Strip(QelString::kLeft, '-'), "a--"},
        {QelString("--a--").Strip(7, '-'), "a"},
        {QelString("----").Strip(QelString::kLeft, '-'), ""},
        {QelString("ab").Pad(QelString::kBoth, 6, '*'), "**ab**"},
        {QelString("abc").Pad(QelString::kBoth, 6, '*'), "*abc**"},
        {QelString("abcd").Pad(QelString::kRight, 2, '*'), "ab"},
        {QelString("ab").Pad(QelString::kRight, 4, '.'), "ab.."},
        {QelString("ab").Pad(QelString::kLeft, 4, '0'), "00ab"},
        {QelString("abcd").Pad(9, 6, '*'), "abcd"},
        {QelString("ab").Pad(QelString::kLeft, 4, '\0'), "ab"},
        {QelString("ab").Pad(QelString::kLeft, SIZE_MAX, '*'), ""},
    };
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(Str(cases[i].got), cases[i].want) << "case " << i;
    EXPECT_EQ(QelString("ab").Pad(QelString::kBoth, 6, '*').Length(), 6u);
}

TEST_F(QelStringTest, Search)
{
    const QelString s("abcabc");
    EXPECT_EQ(s.Find('b'), 1);
    EXPECT_EQ(s.Find('b', 2), 4);
    EXPECT_EQ(s.Find('x', 99), -1);
    EXPECT_EQ(s.Find('\0'), 6);
    EXPECT_EQ(s.Find("ca"), 2);
    EXPECT_EQ(s.Find("abc", 1), 3);
    EXPECT_EQ(s.Find("abc", 99), -1);
    EXPECT_EQ(s.Find(""), 0);
    EXPECT_EQ(s.Find("", 99), 6);
    EXPECT_EQ(s.Find(static_cast<const char*>(nullptr)), 0);
    EXPECT_EQ(s.ReverseFind('a'), 3);
    EXPECT_EQ(s.ReverseFind('x'), -1);
    EXPECT_EQ(s.ReverseFind('\0'), 6);
    EXPECT_EQ(s.FindOneOf("xc"), 2);
    EXPECT_EQ(s.FindOneOf("xc", 3), 5);
    EXPECT_EQ(s.FindOneOf("xyz"), -1);
    EXPECT_EQ(s.FindOneOf(nullptr), -1);
    EXPECT_EQ(s.FindOneOf("a", 99), -1);
}

TEST_F(QelStringTest, Replacement)
{
    QelString s("abc");
    EXPECT_TRUE(s.FindAndReplace("a", "aa"));
    EXPECT_EQ(Str(s), "aabc");
    EXPECT_FALSE(s.FindAndReplace("x", "y"));
    EXPECT_FALSE(s.FindAndReplace(nullptr, "y"));
    EXPECT_FALSE(s.FindAndReplace("a", nullptr));
    EXPECT_TRUE(s.FindAndReplace("c", "", 3));
    EXPECT_EQ(Str(s), "aab");
    EXPECT_FALSE(s.FindAndReplace("a", "z", 2));
    EXPECT_EQ(s.Length() + 1, Hooks::lastSize); // exact buffer after each step

    QelString t("aXa");
    EXPECT_TRUE(t.ReplaceAll("a", "aa"));
    EXPECT_EQ(Str(t), "aaXaa");
    QelString path("a\\b\\\\c");
    EXPECT_TRUE(path.ReplaceAll("\\", "/"));
    EXPECT_EQ(Str(path), "a/b//c");
    EXPECT_FALSE(path.ReplaceAll("\\", "/"));
    EXPECT_FALSE(path.ReplaceAll("", "x"));
    // Every replacement empty and at position 0 still reports that something was replaced.
    QelString gone("aaa");
    EXPECT_TRUE(gone.ReplaceAll("a", ""));
    EXPECT_EQ(gone.Buffer(), Shared());

    QelString own("abab");
    EXPECT_TRUE(own.ReplaceAll(own.Buffer() + 2, own.Buffer() + 3)); // "ab" -> "b", texts from its own buffer
    EXPECT_EQ(Str(own), "bb");

    QelString c("a.b.c");
    EXPECT_TRUE(c.ReplaceChar('.', '/'));
    EXPECT_EQ(Str(c), "a/b/c");
    EXPECT_FALSE(c.ReplaceChar('.', '/'));
    EXPECT_FALSE(c.ReplaceChar('\0', 'x'));
    EXPECT_TRUE(c.ReplaceChar('/', '\0'));
    EXPECT_EQ(Str(c), "a");
    EXPECT_EQ(Hooks::lastSize, 2u);
}

TEST_F(QelStringTest, Tokens)
{
    const QelString s(",a,,b,");
    EXPECT_EQ(s.GetTokenCount(","), 2);
    EXPECT_EQ(Str(s.GetToken(0, ",")), "a");
    EXPECT_EQ(Str(s.GetToken(1, ",")), "b");
    EXPECT_EQ(Str(s.GetToken(2, ",")), "");
    EXPECT_EQ(Str(s.GetToken(-1, ",")), "");
    EXPECT_EQ(s.GetTokenCount(""), 1);
    EXPECT_EQ(Str(s.GetToken(0, "")), ",a,,b,");
    EXPECT_EQ(QelString(",,,").GetTokenCount(","), 0);
    EXPECT_EQ(QelString().GetTokenCount(""), 0);
    const QelString words("one two\tthree");
    EXPECT_EQ(words.GetTokenCount(" \t"), 3);
    EXPECT_EQ(Str(words.GetToken(2, " \t")), "three");
    EXPECT_EQ(s.GetTokenCount(nullptr), 0);
    EXPECT_EQ(Str(s.GetToken(0, nullptr)), "");
}

TEST_F(QelStringTest, Comparison)
{
    const QelString abc("abc");
    EXPECT_EQ(abc.CompareNoCase("ABC"), 0);
    EXPECT_LT(abc.CompareNoCase("ABD"), 0);
    EXPECT_EQ(QelString("b").CompareNoCase("a"), 1);
    EXPECT_EQ(abc.Compare("abd"), -1);
    EXPECT_EQ(abc.Compare("abb"), 1);
    EXPECT_EQ(QelString().Compare(nullptr), 0);
    EXPECT_EQ(abc.Compare(nullptr), 1);
    EXPECT_TRUE(QelString("B") < QelString("a"));
    EXPECT_TRUE(QelString("\x80") > "z");
    EXPECT_TRUE("\xff" > QelString("\x80"));
    EXPECT_TRUE(abc == "abc");
    EXPECT_TRUE("abc" == abc);
    EXPECT_TRUE(abc != QelString("ab"));
    EXPECT_TRUE(QelString() == static_cast<const char*>(nullptr));
    EXPECT_TRUE(abc >= "abc" && abc <= "abc" && !(abc < "abc"));
}

TEST_F(QelStringTest, AppendAndConcatenation)
{
    QelString s("ab");
    s.Append("cdef", 2);
    EXPECT_EQ(Str(s), "abcd");
    s.Append("x\0y", 3);
    EXPECT_EQ(Str(s), "abcdx");
    // Appending nothing keeps the text.
    s.Append("zz", 0);
    s.Append(nullptr, 5);
    s += static_cast<const char*>(nullptr);
    s += '\0';
    EXPECT_EQ(Str(s), "abcdx");
    s += 7;
    s += 'c';
    s += 0.5f;
    EXPECT_EQ(Str(s), "abcdx7c0.500000");

    const QelString a("ab");
    const QelString empty;
    struct Case {
        QelString got;
        const char* want;
    };
    Hooks::mallocs = Hooks::reallocs = 0;
    const Case cases[] = {
        {a + a, "abab"},         {a + "c", "abc"},          {"c" + a, "cab"},
        {a + 'c', "abc"},        {'c' + a, "cab"},          {a + 3, "ab3"},
        {-3 + a, "-3ab"},        {a + 1.0f, "ab1.000000"},  {2.0f + a, "2.000000ab"},
        {a + 0.5, "ab0.500000"}, {a + static_cast<const char*>(nullptr), "ab"},
        {static_cast<const char*>(nullptr) + a, "ab"},
    };
    // One exact allocation per result.
    EXPECT_EQ(Hooks::Allocations(), int(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(Str(cases[i].got), cases[i].want) << "case " << i;
    }
    EXPECT_EQ((empty + "").Buffer(), Shared());
    EXPECT_EQ((empty + '\0').Buffer(), Shared());
}

TEST_F(QelStringTest, SourcesInsideTheOwnBufferSurvive)
{
    QelString s("abcdef");
    s += s;
    EXPECT_EQ(Str(s), "abcdefabcdef");
    s += s.Buffer() + 9;
    EXPECT_EQ(Str(s), "abcdefabcdefdef");
    s.Append(s.Buffer() + 1, 2);
    EXPECT_EQ(Str(s), "abcdefabcdefdefbc");
    s = s.Buffer() + 12;
    EXPECT_EQ(Str(s), "defbc");
    s.Assign(s.Buffer() + 1, 2);
    EXPECT_EQ(Str(s), "ef");
    EXPECT_EQ(Hooks::lastSize, 3u);
    s = s;
    EXPECT_EQ(Str(s), "ef");
}

TEST_F(QelStringTest, CopiesAreDeepAndMovesAreFree)
{
    QelString a("text");
    QelString b(a);
    EXPECT_NE(a.Buffer(), b.Buffer());
    b[0] = 'n';
    EXPECT_EQ(Str(a), "text");
    const char* buffer = a.Buffer();
    const int before = Hooks::Allocations();
    QelString c(static_cast<QelString&&>(a));
    EXPECT_EQ(c.Buffer(), buffer);
    EXPECT_TRUE(a.IsEmpty());
    a = static_cast<QelString&&>(c);
    EXPECT_EQ(a.Buffer(), buffer);
    EXPECT_EQ(Hooks::Allocations(), before);
    a.Swap(b);
    EXPECT_EQ(Str(a), "next");
    EXPECT_EQ(b.Buffer(), buffer);
}

TEST_F(QelStringTest, DetachAndAllocateBuffer)
{
    QelString s("abc");
    char* raw = s.Detach();
    ASSERT_NE(raw, nullptr);
    EXPECT_STREQ(raw, "abc");
    EXPECT_EQ(s.Buffer(), Shared());
    QelFree(raw);
    EXPECT_EQ(s.Detach(), nullptr);

    ASSERT_TRUE(s.AllocateBuffer(4));
    EXPECT_EQ(Hooks::lastSize, 5u);
    EXPECT_EQ(s.Buffer()[4], '\0');
    std::memcpy(s.Buffer(), "wxyz", 4);
    EXPECT_EQ(Str(s), "wxyz");
    EXPECT_FALSE(s.AllocateBuffer(size_t(0x80000000u)));
    EXPECT_EQ(s.Buffer(), Shared());
    EXPECT_TRUE(s.AllocateBuffer(0));
    EXPECT_EQ(s.Buffer(), Shared());
}

TEST_F(QelStringTest, FailedAllocationsLeaveValidStrings)
{
    QelString keep("keep");
    QelString assigned("old");
    Hooks::fail = true;
    assigned = "longer text";
    EXPECT_TRUE(assigned.IsEmpty());
    EXPECT_EQ(assigned.Buffer(), Shared());
    keep += "more";
    EXPECT_EQ(Str(keep), "keep");
    EXPECT_TRUE((keep + "x").IsEmpty());
    EXPECT_TRUE(keep.Mid(1).IsEmpty());
    EXPECT_TRUE(QelString('a', 3).IsEmpty());
    EXPECT_TRUE(QelString("abc").IsEmpty());
    EXPECT_FALSE(keep.FindAndReplace("k", "K"));
    EXPECT_EQ(Str(keep), "keep");
    QelString fresh("x");
    EXPECT_TRUE(fresh.IsEmpty());
    EXPECT_FALSE(keep.AllocateBuffer(10));
    EXPECT_EQ(keep.Buffer(), Shared());
    Hooks::fail = false;
    assigned = "back";
    EXPECT_EQ(Str(assigned), "back");
}

TEST(QelSnprintf, FormatsOrReportsWhatDoesNotFit)
{
    char buffer[8];
    EXPECT_EQ(QelSnprintf(buffer, sizeof buffer, "%d-%s", 42, "ab"), 5);
    EXPECT_STREQ(buffer, "42-ab");
    EXPECT_EQ(QelSnprintf(buffer, sizeof buffer, "%s", "1234567"), 7);
    EXPECT_EQ(QelSnprintf(buffer, sizeof buffer, "%s", "12345678"), -1);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(QelSnprintf(nullptr, 8, "x"), -1);
    EXPECT_EQ(QelSnprintf(buffer, 0, "x"), -1);
}
