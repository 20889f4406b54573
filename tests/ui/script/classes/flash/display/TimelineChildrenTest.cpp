// Children the main timeline places, bound to a script class: the bytecode is the compiled program
// data/TimelineChildren.as (with data/kids/Kid.as); the sprite, its placements and the bindings
// are tags made here around it, as an authoring tool lays out a movie.
#include "tests/ui/script/MovieRootTestSupport.h"

#include <zlib.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace Vantorium;
using namespace Vantorium::Wqo;

namespace {

// The data of the first tag with the code in a compiled movie file (compressed or not); empty when
// there is none.
SwfTest::Bytes FirstTagOf(const char* file, uint32_t code)
{
    std::ifstream in(std::string(ORV_TEST_DATA_DIR) + "/" + file, std::ios::binary);
    const SwfTest::Bytes bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (bytes.size() < 8) return {};
    SwfTest::Bytes body(bytes.begin() + 8, bytes.end());
    if (bytes[0] == 'C') {
        uLongf size = uLongf(bytes[4] | bytes[5] << 8 | bytes[6] << 16 | uint32_t(bytes[7]) << 24);
        body.assign(size, 0);
        if (uncompress(body.data(), &size, bytes.data() + 8, uLong(bytes.size() - 8)) != Z_OK) return {};
        body.resize(size);
    }
    if (body.empty()) return {};
    const size_t rectBits = 5 + 4 * size_t(body[0] >> 3);
    size_t at = (rectBits + 7) / 8 + 4;
    while (at + 2 <= body.size()) {
        const uint32_t head = body[at] | body[at + 1] << 8;
        at += 2;
        size_t length = head & 0x3F;
        if (length == 0x3F) {
            if (at + 4 > body.size()) return {};
            length = body[at] | body[at + 1] << 8 | body[at + 2] << 16 | size_t(body[at + 3]) << 24;
            at += 4;
        }
        if (length > body.size() - at) return {};
        if ((head >> 6) == code) return SwfTest::Bytes(body.begin() + std::ptrdiff_t(at), body.begin() + std::ptrdiff_t(at + length));
        at += length;
    }
    return {};
}

// PlaceObject2 of a new named instance of a character.
SwfTest::Bytes PlaceNamed(uint16_t depth, uint16_t id, const std::string& name)
{
    SwfTest::BitWriter w;
    w.U8(0x22); // has name, has character
    w.U16(depth);
    w.U16(id);
    w.String(name);
    return SwfTest::Tag(26, w.Data);
}

class TimelineChildrenTest : public ScriptMovieTest {
protected:
    std::vector<std::string> Traces() const
    {
        std::vector<std::string> out;
        for (const auto& m : Log->Messages)
            if (m.first == ScriptMovieRoot::Log_Trace) out.push_back(m.second.substr(0, m.second.find_last_not_of('\n') + 1));
        return out;
    }
};

} // namespace

TEST_F(TimelineChildrenTest, ChildrenConstructUnderTheWaitingDocumentObjectAndHearTheirAddedEvents)
{
    const SwfTest::Bytes abc = FirstTagOf("TimelineChildren.swf", 82);
    ASSERT_FALSE(abc.empty());
    using namespace SwfTest;
    // The placements come before the block in the first frame's tags: the frame's scripts run first
    // all the same.
    ASSERT_TRUE(Start(Concat({DefineSprite(1, 1, ShowFrame()), PlaceNamed(1, 1, "first"), Tag(82, abc, true),
                              SwfTest::SymbolClass({{0, "TimelineChildren"}, {1, "kids.Kid"}}), PlaceNamed(2, 1, "second"),
                              ShowFrame(), PlaceNamed(3, 1, "third"), ShowFrame(), End()}),
                      2));
    Movie->Advance(0, 0, false);
    Movie->Advance(1.0f / 30, 0, false);
    Movie->Advance(1.0f / 30, 0, false);
    // A child's constructor runs at its placement, with the document object (whose constructor
    // waits for the frame's children) as its parent and already naming it; its added events follow
    // at once, for itself alone. Frame scripts come after, parents before children.
    EXPECT_EQ(Traces(), (std::vector<std::string>{
                            "kid constructor first true true true",
                            "kid added first true",
                            "kid addedToStage first",
                            "kid constructor second true true true",
                            "kid added second true",
                            "kid addedToStage second",
                            "document constructor first second 2",
                            "document frame 1",
                            "kid frame 1 first",
                            "kid frame 1 second",
                            "kid constructor third true true true",
                            "kid added third true",
                            "document hears added of third",
                            "kid addedToStage third",
                            "document frame 2 third",
                            "kid frame 1 third",
                        }))
        << Log->All();
    EXPECT_EQ(Count(ScriptMovieRoot::Log_Error), 0u) << Log->All();
}
