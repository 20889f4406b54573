// ScriptRunner: the headless runner of scriptrun. It takes the ABC blocks of a file (an .abc file
// is one block; a movie gives its DoABC blocks in file order, read through the movie loader), runs
// each block's last script in one VM and then the script of the movie's document class, writes trace output to one stream and warnings and an
// uncaught error ("Error #N") to another, and answers with the process's exit code.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace Vantorium::Wqo {

class ScriptRunner {
public:
    ScriptRunner(std::ostream& out, std::ostream& err) : Out(out), Err(err) {}

    // 0 when every block ran; 1 for an uncaught script error; 2 when the file could not be read
    // or holds no block the VM accepts.
    int RunFile(const std::string& path);
    // The same for bytes already in memory (name: for messages and the blocks' names).
    int RunBytes(const std::string& name, const std::vector<uint8_t>& bytes);

    // Stops a script after that many taken branches (negative: never).
    void SetInstructionBudget(int64_t budget) { Budget = budget; }
    // Ends one run of the scripts after that many seconds with ScriptTimeoutError 1502 (0: never).
    void SetScriptTimeLimit(double seconds) { TimeLimit = seconds; }
    // The memory budget of a movie's load and of the scripts' heap (0: the default, a quarter of
    // physical memory).
    void SetMemoryBudget(uint64_t bytes) { MemoryBudget = bytes; }

    // The DoABC blocks of a movie file's bytes, in file order, and the document class the
    // SymbolClass tags name: false when it is not a movie the loader reads.
    static bool ExtractBlocks(const std::string& name, const std::vector<uint8_t>& bytes,
                              std::vector<std::vector<uint8_t>>& blocks, std::string& documentClass,
                              std::ostream& err, uint64_t memoryBudget = 0);

private:
    // Runs each block's last script, then the script that defines the document class (as the
    // player does when it makes the movie's root).
    int RunBlocks(const std::string& name, const std::vector<std::vector<uint8_t>>& blocks,
                  const std::string& documentClass);

    std::ostream& Out;
    std::ostream& Err;
    int64_t Budget = -1;
    double TimeLimit = 15.0;
    uint64_t MemoryBudget = 0;
};

} // namespace Vantorium::Wqo
