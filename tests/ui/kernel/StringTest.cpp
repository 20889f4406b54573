#include "KernelTestSupport.h"

#include "ui/kernel/String.h"
#include "ui/kernel/StringBuffer.h"
#include "ui/kernel/StringDataPtr.h"
#include "ui/kernel/StringUtil.h"
#include "ui/kernel/UTF8Util.h"
#include "ui/kernel/UnicodeCase.h"

#include <clocale>
#include <cmath>
#include <string>

using Vantorium::GlobalHeap;
using Vantorium::MemoryHeap;
using Vantorium::String;
using Vantorium::StringBuffer;
using Vantorium::StringDataPtr;
using Vantorium::UTF8Util;

using KernelString = KernelTest;

namespace {

int32_t EmptyCount()
{
    String probe;
    return probe.GetDataDesc()->RefCount.load() - 1;
}

} // namespace

TEST_F(KernelString, EmptyResultsShareTheStaticBlock)
{
    const int32_t before = EmptyCount();
    String a(nullptr), b(""), c("xyz", 0);
    EXPECT_EQ(a.GetDataDesc(), b.GetDataDesc());
    EXPECT_EQ(b.GetDataDesc(), c.GetDataDesc());
    EXPECT_EQ(EmptyCount(), before + 3);
    EXPECT_EQ(GlobalHeap->GetUsedSize(), 0u);
    EXPECT_STREQ(a.ToCStr(), "");
}

TEST_F(KernelString, CopiesShareAndModificationsMakeNewBlocks)
{
    String a("hello");
    String b(a);
    EXPECT_EQ(a.GetDataDesc(), b.GetDataDesc());
    EXPECT_EQ(a.GetDataDesc()->RefCount.load(), 2);
    b.AppendString(" world");
    EXPECT_STREQ(a.ToCStr(), "hello");
    EXPECT_STREQ(b.ToCStr(), "hello world");
    String c = a + "!" + b;
    EXPECT_STREQ(c.ToCStr(), "hello!hello world");
    c = "x";
    EXPECT_STREQ(c.ToCStr(), "x");
    c.Clear();
    EXPECT_TRUE(c.IsEmpty());
    String three("a", nullptr, "c");
    EXPECT_STREQ(three.ToCStr(), "ac");
    String bytes("a\0b", 3);
    EXPECT_EQ(bytes.GetSize(), 3u);
    EXPECT_EQ(bytes.GetLength(), 3u); // a NUL inside counts as a character
}

TEST_F(KernelString, AllAsciiFlagIsSetByCountingAndKeptByAsciiAppends)
{
    String ascii("abcde");
    EXPECT_FALSE(ascii.GetDataDesc()->IsAscii());
    EXPECT_EQ(ascii.GetLength(), 5u);
    EXPECT_TRUE(ascii.GetDataDesc()->IsAscii());
    String accent("\xC3\xA9");
    EXPECT_EQ(accent.GetLength(), 1u);
    EXPECT_FALSE(accent.GetDataDesc()->IsAscii());

    String other("fg");
    other.GetLength();
    String joined(ascii);
    joined.AppendString(other);
    EXPECT_TRUE(joined.GetDataDesc()->IsAscii());
    joined.AppendString("h", 1);
    EXPECT_FALSE(joined.GetDataDesc()->IsAscii());
    joined.GetLength();
    joined.AppendChar('i');
    EXPECT_FALSE(joined.GetDataDesc()->IsAscii());
    EXPECT_STREQ(joined.ToCStr(), "abcdefghi");
}

