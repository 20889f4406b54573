#include "PlayerTestSupport.h"

#include "ui/kernel/String.h"
#include "ui/kernel/UTF8Util.h"
#include "ui/player/ASString.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

using Vantorium::Wqo::ASString;
using Vantorium::Wqo::ASStringNode;

using ASStrings = PlayerTest;

namespace {

std::string Text(const ASString& s) { return std::string(s.ToCStr(), s.GetSize()); }

} // namespace

TEST_F(ASStrings, InterningGivesOneNodePerTextAndFreesItWithTheLastReference)
{
    ASStringNode* a = Strings->CreateStringNode("abc");
    ASStringNode* b = Strings->CreateStringNode("abcd", 3);
    ASStringNode* c = Strings->CreateStringNode(u"abc", 3);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, c);
    EXPECT_EQ(a->RefCount, 3);
    EXPECT_EQ(Strings->GetNodeCount(), 1u);
    EXPECT_EQ(a->GetHash(), Strings->HashText("ABC", 3)) << "the hash folds case";
    // Short texts keep the kernel's hash, which orders the property tables.
    EXPECT_EQ(a->GetHash(), uint32_t(Vantorium::String::HashNoCase("abc", 3, 5381)) & ASStringNode::HashMask);
    // Bytes are kept as they are, zero bytes included.
    ASStringNode* z = Strings->CreateStringNode("a\0b", 3);
    EXPECT_NE(z, a);
    EXPECT_EQ(z->Size, 3u);
    EXPECT_EQ(Strings->CreateStringNode("", size_t(0)), Strings->GetEmptyStringNode());
    EXPECT_NE(Strings->GetEmptyStringNode(), Strings->GetNullStringNode());
    Strings->GetEmptyStringNode()->Release();
    z->Release();
    a->Release();
    b->Release();
    EXPECT_EQ(Strings->GetNodeCount(), 1u);
    c->Release();
}

TEST_F(ASStrings, ConstantTextsAreInternedWithoutCopy)
{
    static const char text[] = "callee";
    ASStringNode* k = Strings->CreateConstStringNode(text);
    EXPECT_EQ(k->pData, text);
    ASStringNode* again = Strings->CreateStringNode("callee");
    EXPECT_EQ(again, k);
    again->Release();
    k->Release();
}

TEST_F(ASStrings, TwoPieceInterningMatchesTheJoinedText)
{
    struct Case {
        std::string First, Second;
    };
    const Case cases[] = {
        {"", ""},
        {"", "abc"},
        {"abc", ""},
        {"hello", " world"},
        {"Mixed", "CASE"},
        {"caf\xC3", "\xA9s"}, // a character split between the pieces
        {std::string("a\0", 2), std::string("\0b", 2)},
        // Long texts take the wide hash: pieces ending inside, at and past its 32-byte blocks.
        {std::string(256, 'a'), "b"},
        {std::string(100, 'x'), std::string(200, 'y')},
        {std::string(31, 'p'), std::string(500, 'q')},
        {std::string(64, 'r'), std::string(257, 's')},
        {"", std::string(300, 't')},
        {std::string(300, 'u'), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.First + "|" + c.Second);
        const std::string joined = c.First + c.Second;
        const size_t before = Strings->GetNodeCount();
        ASStringNode* two =
            Strings->CreateStringNode(c.First.data(), c.First.size(), c.Second.data(), c.Second.size());
        ASStringNode* one = Strings->CreateStringNode(joined.data(), joined.size());
        ASStringNode* again =
            Strings->CreateStringNode(c.First.data(), c.First.size(), c.Second.data(), c.Second.size());
        EXPECT_EQ(two, one);
        EXPECT_EQ(again, one);
        EXPECT_EQ(Strings->GetNodeCount(), before + (joined.empty() ? 0 : 1));
        EXPECT_EQ(std::string(two->pData, two->Size), joined);
        EXPECT_EQ(two->pData[two->Size], '\0');
        EXPECT_EQ(two->GetHash(), Strings->HashText(joined.data(), joined.size()));
        EXPECT_EQ(Strings->HashText(c.First.data(), c.First.size(), c.Second.data(), c.Second.size()),
                  Strings->HashText(joined.data(), joined.size()));
        EXPECT_EQ(two->Flags & ~uint32_t(ASStringNode::HashMask),
                  joined.empty() ? one->Flags & ~uint32_t(ASStringNode::HashMask) : 0u);
        two->Release();
        one->Release();
        again->Release();
        EXPECT_EQ(Strings->GetNodeCount(), before);
    }
}

