// What the UI shapes benchmarks share: the kernel they run on (started once per program) and the
// 10,000-edge star polygon, whose spikes lie a quarter unit apart at the inner radius.
#pragma once

#include "ui/kernel/SysAllocMalloc.h"
#include "ui/kernel/System.h"
#include "ui/render/shapes/TessBase.h"

#include <cmath>
#include <numbers>
#include <vector>

inline void EnsureUiKernel()
{
    struct Kernel {
        Kernel() { Vantorium::System::Init(Vantorium::SysAllocMalloc::GetSystemSingleton()); }
    };
    static Kernel kernel;
}

constexpr int kBenchPathEdges = 10000;

inline std::vector<Vantorium::Render::TessPoint> BenchStarPath()
{
    std::vector<Vantorium::Render::TessPoint> pts;
    for (int i = 0; i < kBenchPathEdges; ++i) {
        const double a = 2 * std::numbers::pi * i / kBenchPathEdges;
        const double r = i % 2 ? 400 : 1000;
        pts.push_back({float(r * std::cos(a)), float(r * std::sin(a))});
    }
    return pts;
}
