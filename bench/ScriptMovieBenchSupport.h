// What the script movie benchmarks share: the kernel started once, and a file opener that serves
// one movie from memory under any name.
#pragma once

#include "tests/ui/player/SwfWriter.h"

#include "ui/kernel/MemoryFile.h"
#include "ui/kernel/SysAllocMalloc.h"
#include "ui/kernel/System.h"
#include "ui/player/FileOpener.h"

namespace ScriptMovieBench {

inline void Kernel()
{
    static const bool started = [] {
        Vantorium::System::Init(Vantorium::SysAllocMalloc::GetSystemSingleton());
        return true;
    }();
    (void)started;
}

class BenchOpener : public Vantorium::Wqo::FileOpener {
public:
    SwfTest::Bytes File;
    Vantorium::File* OpenFile(const char* url, int32_t, int32_t) override
    {
        return new Vantorium::MemoryFile(Vantorium::String(url), File.data(), int32_t(File.size()));
    }
    int64_t GetFileModifyTime(const char*) override { return 0; }
};

} // namespace ScriptMovieBench
