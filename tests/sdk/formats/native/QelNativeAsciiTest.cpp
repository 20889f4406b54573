// Reading ASCII native files written by hand: the identifying first line, the header extension,
// tokens, quotes, escapes, braces, continuation lines and array values.
#include "QelNativeTestSupport.h"
#include "tests/sdk/scene/QelAllocationCounter.h"

#include "sdk/formats/native/QelFileHeaderInfo.h"
#include "sdk/formats/native/QelNativeFile.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class NativeAscii : public QelNativeFileFixture {
protected:
    bool OpenText(const std::string& text, QelFileHeaderInfo* info = nullptr)
    {
        return Open(QelNativeTest::Bytes(text.begin(), text.end()), true, true, info);
    }
    static std::string File(const std::string& body, const char* firstLine = "; QEL 7.4.0 project file")
    {
        return std::string(firstLine) + "\n; comment\n\n" + body;
    }
};

} // namespace

TEST_F(NativeAscii, TheFirstLineGivesTheVersion)
{
    struct Case {
        const char* line;
        int version; // 0: not an ASCII file
    } cases[] = {
        {"; Pellmar 2.7 project file", 2001}, {"; Pellmar 1.5 Project File", 1000}, {"; Pellmar 5.0 project file", 5000},
        {"; QEL 7.4.0 project file", 7400},   {"; Other 6.1.0 project file", 6100}, {"; QEL 7.4 project file", 7400},
        {"; QEL 7.4.0 project", 0},           {"; QEL 7.4.0 scene file", 0},        {"# QEL 7.4.0 project file", 0},
        {"; QEL 7-4-0 project file", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const bool opened = Open(QelNativeTest::Bytes(c.line, c.line + std::strlen(c.line)), true, false);
        EXPECT_EQ(opened, c.version != 0);
        if (opened) {
            EXPECT_EQ(mFile.GetFileVersion(), c.version);
            EXPECT_FALSE(mFile.IsBinary());
            EXPECT_EQ(mFile.GetExtraSectionCount(), 0);
        }
    }
}

TEST_F(NativeAscii, TheHeaderExtensionIsTheFirstFieldWithABlock)
{
    const std::string text = File("QELHeaderExtension:  {\n"
                                  "\tQELHeaderVersion: 1003\n"
                                  "\tQELVersion: 6100\n"
                                  "\tCreator: \"Hand\"\n"
                                  "\tCreationTimeStamp:  {\n"
                                  "\t\tVersion: 1000\n"
                                  "\t\tYear: 2001\n"
                                  "\t}\n"
                                  "}\n"
                                  "Scene: 1\n");
    QelFileHeaderInfo info;
    ASSERT_TRUE(OpenText(text, &info)) << mStatus.GetErrorString();
    EXPECT_EQ(mFile.GetFileVersion(), 6100);
    EXPECT_STREQ(info.mCreator.Buffer(), "Hand");
    EXPECT_EQ(info.mCreationTimeStamp.year, 2001);
    EXPECT_EQ(mFile.ReadIntField("Scene"), 1);
    EXPECT_TRUE(mFile.BeginReadField("QELHeaderExtension")); // still a field of section 0

    // Another field first: no header extension, the first line's version stands.
    QelFileHeaderInfo none;
    ASSERT_TRUE(OpenText(File("Scene: 1\nQELHeaderExtension:  {\n\tQELVersion: 6100\n}\n"), &none));
    EXPECT_EQ(mFile.GetFileVersion(), 7400);
    EXPECT_EQ(none.mFileVersion, 0);
}

TEST_F(NativeAscii, TokensQuotesAndEscapes)
{
    ASSERT_TRUE(OpenText(File("Text: \"&quot;a&quot;\", \"x&lf;y&cr;\", \"{not a block}\"\n"
                              "Empty: \"\",,\"\"\n"
                              "\"Quoted: name\": 5\n"
                              "Spaced Name: 6\n"
                              "Wrapped: 1,2,\n"
                              "     3,4\n"
                              "Numbers: -1, 2.5e3 ,  +7\n")));
    ASSERT_TRUE(mFile.BeginReadField("Text"));
    EXPECT_EQ(mFile.GetValueCount(), 3);
    EXPECT_STREQ(mFile.ReadString(), "\"a\"");
    EXPECT_STREQ(mFile.ReadString(), "x\ny\r");
    EXPECT_STREQ(mFile.ReadString(), "{not a block}");
    EXPECT_FALSE(mFile.HasBlock());
    mFile.EndReadField();
    ASSERT_TRUE(mFile.BeginReadField("Empty"));
    EXPECT_EQ(mFile.GetValueCount(), 2); // two empty quoted values; two commas add nothing
    mFile.EndReadField();
    EXPECT_EQ(mFile.ReadIntField("Quoted: name"), 5);
    EXPECT_EQ(mFile.ReadIntField("Spaced Name"), 6);
    ASSERT_TRUE(mFile.BeginReadField("Wrapped"));
    EXPECT_EQ(mFile.GetValueCount(), 4);
    mFile.EndReadField();
    ASSERT_TRUE(mFile.BeginReadField("Numbers"));
    EXPECT_EQ(mFile.ReadInt(), -1);
    EXPECT_EQ(mFile.ReadDouble(), 2500.0);
    EXPECT_EQ(mFile.ReadDouble(), 7.0);
}

TEST_F(NativeAscii, NestedBlocksAndArrays)
{
    ASSERT_TRUE(OpenText(File("Objects:  {\n"
                              "\tGeometry: 1, \"Geometry::A\" {\n"
                              "\t\tVertices: *6 {\n"
                              "\t\t\ta: 1,2,3,\n"
                              "4,5,6\n"
                              "\t\t} \n"
                              "\t\tShort: *5 {\n"
                              "\t\t\ta: 1,2,3,4,5,6\n"
                              "\t\t} \n"
                              "\t\tFlags: *3 {\n"
                              "\t\t\ta: 0,1,7\n"
                              "\t\t} \n"
                              "\t}\n"
                              "\tNext: 2\n"
                              "}\n"
                              "After: 3\n")));
    ASSERT_TRUE(mFile.BeginReadField("Objects"));
    ASSERT_TRUE(mFile.BeginReadBlock());
    EXPECT_EQ(mFile.GetFieldCount(), 2);
    ASSERT_TRUE(mFile.BeginReadField("Geometry"));
    EXPECT_EQ(mFile.ReadInt(), 1);
    EXPECT_STREQ(mFile.ReadString(), "Geometry::A");
    ASSERT_TRUE(mFile.BeginReadBlock());
    ASSERT_TRUE(mFile.BeginReadField("Vertices"));
    EXPECT_EQ(mFile.GetValueType(), 'a');
    int n = 0;
    const double* v = mFile.ReadArrayDouble(n);
    ASSERT_EQ(n, 6);
    EXPECT_EQ(v[5], 6.0);
    mFile.EndReadField();
    ASSERT_TRUE(mFile.BeginReadField("Short"));
    mFile.ReadArrayInt(n);
    EXPECT_EQ(n, 0); // the count says 5, the block holds 6
    EXPECT_EQ(mFile.GetValueType(), 'a');
    mFile.EndReadField();
    ASSERT_TRUE(mFile.BeginReadField("Flags"));
    const bool* b = mFile.ReadArrayBool(n);
    ASSERT_EQ(n, 3);
    EXPECT_FALSE(b[0]);
    EXPECT_TRUE(b[2]);
    mFile.EndReadField();
    mFile.EndReadBlock();
    mFile.EndReadField();
    EXPECT_EQ(mFile.ReadIntField("Next"), 2);
    mFile.EndReadBlock();
    mFile.EndReadField();
    EXPECT_EQ(mFile.ReadIntField("After"), 3);
}

// A file cut short leaves blocks open: it does not open, wherever the cut falls inside a block.
TEST_F(NativeAscii, FilesEndingInsideABlockAreCorrupt)
{
    const std::string whole = "Objects:  {\n"
                              "\tGeometry: 1, \"Geometry::A\" {\n"
                              "\t\tVertices: *3 {\n"
                              "\t\t\ta: 1,2,3\n"
                              "\t\t} \n"
                              "\t}\n"
                              "}\n";
    ASSERT_TRUE(OpenText(File(whole)));
    for (size_t cut = whole.find('{'); cut < whole.rfind('}'); cut += 3) {
        SCOPED_TRACE(cut);
        EXPECT_FALSE(OpenText(File(whole.substr(0, cut + 1))));
        EXPECT_EQ(mStatus.GetCode(), kQelStatusInvalidFile);
    }
}

TEST_F(NativeAscii, TimesAreTicksFromVersion2001)
{
    ASSERT_TRUE(OpenText(File("T: 1\n", "; Pellmar 2.7 project file")));
    EXPECT_EQ(mFile.ReadTimeField("T").Get(), 1);
    ASSERT_TRUE(OpenText(File("T: 1\n", "; Other 2.0.0 project file")));
    EXPECT_EQ(mFile.ReadTimeField("T").Get(), QelTime::kTicksPerSecond);
}

TEST_F(NativeAscii, OffsetsWrittenInTheTextNameNoBlock)
{
    // "N@" is how the parser marks a brace it met; the same text in the file itself is a value.
    ASSERT_TRUE(OpenText(File("Loop: 1@\nA: 2 {\n\tB: 3\n}\n")));
    ASSERT_TRUE(mFile.BeginReadField("Loop"));
    EXPECT_FALSE(mFile.HasBlock());
    EXPECT_STREQ(mFile.ReadString(), "1");
    mFile.EndReadField();
    ASSERT_TRUE(mFile.BeginReadField("A"));
    ASSERT_TRUE(mFile.BeginReadBlock());
    EXPECT_EQ(mFile.ReadIntField("B"), 3);
}

TEST_F(NativeAscii, HostileTextEndsWithAResult)
{
    std::string deep = "Deep:  {\n";
    for (int i = 0; i < 300; ++i) deep += "L:  {\n";
    const std::string cases[] = {
        File("Unterminated: \"never closed\nNext: 1\n"),
        File("Huge: *99999999999 {\n\ta: 1\n} \n"),
        File("Negative: *-5 {\n\ta: 1\n} \n"),
        File(deep),
        File("}}}}} {{{ \"\" ::: @@@ ,,,\n"),
        File("Offset: 999999999999@\n"),
        File(std::string("Nul: \"a\0b\"\n", 12)),
    };
    for (const std::string& text : cases) {
        if (!OpenText(text)) continue;
        for (int f = 0; f < mFile.GetFieldCount(); ++f) {
            for (int j = 0; mFile.BeginReadFieldByIndex(f, j); ++j) {
                int n = 0;
                mFile.ReadArrayDouble(n);
                EXPECT_EQ(n, 0);
                int depth = 0;
                while (mFile.BeginReadBlock() && mFile.BeginReadFieldByIndex(0, 0)) ++depth;
                EXPECT_LE(depth, 200);
                while (depth-- > 0) mFile.EndReadBlock();
                mFile.RewindBlock();
            }
        }
    }
}

namespace {

// The fields, value texts and blocks of the current block and below, as text; fields named "Pad"
// only fill space and are left out.
std::string Dump(QelNativeFile& file)
{
    std::string out;
    file.RewindBlock();
    for (int f = 0; f < file.GetFieldCount(); ++f) {
        const std::string name = file.GetFieldName(f);
        for (int j = 0; file.BeginReadFieldByIndex(f, j); ++j) {
            if (name == "Pad") continue;
            out += name + ":";
            while (file.GetRemainingValueCount() > 0) out += std::string(" ") + file.ReadString();
            if (file.BeginReadBlock()) {
                out += " {" + Dump(file) + "}";
                file.EndReadBlock();
            }
            out += ";";
        }
    }
    return out;
}

} // namespace

TEST_F(NativeAscii, LargeNestedBlocksReadAsSmallOnes)
{
    // Readers step over large nested blocks where they know them to close; the same layouts with
    // little in the blocks are read by scanning every line. Both read alike.
    const std::string layout = "A: 1 {\n"
                               "\tB: 2 {\n"
                               "\t\tPad: @\n"
                               "\t\tC: \"x}\", \"{\"\n"
                               "\t\tR: \"s;t\", \"u: v\"\n"
                               "\t}\n"
                               "\tS: \"w x\", \"y,z\"\n"
                               "\tD: 3 {\n"
                               "\t\tPad: @\n"
                               "\t} E: 4\n"
                               "\tF: 5 { G: 6\n"
                               "\t\tPad: @\n"
                               "\t}, 7\n"
                               "\tH:  {\n"
                               "; a comment with a } brace\n"
                               "\t\tPad: @\n"
                               "\t\tI: { Pad: @ } J: 8\n"
                               "\t\tK: { L: { Pad: @ } } M: 9 {\n"
                               "\t\t\tPad: @\n"
                               "\t\t}\n"
                               "\t}\n"
                               "\tN: {; a comment right after the brace\n"
                               "\t\tPad: @\n"
                               "\t\tO: 10\n"
                               "\t}\n"
                               "\tP: *3 {\n"
                               "\t\ta: 1,2,3\n"
                               "\t\tPad: @\n"
                               "\t} \n"
                               "}\n"
                               "Q: 11\n";
    auto fill = [&layout](int values) {
        std::string pad;
        for (int i = 0; i < values; ++i) pad += i ? ",12345678" : "12345678";
        std::string text;
        for (char c : layout) {
            if (c == '@') text += pad;
            else text += c;
        }
        return File(text);
    };
    ASSERT_TRUE(OpenText(fill(3)));
    const std::string small = Dump(mFile);
    EXPECT_NE(small.find("O: 10;"), std::string::npos) << small;
    EXPECT_NE(small.find("Q: 11;"), std::string::npos) << small;
    // Lines whose quotes hold no braces are taken whole, nested or not.
    EXPECT_NE(small.find("s;t"), std::string::npos) << small;
    EXPECT_NE(small.find("y,z"), std::string::npos) << small;
    ASSERT_TRUE(OpenText(fill(20000)));
    EXPECT_EQ(Dump(mFile), small);
    EXPECT_EQ(mStatus.GetCode(), 0) << mStatus.GetErrorString();
    // Lines longer than the readers' window on the file, which are read past it.
    ASSERT_TRUE(OpenText(fill(40000)));
    EXPECT_EQ(Dump(mFile), small);
    EXPECT_EQ(mStatus.GetCode(), 0) << mStatus.GetErrorString();
}

TEST_F(NativeAscii, UnterminatedStringsAndShortArraysAreCorrupt)
{
    // Each text holds field "A", whose reading meets the fault; the file is then invalid.
    std::string many = "A: *2147483647 {\n\ta: ";
    for (int i = 0; i < 100000; ++i) many += "1.25,";
    many += "2\n} \n";
    struct Case {
        const char* what;
        std::string body;
    } cases[] = {
        {"a string in a block", "A: 1 {\n\tS: \"never closed\n}\n"},
        {"a string in an array block", "A: *3 {\n\ta: 1,\"2,3\n} \n"},
        {"fewer values than the count", "A: *5 {\n\ta: 1,2,3\n} \n"},
        {"fewer values and a comment", "A: *5 {\n; 4,5\n\ta: 1,2,3\n} \n"},
        {"a count past the text", "A: *2000000000 {\n\ta: 1\n} \n"},
        {"a count past the type", "A: *99999999999 {\n\ta: 1\n} \n"},
        {"a count over many pieces of text", many},
        {"a count and no block", "A: *3\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(OpenText(File(c.body))) << mStatus.GetErrorString();
        ASSERT_TRUE(mFile.BeginReadField("A"));
        if (mFile.GetValueType() == 'a') {
            int n = -1;
            mFile.ReadArrayDouble(n);
            EXPECT_EQ(n, 0);
        } else {
            EXPECT_FALSE(mFile.BeginReadBlock());
        }
        EXPECT_EQ(mStatus.GetCode(), kQelStatusInvalidFile) << mStatus.GetErrorString();
    }
    // At the top level, and for a block the file ends in, the file itself does not open.
    for (const char* body : {"A: \"never closed\nB: 1\n", "A: *5 {\n\ta: 1,2,3"}) {
        SCOPED_TRACE(body);
        EXPECT_FALSE(OpenText(File(body)));
        EXPECT_EQ(mStatus.GetCode(), kQelStatusInvalidFile) << mStatus.GetErrorString();
    }
}

TEST_F(NativeAscii, SiblingBlocksReadOnlyTheirOwnFields)
{
    // Each block's fields and texts, read after siblings of other sizes: a block with many fields,
    // one with few, one whose text passes any size a reader keeps for the next, and small ones.
    // Numbered with three digits, so that name order is number order.
    auto name = [](const char* prefix, int f) {
        const std::string number = std::to_string(f);
        return std::string(prefix) + std::string(3 - number.size(), '0') + number;
    };
    auto block = [&name](int fields, int valueLength, const char* prefix) {
        std::string text = "\tB: {\n";
        for (int f = 0; f < fields; ++f) {
            text += "\t\t" + name(prefix, f) + ": \"" + std::string(size_t(valueLength), 'v') +
                    "&quot;" + std::to_string(f) + "\", " + std::to_string(f * 3) + " {\n\t\t\tInner: " +
                    std::to_string(f) + "\n\t\t}\n";
        }
        return text + "\t}\n";
    };
    auto expected = [&name](int fields, int valueLength, const char* prefix) {
        std::string text;
        for (int f = 0; f < fields; ++f)
            text += name(prefix, f) + ": " + std::string(size_t(valueLength), 'v') + "\"" +
                    std::to_string(f) + " " + std::to_string(f * 3) + " {Inner: " + std::to_string(f) + ";};";
        return text;
    };
    struct Case {
        int fields;
        int valueLength;
        const char* prefix;
    } cases[] = {{600, 4, "Many"}, {2, 1, "Few"},  {3, 100000, "Long"}, {1, 0, "One"},
                 {40, 2, "Mid"},   {0, 0, "None"}, {2, 3, "Last"}};
    std::string body = "Objects: {\n";
    for (const Case& c : cases) body += block(c.fields, c.valueLength, c.prefix);
    ASSERT_TRUE(OpenText(File(body + "}\n")));
    ASSERT_TRUE(mFile.BeginReadField("Objects"));
    ASSERT_TRUE(mFile.BeginReadBlock());
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(mFile.BeginReadFieldInstance("B", i++));
        const bool opened = mFile.BeginReadBlock();
        if (c.fields == 0) {
            EXPECT_TRUE(!opened || mFile.GetFieldCount() == 0);
        } else {
            ASSERT_TRUE(opened);
            EXPECT_EQ(mFile.GetFieldCount(), c.fields);
            // The names of the blocks before are none of this block's.
            for (int j = 0; j + 1 < i; ++j)
                if (cases[j].fields > 0) EXPECT_FALSE(mFile.BeginReadField(name(cases[j].prefix, cases[j].fields - 1).c_str()));
            EXPECT_EQ(Dump(mFile), expected(c.fields, c.valueLength, c.prefix));
        }
        if (opened) mFile.EndReadBlock();
        mFile.EndReadField();
    }
    EXPECT_EQ(mStatus.GetCode(), 0) << mStatus.GetErrorString();
}

TEST_F(NativeAscii, SiblingBlocksReuseTheStorageOfTheLast)
{
    // Reading a block allocates what its first sibling needed, not again for every sibling.
    struct Case {
        const char* shape;
        const char* block;
    } cases[] = {
        {"properties", "\tB: 1, \"Model::m\", \"Mesh\" {\n\t\tVersion: 232\n\t\tProperties70:  {\n"
                       "\t\t\tP: \"Lcl Translation\", \"Lcl Translation\", \"\", \"A\",1,2,3\n"
                       "\t\t\tP: \"Show\", \"bool\", \"\", \"\",1\n\t\t}\n\t\tShading: Y\n\t}\n"},
        {"array", "\tB: *6 {\n\t\ta: 1,2,3,4,5,6\n\t} \n"},
        {"escaped text", "\tB: {\n\t\tName: \"a&quot;b&lf;c\", \"plain\"\n\t}\n"},
    };
    constexpr int kBlocks = 400;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        std::string body = "Objects: {\n";
        for (int b = 0; b < kBlocks; ++b) body += c.block;
        ASSERT_TRUE(OpenText(File(body + "}\n")));
        ASSERT_TRUE(mFile.BeginReadField("Objects"));
        ASSERT_TRUE(mFile.BeginReadBlock());
        int64_t allocations = 0;
        int fields = 0;
        int values = 0;
        for (int b = 0; b < kBlocks; ++b) {
            // The first sibling grows the storage the others read into.
            if (b == 1) QelAllocationCounter::Start();
            ASSERT_TRUE(mFile.BeginReadFieldInstance("B", b));
            ASSERT_TRUE(mFile.BeginReadBlock());
            for (int f = 0; f < mFile.GetFieldCount(); ++f) {
                ASSERT_TRUE(mFile.BeginReadFieldByIndex(f, 0));
                ++fields;
                values += mFile.GetValueCount();
                if (mFile.BeginReadBlock()) {
                    fields += mFile.GetFieldCount();
                    mFile.EndReadBlock();
                }
                mFile.EndReadField();
            }
            mFile.EndReadBlock();
            mFile.EndReadField();
        }
        allocations = QelAllocationCounter::Stop();
        EXPECT_GE(fields, kBlocks);
        EXPECT_GE(values, kBlocks);
        EXPECT_LT(allocations, kBlocks / 4) << "allocations for " << kBlocks - 1 << " blocks";
    }
}

