#include "ui/player/FontCharRanges.h"

#include "ui/kernel/ArrayData.h"

#include <algorithm>
#include <cstdio>

namespace Vantorium::Wqo {

namespace {

struct Run {
    uint16_t Start, End;
};

void AppendRange(String* out, const Run& r, bool first, bool pairForm)
{
    char text[32];
    if (r.Start == r.End && !pairForm) std::snprintf(text, sizeof text, "%s0x%x", first ? "" : ", ", unsigned(r.Start));
    else std::snprintf(text, sizeof text, "%s0x%x-0x%x", first ? "" : ", ", unsigned(r.Start), unsigned(r.End));
    out->AppendString(text);
}

} // namespace

String FormatCharRanges(const uint16_t* codes, size_t count)
{
    String out;
    if (!codes || count == 0) return out;
    ArrayData<Run> runs;
    if (!runs.Reserve(count)) return out;
    for (size_t i = 0; i < count; ++i) {
        if (runs.GetSize() && uint32_t(runs[runs.GetSize() - 1].End) + 1 == codes[i]) runs[runs.GetSize() - 1].End = codes[i];
        else runs.PushBack(Run{codes[i], codes[i]});
    }
    std::stable_sort(runs.GetData(), runs.GetData() + runs.GetSize(),
                     [](const Run& a, const Run& b) { return a.Start < b.Start; });
    Run current = runs[0];
    unsigned written = 0;
    for (size_t i = 1; i < runs.GetSize(); ++i) {
        const Run& r = runs[i];
        if (uint32_t(current.End) + 1 < r.Start) {
            AppendRange(&out, current, written == 0, false);
            if (++written == 5) {
                out.AppendString(" (truncated)");
                return out;
            }
            current = r;
        } else if (r.End > current.End) {
            current.End = r.End;
        }
    }
    AppendRange(&out, current, written == 0, true);
    return out;
}

} // namespace Vantorium::Wqo