TEST_F(KernelString, HeapTagsDecideWhereBlocksLive)
{
    MemoryHeap* heap = GlobalHeap->CreateHeap("Strings", MemoryHeap::HeapDesc{});
    // A String that lives in the child heap, bound to that heap (tag 1).
    auto* holder = new (heap->Alloc(sizeof(String))) String();
    holder->InitLocalHeap("local text");
    EXPECT_EQ(GlobalHeap->GetOwnerHeap(holder->GetDataDesc()), heap);
    // Copying it onto the global heap copies the bytes and keeps the flag.
    holder->GetLength();
    String copy(*holder);
    EXPECT_NE(copy.GetDataDesc(), holder->GetDataDesc());
    EXPECT_EQ(GlobalHeap->GetOwnerHeap(copy.GetDataDesc()), GlobalHeap);
    EXPECT_TRUE(copy.GetDataDesc()->IsAscii());
    // Assigning a global string to it copies into its own heap; a same-heap string is shared.
    *holder = String("from global");
    EXPECT_EQ(GlobalHeap->GetOwnerHeap(holder->GetDataDesc()), heap);
    String onHeap;
    onHeap.InitCopyOnHeap(*holder, heap);
    EXPECT_EQ(onHeap.GetDataDesc(), holder->GetDataDesc());
    onHeap.AppendString("!");
    EXPECT_EQ(GlobalHeap->GetOwnerHeap(onHeap.GetDataDesc()), heap);
    String explicitEmpty;
    explicitEmpty.InitEmptyOnHeap(heap);
    explicitEmpty = "bound";
    EXPECT_EQ(GlobalHeap->GetOwnerHeap(explicitEmpty.GetDataDesc()), heap);
    onHeap.Clear();
    explicitEmpty.Clear();
    holder->~String();
    heap->Free(holder);
    EXPECT_EQ(heap->GetUsedSize(), 0u);
    heap->Release();
}

TEST_F(KernelString, CharactersSubstringsAndCase)
{
    String s("a\xC3\xA9" "b\xE2\x82\xAC"); // a, e acute, b, euro sign
    EXPECT_EQ(s.GetLength(), 4u);
    EXPECT_EQ(s.GetCharAt(1), 0xE9u);
    EXPECT_EQ(s.GetCharAt(3), 0x20ACu);
    EXPECT_STREQ(s.Substring(1, 3).ToCStr(), "\xC3\xA9" "b");
    EXPECT_STREQ(s.Substring(3, 9).ToCStr(), "\xE2\x82\xAC"); // end limited to the length
    EXPECT_TRUE(s.Substring(2, 2).IsEmpty());
    EXPECT_TRUE(s.Substring(5, 9).IsEmpty());
    EXPECT_STREQ(String("AbC\xC3\x89").ToLower().ToCStr(), "abc\xC3\xA9");
    EXPECT_STREQ(String("abc\xC3\xA9").ToUpper().ToCStr(), "ABC\xC3\x89");
    // Long texts are mapped chunk by chunk.
    std::string longText(3000, 'Q');
    EXPECT_EQ(std::string(String(longText.c_str()).ToLower().ToCStr()), std::string(3000, 'q'));
    // Characters whose mapped form takes another UTF-8 size: the result ends shorter than the
    // text (U+0131 to 'I') or grows past it (a stray continuation byte becomes U+FFFD), alone or
    // mixed with characters that keep their size.
    const struct {
        const char* unit;
        const char* upper;
    } sized[] = {{"\xC4\xB1", "I"}, {"\x80", "\xEF\xBF\xBD"}, {"\x80z", "\xEF\xBF\xBDZ"}, {"z\xC4\xB1", "ZI"}};
    for (const auto& c : sized) {
        std::string text, upper;
        for (int i = 0; i < 1500; ++i) text += c.unit, upper += c.upper;
        const String mapped = String(text.c_str()).ToUpper();
        EXPECT_EQ(mapped.GetSize(), upper.size()) << c.upper;
        EXPECT_TRUE(std::string(mapped.ToCStr()) == upper) << c.upper;
    }
    // Case tables: the dotted capital I has no reverse, titlecase letters have no mapping.
    EXPECT_EQ(Vantorium::ToLowerChar(0x0130), 0x0069);
    EXPECT_EQ(Vantorium::ToLowerChar(0x01C5), 0x01C5);
    EXPECT_EQ(Vantorium::ToUpperChar(0x0069), 0x0049);
    EXPECT_EQ(Vantorium::ToUpperChar(0x10D0), 0x10D0);
    EXPECT_EQ(Vantorium::ToUpperChar(0x017F), 0x0053);
    EXPECT_EQ(Vantorium::ToLowerChar(0xFF21), 0xFF41);
    EXPECT_EQ(Vantorium::ToUpperChar(0x1F70), 0x1FBA);
    EXPECT_EQ(Vantorium::ToLowerChar(0x01A6), 0x0280);
    EXPECT_EQ(Vantorium::ToUpperChar(0x0280), 0x01A6);
    EXPECT_EQ(Vantorium::ToLowerChar(0x1F59), 0x1F51);
    EXPECT_EQ(Vantorium::ToLowerChar(0x1F5A), 0x1F5A); // every second code point only
}

