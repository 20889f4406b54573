// Date as scripts reach it through the VM: construction from every argument form, the members
// through the native call path (argument counts, setters, accessors), the text forms and the
// now-date's zone rules, under a fixed clock and fixed zones instead of the machine's.
#include "../../ScriptTestSupport.h"

#include "ui/script/Multiname.h"
#include "ui/script/ScriptClass.h"
#include "ui/script/ScriptClassTraits.h"
#include "ui/script/classes/Namespace.h"
#include "ui/script/classes/toplevel/Date.h"
#include "ui/script/classes/toplevel/DateClock.h"
#include "ui/script/classes/toplevel/DateMath.h"

#include "platform/PlatformProcess.h"

#include <cmath>
#include <string>
#include <vector>

using namespace Vantorium::Wqo;

namespace {

constexpr double HourMs = 3600000;

class FixedClock : public DateClock {
public:
    int64_t NowMilliseconds() override { return Now; }
    bool GetZone(Platform::TimeZoneInfo& out) override
    {
        ++ZoneQueries;
        out = Zone;
        return true;
    }
    int64_t Now = 0;
    Platform::TimeZoneInfo Zone;
    int ZoneQueries = 0;
};

struct ZoneCase {
    const char* Name;
    Platform::TimeZoneInfo Zone;
    double Standard; // standard offset in ms
    double Now;      // offset of a now-date
};

// The zones of the POSIX rules "UTC0", "CET-1CEST,...", "AEST-10AEDT,..." (in daylight time in
// January), "IST-5:30" and "NST3:30NDT,...", as the platform reports them.
const ZoneCase Zones[] = {
    {"UTC0", {0, 0, 0, Platform::TimeZoneState::Unknown}, 0, 0},
    {"CET winter", {-60, 0, -60, Platform::TimeZoneState::Standard}, HourMs, HourMs},
    {"CEST summer", {-60, 0, -60, Platform::TimeZoneState::Daylight}, HourMs, 2 * HourMs},
    {"AEDT January", {-600, 0, -60, Platform::TimeZoneState::Daylight}, 10 * HourMs, 11 * HourMs},
    {"IST", {-330, 0, 0, Platform::TimeZoneState::Unknown}, 5.5 * HourMs, 5.5 * HourMs},
    {"NST", {210, 0, -60, Platform::TimeZoneState::Standard}, -3.5 * HourMs, -3.5 * HourMs},
};

double UtcTime(double y, double mo, double d, double h = 0, double mi = 0, double s = 0, double ms = 0)
{
    return DateMath::MakeDay(y, mo, d) * DateMath::msPerDay + DateMath::MakeTime(h, mi, s, ms);
}

} // namespace

