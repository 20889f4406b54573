// The cache library's strings: searches and trims at their edges, comparisons, formatting with its
// growth and limit rules, the wide formatter's narrow and wide conversions, UTF-8 conversions with
// and without byte-order marks, the cached narrow form, character classes and positions past the
// end (which change nothing instead of throwing).
#include "sdk/formats/cache/components/qz/qzCache/qzString.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::u16string W(const qzWString& s) { return std::u16string(s.CStr(), s.Length()); }

TEST(qzString, SearchesAtTheEdges)
{
    const qzString empty, abc("abc");
    EXPECT_EQ(empty.Find("a"), qzNpos);
    EXPECT_EQ(abc.Find(""), qzNpos);
    EXPECT_EQ(abc.Find(empty), qzNpos);
    EXPECT_EQ(abc.Find('c'), 2u);
    EXPECT_EQ(abc.Find("bc", 2), qzNpos);
    EXPECT_EQ(empty.LastIndex(), 0u);
    EXPECT_EQ(abc.LastIndex(), 2u);
    EXPECT_EQ(abc.ReverseFindIf([](uint32_t u) { return u >= 'a'; }), 2u);
    EXPECT_EQ(abc.ReverseFindIf([](uint32_t u) { return u == 'a'; }, 1), 0u);
    EXPECT_EQ(abc.FindIf([](uint32_t u) { return u == 'z'; }), qzNpos);
    EXPECT_EQ(qzString("abcabc").ReverseFind("bc"), 4u);
    EXPECT_EQ(qzString("abcabc").ReverseFind("bc", 3), 1u);
    EXPECT_TRUE(abc.IsValidRange(0, qzNpos));
    EXPECT_FALSE(abc.IsValidIndex(3));
    EXPECT_EQ(abc.ByteSize(), 4u);
    EXPECT_EQ(qzWString(u"abc").ByteSize(), 8u);
}

TEST(qzString, TrimsAndCaseAndComparisons)
{
    qzString spaced("  a \t\n");
    EXPECT_STREQ(spaced.TrimTrailingSpace().CStr(), "  a");
    qzString xs("xxay");
    EXPECT_STREQ(xs.TrimLeading('x').CStr(), "ay");
    qzString blanks(" \t ");
    EXPECT_TRUE(blanks.TrimLeadingSpace().IsEmpty());
    EXPECT_EQ(qzString("ABC").CompareNoCase(qzString("abc")), 0);
    EXPECT_LT(qzString("abc").Compare(qzString("abcd")), 0);
    EXPECT_GT(qzString("\xC3\xA9").Compare(qzString("z")), 0); // code units compare unsigned
    EXPECT_EQ(qzWString(u"\u00C9t\u00E9").CompareNoCase(qzWString(u"\u00E9T\u00C9")), 0);
    // Collation by character: a supplementary-plane letter sorts after U+FFFD although its first
    // code unit is smaller.
    const qzWString high(u"\U0001F600"), replacement(u"\uFFFD");
    EXPECT_LT(high.Compare(replacement), 0);
    EXPECT_GT(high.CompareCollate(replacement), 0);
    qzString upper("mixed Case");
    EXPECT_STREQ(upper.ToUpper().CStr(), "MIXED CASE");
    EXPECT_TRUE(qzString("a") < qzString("b"));
    EXPECT_STREQ((qzString("ab") + qzString("cd")).CStr(), "abcd");
}

TEST(qzString, EditsAndPositionsPastTheEnd)
{
    struct Case {
        const char* what;
        qzString got;
        const char* expected;
    };
    const Case cases[] = {
        {"insert", qzString("ac").Insert(1, "b"), "abc"},
        {"insert at end", qzString("ab").Insert(2, 'c'), "abc"},
        {"insert past end", qzString("ab").Insert(5, "x"), "ab"},
        {"replace", qzString("abc").Replace(1, 1, "XY"), "aXYc"},
        {"replace to end", qzString("abc").Replace(1, qzNpos, 'z'), "az"},
        {"replace past end", qzString("abc").Replace(4, 1, "x"), "abc"},
        {"erase", qzString("abcd").Erase(1, 2), "ad"},
        {"erase beyond", qzString("abcd").Erase(2, 100), "ab"},
        {"erase past end", qzString("abcd").Erase(9, 1), "abcd"},
        {"prepend", qzString("bc").Prepend('a'), "abc"},
        {"substring", qzString("abcdef").Substring(2, 3), "cde"},
        {"substring past end", qzString("abc").Substring(4), ""},
    };
    for (const Case& c : cases) EXPECT_STREQ(c.got.CStr(), c.expected) << c.what;
    qzString self("ab");
    self.Insert(1, self);
    EXPECT_STREQ(self.CStr(), "aabb");
    self.Append(self);
    EXPECT_STREQ(self.CStr(), "aabbaabb");
}