TEST_F(KernelString, HashesAndComparisons)
{
    // h = h * 33 xor byte, from the last byte to the first.
    const uint64_t expect = (((5381ull * 33) ^ 'c') * 33 ^ 'b') * 33 ^ 'a';
    EXPECT_EQ(String::Hash("abc", 3, 5381), expect);
    EXPECT_EQ(String::HashNoCase("ABC", 3, 5381), expect);
    EXPECT_NE(String::Hash("ABC", 3, 5381), expect);
    EXPECT_EQ(String::CompareNoCase("ABC", 3, "abc"), 0);
    EXPECT_LT(String::CompareNoCase("AB", 2, "abc"), 0);
    EXPECT_EQ(String::CompareNoCase("", 0, "abc"), -3);
    EXPECT_GT(String::CompareNoCase("abd", 3, "ABC"), 0);
    EXPECT_GT(String::CompareNoCase("abcd", 4, "abc"), 0);
    EXPECT_EQ(Vantorium::StrCompareNoCase("Hello", "hELLO"), 0);
    EXPECT_NE(Vantorium::StrCompareNoCase("Hello", "Help"), 0);
    EXPECT_EQ(Vantorium::StrCompareNoCase(nullptr, ""), 0);
}

TEST_F(KernelString, PathExtensions)
{
    struct Case {
        const char* path;
        const char* extension;
        const char* removed;
    };
    const Case cases[] = {
        {"dir.old/file", "", "dir.old/file"}, {"dir/file.tar.gz", ".gz", "dir/file.tar"}, {"file.", ".", "file"},
        {"a\\b.c", ".c", "a\\b"},             {"a.b\\c", "", "a.b\\c"},                  {"x.png", ".png", "x"},
        {"x", "", "x"},                       {"", "", ""},                              {"\xC3\xA9t\xC3\xA9.jpg", ".jpg", "\xC3\xA9t\xC3\xA9"},
    };
    for (const Case& c : cases) {
        String path(c.path);
        EXPECT_STREQ(String::ExtensionOf(path).ToCStr(), c.extension) << c.path;
        EXPECT_EQ(String::HasExtension(c.path), *c.extension != 0) << c.path;
        EXPECT_STREQ(path.RemoveExtension().ToCStr(), c.removed) << c.path;
    }
}

TEST(UTF8Util, DecodingHostileBytes)
{
    struct Case {
        const char* bytes;
        uint32_t code;
        ptrdiff_t consumed;
    };
    const Case cases[] = {
        {"\xC3\x28", 0xFFFD, 1},       // bad continuation: the pointer stays on it
        {"\xC0\x80", 0xFFFD, 2},       // overlong NUL
        {"\xE2\x82", 0, 2},            // NUL where a continuation was expected
        {"\x80", 0xFFFD, 1},           // a lone continuation byte
        {"\xFF", 0xFFFD, 1},           // never a lead
        {"\xED\xA0\x80", 0xD800, 3},   // surrogates are returned as decoded
        {"\xF4\x90\x80\x80", 0x110000, 4},
        {"\xF8\x88\x80\x80\x80", 0x200000, 5},
        {"\xFD\xBF\xBF\xBF\xBF\xBF", 0x7FFFFFFF, 6},
        {"\xE0\x9F\xBF", 0xFFFD, 3},   // overlong three-byte form
        {"", 0, 1},                    // the NUL is passed
    };
    for (const Case& c : cases) {
        const char* p = c.bytes;
        EXPECT_EQ(UTF8Util::DecodeNextChar(&p), c.code) << c.bytes;
        EXPECT_EQ(p - c.bytes, c.consumed) << c.bytes;
    }
    // Within a range, a cut-off sequence is malformed and nothing past the end is read.
    const char cut[] = {char(0xE2), char(0x82), char(0xAC)};
    const char* p = cut;
    EXPECT_EQ(UTF8Util::DecodeNextChar(&p, cut + 2), 0xFFFDu);
    EXPECT_EQ(p, cut + 2);
    EXPECT_EQ(UTF8Util::GetLength(cut, 2), 1);
    EXPECT_EQ(UTF8Util::GetCharAt(0, cut, 2), 0xFFFDu);
    EXPECT_EQ(UTF8Util::GetCharAt(1, cut, 2), 0u);
}

