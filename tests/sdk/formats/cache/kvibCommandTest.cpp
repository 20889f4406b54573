// Commands of the stream library: lines an interpreter would have to read are refused with error
// 40 and start nothing; plain commands run and are waited for; the error is kept per thread.
#include "sdk/formats/cache/components/iff/KVIB/kvibCommand.h"

#include "platform/PlatformProcess.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

TEST(KvibCommand, ShellFormsAreRefused)
{
    struct Case {
        const char* command;
        bool refused;
    } cases[] = {{"cat > /tmp/x", true}, {"cat < /etc/passwd", true}, {"ls | cat", true}, {"more file", true},
                 {"MORE", true},         {"dir", true},              {"Dirname /a", true}, {"cat", false},
                 {"true", false},        {"echo $HOME", false}};
    for (const Case& c : cases) EXPECT_EQ(kvibNeedsInterpreter(c.command), c.refused) << c.command;
    for (const Case& c : cases) {
        if (!c.refused) continue;
        kvibSetError(0);
        EXPECT_EQ(kvibRunCommand(c.command, -1, -1), -1) << c.command;
        EXPECT_EQ(kvibGetError(), kKvibErrorSystem) << c.command;
    }
    // A line longer than the limit is refused too.
    kvibSetError(0);
    EXPECT_EQ(kvibRunCommand(("true " + std::string(600, 'a')).c_str(), -1, -1), -1);
    EXPECT_EQ(kvibGetError(), kKvibErrorSystem);
}

TEST(KvibCommand, CommandsRunAndAreWaitedFor)
{
    kvibSetError(0);
    EXPECT_EQ(kvibRunCommandAndWait("true"), 0);
    EXPECT_EQ(kvibGetError(), 0);
    EXPECT_EQ(kvibRunCommandAndWait("no-such-program-here"), -1);
    EXPECT_EQ(kvibGetError(), kKvibErrorSystem);
    // A pipe through cat with the command's input and output on our descriptors.
    int in[2], out[2];
    ASSERT_TRUE(Platform::CreatePipe(in));
    ASSERT_TRUE(Platform::CreatePipe(out));
    const int64_t pid = kvibRunCommand("cat", in[0], out[1]);
    ASSERT_GT(pid, 0);
    Platform::CloseDescriptor(in[0]);
    Platform::CloseDescriptor(out[1]);
    ASSERT_TRUE(Platform::WriteDescriptor(in[1], "abc", 3));
    Platform::CloseDescriptor(in[1]);
    char back[4] = {};
    EXPECT_EQ(Platform::ReadDescriptor(out[0], back, 3), 3);
    EXPECT_STREQ(back, "abc");
    Platform::CloseDescriptor(out[0]);
    EXPECT_TRUE(Platform::WaitProcess(pid));
}

TEST(KvibCommand, TheErrorIsKeptPerThread)
{
    kvibSetError(0);
    int seen = -1;
    std::thread other([&seen] {
        kvibRunCommand("ls | cat", -1, -1);
        seen = kvibGetError();
    });
    other.join();
    EXPECT_EQ(seen, kKvibErrorSystem);
    EXPECT_EQ(kvibGetError(), 0);
}

} // namespace