TEST_F(ASStrings, LongTextsThatDifferInOneByteHashApart)
{
    // Every byte of a long text reaches its hash, wherever it sits in the 32-byte blocks.
    std::vector<uint32_t> hashes;
    std::string text(1000, 'z');
    for (size_t at = 0; at < text.size(); ++at) {
        const char kept = text[at];
        text[at] = 'Z';
        hashes.push_back(Strings->HashText(text.data(), text.size()));
        text[at] = kept;
    }
    hashes.push_back(Strings->HashText(text.data(), text.size()));
    hashes.push_back(Strings->HashText(text.data(), text.size() - 1));
    std::sort(hashes.begin(), hashes.end());
    const size_t distinct = size_t(std::unique(hashes.begin(), hashes.end()) - hashes.begin());
    EXPECT_GE(distinct, hashes.size() - 2);
}

TEST_F(ASStrings, TwoPieceInterningComparesBytesAcrossBothPieces)
{
    // The hash folds case: these texts share one hash but are different strings.
    ASStringNode* lower = Strings->CreateStringNode("abcd");
    const struct {
        const char* First;
        const char* Second;
    } cases[] = {{"A", "bcd"}, {"ab", "cD"}, {"abc", "D"}, {"", "abcD"}, {"Abcd", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.First) + "|" + c.Second);
        ASStringNode* node =
            Strings->CreateStringNode(c.First, std::strlen(c.First), c.Second, std::strlen(c.Second));
        ASSERT_NE(node, nullptr);
        EXPECT_NE(node, lower);
        EXPECT_EQ(node->GetHash(), lower->GetHash());
        node->Release();
    }
    ASStringNode* same = Strings->CreateStringNode("ab", 2, "cd", 2);
    EXPECT_EQ(same, lower);
    same->Release();
    lower->Release();
}

TEST_F(ASStrings, TextsPastTheSizeLimitAreRefusedBeforeAnyByteIsRead)
{
    // The pointers reach four bytes: a size check after reading would trip the address checker.
    static const char bytes[4] = {'a', 'b', 'c', 'd'};
    constexpr size_t Max32 = std::numeric_limits<uint32_t>::max();
    const struct {
        size_t First, Second;
    } cases[] = {{Max32, 0}, {0, Max32}, {Max32 - 1, 1}, {1, Max32 - 1}, {size_t(1) << 31, size_t(1) << 31},
                 {std::numeric_limits<size_t>::max(), 2}, {2, std::numeric_limits<size_t>::max()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.First) + "+" + std::to_string(c.Second));
        EXPECT_EQ(Strings->CreateStringNode(bytes, c.First, bytes, c.Second), nullptr);
    }
    ASString s(*Strings);
    s = "ab";
    ASStringNode* node = s.GetNode();
    s.Append(bytes, Max32 - 1);
    s.Append(bytes, std::numeric_limits<size_t>::max());
    EXPECT_EQ(s.GetNode(), node) << "a refused append keeps the text";
    EXPECT_EQ(Text(s), "ab");
}

