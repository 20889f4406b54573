// The geometry constructors take as many Number arguments as they declare and refuse more with
// ArgumentError 1063, as the player does.
#include "GeomTestSupport.h"

using namespace GeomTest;

namespace {

class GeomConstructorCountsTest : public GeomTestBase {};

} // namespace

TEST_F(GeomConstructorCountsTest, MoreArgumentsThanDeclaredRaise1063)
{
    const struct {
        const char* Class;
        size_t Declared;
    } cases[] = {{"flash.geom.Point", 2},  {"flash.geom.Rectangle", 4},      {"flash.geom.Vector3D", 4},
                 {"flash.geom.Matrix", 6}, {"flash.geom.ColorTransform", 8}};
    for (const auto& c : cases) {
        EXPECT_NE(NewWith(c.Class, std::vector<double>(c.Declared, 2)), nullptr) << c.Class;
        EXPECT_EQ(PendingNumber(), 0) << c.Class;
        EXPECT_EQ(NewWith(c.Class, std::vector<double>(c.Declared + 1, 2)), nullptr) << c.Class;
        EXPECT_EQ(PendingNumber(), 1063) << c.Class;
        EXPECT_EQ(ExceptionMessage(), "Error #1063") << c.Class;
    }
}