class DateClassTest : public ScriptTest {
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        Clock.Now = int64_t(UtcTime(2001, 6, 4, 12, 34, 56, 789));
        SetZone(Zones[1]);
        DateClock::Install(&Clock);
        Class = VM->GetClassByName("Date", 4, nullptr);
        ASSERT_NE(Class, nullptr);
    }
    void TearDown() override
    {
        DateClock::Install(nullptr);
        Made.clear();
        VM->ClearExceptionPending();
        VM->SetException(ScriptValue());
        Collector->Collect(2, false, nullptr);
        ScriptTest::TearDown();
    }
    void SetZone(const ZoneCase& zone) { Clock.Zone = zone.Zone; }

    ScriptValue Number(double v)
    {
        ScriptValue value;
        value.SetNumber(v);
        return value;
    }
    ScriptValue Text(const char* text)
    {
        ScriptValue value;
        value.AssignString(Str(text));
        return value;
    }
    ScriptValue New(std::vector<ScriptValue> args)
    {
        ScriptValue made;
        Class->Construct(made, unsigned(args.size()), args.data(), false);
        EXPECT_FALSE(VM->IsExceptionPending());
        Made.push_back(made);
        return made;
    }
    static instance::Date& DateOf(const ScriptValue& value) { return *static_cast<instance::Date*>(value.GetObject()); }
    double TimeOf(const ScriptValue& value) { return DateOf(value).GetTimeValue(); }

    // A built-in method of the object (or a public class method when onClass), as script calls it.
    ScriptValue Call(const ScriptValue& self, const char* name, std::vector<ScriptValue> args = {})
    {
        ScriptObject* owner = self.GetKind() == ScriptValue::Kind_Class ? Class : static_cast<ScriptObject*>(self.GetObject());
        instance::Namespace* ns =
            self.GetKind() == ScriptValue::Kind_Class ? VM->GetPublicNamespace() : VM->GetBuiltinNamespace();
        ScriptValue function, result;
        EXPECT_TRUE(owner->GetProperty(Multiname(ns, ScriptValue(Str(name))), function)) << name;
        VM->Execute(function, self, result, unsigned(args.size()), args.data());
        return result;
    }
    ScriptValue ClassValue()
    {
        ScriptValue value;
        EXPECT_TRUE(VM->GetClassAsValue("Date", VM->GetDefaultDomain(), value));
        return value;
    }
    double Get(const ScriptValue& self, const char* name)
    {
        ScriptValue out;
        EXPECT_TRUE(static_cast<ScriptObject*>(self.GetObject())
                        ->GetProperty(Multiname(VM->GetPublicNamespace(), ScriptValue(Str(name))), out))
            << name;
        return out.GetKind() == ScriptValue::Kind_Number ? out.GetNumber() : -12345;
    }
    void Set(const ScriptValue& self, const char* name, double value)
    {
        EXPECT_TRUE(static_cast<ScriptObject*>(self.GetObject())
                        ->SetProperty(Multiname(VM->GetPublicNamespace(), ScriptValue(Str(name))), Number(value)))
            << name;
    }
    std::string String(const ScriptValue& value)
    {
        return value.GetKind() == ScriptValue::Kind_String ? value.GetStringNode()->pData : "<not a string>";
    }
    static void ExpectSame(double actual, double expected, const std::string& what)
    {
        if (std::isnan(expected)) EXPECT_TRUE(std::isnan(actual)) << what << ": " << actual;
        else EXPECT_EQ(actual, expected) << what;
    }

    FixedClock Clock;
    ScriptClass* Class = nullptr;
    std::vector<ScriptValue> Made;
};

TEST_F(DateClassTest, ConstructionForms)
{
    const double cet = HourMs;
    ScriptValue null, undefined, yes;
    null.SetNull();
    yes.SetBool(true);
    const struct {
        const char* Name;
        std::vector<ScriptValue> Args;
        double Time;
    } cases[] = {
        {"(2000, 0)", {Number(2000), Number(0)}, UtcTime(2000, 0, 1) - cet},
        {"(99, 11, 31)", {Number(99), Number(11), Number(31)}, UtcTime(1999, 11, 31) - cet},
        {"(100, 0)", {Number(100), Number(0)}, UtcTime(100, 0, 1) - cet},
        {"(-1, 0)", {Number(-1), Number(0)}, UtcTime(-1, 0, 1) - cet},
        {"(2000, 13, 1)", {Number(2000), Number(13), Number(1)}, UtcTime(2001, 1, 1) - cet},
        {"(2000, -1, 1)", {Number(2000), Number(-1), Number(1)}, UtcTime(1999, 11, 1) - cet},
        {"(2000, 2, 0)", {Number(2000), Number(2), Number(0)}, UtcTime(2000, 1, 29) - cet},
        {"(2000, 0, 1, 25)", {Number(2000), Number(0), Number(1), Number(25)}, UtcTime(2000, 0, 2, 1) - cet},
        {"all seven and an eighth", {Number(2000), Number(1), Number(2), Number(3), Number(4), Number(5), Number(6.9), Text("x")},
         UtcTime(2000, 1, 2, 3, 4, 5, 6) - cet},
        {"(2000, 0, 1, 3e9)", {Number(2000), Number(0), Number(1), Number(3e9)}, NAN},
        {"(2000, NaN)", {Number(2000), Number(NAN)}, NAN},
        {"(8.64e15)", {Number(8.64e15)}, 8.64e15},
        {"(8.64e15 + 1)", {Number(8.64e15 + 1)}, NAN},
        {"(1.9)", {Number(1.9)}, 1},
        {"(-1.9)", {Number(-1.9)}, -1},
        {"(null)", {null}, NAN},
        {"(true)", {yes}, 1},
        {"(undefined)", {undefined}, NAN},
        {"(\"Jan 1 1970\")", {Text("Jan 1 1970")}, -cet},
        {"(\"Jan 1 1970 UTC\")", {Text("Jan 1 1970 UTC")}, 0},
        {"(\"2000-01-01\")", {Text("2000-01-01")}, NAN},
        {"(\"10\")", {Text("10")}, NAN}, // a string is parsed, not converted to a number
    };
    for (const auto& c : cases) {
        const ScriptValue made = New(c.Args);
        ASSERT_EQ(made.GetKind(), ScriptValue::Kind_Object) << c.Name;
        ExpectSame(TimeOf(made), c.Time, c.Name);
        EXPECT_FALSE(DateOf(made).FollowsSystemZone()) << c.Name;
        EXPECT_EQ(DateOf(made).GetCapturedOffset(), int32_t(cet)) << c.Name;
    }
    const ScriptValue now = New({});
    EXPECT_EQ(TimeOf(now), double(Clock.Now));
    EXPECT_TRUE(DateOf(now).FollowsSystemZone());

    // A Date passes through its text: exact to the second, milliseconds lost.
    const ScriptValue copy = New({now});
    EXPECT_EQ(TimeOf(copy), std::floor(double(Clock.Now) / 1000) * 1000);
}

