#include "ui/render/core/Random.h"

#include "ui/kernel/Timer.h"

namespace Vantorium::Render {
namespace {

Random::State MakeGlobalState()
{
    Random::State s{};
    Random::Init(&s);
    return s;
}

} // namespace

void Random::Init(State* s)
{
    s->Carry = 362436;
    s->I = 7;
    Seed(s, Timer::GetTicksMs());
}

void Random::Seed(State* s, uint32_t seed)
{
    uint32_t x = seed;
    for (uint32_t& q : s->Q) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        q = x;
    }
    s->Carry = 362436;
    s->I = 7;
}

uint32_t Random::Step(State* s)
{
    s->I = (s->I + 1) & 7;
    const uint64_t t = uint64_t(s->Q[s->I]) * 716514398u + s->Carry;
    s->Carry = uint32_t(t >> 32);
    uint32_t x = uint32_t(t) + s->Carry;
    if (x < s->Carry) {
        ++x;
        ++s->Carry;
    }
    s->Q[s->I] = 0xFFFFFFFEu - x;
    return s->Q[s->I];
}

uint32_t Random::NextInt(State* s) { return Step(s); }

float Random::NextFloat(State* s) { return float(double(Step(s) >> 8) / 16777215.0); }

Random::State& Random::GetGlobalState()
{
    static State global = MakeGlobalState();
    return global;
}

uint32_t Random::NextInt() { return Step(&GetGlobalState()); }

} // namespace Vantorium::Render
