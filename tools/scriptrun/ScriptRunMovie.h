// The movie mode of scriptrun: a movie file goes through the loader with the script support and
// plays a number of frames, each advance a fixed step of movie time (never the wall clock).
// Script trace output (log id 0x1000) goes to out, everything else the movie logs (script
// errors 0x34000, the player's errors and warnings) to err.
#pragma once

#include <cstdint>
#include <ostream>

namespace Orvanta::ScriptRun {

// What scriptrun bounds a movie by.
struct Limits {
    // The longest one run of the scripts from the host (0: none).
    double TimeLimitSeconds = 15.0;
    // The movie memory budget (0: the default, a quarter of physical memory).
    uint64_t MemoryBudget = 0;
};

// Exit code: 0 played without script errors, 2 played with script errors written, 1 the movie
// could not be loaded or started. Runs the UI kernel for the call when it is not running.
int RunMovie(const char* path, uint32_t frames, double stepSeconds, std::ostream& out, std::ostream& err,
             const Limits& limits = Limits());

} // namespace Orvanta::ScriptRun
