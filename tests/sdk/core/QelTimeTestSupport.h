// Test support for the time tests: tick constants and a fixture that starts every test from
// 30 fps, the frame-count protocol and the initial custom rate, and restores them afterwards.
#pragma once

#include "sdk/core/QelTime.h"
#include "sdk/core/QelTimeMode.h"

#include <gtest/gtest.h>

#include <cstdint>

inline constexpr int64_t kQelTestSecond = 46186158000LL;
inline constexpr int64_t kQelTestTicks30 = 1539538600LL; // one frame at 30 fps

inline QelTimeMode QelTestMode(int mode) { return static_cast<QelTimeMode>(mode); }

class QelTimeFixture : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset()
    {
        QelTime::SetGlobalTimeMode(QelTimeMode::Custom, 12.5);
        QelTime::SetGlobalTimeMode(QelTimeMode::Frames30);
        QelSetGlobalTimeProtocol(QelTimeProtocol::FrameCount);
    }
};
