// The toolkit's error stack, open-file table, primitives, names and dumps.
#include "QelUlvTestSupport.h"

#include "sdk/formats/ulv/toolkit/QelUlvChunkNames.h"

#include <cmath>
#include <cstring>
#include <functional>

using namespace ulv;

namespace {

std::string Captured(const std::function<void(std::FILE*)>& print)
{
    std::FILE* stream = std::tmpfile();
    if (!stream) return "";
    print(stream);
    std::rewind(stream);
    std::string text;
    int c;
    while ((c = std::fgetc(stream)) != EOF) text.push_back(char(c));
    std::fclose(stream);
    return text;
}

class UlvErrorStackTest : public UlvTest {};
class UlvFileTableTest : public UlvTest {};
class UlvPrimitiveTest : public UlvTest {};

} // namespace

TEST_F(UlvErrorStackTest, PushZeroChangesNothing)
{
    PushErrorulv(0);
    EXPECT_FALSE(IsErrorPendingulv());
    EXPECT_TRUE(ErrorCodes().empty());
}

TEST_F(UlvErrorStackTest, KeepsNineteenThenOverflowsIntoOneEntry)
{
    std::vector<int32_t> pushed;
    for (int i = 0; i < 19; ++i) {
        PushErrorulv(1 + i % 19);
        pushed.push_back(1 + i % 19);
    }
    EXPECT_EQ(ErrorCodes(), pushed);
    const ErrorEntryulv* overflow = GetErrorOverflowulv();
    PushErrorulv(13);
    EXPECT_EQ(overflow->code, 13);
    EXPECT_STREQ(overflow->message, GetErrorMessageulv(13));
    PushErrorulv(4);
    EXPECT_EQ(overflow->code, 22);
    EXPECT_STREQ(overflow->message, "N_ERRORS: More errors were reported then could be recorded.");
    EXPECT_EQ(ErrorCodes(), pushed); // the 19 recorded entries are never overwritten

    // A clear empties the list and the flag, but the overflow entry stays: the next overflow is 22.
    ClearErrorsulv();
    EXPECT_FALSE(IsErrorPendingulv());
    EXPECT_TRUE(ErrorCodes().empty());
    EXPECT_EQ(overflow->code, 22);
    for (int i = 0; i < 20; ++i) PushErrorulv(2);
    EXPECT_EQ(overflow->code, 22);
}

TEST_F(UlvErrorStackTest, MessagesAndPrintingNewestFirst)
{
    struct Case {
        int32_t code;
        const char* start;
    };
    const Case cases[] = {{0, "NO_FTK_ERRORS: "}, {1, "ERR_NO_MEM: "}, {13, "ERR_READING_FILE: "},
                          {19, "ERR_TOO_MANY_FILES: The toolkit has reached its maximum open file limit of 252 files."},
                          {20, "Unknown error code was encountered"}, {21, "Unknown error code was encountered"},
                          {-3, "Unknown error code was encountered"}};
    for (const Case& c : cases)
        EXPECT_EQ(std::strncmp(GetErrorMessageulv(c.code), c.start, std::strlen(c.start)), 0) << c.code;
    PushErrorulv(2);
    PushErrorulv(13);
    PushErrorulv(-3);
    EXPECT_TRUE(IsErrorPendingulv());
    const std::string text = Captured(PrintErrorsulv);
    EXPECT_EQ(text, std::string("Unknown error code was encountered\n") + GetErrorMessageulv(13) + "\n" +
                        GetErrorMessageulv(2) + "\n");
}

TEST_F(UlvFileTableTest, SameNameTwiceAndSlotReuse)
{
    std::vector<std::string> paths;
    for (int i = 0; i < 5; ++i) paths.push_back(WriteBytes(("f" + std::to_string(i)).c_str(), {1, 2, 3}));
    std::vector<Fileulv*> files;
    for (const std::string& path : paths) files.push_back(OpenFileulv(path.c_str(), "rb"));
    for (int i = 0; i < 5; ++i) ASSERT_NE(files[i], nullptr);
    EXPECT_EQ(OpenFileulv(paths[1].c_str(), "rb"), files[1]);
    EXPECT_EQ(GetFileTableCountulv(), 5);
    CloseFileulv(files[3]);
    Fileulv* again = OpenFileulv(paths[3].c_str(), "r");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->index, 3);
    EXPECT_EQ(GetFileTableCountulv(), 5);
    EXPECT_FALSE(IsErrorPendingulv());
}

