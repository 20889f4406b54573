// Transform over a display object in a parent: the matrix and colour transform both ways, their
// products up to the top, pixel bounds, the 3D matrix and its links, the perspective, and a
// display object that is gone.
#include "GeomTestSupport.h"

#include "ui/player/DisplayObjContainer.h"
#include "ui/player/MovieImpl.h"
#include "ui/script/classes/flash/geom/ColorTransform.h"
#include "ui/script/classes/flash/geom/Matrix.h"
#include "ui/script/classes/flash/geom/Matrix3D.h"
#include "ui/script/classes/flash/geom/PerspectiveProjection.h"
#include "ui/script/classes/flash/geom/Transform.h"

#include <cmath>

using namespace GeomTest;

namespace {

// A container whose content is a fixed rectangle (twips).
class BoxDisplay : public DisplayObjContainer {
public:
    BoxDisplay(MovieImpl* movie, DisplayObjContainer* parent) : DisplayObjContainer(movie, nullptr, parent, 1) {}
    ObjectType GetObjectType() const override { return Type_Sprite; }
    Render::RectF GetBounds(const Render::Matrix2x4& m) const override
    {
        Render::RectF out;
        m.TransformBounds(&out, Box);
        return out;
    }
    Render::RectF Box{0, 0, 0, 0};
};

class TransformTest : public GeomTestBase {
protected:
    void SetUp() override
    {
        GeomTestBase::SetUp();
        Movie = Ptr<MovieImpl>::Adopt(new MovieImpl(nullptr));
        Parent = Ptr<BoxDisplay>::Adopt(new BoxDisplay(Movie.Get(), nullptr));
        Child = Ptr<BoxDisplay>::Adopt(new BoxDisplay(Movie.Get(), Parent.Get()));
    }
    void TearDown() override
    {
        Held.clear();
        Child = nullptr;
        Parent = nullptr;
        Movie = nullptr;
        GeomTestBase::TearDown();
    }
    instance::Transform* Over(DisplayObjectBase* display)
    {
        auto* t = dynamic_cast<instance::Transform*>(New("flash.geom.Transform"));
        EXPECT_NE(t, nullptr);
        if (t && display) EXPECT_TRUE(t->Link.Reset(display));
        return t;
    }
    // The object a getter gave, kept alive by the fixture.
    template <class T> T* As(const ScriptValue& v)
    {
        Held.push_back(v);
        return v.IsObjectKind() && v.GetObject() ? dynamic_cast<T*>(static_cast<ScriptObject*>(v.GetObject())) : nullptr;
    }
    Ptr<MovieImpl> Movie;
    Ptr<BoxDisplay> Parent, Child;
};

} // namespace

TEST_F(TransformTest, MatrixBothWaysAndUpToTheTop)
{
    Parent->SetX(5);
    Parent->SetY(5);
    Child->SetX(10);
    Child->SetY(20);
    instance::Transform* t = Over(Child.Get());
    EXPECT_EQ(Text(Get(t, "matrix")), "(a=1, b=0, c=0, d=1, tx=10, ty=20)");
    EXPECT_EQ(Text(Get(t, "concatenatedMatrix")), "(a=1, b=0, c=0, d=1, tx=15, ty=25)");

    const struct {
        std::vector<double> Matrix;
        double X, XScale, YScale, Rotation;
    } cases[] = {
        {{2, 0, 0, 2, 5.5, 0}, 5.5, 200, 200, 0},
        {{0, 1, -1, 0, 0, 0}, 0, 100, 100, 90},
        {{1, 0, 0, 3, -2.25, 0}, -2.25, 100, 300, 0},
    };
    for (const auto& k : cases) {
        ASSERT_TRUE(Set(t, "matrix", ScriptValue(NewWith("flash.geom.Matrix", k.Matrix))));
        EXPECT_EQ(Child->GetX(), k.X);
        EXPECT_DOUBLE_EQ(Child->GetXScale(), k.XScale);
        EXPECT_DOUBLE_EQ(Child->GetYScale(), k.YScale);
        EXPECT_DOUBLE_EQ(Child->GetRotation(), k.Rotation);
        EXPECT_TRUE(Child->HasStateFlag(DOState_ScriptDirty));
    }
    Set(t, "matrix", ScriptValue(NewWith("flash.geom.Matrix", {2, 0, 0, 2, 5.5, 0})));
    EXPECT_EQ(Child->GetMatrix().Tx(), 110.0f);
    // A null matrix changes nothing; another class is refused.
    ASSERT_TRUE(Set(t, "matrix", ScriptValue()));
    EXPECT_EQ(Child->GetMatrix().Tx(), 110.0f);
    Set(t, "matrix", ScriptValue(NewPoint(1, 1)));
    EXPECT_EQ(PendingError(), "TypeError 1034");
}

