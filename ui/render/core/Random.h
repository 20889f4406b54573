// Random: the middleware's pseudo-random generator, a complementary multiply-with-carry generator
// of lag 8. One process-wide instance, seeded from the kernel timer at start, serves the script's
// Math.random; local instances seeded explicitly give repeatable sequences (image noise).
#pragma once

#include <cstdint>

namespace Vantorium::Render {

class Random {
public:
    struct State {
        uint32_t Q[8];
        uint32_t Carry;
        uint32_t I;
    };

    // carry 362436, index 7, then Seed with the kernel timer's millisecond count.
    static void Init(State* state);
    static void Seed(State* state, uint32_t seed);
    static uint32_t NextInt(State* state);
    // In [0, 1]: the value's top 24 bits over 16777215.
    static float NextFloat(State* state);
    // The process-wide instance.
    static uint32_t NextInt();
    static State& GetGlobalState();

private:
    static uint32_t Step(State* state);
};

// A local generator, as the image engine names it.
class RandomGenerator {
public:
    RandomGenerator() { Random::Init(&S); }
    void Seed(uint32_t seed) { Random::Seed(&S, seed); }
    uint32_t NextInt() { return Random::NextInt(&S); }
    float NextFloat() { return Random::NextFloat(&S); }

private:
    Random::State S;
};

} // namespace Vantorium::Render
