#include "KernelTestSupport.h"

#include "ui/kernel/StringHash.h"
#include "ui/kernel/StringUtil.h"

#include <cstring>

using Vantorium::FormatToBuffer;
using Vantorium::HashSet;
using Vantorium::String;
using Vantorium::StringHashFindNoCase;

using KernelStringHash = KernelTest;

namespace {

struct NamedValue {
    String Key;
    int Value = 0;
    bool operator==(const NamedValue& o) const { return Key.GetSize() == o.Key.GetSize() && std::memcmp(Key.ToCStr(), o.Key.ToCStr(), Key.GetSize()) == 0; }
};

struct NoCaseHash {
    uint64_t operator()(const NamedValue& v) const { return String::HashNoCase(v.Key.ToCStr(), v.Key.GetSize(), 5381); }
};

int64_t FindNoCase(const HashSet<NamedValue, NoCaseHash>& set, const char* name)
{
    const String key(name);
    return StringHashFindNoCase(set, key, String::HashNoCase(key.ToCStr(), key.GetSize(), 5381) & set.GetSizeMask());
}

} // namespace

TEST_F(KernelStringHash, FormatToBufferCutsToSizeMinusOne)
{
    struct Case {
        size_t Size;
        int32_t Expected;
        const char* Text;
    } cases[] = {{32, 11, "value 12345"}, {12, 11, "value 12345"}, {11, 10, "value 1234"}, {6, 5, "value"}, {1, 0, ""}};
    for (const Case& c : cases) {
        char buffer[40];
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(FormatToBuffer(buffer, c.Size, "value %d", 12345), c.Expected) << c.Size;
        EXPECT_STREQ(buffer, c.Text) << c.Size;
        EXPECT_EQ(buffer[c.Size], 'x') << "nothing past the buffer";
    }
    EXPECT_EQ(FormatToBuffer(nullptr, 0, "%s", "a"), 0);
}

TEST_F(KernelStringHash, FindWalksTheChainIgnoringAsciiCase)
{
    HashSet<NamedValue, NoCaseHash> set;
    EXPECT_EQ(StringHashFindNoCase(set, String("a"), 0), -1) << "no table";
    // Enough names that several chains form in the 8- or 16-entry table.
    const char* names[] = {"Arial", "Verdana", "Times New Roman", "Courier", "Georgia", "Tahoma", "_sans", "_serif"};
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(set.Add(NamedValue{String(names[i]), i}));
    for (int i = 0; i < 8; ++i) {
        String upper = String(names[i]).ToUpper();
        const int64_t at = FindNoCase(set, upper.ToCStr());
        ASSERT_GE(at, 0) << names[i];
        EXPECT_EQ(set.GetEntries()[at].Value.Value, i);
    }
    EXPECT_EQ(FindNoCase(set, "Helvetica"), -1);
    EXPECT_EQ(FindNoCase(set, "Aria"), -1) << "a prefix is not a match";
    // An index past the table or at an entry of another chain finds nothing.
    EXPECT_EQ(StringHashFindNoCase(set, String("Arial"), set.GetSizeMask() + 1), -1);
}