TEST_F(TransformTest, ColorTransformBothWaysAndUpToTheTop)
{
    instance::Transform* t = Over(Child.Get());
    ScriptObject* red = NewWith("flash.geom.ColorTransform", {1, 1, 1, 0.5, 255, 0, 0, 0});
    ASSERT_TRUE(Set(t, "colorTransform", ScriptValue(red)));
    EXPECT_EQ(Child->GetCxform().Add[0], 255.0f * 0.003921569f);
    EXPECT_EQ(Child->GetCxform().Mul[3], 0.5f);
    auto* back = As<instance::ColorTransform>(Get(t, "colorTransform"));
    ASSERT_NE(back, nullptr);
    EXPECT_NEAR(back->RedOffset, 255, 1e-3);

    // The parent's transform applies after the child's: its multiplier scales the child's offset.
    Render::Cxform parent;
    parent.Mul[0] = 0.5f, parent.Mul[3] = 0.5f;
    parent.Add[0] = 20.0f / 255;
    Parent->SetCxform(parent);
    auto* all = As<instance::ColorTransform>(Get(t, "concatenatedColorTransform"));
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all->AlphaMultiplier, 0.25);
    EXPECT_EQ(all->RedMultiplier, 0.5);
    EXPECT_NEAR(all->RedOffset, 20 + 255 * 0.5, 1e-3);

    ASSERT_TRUE(Set(t, "colorTransform", ScriptValue()));
    EXPECT_TRUE(Child->GetCxform().IsIdentity());
}

TEST_F(TransformTest, PixelBoundsRoundHalfAwayFromZero)
{
    Child->Box = {0, 0, 210, 210}; // 10.5 x 10.5 pixels
    instance::Transform* t = Over(Child.Get());
    EXPECT_EQ(Text(Get(t, "pixelBounds")), "(x=0, y=0, w=11, h=11)");
    Child->SetX(-0.5);
    EXPECT_EQ(Text(Get(t, "pixelBounds")), "(x=-1, y=0, w=11, h=11)");
}

