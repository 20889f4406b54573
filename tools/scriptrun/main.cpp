// scriptrun [LIMITS] FILE: runs the scripts of an .abc or .swf file without window or renderer;
// trace output goes to stdout, an uncaught error ("Error #N") to stderr, and either kind of
// failure ends with a non-zero exit code.
// scriptrun [LIMITS] --movie FRAMES STEP FILE.swf: plays the movie through the player for FRAMES
// advances of STEP seconds of movie time each; trace to stdout, script errors to stderr.
// LIMITS: --time-limit SECONDS bounds one run of the scripts from the host (default 15, 0 none);
// --memory-budget BYTES bounds what the movie's load and script heap may take (default 0: a
// quarter of physical memory).
#include "tools/scriptrun/ScriptRunMovie.h"
#include "tools/scriptrun/ScriptRunner.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <iostream>

namespace {

int Usage()
{
    std::cerr << "usage: scriptrun [--time-limit SECONDS] [--memory-budget BYTES] FILE.abc|FILE.swf\n"
                 "       scriptrun [--time-limit SECONDS] [--memory-budget BYTES] --movie FRAMES STEP_SECONDS FILE.swf\n";
    return 2;
}

template <typename T> bool Parse(const char* text, T& out)
{
    return std::from_chars(text, text + std::strlen(text), out).ec == std::errc();
}

} // namespace

int main(int argc, char** argv)
{
    Orvanta::ScriptRun::Limits limits;
    int at = 1;
    while (at + 1 < argc) {
        if (std::strcmp(argv[at], "--time-limit") == 0) {
            if (!Parse(argv[at + 1], limits.TimeLimitSeconds) || limits.TimeLimitSeconds < 0) return Usage();
        } else if (std::strcmp(argv[at], "--memory-budget") == 0) {
            if (!Parse(argv[at + 1], limits.MemoryBudget)) return Usage();
        } else {
            break;
        }
        at += 2;
    }
    const int left = argc - at;
    if (left == 4 && std::strcmp(argv[at], "--movie") == 0) {
        uint32_t frames = 0;
        double step = 0;
        if (!Parse(argv[at + 1], frames) || !Parse(argv[at + 2], step) || !(step > 0) || step > 3600) return Usage();
        return Orvanta::ScriptRun::RunMovie(argv[at + 3], frames, step, std::cout, std::cerr, limits);
    }
    if (left != 1) return Usage();
    Vantorium::Wqo::ScriptRunner runner(std::cout, std::cerr);
    runner.SetScriptTimeLimit(limits.TimeLimitSeconds);
    runner.SetMemoryBudget(limits.MemoryBudget);
    return runner.RunFile(argv[at]);
}
