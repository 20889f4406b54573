#include "KernelTestSupport.h"

#include "ui/kernel/Log.h"
#include "ui/kernel/ProfileFrame.h"

#include <cstdio>
#include <string>
#include <vector>

using Vantorium::GlobalHeap;
using Vantorium::Log;
using Vantorium::LogMessageId;
using Vantorium::MemoryHeap;

using KernelLog = KernelTest;

namespace {

class RecordingLog : public Log {
public:
    void LogMessageVarg(const LogMessageId& id, const char* format, va_list args) override
    {
        char text[256];
        std::vsnprintf(text, sizeof text, format, args);
        Messages.emplace_back(int32_t(id), text);
    }
    std::vector<std::pair<int32_t, std::string>> Messages;
};

} // namespace

TEST_F(KernelLog, MessagesReachTheLogTheyAreSentTo)
{
    Log* recorder = new RecordingLog();
    auto* messages = &static_cast<RecordingLog*>(recorder)->Messages;
    Vantorium::LogGlobalMessage(LogMessageId::Log_Error, "dropped %d", 1); // no global log yet
    Log::SetGlobalLog(recorder);
    EXPECT_EQ(Log::GetGlobalLog(), recorder);
    Vantorium::LogGlobalMessage(LogMessageId::Log_Error, "global %d", 2);
    recorder->LogWarning("shape %s", "x");
    recorder->LogMessageById(0x23000, "glyph");
    recorder->LogError("fail");
    Vantorium::Wqo::LogBase quiet;
    quiet.LogError("nowhere"); // no log: nothing happens
    Vantorium::Wqo::LogBase loud(recorder);
    loud.LogError("loader failed to open '%s'", "a.swf");
    ASSERT_EQ(messages->size(), 5u);
    EXPECT_EQ((*messages)[0], std::make_pair(0x31000, std::string("global 2")));
    EXPECT_EQ((*messages)[1], std::make_pair(0x21000, std::string("shape x")));
    EXPECT_EQ((*messages)[2].first, 0x23000);
    EXPECT_EQ((*messages)[3].first, 0x31000);
    EXPECT_EQ((*messages)[4].second, "loader failed to open 'a.swf'");
    EXPECT_TRUE(LogMessageId(0x23000).IsWarning());
    EXPECT_TRUE(LogMessageId(0x34000).IsError());
    // Destroying the global log leaves none.
    recorder->Release();
    EXPECT_EQ(Log::GetGlobalLog(), nullptr);
    EXPECT_EQ(Log::GetDefaultLog(), Log::GetDefaultLog());
    Log::GetDefaultLog()->LogWarning("discarded");
}

TEST_F(KernelLog, ProfileFrameBuildsItsRecordsInItsOwnHeap)
{
    MemoryHeap* heap = GlobalHeap->CreateHeap("Profiler", MemoryHeap::HeapDesc{});
    auto* frame = new (heap) Vantorium::Wqo::YQR::ProfileFrame();
    ASSERT_NE(frame, nullptr);
    for (auto& report : frame->MemoryReports) {
        ASSERT_TRUE(report);
        EXPECT_EQ(GlobalHeap->GetOwnerHeap(report.Get()), heap);
        EXPECT_TRUE(report->Name.IsEmpty());
    }
    ASSERT_TRUE(frame->FunctionStats);
    ASSERT_TRUE(frame->FunctionTreeStats);
    EXPECT_EQ(GlobalHeap->GetOwnerHeap(frame->FunctionTreeStats.Get()), heap);
    // Filled as the player would: children, names, function entries and object lists.
    frame->MemoryReports[0]->Name = "Movie";
    frame->MemoryReports[0]->Children.PushBack(Vantorium::Ptr<Vantorium::MemItem>::Adopt(new (heap) Vantorium::MemItem()));
    frame->FunctionTreeStats->Children.PushBack(
        Vantorium::Ptr<Vantorium::Wqo::YQR::MovieFunctionTreeStats>::Adopt(new (heap) Vantorium::Wqo::YQR::MovieFunctionTreeStats()));
    frame->FunctionStats->Functions.Set({42, Vantorium::Ptr<Vantorium::RefCountImpl>::Adopt(new (heap) Vantorium::MemItem())});
    frame->FunctionStats->Timings.PushBack({42, 3, 100, 40});
    frame->ObjectList.PushBack(Vantorium::Ptr<Vantorium::RefCountImpl>::Adopt(new (heap) Vantorium::MemItem()));
    frame->PlainA.PushBack(7);
    EXPECT_EQ(GlobalHeap->GetOwnerHeap(frame->MemoryReports[0]->Name.GetDataDesc()), heap);
    frame->Release();
    EXPECT_EQ(heap->GetUsedSize(), 0u);
    heap->Release();
}