TEST_F(DateClassTest, ClassMethods)
{
    const ScriptValue date = ClassValue();
    const struct {
        const char* Name;
        std::vector<ScriptValue> Args;
        double Result;
    } utc[] = {
        {"UTC(1970, 0)", {Number(1970), Number(0)}, 0},
        {"UTC(1970, 0, 1, 0, 0, 0, 999.9)", {Number(1970), Number(0), Number(1), Number(0), Number(0), Number(0), Number(999.9)}, 999},
        {"UTC(70, 0)", {Number(70), Number(0)}, 0},
        {"UTC()", {}, NAN},
        {"UTC(2000)", {Number(2000)}, NAN},
        // Parts beyond 32 bits count as they are: 3e9 ms is about 35 days.
        {"UTC(2000, 0, 1, 0, 0, 0, -3e9)", {Number(2000), Number(0), Number(1), Number(0), Number(0), Number(0), Number(-3e9)},
         UtcTime(2000, 0, 1) - 3e9},
    };
    for (const auto& c : utc) {
        const ScriptValue result = Call(date, "UTC", c.Args);
        EXPECT_FALSE(VM->IsExceptionPending()) << c.Name;
        ASSERT_EQ(result.GetKind(), ScriptValue::Kind_Number) << c.Name;
        ExpectSame(result.GetNumber(), c.Result, c.Name);
    }
    EXPECT_EQ(Call(date, "parse", {Text("Jan 1 1970")}).GetNumber(), 0);
    EXPECT_TRUE(std::isnan(Call(date, "parse", {Text("Jan 2000")}).GetNumber()));
    Call(date, "parse");
    EXPECT_EQ(PendingNumber(), 1063);
    Call(date, "parse", {Number(1), Number(2)});
    EXPECT_EQ(PendingNumber(), 1063);

    // The class side carries Date's type number as the instances do, yet is no date: a date
    // method on it is TypeError 1034, and its text is the class's.
    ASSERT_NE(Class->GetClassTraits(), nullptr);
    EXPECT_EQ(Class->GetClassTraits()->GetTypeNumber(), uint32_t(ScriptTraits::Type_Date));
    EXPECT_EQ(Class->GetInstanceTraits()->GetTypeNumber(), uint32_t(ScriptTraits::Type_Date));
    Call(New({}), "getTime");
    EXPECT_FALSE(VM->IsExceptionPending());
    ScriptObject* prototype = Class->GetPrototype();
    ASSERT_NE(prototype, nullptr);
    ScriptValue getTime, ignored;
    ASSERT_TRUE(prototype->GetProperty(Multiname(VM->GetPublicNamespace(), ScriptValue(Str("getTime"))), getTime));
    VM->Execute(getTime, date, ignored, 0, nullptr);
    EXPECT_EQ(PendingNumber(), 1034);
    ScriptValue primitive;
    ASSERT_TRUE(date.ToPrimitive(VM->GetStringManager(), primitive, ScriptValue::Hint_None));
    EXPECT_EQ(String(primitive), "[class Date]");

    // Called as a function: the current time as local text, whatever the arguments.
    ScriptValue text;
    const ScriptValue arg = Number(5);
    Class->Call(ScriptValue(), text, 1, &arg);
    EXPECT_EQ(String(text), "Wed Jul 4 13:34:56 GMT+0100 2001");
}

