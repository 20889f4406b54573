// Cache descriptions: a description written and read back whole, the file's element forms read
// from hand-written texts, and the texts refused (missing attributes, numbers that do not scan,
// ticks per frame that are not positive, a regular channel without a step).
#include "../../core/QelFileTestSupport.h"

#include "sdk/formats/cache/components/qz/qzCache/qzCacheDescription.h"

#include <string>

namespace {

std::string Narrow(const qzWString& s) { return s.Utf8(); }

class CacheDescriptionTest : public QelScratchFileTest {};

TEST_F(CacheDescriptionTest, AWrittenDescriptionReadsBackWhole)
{
    const std::string path = mScratch / "walk.xml";
    qzCacheDescription out(qzWString(path.c_str(), 1));
    out.setCacheType(qzCacheDescription::kOneFile);
    out.setFormat(qzWString(u"mcx"));
    out.setTimeRange(-250, 5000);
    out.ticksPerFrame = 200;
    out.setVersion(qzWString(u"2.0"));
    out.addExtra(qzWString(u"made by R&D <test>"));
    out.addExtra(qzWString(u""));
    out.addChannel(qzWString(u"pts"), 6, qzWString(u"positions"), 0, 200, -250, 5000);
    out.addChannel(qzWString(u"caf\u00E9"), 5, qzWString(u"weights"), 1, 0, 0, 400);
    ASSERT_TRUE(out.write());
    const std::string text = QelGetFile(path);
    EXPECT_NE(text.find("<Halvoran_Cache_File>"), std::string::npos);
    EXPECT_NE(text.find("R&amp;D &lt;test&gt;"), std::string::npos);
    EXPECT_NE(text.find("<channel1 ChannelName="), std::string::npos);

    qzCacheDescription in(qzWString(path.c_str(), 1));
    ASSERT_TRUE(in.read());
    EXPECT_EQ(in.cacheType(), qzCacheDescription::kOneFile);
    EXPECT_EQ(Narrow(in.format()), "mcx");
    EXPECT_TRUE(in.hasRange());
    EXPECT_EQ(in.rangeStart(), -250);
    EXPECT_EQ(in.rangeEnd(), 5000);
    EXPECT_EQ(in.ticksPerFrame, 200);
    EXPECT_EQ(Narrow(in.version()), "2.0");
    ASSERT_EQ(in.extraCount(), 2);
    qzWString extra;
    ASSERT_TRUE(in.extra(0, extra));
    EXPECT_EQ(Narrow(extra), "made by R&D <test>");
    EXPECT_FALSE(in.extra(2, extra));
    ASSERT_EQ(in.channelCount(), 2);
    qzWString name;
    ASSERT_TRUE(in.channelName(1, name));
    EXPECT_EQ(Narrow(name), "caf\xC3\xA9");
    int type = -1;
    ASSERT_TRUE(in.channelType(0, type));
    EXPECT_EQ(type, 6);
    ASSERT_TRUE(in.channelType(1, type));
    EXPECT_EQ(type, 0); // a float array has no name of its own
    EXPECT_EQ(in.channelSamplingType(1), 1);
    EXPECT_EQ(in.channelSamplingRate(0), 200);
    EXPECT_EQ(in.channelStartTime(0), -250);
    EXPECT_EQ(in.channelEndTime(1), 400);
    EXPECT_EQ(in.channelSamplingType(5), 1);
    EXPECT_EQ(in.channelEndTime(5), -1);
    EXPECT_FALSE(in.channelName(2, name));

    // Types and sampling outside the written sets write nothing.
    qzCacheDescription bad(qzWString((mScratch / "bad.xml").c_str(), 1));
    bad.setCacheType(3);
    EXPECT_FALSE(bad.write());
    bad.setCacheType(qzCacheDescription::kOneFilePerFrame);
    bad.addChannel(qzWString(u"x"), 3, qzWString(u"p"), 2, 0, 0, 0);
    EXPECT_FALSE(bad.write());
    EXPECT_EQ(QelGetFile(mScratch / "bad.xml"), "<missing>");
    // Into a folder that does not exist: the failure is reported.
    qzCacheDescription lost(qzWString((mScratch / "none/x.xml").c_str(), 1));
    EXPECT_FALSE(lost.write());
}

const char* kChannel = R"(<channel0 ChannelName="p" ChannelType="%TYPE%" ChannelInterpretation="positions" SamplingType="%SAMPLING%" SamplingRate="%RATE%" StartTime="0" EndTime="%END%"/>)";

std::string Description(const std::string& root, const std::string& body)
{
    return "<?xml version=\"1.0\"?><" + root + ">" + body + "</" + root + ">";
}

std::string Channel(const char* type, const char* sampling, const char* rate, const char* end, const char* element = "channel0")
{
    std::string c = kChannel;
    auto put = [&c](const std::string& key, const std::string& value) { c.replace(c.find(key), key.size(), value); };
    put("%TYPE%", type);
    put("%SAMPLING%", sampling);
    put("%RATE%", rate);
    put("%END%", end);
    put("channel0", element);
    return "<Channels>" + c + "</Channels>";
}

TEST_F(CacheDescriptionTest, HandWrittenDescriptionsReadOrAreRefused)
{
    const std::string kind = R"(<cacheType Type="OneFilePerFrame"/>)";
    struct Case {
        const char* what;
        std::string text;
        bool ok;
        int type; // of the first channel, -1 when none
        int sampling;
    };
    const Case cases[] = {
        {"other root", Description("Vorel_Cache_File", kind + Channel("DoubleVectorArray", "Regular", "250", "500")), true, 3, 0},
        {"lower-case irregular", Description("Halvoran_Cache_File", kind + Channel("FloatVectorArray", "irregular", "0", "500")), true, 6, 1},
        {"misspelt type", Description("Halvoran_Cache_File", kind + Channel("FloatVektorArray", "Regular", "250", "500")), true, 0, 0},
        {"any element name", Description("Halvoran_Cache_File", Channel("Int32Array", "Regular", "1", "1", "sample")), true, 4, 0},
        {"a single time needs no rate", Description("Halvoran_Cache_File", Channel("DoubleArray", "Regular", "0", "0")), true, 2, 0},
        {"wrong root", Description("Cache_File", kind), false, -1, 0},
        {"unknown organisation", Description("Halvoran_Cache_File", R"(<cacheType Type="Many"/>)"), false, -1, 0},
        {"no type", Description("Halvoran_Cache_File", R"(<cacheType Format="mcx"/>)"), false, -1, 0},
        {"rate that does not scan", Description("Halvoran_Cache_File", Channel("DoubleArray", "Regular", "fast", "500")), false, -1, 0},
        {"regular without a step", Description("Halvoran_Cache_File", Channel("DoubleArray", "Regular", "0", "500")), false, -1, 0},
        {"no channel name", Description("Halvoran_Cache_File", R"(<Channels><c ChannelType="Double"/></Channels>)"), false, -1, 0},
        {"range that does not scan", Description("Halvoran_Cache_File", R"(<time Range="0..5"/>)"), false, -1, 0},
        {"no frame length", Description("Halvoran_Cache_File", R"(<cacheTimePerFrame TimePerFrame="0"/>)"), false, -1, 0},
        {"no version", Description("Halvoran_Cache_File", R"(<cacheVersion/>)"), false, -1, 0},
        {"not XML", "<Halvoran_Cache_File><cacheType", false, -1, 0},
        {"empty", "", false, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = Put("d.xml", c.text);
        qzCacheDescription d(qzWString(path.c_str(), 1));
        ASSERT_EQ(d.read(), c.ok);
        if (!c.ok) continue;
        if (c.type < 0) continue;
        int type = -1;
        ASSERT_TRUE(d.channelType(0, type));
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(d.channelSamplingType(0), c.sampling);
    }
    // Defaults: no Format gives "mcc", no time leaves no range, no frame length keeps 250.
    qzCacheDescription d(qzWString(Put("plain.xml", Description("Halvoran_Cache_File", kind + R"(<time Range="-5-10"/>)")).c_str(), 1));
    ASSERT_TRUE(d.read());
    EXPECT_EQ(Narrow(d.format()), "mcc");
    EXPECT_EQ(d.rangeStart(), -5);
    EXPECT_EQ(d.rangeEnd(), 10);
    EXPECT_EQ(d.ticksPerFrame, 250);
    qzCacheDescription e(qzWString(Put("e.xml", Description("Halvoran_Cache_File", kind)).c_str(), 1));
    ASSERT_TRUE(e.read());
    EXPECT_FALSE(e.hasRange());
    EXPECT_EQ(e.rangeStart(), 0);
    // A folder or a device is no description.
    qzCacheDescription folder(qzWString(mScratch.Path().c_str(), 1));
    EXPECT_FALSE(folder.read());
    qzCacheDescription device(qzWString(u"/dev/zero"));
    EXPECT_FALSE(device.read());
}

} // namespace