TEST_F(ASStrings, HandlesCountTheirNode)
{
    ASString a(*Strings);
    EXPECT_TRUE(a.IsEmpty());
    a = "hello";
    ASString b(a);
    EXPECT_EQ(a.GetNode()->RefCount, 2);
    ASString& alias = b;
    b = alias;
    EXPECT_EQ(a.GetNode()->RefCount, 2);
    ASString c(*Strings);
    c = "hel";
    c.Append("lo", 2);
    EXPECT_EQ(c, a) << "concatenations are interned";
    EXPECT_EQ(a.GetNode()->RefCount, 3);
    ASString d = c + ASString(Strings->GetEmptyStringNode());
    EXPECT_EQ(d, a);
}

TEST_F(ASStrings, LengthAndCharactersCountCodePoints)
{
    ASString s(*Strings);
    s = "a\xC3\xA9z\xE2\x82\xAC";
    EXPECT_EQ(s.GetLength(), 4u);
    EXPECT_FALSE(s.GetNode()->IsAscii());
    EXPECT_EQ(s.GetCharAt(1), 0xE9u);
    EXPECT_EQ(s.GetCharAt(3), 0x20ACu);
    ASString t(*Strings);
    t = "plain";
    EXPECT_EQ(t.GetLength(), 5u);
    EXPECT_TRUE(t.GetNode()->IsAscii());
    EXPECT_EQ(t.GetCharAt(4), uint32_t('n'));
    ASString u = t.AppendChar('!');
    EXPECT_EQ(Text(u), "plain!");
    EXPECT_TRUE(u.GetNode()->IsAscii()) << "the ASCII flag carries over";
    EXPECT_EQ(Text(s.AppendChar(0xE9)), "a\xC3\xA9z\xE2\x82\xAC\xC3\xA9");
}

TEST_F(ASStrings, SubstringTakesCharacterIndexes)
{
    ASString s(*Strings);
    s = "a\xC3\xA9z\xE2\x82\xAC";
    struct Case {
        intptr_t Start, End;
        const char* Expected;
    };
    const Case cases[] = {
        {1, 3, "\xC3\xA9z"}, {-5, 1, "a"}, {2, 99, "z\xE2\x82\xAC"}, {2, 2, ""}, {3, 1, ""}, {0, 4, "a\xC3\xA9z\xE2\x82\xAC"},
    };
    for (const Case& c : cases) {
        const ASString sub = s.Substring(c.Start, c.End);
        EXPECT_EQ(Text(sub), c.Expected) << c.Start << ".." << c.End;
    }
    EXPECT_EQ(s.Substring(0, 4), s);
    EXPECT_EQ(s.Substring(1, 1).GetNode(), Strings->GetEmptyStringNode());
}