TEST(qzString, FormattingGrowsAndKeepsTheTextOnFailure)
{
    qzString text("old");
    EXPECT_EQ(text.Format("%s", ""), qzNpos);
    EXPECT_STREQ(text.CStr(), "old");
    const std::string long300(300, 'x');
    EXPECT_EQ(text.Format("%s", long300.c_str()), 300u);
    EXPECT_EQ(std::string(text.CStr()), long300);
    EXPECT_EQ(text.Format(4, "%d-%d", 12345, 678), 9u);
    EXPECT_STREQ(text.CStr(), "12345-678");
    char buffer[8];
    EXPECT_EQ(qzSnprintf(buffer, sizeof buffer, "%s", "1234567"), -1);
    EXPECT_EQ(qzSnprintf(buffer, sizeof buffer, "%s", "123456"), 6);
    EXPECT_STREQ(buffer, "123456");
}

TEST(qzWString, WideFormatsTakeNarrowSAndWideCapitalS)
{
    struct Case {
        const char16_t* expected;
        qzWString got;
    };
    auto format = [](const char16_t* f, auto... args) {
        qzWString s;
        s.Format(f, args...);
        return s;
    };
    const Case cases[] = {
        {u"narrow caf\u00E9", format(u"narrow %s", "caf\xC3\xA9")},
        {u"[abc       ]", format(u"[%-10.3S]", u"abcdef")},
        {u"%s", format(u"%%s")},
        {u"x=c y=\u00E9", format(u"x=%c y=%C", 'c', int(u'\u00E9'))},
        {u"always wide: w", format(u"always wide: %ls", u"w")},
        {u"always narrow: n", format(u"always narrow: %hs", "n")},
        {u"  42|-7|ff|1.50", format(u"%4d|%ld|%x|%.2f", 42, -7L, 255, 1.5)},
        {u"path /a/b", format(u"path %S", u"/a/b")},
    };
    for (const Case& c : cases) EXPECT_EQ(W(c.got), std::u16string(c.expected));
    char16_t* fixed = qzFixWideFormat(u"%-10.3s %S %ls %%s %c %+s");
    EXPECT_EQ(std::u16string(fixed), std::u16string(u"%-10.3S %s %ls %%s %C %+s"));
    QelFree(fixed);
    char16_t small[4];
    EXPECT_EQ(qzSnwprintf(small, 4, u"%s", "abc"), -1);
    EXPECT_EQ(qzSnwprintf(small, 4, u"%s", "ab"), 2);
    EXPECT_EQ(qzSnwprintf(small, 4, u"%n", nullptr), -1); // nothing is stored through an argument
    qzWString kept(u"kept");
    EXPECT_EQ(kept.Format(""), qzNpos);
    EXPECT_EQ(W(kept), u"kept");
    EXPECT_EQ(kept.Format("%d", 7), 1u);
}

TEST(qzWString, Utf8ConversionsAndTheByteOrderMark)
{
    const char bom[] = "\xEF\xBB\xBF" "A";
    EXPECT_EQ(W(qzWString(bom, 1)), u"A");
    char16_t out[4] = {};
    EXPECT_EQ(qzUtf8ToWide(bom, 4, out, 4, true), 2);
    EXPECT_EQ(out[0], 0xFEFF);
    EXPECT_EQ(out[1], u'A');
    EXPECT_EQ(qzUtf8ToWide(bom, 4, nullptr, 0, false), 1);
    EXPECT_EQ(qzUtf8ToWide(bom, 4, out, 0, false), 0);
    EXPECT_EQ(qzUtf8BomLength(bom, -1), 3);
    EXPECT_EQ(qzUtf8BomLength(bom, 2), 0);
    EXPECT_EQ(qzUtf8ToWide("ab", -1, nullptr, 0, false), 3); // the terminator counts
    char narrow[8];
    EXPECT_EQ(qzWideToUtf8(u"\u00E9", 1, narrow, 8), 2);
    // Encoding 0 is UTF-8 too, whatever the process locale.
    EXPECT_EQ(W(qzWString("\xC3\xA9t\xC3\xA9", 0)), u"\u00E9t\u00E9");
    // Invalid bytes become the replacement, one byte at a time.
    char16_t wide[8];
    EXPECT_EQ(qzLocaleToWide("a\xFF" "b", 3, wide, 8), 3);
    EXPECT_EQ(std::u16string(wide), u"a?b");
    EXPECT_EQ(qzLocaleToWide("a\xFF" "b", 3, nullptr, 0), 3);
    EXPECT_EQ(qzLocaleToWide("abc", 3, wide, 3), 0); // needs room for the terminator
    bool lossless = true;
    const char16_t lone[] = {u'a', 0xD800, u'b', 0};
    EXPECT_EQ(qzWideToLocale(lone, narrow, 8, &lossless), 3);
    EXPECT_STREQ(narrow, "a?b");
    EXPECT_FALSE(lossless);
    EXPECT_EQ(qzWideToLocale(u"/a/b", narrow, 8, &lossless), 4);
    EXPECT_TRUE(lossless);
}

