// Linked into every test program that draws through the GL driver: the driver keeps its compiled
// shaders on disk, in the folder that ORV_GL_TEST_SHADER_CACHE names when it is set (scripts/test
// makes one for a whole test run, so that the run's processes compile each shader once between
// them), else in a folder of this process's own, made before the first device and removed at exit.
// The cases of one process start a device each and compile the same shaders again, and every
// batch of cases is a process of its own; found in the cache, a shader costs a fraction of its
// compile (most of a GL case's CPU time). A cached shader is the driver's code for the same source,
// so what is drawn and checked does not change; no earlier run shares the folder.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

class GLTestShaderCacheFolder {
public:
    GLTestShaderCacheFolder()
    {
        const char* shared = std::getenv("ORV_GL_TEST_SHADER_CACHE");
        if (shared && *shared) {
            setenv("MESA_SHADER_CACHE_DIR", shared, 1);
            setenv("MESA_SHADER_CACHE_DISABLE", "false", 1);
            return;
        }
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
    std::string Folder; // the process's own; a run's shared folder is its maker's to remove
};

const GLTestShaderCacheFolder GLTestShaderCache;

} // namespace
