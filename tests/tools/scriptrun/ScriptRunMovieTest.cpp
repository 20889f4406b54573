#include "tests/ui/script/AbcProgramWriter.h"
#include "tests/ui/script/MovieRootTestSupport.h"
#include "tools/scriptrun/ScriptRunMovie.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

using MovieRootTest::DoAbc;
using MovieRootTest::EmptyAbc;
using MovieRootTest::FileAttributes;
using SwfTest::Concat;
using SwfTest::ShowFrame;

namespace {

// A movie file of its own for each case, removed afterwards.
class MovieFile {
public:
    explicit MovieFile(const SwfTest::Bytes& bytes)
        : Path(::testing::TempDir() + "scriptrun_" + std::to_string(::getpid()) + "_" + std::to_string(++Count) + ".swf")
    {
        std::ofstream(Path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    ~MovieFile() { std::remove(Path.c_str()); }
    std::string Path;
    inline static int Count = 0;
};

SwfTest::Bytes ScriptMovie(const SwfTest::Bytes& frameTags, uint16_t frames)
{
    SwfTest::MovieOptions o;
    o.FrameCount = frames;
    SwfTest::Bytes tags = Concat({FileAttributes(), frameTags});
    for (uint16_t f = 0; f < frames; ++f) tags = Concat({tags, ShowFrame()});
    return SwfTest::Movie(Concat({tags, SwfTest::End()}), o);
}

// A block whose one class binds the member x twice: refused with a VerifyError.
SwfTest::Bytes TwiceBoundBlock()
{
    abctest::AbcTestBlock block;
    block.Strings = {"A", "x"};
    block.Namespaces = {{0x16, 0}};
    block.Multinames = {abctest::QName(1, 1), abctest::QName(1, 2)};
    block.Methods = {abctest::Signature({})};
    const abctest::Bytes instance = abctest::W()
                                        .U30(1)
                                        .U30(0)
                                        .U8(0x01)
                                        .U30(0)
                                        .U30(0)
                                        .U30(2)
                                        .Raw(abctest::SlotTrait(2, 1, 0))
                                        .Raw(abctest::SlotTrait(2, 2, 0));
    block.Classes = {{instance, abctest::W().U30(0).U30(0)}};
    return block.Write();
}

// A block whose script traces each line in turn.
SwfTest::Bytes TracingBlock(const std::vector<std::string>& lines)
{
    abctest::AbcProgram p;
    const uint32_t trace = p.Name("trace");
    abctest::W code;
    code.U8(abctest::op::GetLocal0).U8(abctest::op::PushScope);
    for (const std::string& line : lines)
        code.U8(abctest::op::FindPropStrict).U30(trace).U8(abctest::op::PushString).U30(p.String(line))
            .U8(abctest::op::CallPropVoid).U30(trace).U30(1);
    p.Script(p.Method({}, code.U8(abctest::op::ReturnVoid)));
    return p.Write();
}

// A buffer that notes how much of what it holds had been flushed at each flush.
class FlushNotingBuffer : public std::stringbuf {
public:
    std::vector<size_t> Flushed;

protected:
    int sync() override
    {
        Flushed.push_back(str().size());
        return std::stringbuf::sync();
    }
};

} // namespace

TEST(ScriptRunMovie, TraceOutputIsFlushedAsItIsWritten)
{
    MovieFile file(ScriptMovie(DoAbc("main", TracingBlock({"one", "two"})), 1));
    FlushNotingBuffer buffer;
    std::ostream out(&buffer);
    std::ostringstream err;
    EXPECT_EQ(Orvanta::ScriptRun::RunMovie(file.Path.c_str(), 2, 1.0 / 24, out, err), 0) << err.str();
    EXPECT_EQ(buffer.str(), "one\ntwo\n");
    EXPECT_EQ(buffer.Flushed, (std::vector<size_t>{4, 8})) << "each line is out before the next is written";
}

TEST(ScriptRunMovie, PlaysTheFramesAndSortsTheLogIntoTheTwoStreams)
{
    const struct {
        const char* Name;
        SwfTest::Bytes Bytes;
        int Code;
        const char* Err;
    } cases[] = {
        {"a movie with a block", ScriptMovie(DoAbc("main", EmptyAbc()), 3), 0, ""},
        {"a block that does not parse", ScriptMovie(DoAbc("", {0x10, 0, 0x2E}), 2), 0, "Can't execute ABC from"},
        {"a block whose class is refused", ScriptMovie(DoAbc("s", TwiceBoundBlock()), 1), 2, "VerifyError"},
        {"not a movie", {'x', 'y', 'z'}, 1, "scriptrun: can't load"},
    };
    for (const auto& c : cases) {
        MovieFile file(c.Bytes);
        std::ostringstream out, err;
        EXPECT_EQ(Orvanta::ScriptRun::RunMovie(file.Path.c_str(), 5, 1.0 / 24, out, err), c.Code) << c.Name;
        EXPECT_EQ(out.str(), "") << c.Name << ": no trace without a script that traces";
        if (*c.Err) EXPECT_NE(err.str().find(c.Err), std::string::npos) << c.Name << ": " << err.str();
        else EXPECT_EQ(err.str(), "") << c.Name;
    }
    std::ostringstream out, err;
    EXPECT_EQ(Orvanta::ScriptRun::RunMovie("", 1, 0.1, out, err), 1);
}