TEST_F(UlvFileTableTest, TableHolds252Files)
{
    const std::string path = WriteBytes("many", {0});
    // Distinct names of one file: each adds a slash, which the file system ignores.
    int opened = 0;
    for (int i = 0; i < 252; ++i)
        if (OpenFileulv((mFolder + std::string(size_t(i) + 1, '/') + "many").c_str(), "rb")) ++opened;
    EXPECT_EQ(opened, 252);
    EXPECT_FALSE(IsErrorPendingulv());
    EXPECT_EQ(OpenFileulv((mFolder + std::string(300, '/') + "many").c_str(), "rb"), nullptr);
    EXPECT_EQ(ErrorCodes(), std::vector<int32_t>{kUlvErrTooManyFiles});
}

TEST_F(UlvFileTableTest, BadModesAndPendingErrorsRefuse)
{
    const std::string path = WriteBytes("m", {0});
    struct Case {
        std::string mode;
        std::vector<int32_t> codes;
    };
    const Case cases[] = {{"x", {kUlvErrInitFailed}},
                          {std::string(30, 'b') + "r", {}},
                          {std::string(31, 'b') + "r", {kUlvErrStringTooLong, kUlvErrInitFailed}}};
    for (const Case& c : cases) {
        ClearErrorsulv();
        Fileulv* file = OpenFileulv(path.c_str(), c.mode.c_str());
        EXPECT_EQ(file != nullptr, c.codes.empty()) << c.mode;
        EXPECT_EQ(ErrorCodes(), c.codes) << c.mode;
        CloseFileulv(file);
    }
    ClearErrorsulv();
    EXPECT_EQ(OpenFileulv(Path("missing").c_str(), "rb"), nullptr);
    EXPECT_EQ(ErrorCodes(), std::vector<int32_t>{kUlvErrOpeningFile});
    // Nothing opens while an error is pending.
    EXPECT_EQ(OpenFileulv(path.c_str(), "rb"), nullptr);
    EXPECT_EQ(ErrorCodes(), (std::vector<int32_t>{kUlvErrOpeningFile, kUlvErrInitFailed}));
}

TEST_F(UlvFileTableTest, WritingAFileOpenForReadingMovesItAside)
{
    const std::string path = WriteBytes("scene.ulv", {10, 20, 30, 40});
    Fileulv* reading = OpenFileulv(path.c_str(), "rb");
    ASSERT_NE(reading, nullptr);
    SetCurrentFileulv(reading);
    EXPECT_EQ(ReadUByteulv(), 10);
    Fileulv* writing = OpenFileulv(path.c_str(), "wb");
    ASSERT_NE(writing, nullptr);
    ASSERT_EQ(reading->temporary, 1);
    const std::string moved = reading->name;
    EXPECT_NE(moved, path);
    EXPECT_EQ(moved.substr(0, mFolder.size()), mFolder);
    SetCurrentFileulv(reading);
    EXPECT_EQ(ReadUByteulv(), 20); // still readable at its old position
    SetCurrentFileulv(writing);
    WriteUByteulv(7);
    CloseFileulv(writing);
    CloseFileulv(reading);
    EXPECT_EQ(std::fopen(moved.c_str(), "rb"), nullptr);
    EXPECT_EQ(ReadBytes(path), Bytes{7});
    EXPECT_FALSE(IsErrorPendingulv());
}

