#include "platform/gfx/GfxQuery.h"
#include "tests/platform/gfx/GfxTestSupport.h"

using namespace GfxTest;

namespace {

class GfxQuery : public GfxFixture {
protected:
    uint32_t Poll(Query* q, uint32_t flags)
    {
        uint32_t done = 7;
        EXPECT_EQ(mContext->GetData(q, &done, sizeof done, flags), Result::Ok);
        return done;
    }
};

} // namespace

TEST_F(GfxQuery, RefusesWhatItCannotAnswer)
{
    Ref<Query> q;
    ASSERT_EQ(mDevice->CreateQuery(QueryDesc{}, &q), Result::Ok);
    uint32_t done = 0;
    EXPECT_EQ(mContext->GetData(q, &done, sizeof done, 0), Result::InvalidCall); // never ended
    mContext->End(q);
    EXPECT_EQ(mContext->GetData(q, &done, 2, 0), Result::InvalidArg);
    EXPECT_EQ(mContext->GetData(nullptr, &done, sizeof done, 0), Result::InvalidArg);
    Query* other = nullptr;
    QueryDesc d;
    d.query = QueryType(5);
    EXPECT_EQ(mDevice->CreateQuery(d, &other), Result::Unsupported);
    EXPECT_EQ(other, nullptr);
}

TEST_F(GfxQuery, PassesOnceTheGpuHasDoneTheWorkBeforeIt)
{
    MakeTarget(8, 8);
    Ref<Query> q;
    ASSERT_EQ(mDevice->CreateQuery(QueryDesc{}, &q), Result::Ok);
    for (int round = 0; round < 3; ++round) {
        const float red[4] = {1, 0, 0, 1};
        mContext->ClearRenderTargetView(mTargetView, red);
        mContext->End(q);
        // Reading the target back waits for the GPU, so the point has been passed when it returns.
        ExpectTarget(std::vector<std::string>(8, "RRRRRRRR"));
        EXPECT_EQ(Poll(q, AsyncGetDataDoNotFlush), 1u) << round;
        EXPECT_EQ(Poll(q, 0), 1u); // a passed query stays passed until it is ended again
    }
}

TEST_F(GfxQuery, PollingWithFlushesAlwaysEnds)
{
    MakeTarget(4, 4);
    Ref<Query> q;
    ASSERT_EQ(mDevice->CreateQuery(QueryDesc{}, &q), Result::Ok);
    mContext->End(q);
    uint32_t polls = 0;
    while (Poll(q, 0) == 0 && polls < 100000000u) ++polls;
    EXPECT_EQ(Poll(q, 0), 1u);
}