TEST_F(DateClassTest, GettersInEveryZone)
{
    const double t = UtcTime(2000, 0, 31, 23, 30, 15, 250); // a Monday, in January
    for (const ZoneCase& zone : Zones) {
        SetZone(zone);
        const ScriptValue fixed = New({Number(t)});
        const ScriptValue now = New({});
        Call(now, "setTime", {Number(t)}); // standard offset from here on
        const ScriptValue follow = New({});
        for (const ScriptValue& date : {fixed, now}) {
            const double local = t + zone.Standard;
            EXPECT_EQ(Call(date, "getHours").GetNumber(), DateMath::HourFromTime(local)) << zone.Name;
            EXPECT_EQ(Get(date, "minutes"), DateMath::MinFromTime(local)) << zone.Name;
            EXPECT_EQ(Call(date, "getDate").GetNumber(), DateMath::DateFromTime(local)) << zone.Name;
            EXPECT_EQ(Get(date, "day"), DateMath::WeekDay(local)) << zone.Name;
            EXPECT_EQ(Call(date, "getUTCHours").GetNumber(), 23) << zone.Name;
            EXPECT_EQ(Get(date, "dateUTC"), 31) << zone.Name;
            EXPECT_EQ(Get(date, "millisecondsUTC"), 250) << zone.Name;
            EXPECT_EQ(Call(date, "getTimezoneOffset").GetNumber(), -zone.Standard / 60000) << zone.Name;
            EXPECT_EQ(Get(date, "timezoneOffset"), -zone.Standard / 60000) << zone.Name;
        }
        // The follower takes the offset the zone has now for every value, January included.
        Call(follow, "setFullYear", {Number(2000), Number(0), Number(31)});
        const double followLocal = TimeOf(follow) + zone.Now;
        EXPECT_EQ(Call(follow, "getHours").GetNumber(), DateMath::HourFromTime(followLocal)) << zone.Name;
        EXPECT_EQ(Call(follow, "getTimezoneOffset").GetNumber(), -zone.Now / 60000) << zone.Name;
        EXPECT_TRUE(DateOf(follow).FollowsSystemZone()) << "method setters keep following";
    }
}

TEST_F(DateClassTest, NowDateQueriesZoneEachCall)
{
    const ScriptValue now = New({});
    Clock.ZoneQueries = 0;
    Call(now, "getHours");
    Call(now, "toString");
    EXPECT_EQ(Clock.ZoneQueries, 2);
    SetZone(Zones[2]); // the system moved to daylight time
    EXPECT_EQ(Call(now, "getHours").GetNumber(), 14);
    Set(now, "time", double(Clock.Now));
    EXPECT_FALSE(DateOf(now).FollowsSystemZone());
    Clock.ZoneQueries = 0;
    EXPECT_EQ(Call(now, "getHours").GetNumber(), 13) << "the captured standard offset after the time setter";
    EXPECT_EQ(Clock.ZoneQueries, 0);
}

