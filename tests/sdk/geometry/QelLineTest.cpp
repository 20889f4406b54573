#include "QelGeometryTestSupport.h"

#include "sdk/core/QelVector4.h"
#include "sdk/geometry/QelLine.h"
#include "sdk/object/QelDataType.h"

#include <vector>

namespace {

class LineTest : public GeometryTest {
protected:
    void SetUp() override
    {
        GeometryTest::SetUp();
        line = QelLine::Create(manager, "Line");
        ASSERT_NE(line, nullptr);
        ASSERT_TRUE(line->SetControlPointCount(4));
    }

    std::vector<int> Indices() const
    {
        std::vector<int> out;
        for (int i = 0; i < line->GetIndexArraySize(); ++i) out.push_back(line->GetPointIndexAt(i));
        return out;
    }
    std::vector<int> EndPoints() const
    {
        std::vector<int> out;
        for (int i = 0; i < line->GetEndPointCount(); ++i) out.push_back(line->GetEndPointAt(i));
        return out;
    }

    QelLine* line = nullptr;
};

TEST_F(LineTest, NewLineIsEmptyAndNotRenderable)
{
    QelLine* fresh = QelLine::Create(manager, "Fresh");
    EXPECT_EQ(fresh->GetAttributeType(), QelAttributeType::Line);
    EXPECT_STREQ(fresh->GetTypeName().Buffer(), "Line");
    EXPECT_EQ(fresh->GetControlPointsCount(), 0);
    EXPECT_EQ(fresh->GetIndexArraySize(), 0);
    EXPECT_EQ(fresh->GetEndPointCount(), 0);
    QelProperty renderable = fresh->FindProperty("Renderable");
    ASSERT_TRUE(renderable.IsValid());
    EXPECT_EQ(renderable, fresh->Renderable);
    EXPECT_STREQ(renderable.GetDataType().GetName(), "Bool");
    EXPECT_EQ(renderable.GetFlags(), kQelPropertyFlagDeclared);
    EXPECT_FALSE(renderable.Get<bool>());
}

TEST_F(LineTest, IndexArrayResizesWithZeroedEntries)
{
    ASSERT_TRUE(line->SetIndexArraySize(3));
    EXPECT_EQ(Indices(), (std::vector<int>{0, 0, 0}));
    ASSERT_TRUE(line->SetPointIndexAt(3, 2));
    ASSERT_TRUE(line->SetPointIndexAt(2, 1));
    ASSERT_TRUE(line->SetIndexArraySize(2));
    ASSERT_TRUE(line->SetIndexArraySize(5));
    EXPECT_EQ(Indices(), (std::vector<int>{0, 2, 0, 0, 0})) << "the dropped 3 must not come back";
    EXPECT_FALSE(line->SetIndexArraySize(-1));
    EXPECT_EQ(line->GetIndexArraySize(), 5);
    ASSERT_TRUE(line->SetIndexArraySize(0));
    EXPECT_EQ(line->GetIndexArraySize(), 0);
}

// Each step runs on the line as the steps before left it (4 control points).
TEST_F(LineTest, IndexAndEndPointRules)
{
    enum Op { SetSize, SetAt, SetAtEnd, Add, AddEnd, End };
    struct Step {
        Op op;
        int a; // size, control point or end position
        int b; // position for SetAt
        bool accepted;
        std::vector<int> indices;
        std::vector<int> ends;
    };
    const Step steps[] = {
        {Add, 4, 0, false, {}, {}},                // control point == count
        {Add, -1, 0, false, {}, {}},
        {Add, 1, 0, true, {1}, {}},
        {Add, 2, 0, true, {1, 2}, {}},
        {AddEnd, 3, 0, true, {1, 2, 3}, {2}},
        {SetSize, 6, 0, true, {1, 2, 3, 0, 0, 0}, {2}},
        {End, 6, 0, false, {1, 2, 3, 0, 0, 0}, {2}}, // past the index array
        {End, 2, 0, false, {1, 2, 3, 0, 0, 0}, {2}}, // not above the last end point
        {End, 3, 0, true, {1, 2, 3, 0, 0, 0}, {2, 3}},
        {End, 3, 0, false, {1, 2, 3, 0, 0, 0}, {2, 3}},
        {End, 5, 0, true, {1, 2, 3, 0, 0, 0}, {2, 3, 5}},
        {SetAt, 1, 6, false, {1, 2, 3, 0, 0, 0}, {2, 3, 5}},  // position past the array
        {SetAt, 1, -1, false, {1, 2, 3, 0, 0, 0}, {2, 3, 5}},
        {SetAt, 4, 0, false, {1, 2, 3, 0, 0, 0}, {2, 3, 5}},  // control point past the points
        {SetAt, 3, 4, true, {1, 2, 3, 0, 3, 0}, {2, 3, 5}},
        // The index is stored even though the end point breaks the order.
        {SetAtEnd, 2, 4, false, {1, 2, 3, 0, 2, 0}, {2, 3, 5}},
        {AddEnd, 0, 0, true, {1, 2, 3, 0, 2, 0, 0}, {2, 3, 5, 6}},
        // Shrinking the index array drops the end points that would point past it.
        {SetSize, 4, 0, true, {1, 2, 3, 0}, {2, 3}},
    };
    int n = 0;
    for (const Step& s : steps) {
        bool result = false;
        switch (s.op) {
        case SetSize: result = line->SetIndexArraySize(s.a); break;
        case SetAt: result = line->SetPointIndexAt(s.a, s.b, false); break;
        case SetAtEnd: result = line->SetPointIndexAt(s.a, s.b, true); break;
        case Add: result = line->AddPointIndex(s.a, false); break;
        case AddEnd: result = line->AddPointIndex(s.a, true); break;
        case End: result = line->AddEndPoint(s.a); break;
        }
        EXPECT_EQ(result, s.accepted) << "step " << n;
        EXPECT_EQ(Indices(), s.indices) << "step " << n;
        EXPECT_EQ(EndPoints(), s.ends) << "step " << n;
        ++n;
    }
    const int outside[] = {-1, 4, 1000};
    for (int i : outside) {
        EXPECT_EQ(line->GetPointIndexAt(i), -1) << i;
        EXPECT_EQ(line->GetEndPointAt(i - 2), -1) << i;
    }
}

TEST_F(LineTest, CopyTakesPointsAndBothArrays)
{
    line->SetControlPointAt(QelVector4(1, 2, 3, 1), 3);
    ASSERT_TRUE(line->AddPointIndex(3));
    ASSERT_TRUE(line->AddPointIndex(0, true));
    ASSERT_TRUE(line->AddPointIndex(2, true));

    QelLine* copy = QelLine::Create(manager, "Copy");
    copy->SetControlPointCount(1);
    copy->AddPointIndex(0, true);
    copy->Copy(*line);
    EXPECT_EQ(copy->GetControlPointsCount(), 4);
    EXPECT_EQ(copy->GetControlPointAt(3), QelVector4(1, 2, 3, 1));
    ASSERT_EQ(copy->GetIndexArraySize(), 3);
    EXPECT_EQ(copy->GetPointIndexAt(0), 3);
    EXPECT_EQ(copy->GetPointIndexAt(2), 2);
    ASSERT_EQ(copy->GetEndPointCount(), 2);
    EXPECT_EQ(copy->GetEndPointAt(1), 2);
}

TEST_F(LineTest, ResetFreesPointsIndicesAndLayers)
{
    ASSERT_TRUE(line->AddPointIndex(1, true));
    ASSERT_GE(line->CreateLayer(), 0);
    line->Reset();
    EXPECT_EQ(line->GetControlPointsCount(), 0);
    EXPECT_EQ(line->GetIndexArraySize(), 0);
    EXPECT_EQ(line->GetEndPointCount(), 0);
    EXPECT_EQ(line->GetLayerCount(), 0);
}

} // namespace