TEST(UTF8Util, EncodingAndConversions)
{
    char buffer[8];
    intptr_t at = 0;
    UTF8Util::EncodeChar(buffer, &at, 0x7FFFFFFF);
    EXPECT_EQ(at, 6);
    EXPECT_EQ(std::string(buffer, 6), "\xFD\xBF\xBF\xBF\xBF\xBF");
    at = 0;
    UTF8Util::EncodeChar(buffer, &at, 0x80000000u);
    EXPECT_EQ(at, 0);
    EXPECT_EQ(UTF8Util::GetEncodeCharSize(0x7FF), 2);
    EXPECT_EQ(UTF8Util::GetEncodeCharSize(0x800), 3);

    const char16_t units[] = {u'a', 0xE9, 0x20AC, 0xD83D, 0xDE00, 0};
    EXPECT_EQ(UTF8Util::GetEncodeStringSize(units), 1 + 2 + 3 + 3 + 3);
    char utf8[32];
    UTF8Util::EncodeString(utf8, units);
    EXPECT_STREQ(utf8, "a\xC3\xA9\xE2\x82\xAC\xED\xA0\xBD\xED\xB8\x80");

    char16_t out[32];
    // A four-byte code point and 0xFFFF itself become U+FFFD; a bad lead restarts after itself.
    EXPECT_EQ(UTF8Util::DecodeString(out, "x\xF0\x9F\x98\x80\xEF\xBF\xBF" "\xC0\x80y"), 6);
    const char16_t expect[] = {u'x', 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, u'y', 0};
    EXPECT_EQ(std::u16string(out), std::u16string(expect, 6));
    // A sequence cut off by the end: its lead and its continuation byte each give U+FFFD.
    EXPECT_EQ(UTF8Util::DecodeString(out, "ab\xE2\x82", 4), 4);
    EXPECT_EQ(out[2], 0xFFFD);
    EXPECT_EQ(out[3], 0xFFFD);
    EXPECT_EQ(UTF8Util::DecodeString(out, nullptr), 0);
    EXPECT_EQ(out[0], 0);

    EXPECT_EQ(UTF8Util::GetLength("a\xC3\xA9\xE2\x82\xAC"), 3);
    EXPECT_EQ(UTF8Util::GetByteIndex(2, "a\xC3\xA9\xE2\x82\xAC"), 3);
    EXPECT_EQ(UTF8Util::GetByteIndex(9, "a\xC3\xA9"), 3);
    EXPECT_EQ(UTF8Util::GetCharAt(2, "a\xC3\xA9\xE2\x82\xAC", 6), 0x20ACu);
    // In a range, a lead takes only the continuation bytes that follow it.
    EXPECT_EQ(UTF8Util::GetLength("\xE2\x82" "a", 3), 2);
    EXPECT_EQ(Vantorium::WcsLen(units), 5u);
}