TEST_F(ASStrings, PositionsOfLongTextsMatchAWalkFromTheStart)
{
    // Texts past the table's stride, read at every position in both directions: each answer must
    // be the one a walk from the start of the text gives. Malformed bytes, a cut-off sequence at
    // the end and a NUL are characters of their own.
    const std::string pieces[] = {"ab",  "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80",
                                  std::string("\0", 1), "\x80", "\xC3z"};
    struct Case {
        const char* Name;
        std::vector<int> Order; // indexes into pieces, repeated until the text is long enough
        size_t MinBytes;
        const char* Tail;
    };
    const Case cases[] = {
        {"two-byte", {1}, 200, ""},
        {"mixed", {0, 1, 2, 3}, 400, ""},
        {"four-byte", {3, 0}, 300, "\xF0\x9F"},
        {"malformed and NUL", {1, 5, 4, 6, 2}, 300, "\xE2"},
        {"ascii with one wide", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2}, 200, ""},
    };
    for (const Case& c : cases) {
        std::string bytes;
        for (size_t i = 0; bytes.size() < c.MinBytes; ++i) bytes += pieces[c.Order[i % c.Order.size()]];
        bytes += c.Tail;
        ASString s(*Strings);
        s.AssignNode(Strings->CreateStringNode(bytes.data(), bytes.size()));
        const intptr_t size = intptr_t(bytes.size());
        const size_t length = s.GetLength();
        ASSERT_EQ(length, size_t(Vantorium::UTF8Util::GetLength(bytes.data(), size))) << c.Name;
        ASSERT_GT(length, size_t(ASStringNode::IndexStride)) << c.Name;
        for (size_t pass = 0; pass < 2; ++pass) {
            for (size_t k = 0; k <= length + 1; ++k) {
                const size_t i = pass == 0 ? k : length + 1 - k;
                const size_t offset = size_t(Vantorium::UTF8Util::GetByteIndex(intptr_t(i), bytes.data(), size));
                ASSERT_EQ(s.GetByteOffset(i), offset) << c.Name << " character " << i;
                if (i < length)
                    ASSERT_EQ(s.GetCharAt(i), Vantorium::UTF8Util::GetCharAt(intptr_t(i), bytes.data(), size))
                        << c.Name << " character " << i;
            }
            for (size_t k = 0; k <= bytes.size() + 1; ++k) {
                const size_t b = pass == 0 ? k : bytes.size() + 1 - k;
                const intptr_t within = intptr_t(std::min(b, bytes.size()));
                const size_t before = size_t(Vantorium::UTF8Util::GetLength(bytes.data(), within));
                ASSERT_EQ(s.GetCharIndex(b), before) << c.Name << " byte " << b;
            }
        }
        // Two texts walked in turn, each step also asking for a position a little behind.
        ASString other(*Strings);
        other.AssignNode(Strings->CreateStringNode(bytes.data() + 1, bytes.size() - 1));
        const size_t otherLength = other.GetLength();
        for (size_t i = 0; i < std::min(length, otherLength); ++i) {
            ASSERT_EQ(s.GetByteOffset(i), size_t(Vantorium::UTF8Util::GetByteIndex(intptr_t(i), bytes.data(), size)));
            const size_t back = i > 5 ? i - 5 : 0;
            ASSERT_EQ(other.GetByteOffset(back),
                      size_t(Vantorium::UTF8Util::GetByteIndex(intptr_t(back), bytes.data() + 1, size - 1)));
            ASSERT_EQ(other.GetByteOffset(i),
                      size_t(Vantorium::UTF8Util::GetByteIndex(intptr_t(i), bytes.data() + 1, size - 1)))
                << c.Name << " second text, character " << i;
        }
        for (const size_t from : {size_t(0), size_t(31), size_t(33), length / 2, length - 3}) {
            const size_t a = size_t(Vantorium::UTF8Util::GetByteIndex(intptr_t(from), bytes.data(), size));
            const size_t e = size_t(Vantorium::UTF8Util::GetByteIndex(intptr_t(from + 40), bytes.data(), size));
            EXPECT_EQ(Text(s.Substring(intptr_t(from), intptr_t(from + 40))), bytes.substr(a, e - a))
                << c.Name << " from " << from;
        }
    }
}

TEST_F(ASStrings, TrimAndCase)
{
    ASString s(*Strings);
    s = "\xE3\x80\x80 \tMiXed \xE2\x80\xA8";
    EXPECT_EQ(Text(s.Trim()), "MiXed");
    ASString clean(*Strings);
    clean = "x";
    EXPECT_EQ(clean.Trim().GetNode(), clean.GetNode());
    ASString blank(*Strings);
    blank = " \n";
    EXPECT_TRUE(blank.Trim().IsEmpty());

    ASString mixed(*Strings);
    mixed = "MiXed \xC3\x89";
    const ASString lower = mixed.ToLower();
    EXPECT_EQ(Text(lower), "mixed \xC3\xA9");
    EXPECT_EQ(mixed.GetNode()->pLower, lower.GetNode()) << "the twin is kept";
    EXPECT_EQ(mixed.ToLower(), lower);
    EXPECT_EQ(Text(mixed.ToUpper()), "MIXED \xC3\x89");
    // A text that is its own lower case keeps itself as twin without a count.
    const int32_t before = lower.GetNode()->RefCount;
    EXPECT_EQ(lower.ToLower(), lower);
    EXPECT_EQ(lower.GetNode()->RefCount, before);
}

