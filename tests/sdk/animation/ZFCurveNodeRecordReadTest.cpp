// Reading curve-node trees from "Channel" records of hand-made binary native files: children found
// by short name, name or bracketed name, curves, layers, time warps and the layer-type corrections.
#include "../formats/native/QelNativeTestSupport.h"

#include "sdk/animation/ZFCurve.h"
#include "sdk/animation/ZFCurveNode.h"
#include "sdk/animation/ZFCurveNodeType.h"
#include "sdk/core/QelIdMap.h"

#include <bit>
#include <string>
#include <vector>

using namespace QelNativeTest;

namespace {

class ZFCurveNodeRecordReadTest : public QelNativeFileFixture {
protected:
    void SetUp() override { ZFCurve::InitializePools(); }
    void TearDown() override
    {
        for (ZFCurveNode* n : mOwned) ZFCurveNode::Destroy(n);
        ZFCurveNode::SetTimeWarpTable(nullptr);
        EXPECT_EQ(ZFCurve::GetKeyAttrCount(), 0) << "attribute records leaked";
        ZFCurve::ReleasePools();
        QelNativeFileFixture::TearDown();
    }
    ZFCurveNode* Keep(ZFCurveNode* n)
    {
        mOwned.push_back(n);
        return n;
    }
    // Opens a file whose top block holds the records.
    void OpenRecords(const std::vector<Record>& records, int sectionVersion = 7400)
    {
        FileSpec spec;
        spec.sections = {records};
        spec.sectionVersions = {sectionVersion};
        ASSERT_TRUE(Open(Build(spec))) << mStatus.GetErrorString();
    }
    Record Channel(const std::string& name, std::vector<Record> fields, const char* field = "Channel") const
    {
        Record r(field);
        r.values = {e.Text(name)};
        r.block = true;
        r.children = std::move(fields);
        return r;
    }
    Record Int(const char* name, int value) const
    {
        Record r(name);
        r.values = {e.Int(value)};
        return r;
    }
    // A curve record with one key of the value at 0 (array form), and optionally a colour.
    std::vector<Record> Curve(float value, bool color = false) const
    {
        std::vector<Record> fields;
        Record d("Default");
        d.values = {e.Double(value)};
        fields.push_back(d);
        fields.push_back(Int("KeyVer", 4008));
        Record t("KeyTime");
        t.values = {e.Array<int64_t>('l', {0})};
        Record v("KeyValueFloat");
        v.values = {e.Array<float>('f', {value})};
        fields.push_back(t);
        fields.push_back(v);
        if (color) {
            Record c("Color");
            c.values = {e.Double(0.5), e.Double(0.5), e.Double(0.5)};
            fields.push_back(c);
        }
        return fields;
    }
    static std::vector<Record> Join(std::vector<Record> a, const std::vector<Record>& b)
    {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }
    // A "Model" tree with "Lcl Translation" and "Lcl Rotation" channels, each with X, Y, Z.
    ZFCurveNode* Model()
    {
        ZFCurveNode* m = Keep(ZFCurveNode::Create("Model", nullptr, 0, 0));
        m->Add(ZFCurveNode::CreateForType(kZFTypeLclTranslation, "Lcl Translation"));
        m->Add(ZFCurveNode::CreateForType(kZFTypeLclRotation, "Lcl Rotation"));
        return m;
    }