TEST(qzWString, TheNarrowFormIsCachedUntilTheTextOrEncodingChanges)
{
    qzWString path(u"/data/caf\u00E9");
    EXPECT_TRUE(path.IsNarrowStale());
    const char* first = path.Utf8();
    EXPECT_STREQ(first, "/data/caf\xC3\xA9");
    EXPECT_FALSE(path.IsNarrowStale());
    EXPECT_EQ(path.Utf8(), first); // reused
    EXPECT_EQ(path.Utf8ByteSize(), 12u);
    path.Append(u"/x");
    EXPECT_TRUE(path.IsNarrowStale());
    EXPECT_STREQ(path.Utf8(), "/data/caf\xC3\xA9/x");
    EXPECT_STREQ(path.LocaleText(), "/data/caf\xC3\xA9/x"); // recomputed for the other encoding
    qzWString other(u"o");
    (void)other.Utf8();
    qzSwap(path, other);
    EXPECT_TRUE(path.IsNarrowStale());
    EXPECT_TRUE(other.IsNarrowStale());
    EXPECT_STREQ(path.Utf8(), "o");
    char* copy = other.NewNarrowCopy(1);
    EXPECT_STREQ(copy, "/data/caf\xC3\xA9/x");
    QelFree(copy);
    EXPECT_STREQ(other.ToString().CStr(), "/data/caf\xC3\xA9/x");
    EXPECT_TRUE(qzWString().IsEmpty());
    EXPECT_STREQ(qzWString().Utf8(), "");
}

TEST(qzWString, ReplaceAllNeverSearchesWhatItInserted)
{
    qzWString a(u"aaa");
    EXPECT_EQ(W(a.ReplaceAll(qzWString(u"a"), qzWString(u"aa"))), u"aaaaaa");
    qzWString separators(u"C:\\cache\\walk");
    EXPECT_EQ(W(separators.ReplaceAll(qzWString(u"\\"), qzWString(u"/"))), u"C:/cache/walk");
    qzWString none(u"abc");
    EXPECT_EQ(W(none.ReplaceAll(qzWString(u"x"), qzWString(u"y"))), u"abc");
}

TEST(qzCharacters, ClassesOfBytesAndCodeUnits)
{
    EXPECT_TRUE(qzIsAlnum(char16_t(0x30FC)));
    EXPECT_FALSE(qzIsPunct(char16_t(0x30FC)));
    EXPECT_TRUE(qzIsExtraLetter(char16_t(0x2103)));
    EXPECT_FALSE(qzIsExtraLetter(char16_t(0x2104)));
    EXPECT_FALSE(qzIsPrint(u'\t'));
    EXPECT_FALSE(qzIsPrint(int('\t')));
    EXPECT_TRUE(qzIsAlpha(char16_t(0x00E9)));
    EXPECT_FALSE(qzIsAlpha(u'7'));
    EXPECT_TRUE(qzIsUpper(char16_t(0x00C9)));
    EXPECT_EQ(qzToLower(char16_t(0x00C9)), char16_t(0x00E9));
    EXPECT_TRUE(qzIsLineBreak(u'\r'));
    EXPECT_TRUE(qzIsTab(int('\t')));
    EXPECT_TRUE(qzIsAscii(int('a')));
    EXPECT_FALSE(qzIsAscii(0xE9));
    EXPECT_FALSE(qzIsAlpha(0xE9)); // a byte above ASCII is in no narrow class
    EXPECT_EQ(qzToUpper(int('q')), int('Q'));
    EXPECT_EQ(qzNarrowReplacementChar(), '?');
    EXPECT_EQ(qzWideReplacementChar(), u'?');
    qzString* made = qzNewString("made");
    EXPECT_STREQ(made->CStr(), "made");
    qzDeleteObject(made);
}

} // namespace