TEST_F(DateClassTest, Setters)
{
    const double base = UtcTime(2000, 5, 15, 10, 20, 30, 400) - HourMs; // local CET 10:20:30.400
    const struct {
        const char* Name;
        std::vector<ScriptValue> Args;
        double Result;
    } cases[] = {
        {"setHours", {Number(1)}, UtcTime(2000, 5, 15, 1, 20, 30, 400) - HourMs},
        {"setHours", {}, base},
        {"setSeconds", {Number(5)}, UtcTime(2000, 5, 15, 10, 20, 5, 400) - HourMs},
        {"setMinutes", {Number(1), Number(2), Number(3)}, UtcTime(2000, 5, 15, 10, 1, 2, 3) - HourMs},
        {"setFullYear", {Number(2004), Number(1), Number(29)}, UtcTime(2004, 1, 29, 10, 20, 30, 400) - HourMs},
        {"setFullYear", {}, base},
        {"setMonth", {Number(NAN)}, NAN},
        {"setMonth", {Number(13)}, UtcTime(2001, 1, 15, 10, 20, 30, 400) - HourMs},
        {"setDate", {Number(0)}, UtcTime(2000, 4, 31, 10, 20, 30, 400) - HourMs},
        {"setMilliseconds", {Number(1000)}, UtcTime(2000, 5, 15, 10, 20, 31, 0) - HourMs},
        {"setUTCHours", {Number(0)}, UtcTime(2000, 5, 15, 0, 20, 30, 400)},
        {"setUTCDate", {Number(1)}, UtcTime(2000, 5, 1, 9, 20, 30, 400)},
        {"setUTCFullYear", {Number(1e10)}, NAN},
        {"setTime", {Number(0.9)}, 0},
        {"setTime", {}, NAN},
    };
    for (const auto& c : cases) {
        const ScriptValue date = New({Number(base)});
        const ScriptValue result = Call(date, c.Name, c.Args);
        EXPECT_FALSE(VM->IsExceptionPending()) << c.Name;
        ASSERT_EQ(result.GetKind(), ScriptValue::Kind_Number) << c.Name;
        ExpectSame(result.GetNumber(), c.Result, c.Name);
        ExpectSame(TimeOf(date), c.Result, c.Name);
    }

    // Argument counts beyond a row's range are refused before anything changes.
    const ScriptValue date = New({Number(base)});
    const struct {
        const char* Name;
        unsigned Args;
    } tooMany[] = {{"setHours", 5}, {"setFullYear", 4}, {"setDate", 2}, {"setTime", 2}, {"getTime", 1}};
    for (const auto& c : tooMany) {
        Call(date, c.Name, std::vector<ScriptValue>(c.Args, Number(1)));
        EXPECT_EQ(PendingNumber(), 1063) << c.Name;
        EXPECT_EQ(TimeOf(date), base) << c.Name;
    }

    // An invalid date stays invalid under every setter but setTime.
    const ScriptValue invalid = New({Number(NAN)});
    Call(invalid, "setHours", {Number(1)});
    Set(invalid, "fullYear", 2000);
    EXPECT_TRUE(std::isnan(TimeOf(invalid)));
    EXPECT_TRUE(std::isnan(Call(invalid, "getTimezoneOffset").GetNumber()));
    EXPECT_TRUE(std::isnan(Get(invalid, "month")));
    Call(invalid, "setTime", {Number(0)});
    EXPECT_EQ(TimeOf(invalid), 0);
}

TEST_F(DateClassTest, Accessors)
{
    const double base = UtcTime(2000, 5, 15, 10, 20, 30, 400) - HourMs;
    const struct {
        const char* Name;
        double Value;
        double Result;
    } cases[] = {
        {"fullYear", 2001, UtcTime(2001, 5, 15, 10, 20, 30, 400) - HourMs},
        {"month", 0, UtcTime(2000, 0, 15, 10, 20, 30, 400) - HourMs},
        {"date", 30, UtcTime(2000, 5, 30, 10, 20, 30, 400) - HourMs},
        {"hours", 23, UtcTime(2000, 5, 15, 23, 20, 30, 400) - HourMs},
        {"minutes", -1, UtcTime(2000, 5, 15, 10, -1, 30, 400) - HourMs},
        {"seconds", 0, UtcTime(2000, 5, 15, 10, 20, 0, 400) - HourMs},
        {"milliseconds", 7, UtcTime(2000, 5, 15, 10, 20, 30, 7) - HourMs},
        {"fullYearUTC", -5, UtcTime(-5, 5, 15, 9, 20, 30, 400)},
        {"hoursUTC", 0, UtcTime(2000, 5, 15, 0, 20, 30, 400)},
        {"time", 42, 42},
        {"monthUTC", NAN, NAN},
    };
    for (const auto& c : cases) {
        const ScriptValue date = New({Number(base)});
        Set(date, c.Name, c.Value);
        ExpectSame(TimeOf(date), c.Result, c.Name);
        if (!std::isnan(c.Result)) EXPECT_EQ(Get(date, c.Name), c.Value == -1 ? 59 : c.Value) << c.Name;
    }
}