    Encoder e;
    std::vector<ZFCurveNode*> mOwned;
    QelStatus mRecordStatus;
};

TEST_F(ZFCurveNodeRecordReadTest, ChildrenAreFoundByShortNameNameOrBracketedName)
{
    ZFCurveNode* model = Model();
    OpenRecords({Channel("R", {Channel("X", Curve(30)), Channel("Y", Curve(40)), Channel("z", Curve(50))}),
                 Channel("Lcl Translation  (cm)", {Channel("X", Curve(1))}),
                 Channel("Lcl Translation   (cm)", {Channel("Y", Curve(2))}), Channel("Nothing", Curve(9))});
    int read = 0;
    while (ZFCurveNode::ReadChannel(&mFile, model, false, false, false)) ++read;
    EXPECT_EQ(read, 2); // the last two records match nothing and may not create
    const ZFCurveNode* r = model->Get(1);
    ASSERT_NE(r->Get(2)->GetCurve(), nullptr);
    EXPECT_EQ(r->Get(2)->GetCurve()->GetKeyValue(0), 50.0f);
    EXPECT_EQ(r->GetLayerType(), ZFCurveNode::kLayerRotation);
    EXPECT_EQ(model->Get(0)->Get(0)->GetCurve()->GetKeyValue(0), 1.0f); // two blanks before "(": found
    EXPECT_EQ(model->Get(0)->Get(1)->GetCurve(), nullptr);             // three: not
    EXPECT_EQ(model->GetCount(), 2);
}

TEST_F(ZFCurveNodeRecordReadTest, CurvesGoOnlyWhereNoChildrenAre)
{
    // A node with children keeps no curve from its record.
    ZFCurveNode* model = Model();
    OpenRecords({Channel("T", Join(Curve(3), {Channel("X", Curve(1))}))});
    ASSERT_NE(ZFCurveNode::ReadChannel(&mFile, model, false, false, false), nullptr);
    EXPECT_EQ(model->Get(0)->GetCurve(), nullptr);
    EXPECT_EQ(model->Get(0)->Get(0)->GetCurve()->GetKeyValue(0), 1.0f);

    // A new node takes its curve first; child records under a node with a curve are skipped.
    OpenRecords({Channel("Root", Join(Curve(3), {Int("LayerType", 2), Channel("A", Curve(1))})),
                 Channel("Group", {Channel("A", Curve(1)), Channel("B", {Channel("C", Curve(2))})})});
    ZFCurveNode* root = Keep(ZFCurveNode::ReadNewChannel(&mFile, false, false));
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->GetName(), "Root");
    EXPECT_STREQ(root->GetUserName(), "Root");
    ASSERT_NE(root->GetCurve(), nullptr);
    EXPECT_EQ(root->GetCurve()->GetKeyValue(0), 3.0f);
    EXPECT_EQ(root->GetCount(), 0);
    EXPECT_EQ(root->GetLayerType(), 2);
    ZFCurveNode* group = Keep(ZFCurveNode::ReadNewChannel(&mFile, false, false));
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->GetCount(), 2);
    EXPECT_EQ(group->Get(1)->Get(0)->GetCurve()->GetKeyValue(0), 2.0f);
    EXPECT_EQ(ZFCurveNode::ReadNewChannel(&mFile, false, false), nullptr);

    // "R" with two children and layer type 2 ends with layer type 0.
    OpenRecords({Channel("R", {Int("LayerType", 2), Channel("X", Curve(1)), Channel("Y", Curve(1))})});
    ZFCurveNode* r = Keep(ZFCurveNode::ReadNewChannel(&mFile, false, false));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->GetLayerType(), 0);
}

TEST_F(ZFCurveNodeRecordReadTest, OldWritersLayerTypesAreCorrectedInVersion4000Sections)
{
    for (int version : {4000, 7400}) {
        ZFCurveNode* model = Model();
        OpenRecords({Channel("Lcl Rotation", {Int("LayerType", 2), Channel("X", Curve(1)), Channel("Y", Curve(1)),
                                              Channel("Z", Curve(1))})},
                    version);
        ASSERT_NE(ZFCurveNode::ReadChannel(&mFile, model, false, false, false), nullptr);
        EXPECT_EQ(model->Get(1)->GetLayerType(), version == 4000 ? 0 : 2) << version;
    }
}

TEST_F(ZFCurveNodeRecordReadTest, TimeWarpsAreResolvedThroughTheTable)
{
    ZFCurveNode* warp = Keep(ZFCurveNode::Create("warp", kZFTypeTimeWarp, 1, 0));
    warp->AddReference(); // the table's holder keeps it, as the readers do
    QelIdMap table;
    table.Add((uint64_t(0xABCD) << 32) | 7u, warp);
    ZFCurveNode::SetTimeWarpTable(&table);
    EXPECT_EQ(ZFCurveNode::FindTimeWarp(7), warp);
    EXPECT_EQ(ZFCurveNode::FindTimeWarp(8), nullptr);
    int id = 0;
    EXPECT_TRUE(ZFCurveNode::GetTimeWarpId(id, warp));
    EXPECT_EQ(id, 7);

    OpenRecords({Channel("T", {Channel("X", Join(Curve(1), {Int("TimeWarpID", 7)})),
                               Channel("Y", Join(Curve(1), {Int("TimeWarpID", 7), Int("LayerID", 1)})),
                               Channel("Z", Join(Curve(1), {Int("TimeWarpID", 99)}))})});
    ZFCurveNode* t = Keep(ZFCurveNode::ReadNewChannel(&mFile, false, false));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetTimeWarp(), warp);         // from "X"
    EXPECT_EQ(t->Get(0)->GetTimeWarp(), nullptr);
    EXPECT_EQ(t->Get(1)->GetTimeWarp(), warp); // a layered "Y" keeps its own
    EXPECT_EQ(t->Get(2)->GetTimeWarp(), nullptr);
    t->SetTimeWarp(nullptr);
    t->Get(1)->SetTimeWarp(nullptr);
    ZFCurveNode::SetTimeWarpTable(nullptr);
    EXPECT_EQ(ZFCurveNode::FindTimeWarp(7), nullptr);
}

