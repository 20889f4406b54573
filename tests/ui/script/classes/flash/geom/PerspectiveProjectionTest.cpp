// PerspectiveProjection: defaults and the constructor's zeros, the field of view and focal length
// tied by the visible width, the projection matrix, and the owner that gets every change while it
// lives and reads as none once it is gone.
#include "GeomTestSupport.h"

#include "ui/player/DisplayObjContainer.h"
#include "ui/player/MovieImpl.h"
#include "ui/script/classes/flash/geom/Matrix3D.h"
#include "ui/script/classes/flash/geom/PerspectiveProjection.h"

#include <cmath>

using namespace GeomTest;

namespace {

class ProjectedDisplay : public DisplayObjContainer {
public:
    explicit ProjectedDisplay(MovieImpl* movie) : DisplayObjContainer(movie, nullptr, nullptr, 1) {}
    ObjectType GetObjectType() const override { return Type_Sprite; }
};

class PerspectiveProjectionTest : public GeomTestBase {
protected:
    instance::PerspectiveProjection* P(std::vector<double> args = {})
    {
        return dynamic_cast<instance::PerspectiveProjection*>(NewWith("flash.geom.PerspectiveProjection", std::move(args)));
    }
    std::vector<double> Entries(const ScriptValue& value)
    {
        auto* m = value.IsObjectKind() ? dynamic_cast<instance::Matrix3D*>(static_cast<ScriptObject*>(value.GetObject()))
                                       : nullptr;
        return m ? std::vector<double>(m->M, m->M + 16) : std::vector<double>{};
    }
};

} // namespace

TEST_F(PerspectiveProjectionTest, ConstructorKeepsDefaultsForZeros)
{
    const struct {
        std::vector<double> Args;
        double Fov, Focal, X, Y;
    } cases[] = {
        {{}, 55, 480.2455317427915, 250, 250},
        {{0, 0, 0, 0}, 55, 480.2455317427915, 250, 250},
        {{90, 100, 10, 20}, 90, 100, 10, 20},
        {{30, 0, 10, 0}, 30, 480.2455317427915, 250, 250},
        {{0, 0, 10}, 55, 480.2455317427915, 250, 250},
    };
    for (const auto& k : cases) {
        instance::PerspectiveProjection* p = P(k.Args);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(NumberOf(Get(p, "fieldOfView")), k.Fov);
        EXPECT_EQ(NumberOf(Get(p, "focalLength")), k.Focal);
        EXPECT_EQ(Text(Get(p, "projectionCenter")), "(x=" + std::to_string(int(k.X)) + ", y=" + std::to_string(int(k.Y)) + ")");
    }
    EXPECT_DOUBLE_EQ(FocalLengthFor(500, 55), 480.2455317427915);
}

TEST_F(PerspectiveProjectionTest, FieldOfViewAndFocalLengthFollowEachOther)
{
    // Without a movie the visible width is the 500 pixels the defaults assume.
    instance::PerspectiveProjection* p = P();
    ASSERT_TRUE(Set(p, "fieldOfView", Num(90)));
    EXPECT_NEAR(NumberOf(Get(p, "focalLength")), 250, 1e-4);
    ASSERT_TRUE(Set(p, "focalLength", Num(250)));
    EXPECT_NEAR(NumberOf(Get(p, "fieldOfView")), 90, 1e-9);
    ASSERT_TRUE(Set(p, "fieldOfView", Num(0.1)));
    EXPECT_EQ(NumberOf(Get(p, "fieldOfView")), 0.10000000149011612);
    ASSERT_TRUE(Set(p, "focalLength", Num(0)));
    EXPECT_EQ(NumberOf(Get(p, "fieldOfView")), 180);

    // toMatrix3D: f on the diagonal, w = z; a zero focal length computes f from the field of view.
    std::vector<double> expected(16, 0);
    expected[10] = expected[14] = 1;
    const std::vector<double> m0 = Entries(Call(P(), "toMatrix3D"));
    ASSERT_EQ(m0.size(), 16u);
    EXPECT_EQ(m0[0], 480.24554443359375);
    EXPECT_EQ(m0[5], 480.24554443359375);
    expected[0] = expected[5] = m0[0];
    EXPECT_EQ(m0, expected);
    const std::vector<double> m1 = Entries(Call(p, "toMatrix3D"));
    ASSERT_EQ(m1.size(), 16u);
    // The half angle through a volatile: folded at compile time, the tangent may differ in its last bit
    // from the library's, which the projection calls.
    volatile float half = float(180 * 3.141592653589793 / 180) * 0.5f;
    EXPECT_EQ(m1[0], double(250.0f / std::tan(float(half))));

    Set(p, "projectionCenter", ScriptValue());
    EXPECT_EQ(PendingError(), "TypeError 1009");
    Set(p, "projectionCenter", ScriptValue(P()));
    EXPECT_EQ(PendingError(), "TypeError 1034");
}

TEST_F(PerspectiveProjectionTest, OwnerGetsEachChangeUntilItIsGone)
{
    auto movie = Ptr<MovieImpl>::Adopt(new MovieImpl(nullptr));
    auto display = Ptr<ProjectedDisplay>::Adopt(new ProjectedDisplay(movie.Get()));
    EXPECT_FALSE(display->HasPerspective());
    instance::PerspectiveProjection* p = P();
    ASSERT_TRUE(p->Owner.Reset(display.Get()));

    ASSERT_TRUE(Set(p, "projectionCenter", ScriptValue(NewPoint(10, 20))));
    float x = 0, y = 0;
    display->GetProjectionCenter(&x, &y);
    EXPECT_EQ(x, 200.0f);
    EXPECT_EQ(y, 400.0f);
    ASSERT_TRUE(Set(p, "fieldOfView", Num(90)));
    EXPECT_EQ(display->GetFieldOfView(), 90);
    EXPECT_NEAR(display->GetFocalLength(), 5000, 1e-2);

    // The owner's setters refuse NaN and store infinities as 0.
    display->SetFieldOfView(std::nan(""));
    EXPECT_EQ(display->GetFieldOfView(), 90);
    display->SetFocalLength(INFINITY);
    EXPECT_EQ(display->GetFocalLength(), 0);

    display = nullptr;
    EXPECT_EQ(p->Owner.Get(), nullptr);
    ASSERT_TRUE(Set(p, "fieldOfView", Num(60)));
    EXPECT_EQ(NumberOf(Get(p, "fieldOfView")), 60);
    EXPECT_EQ(PendingError(), "");
}