TEST_F(UlvPrimitiveTest, EachWidthRoundTripsLittleEndian)
{
    struct Case {
        const char* name;
        std::function<void()> write;
        std::function<bool()> readBack;
        Bytes bytes;
    };
    const Case cases[] = {
        {"byte", [] { WriteByteulv(0xAB); }, [] { return ReadByteulv() == 0xAB; }, {0xAB}},
        {"ubyte", [] { WriteUByteulv(0xFE); }, [] { return ReadUByteulv() == 0xFE; }, {0xFE}},
        {"short", [] { WriteShortulv(-2); }, [] { return ReadShortulv() == -2; }, {0xFE, 0xFF}},
        {"ushort", [] { WriteUShortulv(0x1234); }, [] { return ReadUShortulv() == 0x1234; }, {0x34, 0x12}},
        {"long", [] { WriteLongulv(-1); }, [] { return ReadLongulv() == -1; }, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"ulong", [] { WriteULongulv(0x01020304); }, [] { return ReadULongulv() == 0x01020304u; }, {4, 3, 2, 1}},
        {"float", [] { WriteFloatulv(1.0f); }, [] { return ReadFloatulv() == 1.0f; }, {0, 0, 0x80, 0x3F}},
        {"double", [] { WriteDoubleulv(2.0); }, [] { return ReadDoubleulv() == 2.0; }, {0, 0, 0, 0, 0, 0, 0, 0x40}},
        {"string", [] { WriteStringulv("ab"); },
         [] {
             char buffer[8];
             ReadStringulv(buffer, 8);
             return std::strcmp(buffer, "ab") == 0;
         },
         {'a', 'b', 0}},
        {"fixed", [] { WriteFixedStringulv("abc", 6); },
         [] {
             char buffer[6];
             ReadFixedStringulv(buffer, 6);
             return std::strcmp(buffer, "abc") == 0 && TellFileulv() == 6;
         },
         {'a', 'b', 'c', 0, 0, 0}},
        {"fixed too long is cut", [] { WriteFixedStringulv("abcdefgh", 4); },
         [] {
             char buffer[4];
             ReadFixedStringulv(buffer, 4);
             return std::strcmp(buffer, "abc") == 0;
         },
         {'a', 'b', 'c', 0}},
        {"header", [] { WriteChunkHeaderulv(0x4D4D, 0x10); },
         [] {
             Chunkulv node{};
             uint32_t length = 0;
             ReadChunkHeaderulv(&node, &length);
             return node.tag == 0x4D4D && length == 0x10;
         },
         {0x4D, 0x4D, 0x10, 0, 0, 0}},
        {"face", [] { const Faceulv face{1, 2, 3, 7}; WriteFaceulv(&face); },
         [] {
             Faceulv face;
             ReadFaceulv(&face);
             return face.a == 1 && face.b == 2 && face.c == 3 && face.flags == 7;
         },
         {1, 0, 2, 0, 3, 0, 7, 0}},
    };
    for (const Case& c : cases) {
        ClearErrorsulv();
        const std::string path = Path(c.name);
        Fileulv* out = OpenFileulv(path.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        SetCurrentFileulv(out);
        c.write();
        CloseFileulv(out);
        EXPECT_EQ(ReadBytes(path), c.bytes) << c.name;
        Fileulv* in = OpenFileulv(path.c_str(), "rb");
        ASSERT_NE(in, nullptr);
        SetCurrentFileulv(in);
        EXPECT_TRUE(c.readBack()) << c.name;
        EXPECT_FALSE(IsErrorPendingulv()) << c.name;
        CloseFileulv(in);
    }
}

TEST_F(UlvPrimitiveTest, ShortReadsAndStringsWithoutTerminator)
{
    struct Case {
        const char* name;
        Bytes bytes;
        std::function<void()> read;
    };
    const Case cases[] = {
        {"long from 3 bytes", {1, 2, 3}, [] { EXPECT_EQ(ReadLongulv(), 0); }},
        {"string over its limit", Bytes(64, 'x'),
         [] {
             char* text = nullptr;
             ReadNewStringulv(&text, 63);
             EXPECT_EQ(text, nullptr);
         }},
        {"fixed field without NUL", {'a', 'b', 'c', 'd'},
         [] {
             char buffer[4];
             ReadFixedStringulv(buffer, 4);
             EXPECT_EQ(buffer[3], '\0');
         }},
    };
    for (const Case& c : cases) {
        ClearErrorsulv();
        Fileulv* in = OpenFileulv(WriteBytes("short", c.bytes).c_str(), "rb");
        ASSERT_NE(in, nullptr);
        SetCurrentFileulv(in);
        c.read();
        EXPECT_EQ(ErrorCodes(), std::vector<int32_t>{kUlvErrReadingFile}) << c.name;
        ClearErrorsulv();
        CloseFileulv(in);
    }
    // A 63-character name with its NUL is accepted.
    Bytes name(63, 'n');
    name.push_back(0);
    Fileulv* in = OpenFileulv(WriteBytes("name", name).c_str(), "rb");
    ASSERT_NE(in, nullptr);
    SetCurrentFileulv(in);
    char* text = nullptr;
    ReadNewStringulv(&text, 63);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::strlen(text), 63u);
    QelFree(text);
}