TEST_F(KernelString, StringBufferGrowsInSteps)
{
    StringBuffer empty;
    EXPECT_EQ(empty.GetData(), nullptr);
    EXPECT_STREQ(empty.ToCStr(), "");
    StringBuffer b;
    b.Resize(511);
    EXPECT_EQ(b.GetCapacity(), 512u);
    StringBuffer c;
    std::string six(600, 'z');
    c.AppendString(six.c_str());
    EXPECT_EQ(c.GetCapacity(), 1024u);
    EXPECT_EQ(c.GetSize(), 600u);
    EXPECT_EQ(c.ToCStr()[600], 0);
    c.AppendChar(0x20AC);
    EXPECT_EQ(c.GetSize(), 603u);
    EXPECT_EQ(c.GetLength(), 601u);
    c.AppendString(c.ToCStr(), 10); // from its own bytes
    EXPECT_EQ(c.GetSize(), 613u);
    c = "reset";
    EXPECT_STREQ(c.ToCStr(), "reset");
    String s(c);
    EXPECT_STREQ(s.ToCStr(), "reset");
    c.AppendString(nullptr);
    c.AppendString("", 0);
    EXPECT_EQ(c.GetSize(), 5u);
}

TEST(StringDataPtr, ViewsTokensAndTrimming)
{
    StringDataPtr v("  a b ", 6);
    StringDataPtr t = v.GetTrimmed();
    EXPECT_EQ(std::string(t.ToCStr(), t.GetSize()), "a b");
    StringDataPtr same("a b", 3);
    EXPECT_EQ(same.GetTrimmed().ToCStr(), same.ToCStr());
    EXPECT_EQ(same.GetTrimmed().GetSize(), 3u);
    StringDataPtr blanks("   ", 3);
    EXPECT_EQ(blanks.GetTrimmed().ToCStr(), nullptr);
    EXPECT_EQ(blanks.GetTrimmed().GetSize(), 0u);
    StringDataPtr wide("\xE3\x80\x80x\xE2\x80\xA8", 7); // ideographic space, x, line separator
    EXPECT_EQ(std::string(wide.GetTrimmed().ToCStr(), wide.GetTrimmed().GetSize()), "x");
    EXPECT_EQ(StringDataPtr("12:x", 4).GetNextToken(':').GetSize(), 2u);
    EXPECT_EQ(StringDataPtr("12", 2).GetNextToken(':').GetSize(), 2u);
    EXPECT_EQ(StringDataPtr("1\0:2", 4).GetNextToken(':').GetSize(), 1u);
    StringDataPtr path("a/b/c", 5);
    EXPECT_EQ(path.FindLastChar('/'), 3);
    EXPECT_EQ(path.FindLastChar('/', 2), 1);
    EXPECT_EQ(path.FindLastChar('x'), -1);
    EXPECT_EQ(path.FindLastChar('a', 99), 0);
}

TEST(StringUtil, StrToDoubleIgnoresTheProcessLocale)
{
    char* end = nullptr;
    const char* saved = std::setlocale(LC_NUMERIC, nullptr);
    const std::string restore = saved ? saved : "C";
    // A locale with ',' as its decimal point, when the system has one.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    const char* text = "1.5";
    EXPECT_EQ(Vantorium::StrToDouble(text, &end), 1.5);
    EXPECT_EQ(end, text + 3);
    std::setlocale(LC_NUMERIC, restore.c_str());

    struct Case {
        const char* text;
        double value;
        ptrdiff_t used;
    };
    const Case cases[] = {
        {"  -2.5e3xyz", -2500.0, 8}, {"+.5", 0.5, 3},  {"0x1p4", 16.0, 5}, {"abc", 0.0, 0},
        {"1e400", HUGE_VAL, 5},      {"-1e400", -HUGE_VAL, 6}, {"1e-400", 0.0, 6}, {"7.", 7.0, 2},
        {"", 0.0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Vantorium::StrToDouble(c.text, &end), c.value) << c.text;
        EXPECT_EQ(end - c.text, c.used) << c.text;
    }
    EXPECT_TRUE(std::isinf(Vantorium::StrToDouble("inf", nullptr)));
    EXPECT_TRUE(std::isnan(Vantorium::StrToDouble("nan", nullptr)));
    EXPECT_EQ(Vantorium::StrToDouble(nullptr, &end), 0.0);
}