TEST_F(ASStrings, OrderingIsByUnsignedBytesThenLength)
{
    struct Case {
        const char *A, *B;
        bool Less;
    };
    const Case cases[] = {
        {"abc", "abd", true}, {"abd", "abc", false}, {"ab", "abc", true}, {"abc", "ab", false},
        {"abc", "abc", false}, {"z", "\xC3\xA9", true}, {"", "a", true},
    };
    for (const Case& c : cases) {
        ASString a(*Strings), b(*Strings);
        a = c.A;
        b = c.B;
        EXPECT_EQ(a < b, c.Less) << c.A << " < " << c.B;
    }
}

TEST_F(ASStrings, LocaleCompareHonoursCase)
{
    ASString s(*Strings);
    s = "Alpha";
    EXPECT_EQ(s.LocaleCompare("Alpha", 5, true), 0);
    EXPECT_NE(s.LocaleCompare("alpha", 5, true), 0);
    EXPECT_EQ(s.LocaleCompare("alpha", 5, false), 0);
    EXPECT_LT(s.LocaleCompare("beta", 4, false), 0);
}

TEST_F(ASStrings, AppendsKeepEveryObservableProperty)
{
    std::vector<std::string> manyPieces(2000, "0123456789");
    struct Case {
        const char* Name;
        std::string Start;
        std::vector<std::string> Pieces;
        size_t Length;      // characters of the result
        uint32_t LastChar;  // its last code point
        bool InternedFirst; // the result's text is interned before the appends
        bool NamedFirst;    // the start is held elsewhere (as a property name) while appended to
        bool SelfLast;      // the text is finally appended to itself
    };
    const Case cases[] = {
        {"empty start", "", {"a", "bc", "def"}, 6, 'f', false, false, false},
        {"empty pieces", "abc", {"", "", ""}, 3, 'c', false, false, false},
        {"one char", "x", {"y"}, 2, 'y', false, false, false},
        {"one char at a time", "", std::vector<std::string>(300, "z"), 300, 'z', false, false, false},
        {"multi-byte", "caf\xC3", {"\xA9", " \xE2\x82\xAC", "\xF0\x9F\x98\x80"}, 7, 0x1F600, false, false, false},
        {"interned twice", "ab", {"cd", "ef"}, 6, 'f', true, false, false},
        {"property name", "name", {"1", "2"}, 6, '2', false, true, false},
        {"appended to itself", "ab", {"c"}, 6, 'c', false, false, true},
        {"many pieces", "", manyPieces, 20000, '9', false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::string expected = c.Start;
        for (const std::string& piece : c.Pieces) expected += piece;
        if (c.SelfLast) expected += expected;

        ASStringNode* early = c.InternedFirst ? Strings->CreateStringNode(expected.data(), expected.size()) : nullptr;
        ASString s(*Strings);
        s.AssignNode(Strings->CreateStringNode(c.Start.data(), c.Start.size()));
        ASString name(*Strings);
        if (c.NamedFirst) name = s;
        ASStringNode* nameNode = name.GetNode();
        const int32_t nameCount = nameNode->RefCount;

        std::string prefix = c.Start;
        ASString snapshot(*Strings);
        for (size_t i = 0; i < c.Pieces.size(); ++i) {
            // Both overloads: raw bytes, and another handle's text.
            if (i % 2 == 0) {
                s.Append(c.Pieces[i].data(), c.Pieces[i].size());
            } else {
                ASString piece(*Strings);
                piece.AssignNode(Strings->CreateStringNode(c.Pieces[i].data(), c.Pieces[i].size()));
                s.Append(piece);
            }
            prefix += c.Pieces[i];
            ASSERT_EQ(Text(s), prefix) << "the text reads right while it is built";
            ASSERT_EQ(s.ToCStr()[s.GetSize()], '\0');
            if (i == 0) snapshot = s; // a copy taken mid-way keeps its text
        }
        if (c.SelfLast) s.Append(s);

        ASStringNode* fresh = Strings->CreateStringNode(expected.data(), expected.size());
        EXPECT_EQ(Text(s), expected);
        EXPECT_EQ(s.GetNode(), fresh) << "an appended text is the one interned node of its text";
        if (early) EXPECT_EQ(fresh, early);
        ASString same(fresh);
        EXPECT_TRUE(s == same);
        EXPECT_EQ(s.GetHash(), Strings->HashText(expected.data(), expected.size()));
        EXPECT_EQ(s.GetLength(), c.Length);
        EXPECT_EQ(s.GetCharAt(c.Length - 1), c.LastChar);
        if (!c.Pieces.empty() && !snapshot.IsEmpty())
            EXPECT_EQ(Text(snapshot), c.Start + c.Pieces[0]);
        if (c.NamedFirst) {
            EXPECT_EQ(Text(name), c.Start) << "the name's node is never extended in place";
            ASStringNode* again = Strings->CreateStringNode(c.Start.data(), c.Start.size());
            EXPECT_EQ(again, nameNode);
            again->Release();
            EXPECT_EQ(nameNode->RefCount, nameCount - 1) << "only the appended handle let go of it";
        }
        // The pool counts the result once, next to the texts still held.
        size_t held = 1;
        if (c.NamedFirst) ++held;
        if (!snapshot.IsEmpty() && snapshot != s) ++held;
        EXPECT_EQ(Strings->GetNodeCount(), held);
        fresh->Release();
        if (early) early->Release();
    }
}

TEST_F(ASStrings, ConcatenationAndCharactersSettleAPendingText)
{
    ASString s(*Strings);
    s = "ab";
    s.Append("c", 1);
    // Operations that make a new text from a pending one see its whole text.
    EXPECT_EQ(Text(s + s), "abcabc");
    EXPECT_EQ(Text(s.AppendChar(0x20AC)), "abc\xE2\x82\xAC");
    EXPECT_EQ(s.AppendChar('d').GetLength(), 4u);
    s.Append("  ", 2);
    EXPECT_EQ(Text(s.Trim()), "abc");
    s.Append("D", 1);
    EXPECT_EQ(Text(s.ToLower()), "abc  d");
    EXPECT_EQ(Text(s.ToUpper()), "ABC  D");
    s.Append("e", 1);
    ASString other(*Strings);
    other = "abc  De";
    EXPECT_FALSE(s < other);
    EXPECT_FALSE(other < s);
    EXPECT_EQ(s, other);
}

TEST_F(ASStrings, JoinsOfLongTextsGrowOneBufferAndKeepEveryText)
{
    // s = s + piece over long texts writes each piece once after the text it extends, while every
    // text made on the way stays interned, hashed as its bytes and readable as a C string.
    const std::string start(300, 's');
    ASString s(*Strings);
    s = start.c_str();
    std::string expected = start;
    std::vector<ASString> kept;
    std::vector<std::string> keptTexts;
    size_t moves = 0;
    for (int i = 0; i < 2000; ++i) {
        const std::string piece = "," + std::to_string(i);
        ASString p(*Strings);
        p = piece.c_str();
        const char* before = s.GetNode()->pData;
        ASString next = s + p;
        if (next.GetNode()->pData != before) ++moves;
        s = next;
        expected += piece;
        if (i % 400 == 0) {
            kept.push_back(s);
            keptTexts.push_back(expected);
        }
    }
    EXPECT_EQ(Text(s), expected);
    EXPECT_LE(moves, 12u) << "the text moves only when its buffer is full (room doubles)";
    for (size_t k = 0; k < kept.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(Text(kept[k]), keptTexts[k]);
        EXPECT_STREQ(kept[k].ToCStr(), keptTexts[k].c_str()) << "an overtaken text gets its own NUL";
        ASStringNode* fresh = Strings->CreateStringNode(keptTexts[k].data(), keptTexts[k].size());
        EXPECT_EQ(fresh, kept[k].GetNode());
        EXPECT_EQ(kept[k].GetHash(), Strings->HashText(keptTexts[k].data(), keptTexts[k].size()));
        fresh->Release();
    }
    EXPECT_EQ(s.GetHash(), Strings->HashText(expected.data(), expected.size()));
    EXPECT_EQ(s.GetLength(), expected.size());
    EXPECT_EQ(s.GetCharAt(expected.size() - 1), uint32_t('9'));
    EXPECT_EQ(Strings->GetNodeCount(), kept.size() + 1);
}

TEST_F(ASStrings, JoinsOntoSharedTextsNeverChangeAnother)
{
    // Texts joined onto one long prefix, onto a text handed out as a C string, onto itself, and
    // a join whose result was interned already: each reads its own text.
    const std::string prefixText(280, 'p');
    ASString prefix(*Strings);
    prefix = prefixText.c_str();
    ASString x(*Strings), y(*Strings), z(*Strings);
    x = "x";
    y = "yy";
    z = "z";
    ASString joined = prefix + x; // made with exact room
    ASString grown = joined + y;  // starts a buffer with room
    const char* cText = grown.ToCStr();
    ASString after = grown + z;
    EXPECT_EQ(std::strlen(cText), prefixText.size() + 3) << "a C string handed out keeps its end";
    ASString left = grown + x;
    ASString right = grown + y;
    ASString again = grown + x;
    ASString self = right + right;
    ASString afterX = after + x; // in place
    ASString afterY = after + y; // after no longer ends the buffer
    struct Case {
        const char* Name;
        const ASString& Value;
        std::string Expected;
    };
    const std::string g = prefixText + "xyy";
    const Case cases[] = {
        {"prefix", prefix, prefixText}, {"joined", joined, prefixText + "x"}, {"grown", grown, g},
        {"after", after, g + "z"},      {"left", left, g + "x"},            {"right", right, g + "yy"},
        {"again", again, g + "x"},      {"self", self, g + "yy" + g + "yy"},
        {"after x", afterX, g + "zx"},  {"after yy", afterY, g + "zyy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Text(c.Value), c.Expected);
        EXPECT_STREQ(c.Value.ToCStr(), c.Expected.c_str());
        EXPECT_EQ(c.Value.GetLength(), c.Expected.size());
        ASStringNode* fresh = Strings->CreateStringNode(c.Expected.data(), c.Expected.size());
        EXPECT_EQ(fresh, c.Value.GetNode());
        fresh->Release();
    }
    EXPECT_EQ(left.GetNode(), again.GetNode());
    EXPECT_EQ(Strings->GetNodeCount(), 12u) << "x, yy, z and nine long texts";
}

TEST_F(ASStrings, JoinsPastTheSizeLimitFailAndLeaveTheText)
{
    // Above the short-text sizes, where joins grow buffers: the limit itself fits, one byte more
    // does not, and doubling never reserves past it.
    Strings->SetMaxSize(1000);
    ASString s(*Strings), piece(*Strings);
    piece = std::string(100, 'q').c_str();
    s = std::string(300, 'r').c_str();
    for (int i = 0; i < 7; ++i) ASSERT_TRUE(s.Concatenate(piece)) << i;
    EXPECT_EQ(s.GetSize(), 1000u);
    ASString one(*Strings);
    one = "1";
    EXPECT_FALSE(s.Concatenate(one));
    EXPECT_EQ(s.GetSize(), 1000u);
    EXPECT_EQ(Text(s), std::string(300, 'r') + std::string(700, 'q'));
    EXPECT_EQ(Text(s + one).size(), 1000u) << "the operator leaves the text as it was";
}