TEST_F(TransformTest, Matrix3DIsLinkedAndAssignable)
{
    instance::Transform* t = Over(Child.Get());
    auto* flat = As<instance::Matrix3D>(Get(t, "matrix3D"));
    ASSERT_NE(flat, nullptr);
    EXPECT_EQ(flat->M[0], 1); // a 2D object reads as the identity
    Child->SetX(3);
    Child->SetZ(10);
    auto* m = As<instance::Matrix3D>(Get(t, "matrix3D"));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->M[3], 60); // twips
    EXPECT_EQ(m->M[11], 10);
    EXPECT_EQ((std::vector<double>{m->M[12], m->M[13], m->M[14], m->M[15]}), (std::vector<double>{0, 0, 0, 1}));

    // Changes to the Matrix3D reach the object; assigning it to another places that one alike.
    Call(m, "appendTranslation", {Num(1), Num(2), Num(3)});
    ASSERT_TRUE(Child->Has3DMatrix());
    EXPECT_EQ(Child->GetMatrix3D().M[1][3], 40.0f);
    instance::Transform* other = Over(Parent.Get());
    ASSERT_TRUE(Set(other, "matrix3D", ScriptValue(m)));
    EXPECT_EQ(Parent->GetMatrix3D().M[0][3], 80.0f);
    EXPECT_EQ(Parent->GetMatrix3D().M[2][3], 70.0f);
    EXPECT_EQ(Parent->GetGeomData().X, 80);
    EXPECT_EQ(Parent->GetGeomData().Z, 70);

    // A rotation of 90 degrees about z comes back as the rotation field.
    auto* turned = As<instance::Matrix3D>(Get(other, "matrix3D"));
    ASSERT_NE(turned, nullptr);
    turned->Link.Reset(nullptr);
    Call(turned, "appendRotation", {Num(90), ScriptValue(NewWith("flash.geom.Vector3D", {0, 0, 1}))});
    Set(other, "matrix3D", ScriptValue(turned));
    EXPECT_NEAR(Parent->GetRotation(), 90, 1e-4);

    ASSERT_TRUE(Set(t, "matrix3D", ScriptValue()));
    EXPECT_FALSE(Child->Has3DMatrix());

    Call(t, "getRelativeMatrix3D", {ScriptValue()});
    EXPECT_EQ(PendingError(), "TypeError 2007");
    Call(t, "getRelativeMatrix3D", {ScriptValue(NewPoint(0, 0))});
    EXPECT_EQ(PendingError(), "TypeError 1034");
}

TEST_F(TransformTest, PerspectiveIsNullUntilSetThenLinked)
{
    instance::Transform* t = Over(Child.Get());
    EXPECT_TRUE(Get(t, "perspectiveProjection").IsNull());
    auto* p = dynamic_cast<instance::PerspectiveProjection*>(NewWith("flash.geom.PerspectiveProjection", {60}));
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(Set(t, "perspectiveProjection", ScriptValue(p)));
    EXPECT_EQ(p->Owner.Get(), Child.Get());
    EXPECT_EQ(Child->GetFieldOfView(), 60);
    float x = 0, y = 0;
    Child->GetProjectionCenter(&x, &y);
    EXPECT_EQ(x, 5000.0f);
    auto* read = As<instance::PerspectiveProjection>(Get(t, "perspectiveProjection"));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->FieldOfView, 60);
    EXPECT_EQ(read->CenterX, 250.0f);
    EXPECT_EQ(read->Owner.Get(), Child.Get());

    ASSERT_TRUE(Set(t, "perspectiveProjection", ScriptValue()));
    EXPECT_EQ(Child->GetFieldOfView(), 0);
    EXPECT_EQ(Child->GetFocalLength(), 0);
}

TEST_F(TransformTest, GoneOrMissingDisplayObjectReadsAsNone)
{
    instance::Transform* t = Over(Child.Get());
    instance::Transform* unlinked = Over(nullptr);
    Child = nullptr; // the parent held no reference to it
    for (instance::Transform* each : {t, unlinked}) {
        EXPECT_EQ(each->Link.Get(), nullptr);
        EXPECT_TRUE(Get(each, "matrix3D").IsNull());
        EXPECT_TRUE(Get(each, "pixelBounds").IsNull());
        EXPECT_TRUE(Get(each, "perspectiveProjection").IsNull());
        EXPECT_EQ(Text(Get(each, "matrix")), "(a=1, b=0, c=0, d=1, tx=0, ty=0)");
        EXPECT_EQ(Text(Get(each, "concatenatedMatrix")), "(a=1, b=0, c=0, d=1, tx=0, ty=0)");
        EXPECT_EQ(As<instance::ColorTransform>(Get(each, "concatenatedColorTransform"))->AlphaMultiplier, 1);
        EXPECT_TRUE(Set(each, "matrix", ScriptValue(NewWith("flash.geom.Matrix", {2, 0, 0, 2, 0, 0}))));
        EXPECT_TRUE(Set(each, "perspectiveProjection", ScriptValue()));
        EXPECT_EQ(PendingError(), "");
    }
}
