// scriptrun FILE: runs the scripts of an .abc or .swf file without window or renderer; trace
// output goes to stdout, an uncaught error ("Error #N") to stderr, and either kind of failure
// ends with a non-zero exit code.
// scriptrun --movie FRAMES STEP FILE.swf: plays the movie through the player for FRAMES advances
// of STEP seconds of movie time each; trace to stdout, script errors to stderr.
#include "tools/scriptrun/ScriptRunMovie.h"
#include "tools/scriptrun/ScriptRunner.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <iostream>

namespace {

int Usage()
{
    std::cerr << "usage: scriptrun FILE.abc|FILE.swf\n"
                 "       scriptrun --movie FRAMES STEP_SECONDS FILE.swf\n";
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::strcmp(argv[1], "--movie") == 0) {
        uint32_t frames = 0;
        double step = 0;
        const char* f = argv[2];
        const char* s = argv[3];
        if (std::from_chars(f, f + std::strlen(f), frames).ec != std::errc() ||
            std::from_chars(s, s + std::strlen(s), step).ec != std::errc() || !(step > 0) || step > 3600)
            return Usage();
        return Orvanta::ScriptRun::RunMovie(argv[4], frames, step, std::cout, std::cerr);
    }
    if (argc != 2) return Usage();
    Vantorium::Wqo::ScriptRunner runner(std::cout, std::cerr);
    return runner.RunFile(argv[1]);
}
