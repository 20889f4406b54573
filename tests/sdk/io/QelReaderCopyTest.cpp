// The copy a reader makes of a file object's bytes lies in the shared temporary folder, where another
// local user may replace a name the moment it is made. This program's temporary-file calls pass
// through the two functions below, which can play that user: the name just made is at once
// replaced by a link to a victim file.
#include "QelIOTestSupport.h"

#include "sdk/core/QelFile.h"
#include "sdk/core/QelFileUtils.h"
#include "sdk/core/QelMemory.h"
#include "sdk/core/QelMemoryFile.h"
#include "sdk/io/QelReader.h"
#include "sdk/object/QelStatus.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string gCopyLinkVictim; // empty: the calls only pass through

void ReplaceMadeNameByLink(const char* name)
{
    if (gCopyLinkVictim.empty()) return;
    unlink(name);
    if (symlink(gCopyLinkVictim.c_str(), name) != 0) std::abort();
}

template <typename Function> Function NextDefinition(const char* symbol)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, symbol));
}

} // namespace

extern "C" int mkstemp(char* name)
{
    static const auto real = NextDefinition<int (*)(char*)>("mkstemp");
    const int fd = real(name);
    if (fd >= 0) ReplaceMadeNameByLink(name);
    return fd;
}

extern "C" int mkostemp(char* name, int flags)
{
    static const auto real = NextDefinition<int (*)(char*, int)>("mkostemp");
    const int fd = real(name, flags);
    if (fd >= 0) ReplaceMadeNameByLink(name);
    return fd;
}

namespace {

using ReaderCopyTest = IOTest;

} // namespace

TEST_F(ReaderCopyTest, ALinkPutAtTheCopysNameIsNotWrittenThrough)
{
    const std::string victim = PathIn("victim.txt");
    {
        QelFile out;
        ASSERT_TRUE(out.Open(victim.c_str(), 3, true));
        ASSERT_EQ(out.Write("untouched", 9), 9u);
        ASSERT_TRUE(out.Close());
    }
    const char bytes[] = "scene bytes from a stream";
    void* block = QelMalloc(sizeof bytes);
    std::memcpy(block, bytes, sizeof bytes);
    QelMemoryFile file;
    ASSERT_TRUE(file.Open(block, sizeof bytes));
    std::string copy;
    {
        QelStatus status;
        PlainReader reader(manager, 0, &status);
        gCopyLinkVictim = victim;
        const bool opened = reader.OpenFile(&file);
        gCopyLinkVictim.clear();
        ASSERT_TRUE(opened);
        copy = reader.opened;
        EXPECT_NE(copy.find("kqelreader"), std::string::npos);
        EXPECT_EQ(ReadTestFile(victim), "untouched");
    }
    // The name goes with the reader; the file it led to stays.
    EXPECT_FALSE(QelFileUtils::Exists(copy.c_str()));
    EXPECT_EQ(ReadTestFile(victim), "untouched");
    void* back = nullptr;
    file.GetMemoryBuffer(&back);
    file.Close();
    QelFree(back);
}
