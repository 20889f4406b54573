// Cache paths: normalising (separators, doubled and trailing separators, parent references), the
// parts of drive, network and plain paths, joining, absolute forms, the narrow copies, and the
// working and new directories. Paths are written with "/" and read with "\" too.
#include "../../core/QelFileTestSupport.h"

#include "sdk/formats/cache/components/qz/qzCache/qzPath.h"

#include <string>

namespace {

std::string N(const qzWString& s) { return s.Utf8(); }

TEST(qzPath, NormalisedTexts)
{
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"C:\\data\\\\cache\\", "C:/data/cache"},
        {"C:/data//cache/", "C:/data/cache"},
        {"\\\\server\\share\\dir\\file.txt", "//server/share/dir/file.txt"},
        {"a/b/../c", "a/c"},
        {"../x", "../x"},
        {"a/..", "a/.."},
        {"x/../../y", "../y"},
        {"./../y", "../y"},
        {"C:/", "C:/"},
        {"//server/", "//server/"},
        {"/", "/"},
        {"/data/cache///", "/data/cache"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(N(qzPath(c.in, u'/').text()), c.out) << c.in;
    // With the backslash as separator the same rules hold in its form.
    EXPECT_EQ(N(qzPath("C:/data//cache/", u'\\').text()), "C:\\data\\cache");
    EXPECT_EQ(N(qzPath::normalize(qzWString(u"a\\b\\..\\c"), u'\\')), "a\\c");
}

TEST(qzPath, PartsOfDrivesNetworkAndPlainPaths)
{
    struct Case {
        const char* path;
        const char *drive, *directory, *leaf, *base, *extension;
    };
    const Case cases[] = {
        {"C:/dir/pCube1ShapeFrame10.mc", "C:", "C:/dir", "pCube1ShapeFrame10.mc", "pCube1ShapeFrame10", "mc"},
        {"\\\\server\\share\\dir\\file.txt", "//server/share", "//server/share/dir", "file.txt", "file", "txt"},
        {"//server/share", "//server/share", "//server/share", "", "", ""},
        {"/data/.hidden", "", "/data", ".hidden", "", "hidden"},
        {"/data/name.", "", "/data", "name.", "name", ""},
        {"/walk.xml", "", "/", "walk.xml", "walk", "xml"},
        {"walk", "", "", "walk", "walk", ""},
        {"/", "", "/", "", "", ""},
        {"caches/a.b.mcx", "", "caches", "a.b.mcx", "a.b", "mcx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const qzPath p(c.path, u'/');
        EXPECT_EQ(N(p.pathDrive()), c.drive);
        EXPECT_EQ(N(p.pathDirectory()), c.directory);
        EXPECT_EQ(N(p.pathLeaf()), c.leaf);
        EXPECT_EQ(N(p.pathBase()), c.base);
        EXPECT_EQ(N(p.pathExtension()), c.extension);
        std::vector<qzWString> parts;
        p.pathParts(parts);
        ASSERT_EQ(parts.size(), 5u);
        EXPECT_EQ(N(parts[2]), c.leaf);
    }
    // Parts follow a new text.
    qzPath p("/a/b.c", u'/');
    EXPECT_EQ(N(p.pathBase()), "b");
    p.assign(qzWString(u"/x/y.z"));
    EXPECT_EQ(N(p.pathBase()), "y");
    const qzPath copy(p);
    EXPECT_EQ(N(copy.pathExtension()), "z");
}

TEST(qzPath, JoinsAndAbsoluteForms)
{
    EXPECT_EQ(N(qzPath::joinPaths(qzWString(u"C:"), qzWString(u"x"))), "C:x");
    EXPECT_EQ(N(qzPath::joinPaths(qzWString(u"dir"), qzWString())), "dir");
    EXPECT_EQ(N(qzPath::joinPaths(qzWString(u"dir"), qzWString(u"f.txt"))), "dir/f.txt");
    EXPECT_EQ(N(qzPath::joinPaths(qzWString(), qzWString(u"f"))), "f");
    EXPECT_EQ(N(qzPath::joinPaths(qzWString(u"/a/"), qzWString(u"/b"), qzWString(u"..\\c"), qzWString(u"d"))), "/a/c/d");
    EXPECT_EQ(N(qzPath(qzWString(u"/cache"), qzWString(u"walk.xml")).text()), "/cache/walk.xml");
    struct Case {
        const char* path;
        bool absolute;
    };
    const Case cases[] = {{"/data", true}, {"C:/x", true}, {"C:\\x", true}, {"//s/x", true},
                          {"rel/x", false}, {"C:x", false}, {"", false}};
    for (const Case& c : cases) EXPECT_EQ(qzPath(c.path, u'/').isAbsolute(), c.absolute) << c.path;
}

TEST(qzPath, NarrowCopiesAreCutToTheirBuffer)
{
    char buffer[64];
    ASSERT_TRUE(qzPath::copyPathBase("/d/caf\xC3\xA9.mc", buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "caf\xC3\xA9");
    char small[5];
    ASSERT_TRUE(qzPath::copyPathLeaf("/d/caf\xC3\xA9.mc", small, sizeof small));
    EXPECT_STREQ(small, "caf"); // never half a character
    EXPECT_FALSE(qzPath::copyPathDrive("C:/x", nullptr, 4));
    ASSERT_TRUE(qzPath::copyPathDrive("C:/x", buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "C:");
    ASSERT_TRUE(qzPath::copyPathDirectory("a\\b\\c.d", buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "a/b");
    ASSERT_TRUE(qzPath::copyPathExtension("a/b/c.d", buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "d");
    ASSERT_TRUE(qzPath::joinPathText("/a", "b", buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "/a/b");
}

TEST(qzPath, WorkingAndNewDirectories)
{
    QelScratchFolder scratch;
    const qzPath made((scratch / "made").c_str(), u'/');
    EXPECT_TRUE(made.makeDirectory());
    EXPECT_TRUE(Platform::IsFolder((scratch / "made").c_str()));
    EXPECT_TRUE(qzPath::makeDirectoryPath((scratch / "other").c_str()));
    EXPECT_FALSE(qzPath::makeDirectoryPath((scratch / "no/such").c_str()));
    std::string previous;
    ASSERT_TRUE(Platform::GetCurrentFolder(previous));
    ASSERT_TRUE(made.makeCurrent());
    qzPath here;
    here.setToCurrentDirectory();
    std::string real;
    ASSERT_TRUE(Platform::GetRealPath((scratch / "made").c_str(), real));
    EXPECT_EQ(N(here.text()), real);
    EXPECT_TRUE(Platform::SetCurrentFolder(previous.c_str()));
    EXPECT_FALSE(qzPath((scratch / "missing").c_str(), u'/').makeCurrent());
}

} // namespace
