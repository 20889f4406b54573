// The writing side of the file object: the exact bytes and text it produces, its protocol and
// argument errors, array compression decisions, sections, passwords, embedded files and safe
// saving.
#include "QelNativeTestSupport.h"

#include "tests/sdk/core/QelFileTestSupport.h"

#include "sdk/core/QelFileUtils.h"
#include "sdk/core/QelPath.h"
#include "sdk/formats/native/QelNativeFile.h"
#include "platform/PlatformFileSystem.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

using namespace QelNativeTest;

namespace {

class NativeWrite : public ::testing::Test {
protected:
    // Creates a file with its header; the body is written by the test.
    void Create(bool binary, bool version7 = true, const char* name = "out.qel")
    {
        path = scratch / name;
        file.SetVersion7Mode(version7);
        ASSERT_TRUE(file.ProjectCreateWithHeader(path.c_str(), nullptr, binary, false, nullptr)) << status.GetErrorString();
    }
    std::string Close()
    {
        file.CloseProject();
        return QelGetFile(path);
    }
    // Opens the written file again through the reading object in.
    void Reopen(const std::string& file)
    {
        in.SetVersion7Mode(true);
        ASSERT_TRUE(in.ProjectOpen(file.c_str(), nullptr, false, true, nullptr)) << readStatus.GetErrorString();
    }
    // The ASCII body: everything after the header extension.
    std::string AsciiBody()
    {
        const std::string text = Close();
        const size_t at = text.find("\n}\n");
        return at == std::string::npos ? text : text.substr(at + 3);
    }

    QelScratchFolder scratch;
    std::string path;
    QelStatus status;
    QelNativeFile file{&status};
    QelStatus readStatus;
    QelNativeFile in{&readStatus};
};

} // namespace

TEST_F(NativeWrite, AsciiLayout)
{
    Create(false);
    file.BeginWriteField("Objects");
    file.BeginWriteBlock();
    file.BeginWriteField("Pair");
    file.WriteDouble(1);
    file.WriteDouble(2.5);
    file.EndWriteField();
    file.BeginWriteField("Floats");
    file.WriteFloat(0.1f);
    file.WriteFloat(3.0f);
    file.WriteFloat(100.0f);
    file.EndWriteField();
    file.WriteStringField("Text", "a\"b\nc");
    file.BeginWriteField("Two");
    file.WriteString("x");
    file.WriteString("y");
    file.EndWriteField();
    const double vertices[6] = {1, 2, 3, 4, 5, 6.5};
    file.BeginWriteField("Vertices");
    file.WriteArrayDouble(6, vertices);
    file.EndWriteField();
    file.WriteIntField("With space", 1);
    file.WriteIntField("\"Quoted", 2);
    file.WriteCharField("Char", '"');
    file.EndWriteBlock();
    file.EndWriteField();
    EXPECT_EQ(status.GetCode(), 0);
    EXPECT_EQ(AsciiBody(), "Objects:  {\n"
                           "\tPair: 1,2.5\n"
                           "\tFloats: 0.1,3,100\n"
                           "\tText: \"a&quot;b&lf;c\"\n"
                           "\tTwo: \"x\", \"y\"\n"
                           "\tVertices: *6 {\n"
                           "\t\ta: 1,2,3,4,5,6.5\n"
                           "\t} \n"
                           "\t\"With space\": 1\n"
                           "\t\"Quoted\": 2\n"
                           "\tChar: &quot;\n"
                           "}\n");
}

TEST_F(NativeWrite, AsciiHeaderLinesIdentifyTheFile)
{
    Create(false);
    const std::string text = Close();
    EXPECT_EQ(text.substr(0, text.find('\n')), "; QEL 7.4.0 project file");
    EXPECT_NE(text.find("\n; All rights reserved.\n; ----------------------------------------------------\n\n"),
              std::string::npos);
}

