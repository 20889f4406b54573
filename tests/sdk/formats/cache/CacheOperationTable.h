// The point cache operations every format answers, run as a table: each row's result and the
// status it leaves, for one cache in one state. Shared by the tests of each format.
#pragma once

#include "sdk/core/QelString.h"
#include "sdk/core/QelTime.h"
#include "sdk/formats/cache/QelCache.h"
#include "sdk/object/QelStatus.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace CacheTable {

constexpr const char* kInvalidFormat = "Invalid/unspecified cache format";
constexpr const char* kNotOpened = "Cache file not opened";

// One operation's outcome: its result and the status it leaves.
struct Outcome {
    double result;
    int code;
    std::string message;
};

using Operation = std::function<double(QelCache&, QelStatus*)>;

struct Row {
    const char* name;
    Operation run;
};

// Channel 0 throughout; counts and times come back as values, -1 when the call fails.
inline const Row kOperations[] = {
    {"IsOpen", [](QelCache& c, QelStatus* s) { return double(c.IsOpen(s)); }},
    {"GetChannelCount", [](QelCache& c, QelStatus* s) { return double(c.GetChannelCount(s)); }},
    {"GetChannelIndex", [](QelCache& c, QelStatus* s) { return double(c.GetChannelIndex("any", s)); }},
    {"GetChannelName", [](QelCache& c, QelStatus* s) { QelString n("x"); return double(c.GetChannelName(0, n, s)); }},
    {"GetChannelName(-1)", [](QelCache& c, QelStatus* s) { QelString n; return double(c.GetChannelName(-1, n, s)); }},
    {"GetChannelDataType", [](QelCache& c, QelStatus* s) { int t = 0; return double(c.GetChannelDataType(0, &t, s)); }},
    {"GetChannelInterpretation",
     [](QelCache& c, QelStatus* s) { QelString t; return double(c.GetChannelInterpretation(0, t, s)); }},
    {"GetChannelSamplingType",
     [](QelCache& c, QelStatus* s) { int t = 0; return double(c.GetChannelSamplingType(0, &t, s)); }},
    {"GetChannelSampleCount",
     [](QelCache& c, QelStatus* s) { unsigned n = 0; return c.GetChannelSampleCount(0, &n, s) ? double(n) : -1.0; }},
    {"GetChannelTimeRange",
     [](QelCache& c, QelStatus* s) {
         QelTime start, end;
         return c.GetChannelTimeRange(0, start, end, s) ? double(end.Get()) : -1.0;
     }},
    {"GetFrameRate", [](QelCache& c, QelStatus* s) { return c.GetFrameRate(s); }},
    {"GetTimePerFrame", [](QelCache& c, QelStatus* s) { return double(c.GetTimePerFrame(s).Get()); }},
    {"Read(float)", [](QelCache& c, QelStatus* s) { float f[12] = {}; return double(c.Read(0, QelTime(0), f, 4, s)); }},
    {"BeginWriteAt", [](QelCache& c, QelStatus* s) { return double(c.BeginWriteAt(QelTime(0), s)); }},
    {"Write(float)",
     [](QelCache& c, QelStatus* s) { const float f[12] = {}; return double(c.Write(0, QelTime(0), f, 4, s)); }},
    {"GetPC2SampleCount", [](QelCache& c, QelStatus* s) { return double(c.GetPC2SampleCount(s)); }},
    {"GetPC2ValueCount", [](QelCache& c, QelStatus* s) { return double(c.GetPC2ValueCount(s)); }},
    {"GetPC2StartFrame", [](QelCache& c, QelStatus* s) { return c.GetPC2StartFrame(s); }},
    {"WritePC2Sample(null)", [](QelCache& c, QelStatus* s) { return double(c.WritePC2Sample(0, nullptr, s)); }},
};

inline void ExpectOutcomes(QelCache& cache, const std::vector<Outcome>& expected)
{
    ASSERT_EQ(expected.size(), std::size(kOperations));
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(kOperations[i].name);
        QelStatus status(7);
        EXPECT_DOUBLE_EQ(kOperations[i].run(cache, &status), expected[i].result);
        EXPECT_EQ(status.GetCode(), expected[i].code);
        EXPECT_EQ(std::string(status.GetErrorString()), expected[i].message);
        EXPECT_DOUBLE_EQ(kOperations[i].run(cache, nullptr), expected[i].result); // a null status is fine
    }
}

} // namespace CacheTable