TEST_F(UlvPrimitiveTest, KeyHeadersCarryOneFloatPerFlagBit)
{
    struct Case {
        uint16_t flags;
        uint32_t bytes;
    };
    const Case cases[] = {{0x0000, 6}, {0x0005, 14}, {0x001F, 26}, {0x0060, 6}};
    for (const Case& c : cases) {
        const std::string path = Path("key");
        Fileulv* out = OpenFileulv(path.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        SetCurrentFileulv(out);
        const KeyHeaderulv key{42, c.flags, 0.5f, 0.25f, -1.0f, 2.0f, 3.0f};
        WriteKeyHeaderulv(&key);
        CloseFileulv(out);
        EXPECT_EQ(ReadBytes(path).size(), c.bytes) << c.flags;
        EXPECT_EQ(GetKeyHeaderSizeulv(c.flags), c.bytes);
        Fileulv* in = OpenFileulv(path.c_str(), "rb");
        ASSERT_NE(in, nullptr);
        SetCurrentFileulv(in);
        KeyHeaderulv back;
        ReadKeyHeaderulv(&back);
        CloseFileulv(in);
        EXPECT_EQ(back.frame, 42u);
        EXPECT_EQ(back.flags, c.flags);
        EXPECT_EQ(back.tension, (c.flags & 1) ? 0.5f : 0.0f);
        EXPECT_EQ(back.continuity, (c.flags & 2) ? 0.25f : 0.0f);
        EXPECT_EQ(back.bias, (c.flags & 4) ? -1.0f : 0.0f);
        EXPECT_EQ(back.easeTo, (c.flags & 8) ? 2.0f : 0.0f);
        EXPECT_EQ(back.easeFrom, (c.flags & 16) ? 3.0f : 0.0f);
    }
    EXPECT_FALSE(IsErrorPendingulv());
}

TEST_F(UlvPrimitiveTest, StringLengthsAndLists)
{
    struct Case {
        size_t length;
        uint32_t result;
        bool error;
    };
    const Case cases[] = {{0, 0, false}, {30, 30, false}, {31, 31, false}, {32, 0, true}};
    for (const Case& c : cases) {
        ClearErrorsulv();
        EXPECT_EQ(TestStringLengthulv(std::string(c.length, 'a').c_str(), 30), c.result) << c.length;
        EXPECT_EQ(IsErrorPendingulv(), c.error) << c.length;
    }
    ClearErrorsulv();
    StringListulv* list = nullptr;
    InitStringListulv(&list, 0);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->capacity, 5u);
    for (int i = 0; i < 6; ++i) {
        AddToStringListulv(&list, std::to_string(i).c_str());
        EXPECT_EQ(list->capacity, i < 5 ? 5u : 10u);
    }
    EXPECT_EQ(list->count, 6u);
    EXPECT_STREQ(list->names[5], "5");
    ReleaseStringListulv(&list);
    EXPECT_EQ(list, nullptr);
    EXPECT_FALSE(IsErrorPendingulv());
}

TEST_F(UlvPrimitiveTest, ChunkNamesAndDumps)
{
    struct Case {
        uint32_t tag;
        const char* name;
    };
    const Case cases[] = {{0x4D4D, "M3DMAGIC"}, {0x1234, "UNKNOWN_CHUNK"}, {0xCA50, "C_DXFNAME_SRC "},
                          {0x4185, "UNKNOWN_CHUNK"}, {0xFFFF, "DUMMY"}, {0x0000, "NULL_CHUNK"},
                          {0xB030, "NODE_ID"}, {0x10000, "UNKNOWN_CHUNK"}};
    for (const Case& c : cases) EXPECT_STREQ(GetChunkNameulv(c.tag), c.name) << c.tag;
    EXPECT_STREQ(GetIndentulv(0), "");
    EXPECT_STREQ(GetIndentulv(2), "|  |  ");
    EXPECT_EQ(std::strlen(GetIndentulv(40)), 42u);
    EXPECT_EQ(Captured([](std::FILE* s) { PrintChunkHeaderulv(s, 0x3D3D, 1234, 0); }),
              "\nChunk MDATA (3d3dH) \nLength is 1234 (000004d2H) \n");
    const KeyHeaderulv key{10, 0x19, 0.5f, 0, 0, 0.25f, 1.0f};
    EXPECT_EQ(Captured([&](std::FILE* s) { PrintKeyHeaderulv(s, &key, 1); }),
              "|  Frame 10, Tens 0.50, Ease to 0.25, Ease from 1.00\n");
}