TEST_F(NativeWrite, AsciiLinesWrapAndLongArraysBreakAfterWholeTuples)
{
    Create(false, false);
    file.BeginWriteField("Many");
    for (int i = 0; i < 40; ++i) file.WriteInt(123456);
    file.EndWriteField();
    const std::string body = AsciiBody();
    // Lines break after the value that crossed 120 columns and go on indented by 4 blanks.
    const size_t first = body.find('\n');
    ASSERT_NE(first, std::string::npos);
    EXPECT_GT(first, 120u);
    EXPECT_LT(first, 130u);
    EXPECT_EQ(body.compare(first + 1, 4, "    "), 0);

    QelNativeFile ascii(&status);
    ascii.SetVersion7Mode(true);
    const std::string other = scratch / "arrays.qel";
    ASSERT_TRUE(ascii.ProjectCreateWithHeader(other.c_str(), nullptr, false, false, nullptr));
    std::vector<double> values(1000, 1.0 / 3.0);
    ascii.BeginWriteField("A");
    ascii.WriteArrayDouble(500, values.data(), 2);
    ascii.EndWriteField();
    ascii.CloseProject();
    // The element lines run from "a: " to the closing brace, each a little over 2048 characters
    // at most, each but the last ending in a comma: breaks fall after whole tuples.
    const std::string text = QelGetFile(other);
    const size_t start = text.find("a: ");
    const size_t end = text.find("\n} ", start);
    ASSERT_NE(start, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    size_t lines = 0;
    for (size_t at = start; at <= end;) {
        const size_t next = text.find('\n', at);
        const std::string line = text.substr(at, next - at);
        EXPECT_LT(line.size(), 2048u + 60u);
        if (next < end) {
            EXPECT_EQ(line.back(), ',');
        }
        ++lines;
        at = next + 1;
    }
    EXPECT_GT(lines, 4u);
    Reopen(other);
    ASSERT_TRUE(in.BeginReadField("A"));
    int n = 0;
    in.ReadArrayDouble(n);
    EXPECT_EQ(n, 1000);
}

TEST_F(NativeWrite, BinaryRecordsAndNames)
{
    Create(true);
    file.WriteStringField("Name", "Model::Cube");
    file.WriteStringField("\"Quoted\"", "A::B::C");
    file.BeginWriteField("Empty");
    file.EndWriteField();
    file.BeginWriteField("Parent");
    file.BeginWriteBlock();
    file.WriteIntField("Child", 7);
    file.EndWriteBlock();
    file.EndWriteField();
    const std::string bytes = Close();
    const std::string cube = std::string("\x0b\x00\x00\x00", 4) + "Cube" + std::string("\x00\x01", 2) + "Model";
    EXPECT_NE(bytes.find("Name" + std::string("S") + cube), std::string::npos);
    const std::string abc = std::string("\x07\x00\x00\x00", 4) + "B::C" + std::string("\x00\x01", 2) + "A";
    EXPECT_NE(bytes.find(std::string("\x06", 1) + "QuotedS" + abc), std::string::npos);
    // "Empty": value count 0, value bytes 0, no null record; its end offset is where "Parent" starts.
    const size_t empty = bytes.find(std::string("\x05", 1) + "Empty") - 12;
    const size_t parent = empty + 13 + 5;
    uint32_t end = 0;
    std::memcpy(&end, bytes.data() + empty, 4);
    EXPECT_EQ(end, parent);
    EXPECT_EQ(bytes.compare(empty + 4, 8, std::string(8, '\0')), 0);
    // "Parent": its children and one null record, its end offset past that record.
    std::memcpy(&end, bytes.data() + parent, 4);
    const size_t child = parent + 13 + 6;
    const size_t null = child + 13 + 5 + 5;
    EXPECT_EQ(bytes.compare(null, 13, std::string(13, '\0')), 0);
    EXPECT_EQ(end, null + 13);
}

TEST_F(NativeWrite, ProtocolErrorsStopTheOutput)
{
    struct Case {
        const char* what;
        int code;
        const char* message;
        void (*act)(QelNativeFile&);
    } cases[] = {
        {"field left open", 1, "Begin Field error: last field not closed",
         [](QelNativeFile& f) {
             f.BeginWriteField("A");
             f.BeginWriteField("B");
         }},
        {"null text", 3, "Write field error : NULL value",
         [](QelNativeFile& f) {
             f.BeginWriteField("A");
             f.WriteString(static_cast<const char*>(nullptr));
         }},
        {"value outside a field", 3, "Write field error : Field not opened", [](QelNativeFile& f) { f.WriteInt(1); }},
        {"negative count", 3, "Write Array Count : negative count",
         [](QelNativeFile& f) {
             f.BeginWriteField("A");
             f.WriteArrayInt(-1, nullptr);
         }},
        {"null array", 3, "Write Field Error : NULL pointer received",
         [](QelNativeFile& f) {
             f.BeginWriteField("A");
             f.WriteArrayInt(2, nullptr);
         }},
        {"empty tuple", 3, "Write Array Error : Size must be at least one",
         [](QelNativeFile& f) {
             const int one = 1;
             f.BeginWriteField("A");
             f.WriteArrayInt(1, &one, 0);
         }},
        {"too many entries", 3, "Write Array Error : Attempt to write too many entries in the array",
         [](QelNativeFile& f) {
             const int one = 1;
             f.BeginWriteField("A");
             f.WriteArrayInt(1 << 29, &one, 3);
         }},
        {"closing no block", 3, "Write field error : No block opened", [](QelNativeFile& f) { f.EndWriteBlock(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        status.Clear();
        Create(true);
        c.act(file);
        EXPECT_EQ(status.GetCode(), c.code);
        EXPECT_STREQ(status.GetErrorString(), c.message);
        // Nothing more is written once the status holds an error.
        file.WriteIntField("Later", 5);
        file.Reset();
        EXPECT_EQ(QelGetFile(path), "<missing>"); // and the unfinished file never takes the target's place
    }
}

TEST_F(NativeWrite, ArraysNeedVersion7ModeAndRawDataHasALimit)
{
    Create(true, false);
    const int values[2] = {1, 2};
    file.BeginWriteField("A");
    file.WriteArrayInt(2, values);
    EXPECT_EQ(status.GetCode(), 3);
    EXPECT_STREQ(status.GetErrorString(), "Write field error : Arrays are not supported in QEL files versions prior to 7.0");

    status.Clear();
    Create(false, false);
    const std::vector<unsigned char> raw(763, 1);
    EXPECT_EQ(file.GetBinaryBufferSizeLimit(), 762);
    file.BeginWriteField("R");
    file.WriteBinaryBuffer(raw.data(), int(raw.size()));
    EXPECT_EQ(status.GetCode(), 1);
    EXPECT_STREQ(status.GetErrorString(), "Raw data size too large for current file mode");

    status.Clear();
    Create(true);
    EXPECT_EQ(file.GetBinaryBufferSizeLimit(), 2147483647);
    file.WriteBinaryBufferField("R", raw.data(), int(raw.size()));
    EXPECT_EQ(status.GetCode(), 0);
}

TEST_F(NativeWrite, BlocksNestAtMost200Levels)
{
    Create(true);
    for (int i = 0; i < 198; ++i) {
        file.BeginWriteField("L");
        file.BeginWriteBlock();
    }
    EXPECT_EQ(status.GetCode(), 0);
    file.BeginWriteField("L");
    file.BeginWriteBlock();
    EXPECT_EQ(status.GetCode(), 0);
    file.BeginWriteField("L");
    file.BeginWriteBlock();
    EXPECT_EQ(status.GetCode(), 3);
    EXPECT_STREQ(status.GetErrorString(), "Write field error : Blocks nested too deep");
}

TEST_F(NativeWrite, CompressionFollowsSizesAndSettings)
{
    struct Case {
        const char* what;
        int elements;
        int minimum;
        bool compressed;
    } cases[] = {{"255 ints, 1020 bytes", 255, 1024, false},
                 {"256 ints, 1024 bytes", 256, 1024, true},
                 {"500 ints under a 4096 minimum", 500, 4096, false},
                 {"200 ints under a 100 minimum", 200, 100, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        status.Clear();
        file.SetArrayCompression(true);
        file.SetArrayCompressionMinSize(c.minimum);
        Create(true);
        std::vector<int> values(size_t(c.elements), 7);
        file.BeginWriteField("A");
        file.WriteArrayInt(c.elements, values.data());
        file.EndWriteField();
        const std::string bytes = Close();
        const size_t at = bytes.find(std::string("\x01", 1) + "Ai") + 3;
        uint32_t header[3];
        std::memcpy(header, bytes.data() + at, 12);
        EXPECT_EQ(header[0], uint32_t(c.elements));
        EXPECT_EQ(header[1], c.compressed ? 1u : 0u);
        if (c.compressed) {
            EXPECT_LT(header[2], uint32_t(c.elements * 4));
        } else {
            EXPECT_EQ(header[2], uint32_t(c.elements * 4));
        }
    }
    file.SetArrayCompressionLevel(10);
    EXPECT_EQ(file.GetArrayCompressionLevel(), 10); // stored; 3 is used for anything outside 0..9
}

TEST_F(NativeWrite, TimesAreSecondsInOldSections)
{
    // A hand-made version 1000 file, opened for update, gets a section of its own version.
    FileSpec spec;
    spec.headerExtension = false;
    spec.headerVersion = 1000;
    spec.identity = false;
    spec.sections = {{}};
    spec.sectionVersions = {1000};
    const Bytes old = Build(spec);
    void* block = QelMalloc(old.size());
    std::memcpy(block, old.data(), old.size());
    ASSERT_TRUE(file.ProjectOpenMemory(block, old.size(), nullptr, false, false, nullptr));
    ASSERT_TRUE(file.ProjectCreateExtraSection(false)) << status.GetErrorString();
    EXPECT_EQ(file.GetCurrentSectionVersion(), 1000);
    file.WriteTimeField("T", QelTime(QelTime::kTicksPerSecond * 2));
    file.CloseSection();
    void* grown = nullptr;
    uint64_t size = 0;
    file.CloseProject(&grown, &size);
    ASSERT_NE(grown, nullptr);
    EXPECT_GT(size, old.size());
    // The file keeps its old section and has the new one after it.
    ASSERT_TRUE(in.ProjectOpenMemory(grown, size, nullptr, false, false, nullptr)) << readStatus.GetErrorString();
    ASSERT_EQ(in.GetExtraSectionCount(), 1);
    ASSERT_TRUE(in.ProjectOpenExtraSection(0)) << readStatus.GetErrorString();
    ASSERT_TRUE(in.BeginReadField("T"));
    EXPECT_EQ(in.GetValueType(), 'D');
    EXPECT_EQ(in.ReadTime().Get(), QelTime::kTicksPerSecond * 2);
    in.Reset();
    QelFree(grown);
}

TEST_F(NativeWrite, ASectionAppendedToABigEndianFileIsBigEndian)
{
    FileSpec spec;
    spec.bigEndian = true;
    const Encoder e(true);
    Record main("Main");
    main.values = {e.Int(5)};
    spec.sections = {{main}};
    const Bytes old = Build(spec);
    void* block = QelMalloc(old.size());
    std::memcpy(block, old.data(), old.size());
    file.SetVersion7Mode(true);
    ASSERT_TRUE(file.ProjectOpenMemory(block, old.size(), nullptr, false, false, nullptr));
    ASSERT_TRUE(file.ProjectCreateExtraSection(false)) << status.GetErrorString();
    std::vector<double> doubles(2000);
    for (size_t i = 0; i < doubles.size(); ++i) doubles[i] = double(i) * 0.5 - 3;
    const short shorts[4] = {1, -2, 300, -32768};
    for (bool compress : {false, true}) {
        file.SetArrayCompression(compress);
        file.BeginWriteField(compress ? "Packed" : "Plain");
        file.WriteInt(-7);
        file.WriteArrayDouble(1000, doubles.data(), 2);
        file.WriteArrayShort(4, shorts);
        file.WriteString("Model::Cube");
        file.EndWriteField();
    }
    file.BeginWriteField("Block");
    file.BeginWriteBlock();
    file.WriteLongLongField("Long", -5000000000LL);
    file.EndWriteBlock();
    file.EndWriteField();
    EXPECT_EQ(status.GetCode(), 0);
    void* grown = nullptr;
    uint64_t size = 0;
    file.CloseProject(&grown, &size);

    in.SetVersion7Mode(true);
    ASSERT_TRUE(in.ProjectOpenMemory(grown, size, nullptr, false, true, nullptr)) << readStatus.GetErrorString();
    EXPECT_EQ(in.ReadIntField("Main"), 5);
    in.CloseSection();
    ASSERT_TRUE(in.ProjectOpenExtraSection(0)) << readStatus.GetErrorString();
    for (const char* name : {"Plain", "Packed"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(in.BeginReadField(name));
        EXPECT_EQ(in.ReadInt(), -7);
        int n = 0;
        const double* d = in.ReadArrayDouble(n);
        ASSERT_EQ(n, 2000);
        EXPECT_EQ(std::vector<double>(d, d + n), doubles);
        const short* h = in.ReadArrayShort(n);
        ASSERT_EQ(n, 4);
        EXPECT_EQ(h[3], -32768);
        EXPECT_STREQ(in.ReadString(), "Model::Cube");
        in.EndReadField();
    }
    ASSERT_TRUE(in.BeginReadField("Block"));
    ASSERT_TRUE(in.BeginReadBlock());
    EXPECT_EQ(in.ReadLongLongField("Long"), -5000000000LL);
    in.Reset();
    QelFree(grown);
}

TEST_F(NativeWrite, ExtraSectionsFollowTheMainOne)
{
    Create(true);
    file.WriteIntField("Main", 0);
    ASSERT_TRUE(file.ProjectCreateExtraSection(false));
    file.WriteIntField("Extra", 1);
    ASSERT_TRUE(file.ProjectCreateExtraSection(false));
    file.WriteIntField("Extra", 2);
    Close();
    Reopen(path);
    EXPECT_EQ(in.ReadIntField("Main", -1), 0);
    EXPECT_EQ(in.GetExtraSectionCount(), 2);
    in.CloseSection();
    for (int i : {0, 1}) {
        ASSERT_TRUE(in.ProjectOpenExtraSection(i)) << readStatus.GetErrorString();
        EXPECT_EQ(in.ReadIntField("Extra", -1), i + 1);
        in.CloseSection();
    }
}

TEST_F(NativeWrite, PasswordsAreWrittenOncePerSectionAtItsTop)
{
    Create(true);
    file.BeginWriteField("A");
    EXPECT_FALSE(file.WritePassword("Secret")); // inside a field
    file.EndWriteField();
    EXPECT_TRUE(file.WritePassword("Secret"));
    EXPECT_FALSE(file.WritePassword("Again"));
    Close();
    Reopen(path);
    EXPECT_TRUE(in.IsPasswordProtected());
    EXPECT_FALSE(in.CheckPassword("SECRET"));
    EXPECT_TRUE(in.CheckPassword("Secret"));

    QelNativeFile ascii(&status);
    ASSERT_TRUE(ascii.ProjectCreateWithHeader((scratch / "a.qel").c_str(), nullptr, false, false, nullptr));
    EXPECT_FALSE(ascii.WritePassword("Secret")); // ASCII files have no passwords
}

TEST_F(NativeWrite, EncryptedFilesCarryNoCrcTrailer)
{
    path = scratch / "secret.qel";
    file.SetVersion7Mode(true);
    ASSERT_TRUE(file.ProjectCreateWithHeader(path.c_str(), nullptr, true, true, nullptr));
    file.WriteStringField("Hidden", "plain text nobody should see");
    const std::string bytes = Close();
    EXPECT_EQ(bytes.find("plain text nobody"), std::string::npos);
    in.SetVersion7Mode(true);
    EXPECT_FALSE(in.ProjectOpen(path.c_str(), nullptr, true, true, nullptr));
    EXPECT_STREQ(readStatus.GetErrorString(), "CRC check failed");
    readStatus.Clear();
    ASSERT_TRUE(in.ProjectOpen(path.c_str(), nullptr, false, true, nullptr));
    EXPECT_STREQ(in.ReadStringField("Hidden"), "plain text nobody should see");
}

TEST_F(NativeWrite, EmbeddedFilesGoInOnceAndComeBackOut)
{
    const std::string media = scratch / "wood.png";
    const std::string content = QelPatternBytes(700000); // more than one piece
    QelPutFile(media, content);
    for (bool binary : {true, false}) {
        SCOPED_TRACE(binary);
        Create(binary, true, binary ? "bin.qel" : "text.qel");
        file.BeginWriteField("Content");
        EXPECT_TRUE(file.WriteEmbeddedFile(media.c_str(), nullptr));
        file.EndWriteField();
        file.BeginWriteField("Again");
        EXPECT_TRUE(file.WriteEmbeddedFile(media.c_str(), nullptr)); // already in: nothing written
        file.EndWriteField();
        file.BeginWriteField("Missing");
        EXPECT_TRUE(file.WriteEmbeddedFile((scratch / "none.png").c_str(), media.c_str())); // the alternative
        file.EndWriteField();
        Close();
        Reopen(path);
        EXPECT_EQ(in.GetFieldInstanceCount("Again"), 1);
        ASSERT_TRUE(in.BeginReadField("Content"));
        QelString where("C:\\textures\\wood.png");
        QelString relative("wood.png");
        bool written = false;
        ASSERT_TRUE(in.ExtractEmbeddedFile(where, relative, (scratch / (binary ? "outb" : "outa")).c_str(), &written));
        EXPECT_TRUE(written);
        EXPECT_EQ(QelGetFile(where.Buffer()), content);
    }
}

TEST_F(NativeWrite, CreatingNeverDestroysTheOldFileFirst)
{
    path = scratch / "scene.qel";
    QelPutFile(path, "old content");
    ASSERT_TRUE(Platform::CreateFolder((scratch / "scene.qed").c_str()));
    QelPutFile(scratch / "scene.qed/Project.bin", "old project");
    file.SetVersion7Mode(true);
    ASSERT_TRUE(file.ProjectCreateWithHeader((scratch / "scene").c_str(), nullptr, true, false, nullptr));
    file.WriteIntField("New", 1);
    // Until the file is complete the old one and its project stay.
    EXPECT_EQ(QelGetFile(path), "old content");
    EXPECT_TRUE(QelPathUtils::FolderExists((scratch / "scene.qed").c_str()));
    file.CloseProject();
    EXPECT_NE(QelGetFile(path), "old content");
    EXPECT_FALSE(QelPathUtils::FolderExists((scratch / "scene.qed").c_str()));
    Reopen(path);
    EXPECT_EQ(in.ReadIntField("New"), 1);

    // A write that fails leaves the old file as it was and no temporary file behind.
    ASSERT_TRUE(file.ProjectCreateWithHeader(path.c_str(), nullptr, true, false, nullptr));
    file.WriteInt(1); // outside a field
    file.CloseProject();
    EXPECT_EQ(status.GetCode(), 3);
    ASSERT_TRUE(in.ProjectOpen(path.c_str(), nullptr, false, true, nullptr));
    EXPECT_EQ(in.ReadIntField("New"), 1);
    in.Reset();
    int entries = 0;
    Platform::FolderSearch search;
    for (bool more = search.Open(scratch.Path().c_str()); more; more = search.Next())
        if (std::string(search.GetName()) != "." && std::string(search.GetName()) != "..") ++entries;
    EXPECT_EQ(entries, 1);
}

// A read-only target is never replaced: neither when it is read-only before the file is made nor
// when it becomes so while the file is written; no temporary file is left behind.
TEST_F(NativeWrite, ReadOnlyTargetsAreNotReplaced)
{
    const std::string target = scratch / "locked.qel";
    for (const bool lockedFirst : {true, false}) {
        SCOPED_TRACE(lockedFirst);
        chmod(target.c_str(), 0644);
        QelPutFile(target, "old");
        if (lockedFirst) ASSERT_EQ(chmod(target.c_str(), 0444), 0);
        status.Clear();
        file.SetVersion7Mode(true);
        const bool created = file.ProjectCreateWithHeader(target.c_str(), nullptr, true, false, nullptr);
        EXPECT_EQ(created, !lockedFirst);
        if (created) {
            ASSERT_EQ(chmod(target.c_str(), 0444), 0);
            file.WriteIntField("New", 1);
            file.CloseProject();
        }
        EXPECT_EQ(status.GetCode(), kQelStatusFailure);
        EXPECT_EQ(std::string(status.GetErrorString()), "Can't overwrite " + target + ". File is read-only.");
        EXPECT_EQ(QelGetFile(target), "old");
        int entries = 0;
        Platform::FolderSearch search;
        for (bool more = search.Open(scratch.Path().c_str()); more; more = search.Next())
            if (std::string(search.GetName()) != "." && std::string(search.GetName()) != "..") ++entries;
        EXPECT_EQ(entries, 1);
    }
    chmod(target.c_str(), 0644);
}

TEST_F(NativeWrite, SafeSavingNamesAndReplaces)
{
    EXPECT_STREQ(QelNativeFile::GetTemporaryFileName("/a/scene.qel").Buffer(), "/a/scene.tmp");
    EXPECT_STREQ(QelNativeFile::GetTemporaryFileName("/a/scene.QEL").Buffer(), "/a/scene.tmp");
    EXPECT_STREQ(QelNativeFile::GetTemporaryFileName("/a/scene.fbx").Buffer(), "/a/scene.fbx.tmp");

    const std::string target = scratch / "s.qel";
    const std::string temporary = scratch / "s.tmp";
    char message[300] = {};
    EXPECT_FALSE(QelNativeFile::RenameTemporaryFile(target.c_str(), message, sizeof message));
    EXPECT_EQ(std::string(message), "Failed at renaming the new saved " + temporary + " file to " + target +
                                        "   Current saved file will be named " + temporary);
    QelPutFile(temporary, "new");
    EXPECT_TRUE(QelNativeFile::RenameTemporaryFile(target.c_str(), nullptr, 0));
    EXPECT_EQ(QelGetFile(target), "new");
    EXPECT_FALSE(QelFileUtils::Exists(temporary.c_str()));

    // A read-only target is refused and the temporary file stays.
    QelPutFile(temporary, "newer");
    ASSERT_EQ(chmod(target.c_str(), 0444), 0);
    EXPECT_FALSE(QelNativeFile::RenameTemporaryFile(target.c_str(), message, sizeof message));
    EXPECT_EQ(std::string(message), "Can't overwrite " + target + ". File is read-only.");
    EXPECT_EQ(QelGetFile(target), "new");
    EXPECT_EQ(QelGetFile(temporary), "newer");
    chmod(target.c_str(), 0644);
    EXPECT_TRUE(QelNativeFile::RenameTemporaryFile(target.c_str(), message, sizeof message));
    EXPECT_EQ(QelGetFile(target), "newer");
}
