// scriptrun FILE: runs the scripts of an .abc or .swf file without window or renderer; trace
// output goes to stdout, an uncaught error ("Error #N") to stderr, and either kind of failure
// ends with a non-zero exit code.
#include "tools/scriptrun/ScriptRunner.h"

#include <iostream>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: scriptrun FILE.abc|FILE.swf\n";
        return 2;
    }
    Vantorium::Wqo::ScriptRunner runner(std::cout, std::cerr);
    return runner.RunFile(argv[1]);
}