TEST_F(ZFCurveNodeRecordReadTest, LayerChannelsNestIntoAChain)
{
    const Record second = Channel("T", {Int("LayerID", 2), Channel("X", Join(Curve(20), {Int("LayerID", 2)}))},
                                  "LayerChannel");
    const Record first = Channel("T", {Int("LayerID", 1), Channel("X", Join(Curve(10), {Int("LayerID", 1)})), second},
                                 "LayerChannel");
    OpenRecords({Channel("T", {Channel("X", Curve(1)), first})});
    ZFCurveNode* t = Keep(ZFCurveNode::ReadNewChannel(&mFile, false, false));
    ASSERT_NE(t, nullptr);
    std::vector<int> ids;
    for (const ZFCurveNode* n = t; n; n = n->GetNextLayer()) ids.push_back(n->GetLayerId());
    EXPECT_EQ(ids, (std::vector<int>{0, 1, 2}));
    const ZFCurveNode* l2 = t->GetNextLayer()->GetNextLayer();
    EXPECT_EQ(l2->GetOwner(), t);
    EXPECT_EQ(l2->Get(0)->GetOwner(), t->Get(0)); // a layer's channel belongs to the base channel
    EXPECT_EQ(l2->Get(0)->GetNameRecord(), t->Get(0)->GetNameRecord());
    EXPECT_EQ(t->GetLayerType(), ZFCurveNode::kLayerAdditive);
    double v = 0;
    t->Evaluate(&v, QelTime(0), nullptr, false);
    EXPECT_EQ(v, 31.0);

    // A layer whose id does not grow along the chain is dropped, with what it nests.
    const Record bad = Channel("T", {Int("LayerID", 1), second}, "LayerChannel");
    const Record outer = Channel("T", {Int("LayerID", 3), bad}, "LayerChannel");
    OpenRecords({Channel("T", {Channel("X", Curve(1)), outer})});
    ZFCurveNode* u = Keep(ZFCurveNode::ReadNewChannel(&mFile, false, false, &mRecordStatus));
    ASSERT_NE(u, nullptr);
    ASSERT_NE(u->GetNextLayer(), nullptr);
    EXPECT_EQ(u->GetNextLayer()->GetLayerId(), 3);
    EXPECT_EQ(u->GetNextLayer()->GetNextLayer(), nullptr);
    EXPECT_EQ(mRecordStatus.GetCode(), kQelStatusInvalidFile);
}

TEST_F(ZFCurveNodeRecordReadTest, SkippedRecordsHandTheirSuccessorNoColours)
{
    ZFCurveNode* model = Model();
    OpenRecords({Channel("Elsewhere", Curve(1, true)), Channel("Lcl Translation", {Channel("X", Curve(1, true))}),
                 Channel("Lcl Rotation", {Channel("X", Curve(1, true))})});
    const float white = 1.0f;
    ASSERT_NE(ZFCurveNode::ReadChannel(&mFile, model, false, false, true), nullptr);
    EXPECT_EQ(model->Get(0)->Get(0)->GetCurve()->GetColor()[0], white); // read in place of a skipped one
    ASSERT_NE(ZFCurveNode::ReadChannel(&mFile, model, false, false, true), nullptr);
    EXPECT_EQ(model->Get(1)->Get(0)->GetCurve()->GetColor()[0], 0.5f);
}

// Hostile channel records: each one reads without crashing, and what a damaged curve or a broken
// layer order costs is reported.
TEST_F(ZFCurveNodeRecordReadTest, HostileChannelRecordsReadSafely)
{
    // A sound one-key curve, with its attribute record; the same with times its values fall short of.
    auto sound = [&](float value, std::vector<int64_t> times) {
        std::vector<Record> fields = Curve(value);
        fields[2].values = {e.Array<int64_t>('l', times)};
        Record flags("KeyAttrFlags"), words("KeyAttrDataFloat"), runs("KeyAttrRefCount");
        flags.values = {e.Array<uint32_t>('i', {0x4})};
        words.values = {e.Array<float>('f', {0, 0, std::bit_cast<float>(kZFCurveDefaultWeights), 0})};
        runs.values = {e.Array<uint32_t>('i', {uint32_t(times.size())})};
        return Join(fields, {flags, words, runs});
    };
    // Nesting far deeper than blocks may go: the reader stops at the block limit.
    Record deep = Channel("X", sound(1, {0}));
    for (int i = 0; i < 400; ++i) deep = Channel("X", {deep});
    // A name past the bracket buffer, and a record with no block at all.
    const std::string longName = std::string(5000, 'n') + " (x)";
    Record bare("Channel");
    bare.values = {e.Text("T")};

    struct Case {
        const char* what;
        Record record;
        bool damaged;
    } cases[] = {
        {"nesting past the block limit", deep, false},
        {"a sound curve", Channel("T", {Channel("X", sound(1, {0}))}), false},
        {"keys short of their times", Channel("T", {Channel("X", sound(1, {0, 10, 20}))}), true},
        {"a long bracketed name", Channel("T", {Channel(longName, sound(2, {0}))}), false},
        {"a record without a block", bare, false},
    };
    for (const Case& c : cases) {
        OpenRecords({c.record});
        QelStatus status;
        ZFCurveNode* read = Keep(ZFCurveNode::ReadNewChannel(&mFile, false, false, &status));
        ASSERT_NE(read, nullptr) << c.what;
        int depth = 0;
        for (const ZFCurveNode* n = read; n; n = n->GetCount() > 0 ? n->Get(0) : nullptr) ++depth;
        EXPECT_LT(depth, 400) << c.what;
        EXPECT_EQ(status.GetCode() == kQelStatusInvalidFile, c.damaged) << c.what;
    }
}

} // namespace
