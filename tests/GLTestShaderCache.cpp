// Linked into every test program that draws through the GL driver: the driver keeps its compiled
// shaders on disk in a folder of this process's own, made before the first device and removed at
// exit. The cases of one process start a device each and compile the same shaders again; found in
// the cache, a shader costs a fraction of its compile (a third of a GL case's CPU time). The first
// compile of each source still runs in full, and a cached shader is the driver's code for the same
// source, so what is drawn and checked does not change; no other process or earlier run shares
// the folder.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

class GLTestShaderCacheFolder {
public:
    GLTestShaderCacheFolder()
    {
        std::error_code error;
        std::string pattern = (std::filesystem::temp_directory_path(error) / "orv-test-shaders-XXXXXX").string();
        if (error || !mkdtemp(pattern.data())) return; // without a folder the driver compiles every time
        Folder = pattern;
        setenv("MESA_SHADER_CACHE_DIR", Folder.c_str(), 1);
        setenv("MESA_SHADER_CACHE_DISABLE", "false", 1);
    }
    ~GLTestShaderCacheFolder()
    {
        if (Folder.empty()) return;
        std::error_code error;
        std::filesystem::remove_all(Folder, error);
    }

private:
    std::string Folder;
};

const GLTestShaderCacheFolder GLTestShaderCache;

} // namespace
