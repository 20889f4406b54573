#include "platform/ui/PlatformShell.h"

#include "platform/PlatformFileSystem.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct UrlCase {
    const char* url;
    bool openable;
};

constexpr UrlCase kUrlCases[] = {
    {"http://example.com/", true},
    {"https://example.com/a?b=c&d=e#f", true},
    {"HTTPS://EXAMPLE.COM", true},
    {"mailto:someone@example.com", true},
    {"file:///home/user/read%20me.html", true},
    {"https://example.com/a b'c\"d$(e);f|g", true}, // odd but harmless: it stays one argument
    {"https://example.com/\xC3\xA9t\xC3\xA9", true},
    {"", false},
    {"example.com", false},
    {"http:", false},
    {"ftp://example.com/", false},
    {"javascript:alert(1)", false},
    {"httpx://example.com", false},
    {"-http://example.com", false},
    {"--help", false},
    {" https://example.com", false},
    {"/usr/bin/xterm", false},
    {"https://example.com/\nsecond", false},
    {"https://example.com/\rsecond", false},
    {"https://example.com/\tx", false},
    {"https://example.com/\x1B[2J", false},
    {"https://example.com/\x7F", false},
};

TEST(PlatformShell, AcceptsOnlyWebMailAndFileAddressesWithoutControlCharacters)
{
    for (const UrlCase& c : kUrlCases) {
        EXPECT_EQ(Platform::IsOpenableUrl(c.url), c.openable) << '"' << c.url << '"';
    }
    EXPECT_FALSE(Platform::IsOpenableUrl(nullptr));
}

// A stand-in opener that reports its argument count and arguments into a FIFO.
class PlatformShellOpenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Platform::CreateTemporaryFolder(nullptr, "platformshell.", mFolder));
        mFifo = mFolder + "/report";
        mScript = mFolder + "/opener";
        ASSERT_EQ(mkfifo(mFifo.c_str(), 0600), 0);
        std::FILE* f = std::fopen(mScript.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fprintf(f,
                     "#!/bin/sh\n"
                     "{ echo \"$#\"; for a in \"$@\"; do printf '[%%s]\\n' \"$a\"; done; } > '%s'\n",
                     mFifo.c_str());
        std::fclose(f);
        ASSERT_EQ(chmod(mScript.c_str(), 0700), 0);
        // Opened before the opener runs, so neither side blocks on open.
        mReader = open(mFifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(mReader, 0);
    }
    void TearDown() override
    {
        if (mReader >= 0) close(mReader);
        if (!mFolder.empty()) {
            EXPECT_TRUE(Platform::RemoveFolderTree(mFolder.c_str()));
        }
    }

    // Everything the opener wrote, up to its closing the FIFO.
    std::string Report()
    {
        std::string text;
        for (;;) {
            pollfd p{mReader, POLLIN, 0};
            const int ready = poll(&p, 1, 20000); // a guard against a hang, never reached
            if (ready < 0 && errno == EINTR) continue;
            if (ready <= 0) return text + "<no end>";
            char block[256];
            const ssize_t n = read(mReader, block, sizeof block);
            if (n > 0) {
                text.append(block, size_t(n));
            } else if (n == 0) {
                return text;
            } else if (errno != EAGAIN && errno != EINTR) {
                return text + "<read error>";
            }
        }
    }

    std::string mFolder;
    std::string mFifo;
    std::string mScript;
    int mReader = -1;
};

TEST_F(PlatformShellOpenTest, RunsTheOpenerWithTheAddressAsItsOneArgument)
{
    // Were a shell to see it, the address would create a file.
    const std::string url = "https://example.com/a b'c\"d$(touch " + mFolder + "/x);f|g&h*`touch " +
                            mFolder + "/y`";
    ASSERT_TRUE(Platform::OpenUrlWith(mScript.c_str(), url.c_str()));
    EXPECT_EQ(Report(), "1\n[" + url + "]\n");
    // The go-between child has been reaped and the opener is not ours: nothing left to wait for.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
    EXPECT_FALSE(Platform::PathExists((mFolder + "/x").c_str()));
    EXPECT_FALSE(Platform::PathExists((mFolder + "/y").c_str()));
}

TEST_F(PlatformShellOpenTest, RefusedAddressesNeverStartTheOpener)
{
    EXPECT_FALSE(Platform::OpenUrlWith(mScript.c_str(), "ftp://example.com/"));
    EXPECT_FALSE(Platform::OpenUrlWith(mScript.c_str(), "--help"));
    EXPECT_FALSE(Platform::OpenUrlWith(mScript.c_str(), "https://x/\nrm"));
    EXPECT_FALSE(Platform::OpenUrlWith(mScript.c_str(), nullptr));
    // The next accepted address is the first thing the opener reports.
    ASSERT_TRUE(Platform::OpenUrlWith(mScript.c_str(), "mailto:a@example.com"));
    EXPECT_EQ(Report(), "1\n[mailto:a@example.com]\n");
}

TEST_F(PlatformShellOpenTest, AnOpenerThatCannotStartIsReportedAsFailure)
{
    EXPECT_FALSE(Platform::OpenUrlWith((mFolder + "/missing").c_str(), "https://example.com/"));
    ASSERT_EQ(chmod(mScript.c_str(), 0600), 0);
    EXPECT_FALSE(Platform::OpenUrlWith(mScript.c_str(), "https://example.com/"));
    EXPECT_FALSE(Platform::OpenUrlWith("", "https://example.com/"));
    EXPECT_FALSE(Platform::OpenUrlWith(nullptr, "https://example.com/"));
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
}

} // namespace