TEST_F(NativeAscii, BlocksThreeDeepReadAlikeAcrossTheWindowsSteps)
{
    // Records in file order, each with a property block, as an import reads them: a record's
    // property block starts inside the text its record's reader read before, so as the readers'
    // shared window steps forward, it may start behind the window's new start. Records of many
    // lengths put those starts at different places around each step.
    constexpr int kRecords = 4000;
    auto record = [](int i) {
        const std::string n = std::to_string(i);
        return "\tModel: " + n + ", \"Model::node" + n + std::string(size_t(i % 37), 'x') + "\", \"Null\" {\n" +
               "\t\tVersion: 232\n\t\tProperties70:  {\n\t\t\tP: \"Lcl Translation\", \"Lcl Translation\", \"\", \"A\"," + n +
               "," + std::to_string(2 * i) + ",-" + n + "\n\t\t\tP: \"Tag\", \"KString\", \"\", \"\", \"t" + n +
               "\"\n\t\t}\n\t\tShading: " + (i % 2 ? "Y" : "W") + "\n\t}\n";
    };
    std::string body = "Objects:  {\n";
    for (int i = 0; i < kRecords; ++i) body += record(i);
    ASSERT_TRUE(OpenText(File(body + "}\n")));
    ASSERT_TRUE(mFile.BeginReadField("Objects"));
    ASSERT_TRUE(mFile.BeginReadBlock());
    ASSERT_EQ(mFile.GetFieldInstanceCount("Model"), kRecords);
    int wrong = 0;
    int firstWrong = -1;
    for (int i = 0; i < kRecords; ++i) {
        std::string got;
        ASSERT_TRUE(mFile.BeginReadFieldInstance("Model", i));
        // Two statements: the operands of one + may be read in either order.
        got += std::to_string(mFile.ReadLongLong());
        got += std::string(" ") + mFile.ReadString();
        if (mFile.BeginReadBlock()) {
            got += " " + std::to_string(mFile.ReadIntField("Version", 0));
            if (mFile.BeginReadField("Properties70")) {
                if (mFile.BeginReadBlock()) {
                    for (int j = 0; mFile.BeginReadFieldInstance("P", j); ++j) {
                        got += " P";
                        while (mFile.GetRemainingValueCount() > 0) got += std::string(" ") + mFile.ReadString();
                    }
                    mFile.EndReadBlock();
                }
                mFile.EndReadField();
            }
            got += std::string(" ") + mFile.ReadStringField("Shading", "");
            mFile.EndReadBlock();
        }
        mFile.EndReadField();
        const std::string n = std::to_string(i);
        const std::string expected = n + " Model::node" + n + std::string(size_t(i % 37), 'x') +
                                     " 232 P Lcl Translation Lcl Translation  A " + n + " " + std::to_string(2 * i) +
                                     " -" + n + " P Tag KString   t" + n + " " + (i % 2 ? "Y" : "W");
        if (got != expected && wrong++ == 0) {
            firstWrong = i;
            EXPECT_EQ(got, expected) << "record " << i;
        }
    }
    EXPECT_EQ(wrong, 0) << "first at record " << firstWrong;
    mFile.EndReadBlock();
    EXPECT_EQ(mStatus.GetCode(), 0) << mStatus.GetErrorString();
}

TEST_F(NativeAscii, LinesReadAlikeWhateverEndsThem)
{
    // Each body read with line feeds, with carriage returns before them, and with the last line
    // end left off, so that the file ends inside the last line's last token.
    const char* bodies[] = {
        "A: 1, 2.5,-3\nB: \"x y\", \"\"\nLast: 7",
        "A: \"q\"\nSpaced Name: z\nLast: \"s&quot;t\"",
        "A: 1 {\n\tB: 2, \"c\"\n\tC: d e\n}\nLast: w ",
        "O: {\n\tM: 1 {\n\t\tP: \"n\", 4\n\t}\n\tN: 5\n}",
        "Last: a:b",
    };
    for (const char* body : bodies) {
        SCOPED_TRACE(body);
        const std::string lf = std::string(body) + "\n";
        ASSERT_TRUE(OpenText(File(lf)));
        const std::string expected = Dump(mFile);
        EXPECT_NE(expected, "");
        std::string crlf;
        for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        for (const std::string& text : {crlf, std::string(body)}) {
            ASSERT_TRUE(OpenText(File(text)));
            EXPECT_EQ(Dump(mFile), expected);
        }
        EXPECT_EQ(mStatus.GetCode(), 0) << mStatus.GetErrorString();
    }
}
