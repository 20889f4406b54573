#include "tests/ui/kernel/KernelTestSupport.h"

#include "ui/kernel/ArrayInline2.h"

#include <vector>

namespace {

class ArrayInline2Test : public KernelTest {};

} // namespace

// Against a std::vector model: inserts and removals at every position across the inline and
// heap forms.
TEST_F(ArrayInline2Test, FollowsAVectorModel)
{
    Vantorium::ArrayInline2<int> a;
    std::vector<int> model;
    std::mt19937 rng(7);
    for (int step = 0; step < 2000; ++step) {
        if (model.size() < 3 || rng() % 2) {
            const uint64_t at = rng() % (model.size() + 1);
            int* slot = a.InsertAt(at);
            ASSERT_NE(slot, nullptr);
            *slot = step;
            model.insert(model.begin() + long(at), step);
        } else {
            const uint64_t at = rng() % model.size();
            a.RemoveAt(at);
            model.erase(model.begin() + long(at));
        }
        ASSERT_EQ(a.GetSize(), model.size());
        for (size_t i = 0; i < model.size(); ++i) ASSERT_EQ(a[i], model[i]) << step;
        if (!model.empty()) {
            ASSERT_EQ(a.Find(model.back()), int64_t(model.size() - 1));
        }
    }
    EXPECT_EQ(a.InsertAt(a.GetSize() + 1), nullptr);
    EXPECT_EQ(a.Find(-5), -1);
}
