#include "KernelTestSupport.h"

#include "ui/kernel/MsgFormat.h"
#include "ui/kernel/StringBuffer.h"

#include <clocale>
#include <string>

using Vantorium::DoubleFormatter;
using Vantorium::LongFormatter;
using Vantorium::MsgFormat;
using Vantorium::String;

using KernelMsgFormat = KernelTest;

namespace {

void AddAll(MsgFormat&) {}
template <typename T, typename... Rest> void AddAll(MsgFormat& f, T value, Rest... rest)
{
    f.AddArgument(value);
    AddAll(f, rest...);
}

template <typename... Args> std::string Fmt(const char* pattern, Args... args)
{
    String out;
    MsgFormat f(out);
    f.Parse(pattern);
    AddAll(f, args...);
    const size_t size = f.Finish();
    EXPECT_EQ(size, out.GetSize());
    return std::string(out.ToCStr(), out.GetSize());
}

std::string Long(LongFormatter& f)
{
    f.Convert();
    return std::string(f.GetResult().pStr, f.GetResult().Size);
}

} // namespace

TEST_F(KernelMsgFormat, IntegerOptions)
{
    struct Case {
        const char* pattern;
        int32_t value;
        const char* expect;
    };
    const Case cases[] = {
        {"{0:02}:{1:02}:{2:02}", 7, "07:07:07"},
        {"{0:x}", 255, "ff"},
        {"{0:X}", 255, "FF"},
        {"{0:#:x}", 255, "0xff"},
        {"{0:#x}", 255, "255"},
        {"{0:o}", 8, "10"},
        {"{0:base:2}", 5, "101"},
        {"{0:sep:,}", 1234567, "1,234,567"},
        {"{0:-5}", 42, "42   "},
        {"{0:5}", 42, "   42"},
        {"{0:.0}", 0, " "},
        {"{0}", 0, "0"},
        {"{0:base:16:4}", 255, "FF"},
        {"{0:4:base:16}", 255, "  FF"},
        {"{0:X:.6}", 255, "0000FF"},
        {"{0:05}", -42, "-00042"},
        {"{0:+05}", -42, "-0042"},
        {"{0: }", 42, " 42"},
        {"{0}", -2147483647 - 1, "-2147483648"},
        {"{0:base:17}", 5, "0"}, // no digits outside bases 2-16, then the precision
        {"{0:sep:.}", 999, "999"},
    };
    for (const Case& c : cases) EXPECT_EQ(Fmt(c.pattern, c.value, c.value, c.value), c.expect) << c.pattern;
    EXPECT_EQ(Fmt("{0:02}:{1:02}:{2:02}", 7, 5, 30), "07:05:30");
    EXPECT_EQ(Fmt("{0}", uint32_t(4000000000u)), "4000000000");
    EXPECT_EQ(Fmt("{0:x}", int64_t(-1)), "-1");
    EXPECT_EQ(Fmt("{0:base:2}", int64_t(0x7FFFFFFFFFFFFFFF)), std::string(28, '1')); // kept to 28 digits
}

TEST_F(KernelMsgFormat, SwitchesBooleansAndStrings)
{
    EXPECT_EQ(Fmt("{0:sw:1:one:2:two:many}", 2), "two");
    EXPECT_EQ(Fmt("{0:sw:1:one:2:two:many}", 7), "many");
    EXPECT_EQ(Fmt("{0:sw:1:one:2:two:many}", 1.5), "two");
    EXPECT_EQ(Fmt("{0:sw:1:one:1:uno}", 1), "uno"); // the later text wins
    EXPECT_EQ(Fmt("{0:sw:1:one:}", 3), "");
    EXPECT_EQ(Fmt("[{0:sw:yes:no}]", true), "[yes]");
    EXPECT_EQ(Fmt("[{0:sw:yes:no}]", false), "[no]");
    EXPECT_EQ(Fmt("{0} {1}", true, false), "true false");
    EXPECT_EQ(Fmt("instance{0}", 12), "instance12");
    EXPECT_EQ(Fmt("Property '{0}' already exists", "x"), "Property 'x' already exists");
    EXPECT_EQ(Fmt("{1}{0}{1}", String("a"), "b"), "bab");
    EXPECT_EQ(Fmt("{0}", static_cast<const char*>(nullptr)), "");
}

TEST_F(KernelMsgFormat, FloatingPoint)
{
    EXPECT_EQ(Fmt("{0:.2}", 3.14159), "3.14");
    EXPECT_EQ(Fmt("{0}", 3.14159), "3.141590");
    EXPECT_EQ(Fmt("{0:e}", 3.14159), "3.141590e+00");
    EXPECT_EQ(Fmt("{0:e:.2}", 3.14159), "3.14e+00");
    EXPECT_EQ(Fmt("{0:E:.2}", 31415.9), "3.14E+04");
    EXPECT_EQ(Fmt("{0:.2e}", 3.14159), "3.14");
    EXPECT_EQ(Fmt("{0:g}", 0.0001), "0.0001");
    EXPECT_EQ(Fmt("{0:g}", 1e-5), "1e-05");
    EXPECT_EQ(Fmt("{0:G:.3}", 1234567.0), "1.23E+06");
    EXPECT_EQ(Fmt("{0:#:g:.3}", 1.0), "1.00");
    EXPECT_EQ(Fmt("{0:08.2}", -3.5), "-0003.50");
    EXPECT_EQ(Fmt("{0:-8.1}", 2.25), "2.2     ");
    EXPECT_EQ(Fmt("{0:+.1}", 2.0), "+2.0");
    EXPECT_EQ(Fmt("{0:.0}", 2.5), "2");
    EXPECT_EQ(Fmt("{0:#:.0}", 2.0), "2.");
    EXPECT_EQ(Fmt("{0}", 1e300).size(), 301u + 7u);
    // The process locale has no say in the decimal point.
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    EXPECT_EQ(Fmt("{0:.1}", 0.5), "0.5");
    std::setlocale(LC_NUMERIC, saved.c_str());
    DoubleFormatter alone(2.0);
    alone.SetKind(DoubleFormatter::Kind_Exponent);
    alone.SetPrecision(1);
    alone.Convert();
    EXPECT_EQ(std::string(alone.GetResult().pStr, alone.GetResult().Size), "2.0E+00");
}