TEST_F(DateClassTest, TextForms)
{
    const ScriptValue date = New({Number(0)});
    EXPECT_EQ(String(Call(date, "toString")), "Thu Jan 1 01:00:00 GMT+0100 1970");
    EXPECT_EQ(String(Call(date, "toLocaleString")), "Thu Jan 1 01:00:00 GMT+0100 1970");
    EXPECT_EQ(String(Call(date, "toDateString")), "Thu Jan 1 1970");
    EXPECT_EQ(String(Call(date, "toLocaleTimeString")), "01:00:00 GMT+0100");
    EXPECT_EQ(String(Call(date, "toUTCString")), "Thu Jan 1 00:00:00 1970 UTC");
    EXPECT_EQ(String(Call(New({Number(NAN)}), "toString")), "Invalid Date");

    ScriptObject* prototype = Class->GetPrototype();
    ASSERT_NE(prototype, nullptr);
    ScriptValue proto;
    proto.AssignObject(prototype);
    EXPECT_EQ(String(Call(proto, "toString")), "Invalid Date");
    EXPECT_EQ(String(Call(proto, "toLocaleString")), "Invalid Date");
    EXPECT_EQ(String(Call(proto, "toUTCString")), "Thu Jan 1 00:00:00 1970 UTC");

    // Every zone's text names the zone, so parse reads back the same second.
    const ScriptValue dateClass = ClassValue();
    for (const ZoneCase& zone : Zones) {
        SetZone(zone);
        for (const ScriptValue& d : {New({Number(UtcTime(2012, 1, 29, 23, 59, 59, 999))}), New({})}) {
            const double second = std::floor(TimeOf(d) / 1000) * 1000;
            for (const char* form : {"toString", "toUTCString"}) {
                const ScriptValue text = Call(d, form);
                EXPECT_EQ(Call(dateClass, "parse", {text}).GetNumber(), second) << zone.Name << " " << String(text);
            }
        }
        ScriptValue called;
        Class->Call(ScriptValue(), called, 0, nullptr);
        EXPECT_EQ(Call(dateClass, "parse", {called}).GetNumber(), std::floor(double(Clock.Now) / 1000) * 1000)
            << zone.Name << " " << String(called);
    }

    // Without a hint (string concatenation) a Date converts through toString.
    ScriptValue primitive;
    ASSERT_TRUE(date.ToPrimitive(*Strings, primitive, ScriptValue::Hint_None));
    EXPECT_EQ(String(primitive), "Thu Jan 1 01:00:00 GMT+0100 1970");
}

// The system's clock and zone through the platform, with the zone given as a POSIX rule (no zone
// files needed): a Date built from components keeps the zone's standard offset whatever today's
// date, and its text reads back as the same second.
TEST_F(DateClassTest, PlatformZones)
{
    const struct {
        const char* Rule;
        double OffsetMinutes; // getTimezoneOffset: minutes to add to local time for UTC
    } zones[] = {
        {"UTC0", 0},
        {"CET-1CEST,M3.5.0,M10.5.0/3", -60},
        {"AEST-10AEDT,M10.1.0,M4.1.0/3", -600},
        {"IST-5:30", -330},
        {"NST3:30NDT,M3.2.0,M11.1.0", 210},
        {"IST-1GMT0,M10.5.0,M3.5.0/1", 0}, // Irish rules: the flagged winter period is standard time
    };
    std::string saved;
    const bool hadTz = Platform::GetEnvironment("TZ", saved);
    DateClock::Install(nullptr);
    const ScriptValue dateClass = ClassValue();
    for (const auto& zone : zones) {
        ASSERT_TRUE(Platform::SetEnvironment("TZ", zone.Rule));
        const ScriptValue date = New({Number(2000), Number(0), Number(1), Number(12)});
        EXPECT_EQ(Call(date, "getTimezoneOffset").GetNumber(), zone.OffsetMinutes) << zone.Rule;
        EXPECT_EQ(Call(date, "getHours").GetNumber(), 12) << zone.Rule;
        EXPECT_EQ(TimeOf(date), UtcTime(2000, 0, 1, 12) + zone.OffsetMinutes * 60000) << zone.Rule;
        EXPECT_EQ(Call(dateClass, "parse", {Call(date, "toString")}).GetNumber(), TimeOf(date)) << zone.Rule;
    }
    if (hadTz) Platform::SetEnvironment("TZ", saved.c_str());
    else Platform::UnsetEnvironment("TZ");
}
