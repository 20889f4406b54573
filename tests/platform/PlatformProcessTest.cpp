// Child processes: command lines split at blanks with nothing interpreted, a pipe through cat,
// exit codes, and programs that cannot start.
#include "platform/PlatformProcess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Platform::SplitCommandLine;

TEST(PlatformProcess, CommandLinesSplitAtBlanksOnly)
{
    struct Case {
        const char* line;
        std::vector<std::string> words;
    } cases[] = {{"cat", {"cat"}},
                 {"  echo\ta  b ", {"echo", "a", "b"}},
                 {"echo \"a b\" $HOME", {"echo", "\"a", "b\"", "$HOME"}},
                 {"", {}},
                 {" \t ", {}}};
    for (const Case& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.words) << c.line;
    EXPECT_TRUE(SplitCommandLine(nullptr).empty());
}

TEST(PlatformProcess, BytesGoThroughCatAndBack)
{
    int in[2], out[2];
    ASSERT_TRUE(Platform::CreatePipe(in));
    ASSERT_TRUE(Platform::CreatePipe(out));
    const int64_t pid = Platform::StartProcess("cat", in[0], out[1]);
    ASSERT_GT(pid, 0);
    // The child has its copies; ours go, so cat sees the end of its input when we close ours.
    Platform::CloseDescriptor(in[0]);
    Platform::CloseDescriptor(out[1]);
    const std::string text = "through the pipe\n";
    ASSERT_TRUE(Platform::WriteDescriptor(in[1], text.data(), text.size()));
    Platform::CloseDescriptor(in[1]);
    std::string back;
    char buffer[8];
    for (int64_t n; (n = Platform::ReadDescriptor(out[0], buffer, sizeof buffer)) > 0;) back.append(buffer, size_t(n));
    Platform::CloseDescriptor(out[0]);
    EXPECT_EQ(back, text);
    int code = -1;
    ASSERT_TRUE(Platform::WaitProcess(pid, &code));
    EXPECT_EQ(code, 0);
}

TEST(PlatformProcess, ExitCodesAndProgramsThatDoNotStart)
{
    struct Case {
        const char* line;
        bool starts;
        int code;
    } cases[] = {{"true", true, 0}, {"false", true, 1}, {"no-such-program-here", false, 0}, {"", false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const int64_t pid = Platform::StartProcess(c.line, -1, -1);
        EXPECT_EQ(pid > 0, c.starts);
        if (pid <= 0) continue;
        int code = -1;
        ASSERT_TRUE(Platform::WaitProcess(pid, &code));
        EXPECT_EQ(code, c.code);
        EXPECT_FALSE(Platform::WaitProcess(pid)); // already reaped
    }
}

} // namespace

TEST(PlatformProcess, EnvironmentVariables)
{
    const char* name = "ORV_PLATFORM_TEST_VARIABLE";
    std::string value;
    ASSERT_TRUE(Platform::SetEnvironment(name, "one"));
    ASSERT_TRUE(Platform::GetEnvironment(name, value));
    EXPECT_EQ(value, "one");
    ASSERT_TRUE(Platform::SetEnvironment(name, ""));
    ASSERT_TRUE(Platform::GetEnvironment(name, value));
    EXPECT_EQ(value, "") << "set but empty";
    EXPECT_TRUE(Platform::UnsetEnvironment(name));
    EXPECT_FALSE(Platform::GetEnvironment(name, value));
    EXPECT_TRUE(Platform::UnsetEnvironment(name)) << "unsetting a missing variable succeeds";
    EXPECT_FALSE(Platform::SetEnvironment(nullptr, "x"));
    EXPECT_FALSE(Platform::UnsetEnvironment(nullptr));
}