TEST_F(KernelMsgFormat, MalformedPatternsRenderWhatTheyCan)
{
    EXPECT_EQ(Fmt("%{0}", 5), "{0}");
    EXPECT_EQ(Fmt("100%%", 5), "100%");
    EXPECT_EQ(Fmt("end%", 5), "end%");
    EXPECT_EQ(Fmt("a{}b", 5), "ab");
    EXPECT_EQ(Fmt("ab{0", 5), "ab");
    EXPECT_EQ(Fmt("{ 0 }x", 5), "5x");
    EXPECT_EQ(Fmt("{7}{0}", 5), "5");      // an argument never supplied renders nothing
    EXPECT_EQ(Fmt("{256}", 5), "5");       // the number is kept in 8 bits
    EXPECT_EQ(Fmt("<{255}>", 5), "<>");    // like a named slot
    EXPECT_EQ(Fmt("<{name}>", 5), "<>");   // named slots render nothing without a locale provider
    EXPECT_EQ(Fmt("{0:nonsense:x}", 255), "ff");
    EXPECT_EQ(Fmt("{0:}", 5), "5");
    EXPECT_EQ(Fmt(nullptr, 5), "");
    EXPECT_EQ(Fmt("", 5), "");
    // Literal text longer than one slot can hold stays whole.
    const std::string longText(700, 'L');
    EXPECT_EQ(Fmt((longText + "{0}").c_str(), 1), longText + "1");
}

TEST_F(KernelMsgFormat, SinksAndSlotStorage)
{
    char small[8];
    MsgFormat f(small, sizeof small);
    f.Parse("{0}{0}{0}");
    f.AddArgument(12345);
    EXPECT_EQ(f.Finish(), 15u);
    EXPECT_STREQ(small, "1234512");

    Vantorium::StringBuffer buffer;
    buffer.AppendString("x=");
    {
        MsgFormat g(buffer);
        g.Parse("{0}, y={1}");
        g.AddArgument(1);
        g.AddArgument(2.5);
        g.Finish();
    }
    EXPECT_STREQ(buffer.ToCStr(), "x=1, y=2.500000");

    // Slots from the 17th on go to storage that grows through 4, 8, 12, 16, 24 entries.
    String out;
    MsgFormat many(out);
    std::string pattern;
    for (int i = 0; i < 40; ++i) pattern += "{0}";
    many.Parse(pattern.c_str());
    EXPECT_EQ(many.GetSlotCount(), 40u);
    EXPECT_EQ(many.GetExtraSlotCapacity(), 24u);
    many.AddArgument(int32_t(7)); // 40 formatters: most of them outside the inline area
    many.Finish();
    EXPECT_EQ(std::string(out.ToCStr()), std::string(40, '7'));
}

TEST_F(KernelMsgFormat, StandAloneNumberFormatters)
{
    LongFormatter hex(int32_t(48879));
    hex.SetBase(16);
    hex.SetFlag(LongFormatter::Flag_Uppercase, false);
    EXPECT_EQ(Long(hex), "beef");
    LongFormatter wide(int32_t(3));
    wide.SetPrecision(31); // more digits than the buffer holds act as 28
    EXPECT_EQ(Long(wide), std::string(27, '0') + "3");
    LongFormatter negative(int64_t(-5));
    negative.SetWidth(4);
    EXPECT_EQ(Long(negative), "  -5");
    String copied;
    copied.AssignString(negative, negative.GetSize());
    EXPECT_STREQ(copied.ToCStr(), "  -5");
}

namespace {

// Needs the text before it and shows it in brackets.
class EchoPrevious : public Vantorium::Formatter {
public:
    explicit EchoPrevious(MsgFormat* f) : Formatter(f) {}
    unsigned GetRequirements() const override { return Req_PrevStr; }
    void SetPrevStr(const Vantorium::StringDataPtr& text) override { Text = "[" + std::string(text.pStr, text.Size) + "]"; }
    void Convert() override { Converted = true; }
    Vantorium::StringDataPtr GetResult() const override { return {Text.data(), Text.size()}; }
    size_t GetSize() const override { return Text.size(); }
    std::string Text;
};

} // namespace

TEST_F(KernelMsgFormat, FormattersMaySeeTheTextBeforeThem)
{
    String out;
    MsgFormat f(out);
    f.Parse("{0}   {1}");
    f.AddArgument("apples");
    EchoPrevious echo(&f);
    ASSERT_TRUE(f.NextFormatter());
    f.ReplaceFormatter(&echo, false);
    f.Finish();
    EXPECT_STREQ(out.ToCStr(), "apples   [apples]"); // white space between is skipped
}
