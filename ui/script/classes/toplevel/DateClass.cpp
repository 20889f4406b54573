#include "ui/script/classes/toplevel/DateClass.h"

#include "ui/player/ASString.h"
#include "ui/player/ASStringManager.h"
#include "ui/script/ScriptClassTraits.h"
#include "ui/script/ScriptCycleCollector.h"
#include "ui/script/ScriptError.h"
#include "ui/script/ScriptNamedTraits.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/toplevel/Date.h"
#include "ui/script/classes/toplevel/DateClock.h"
#include "ui/script/classes/toplevel/DateInstanceTraits.h"
#include "ui/script/classes/toplevel/DateText.h"

#include <cmath>
#include <iterator>
#include <limits>
#include <new>

namespace Vantorium::Wqo {

// Named, not anonymous: unity batches share one translation unit.
namespace DateMembers {

using instance::Date;
constexpr double NotANumber = std::numeric_limits<double>::quiet_NaN();

// The Date a member runs on; TypeError 1034 for any other receiver.
Date* DateThis(ScriptVM& vm, const ScriptValue& thisValue)
{
    if (thisValue.IsObjectKind() && thisValue.GetObject()) {
        auto* object = static_cast<ScriptObject*>(thisValue.GetObject());
        if (object->GetTraits() && !object->GetTraits()->IsClassTraits() &&
            object->GetTraits()->GetTypeNumber() == ScriptTraits::Type_Date)
            return static_cast<Date*>(object);
    }
    vm.ThrowTypeError(ScriptError(ScriptError::CheckTypeFailed, vm));
    return nullptr;
}

void SetText(ScriptVM& vm, ScriptValue& result, const char* text)
{
    ASString string(vm.GetStringManager());
    string = text;
    result.AssignString(string);
}

enum Component { FullYear, Month, DateOfMonth, WeekDay, Hours, Minutes, Seconds, Milliseconds };

double ComponentOf(Component which, double local)
{
    switch (which) {
    case FullYear: return DateMath::YearFromTime(local);
    case Month: return DateMath::MonthFromTime(local);
    case DateOfMonth: return DateMath::DateFromTime(local);
    case WeekDay: return DateMath::WeekDay(local);
    case Hours: return DateMath::HourFromTime(local);
    case Minutes: return DateMath::MinFromTime(local);
    case Seconds: return DateMath::SecFromTime(local);
    case Milliseconds: return DateMath::MsFromTime(local);
    }
    return NotANumber;
}

template <Component Which, bool Utc>
void GetComponent(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned,
                  const ScriptValue*)
{
    Date* date = DateThis(vm, thisValue);
    if (!date) return;
    const double t = date->GetTimeValue();
    result.SetNumber(std::isnan(t) ? NotANumber : ComponentOf(Which, t + (Utc ? 0 : date->GetLocalOffset())));
}

// Method setters: the body converts its own arguments.
template <bool DatePart, int First, bool Utc>
void SetFields(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result,
               unsigned argc, const ScriptValue* argv)
{
    Date* date = DateThis(vm, thisValue);
    if (!date) return;
    const int32_t offset = Utc ? 0 : date->GetLocalOffset();
    ScriptValue stored;
    if (DatePart) date->SetDateFields(stored, argc, argv, First, offset);
    else date->SetTimeFields(stored, argc, argv, First, offset);
    if (!vm.IsExceptionPending()) result.SetNumber(stored.GetNumber());
}

// The one argument as a Number (NaN when absent); false with an exception pending.
bool NumberArgument(unsigned argc, const ScriptValue* argv, double& out)
{
    out = NotANumber;
    return argc == 0 || argv[0].ToNumber(out);
}

template <bool DatePart, int Index, bool Utc>
void SetField(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue&, unsigned argc,
              const ScriptValue* argv)
{
    double value = NotANumber;
    if (!NumberArgument(argc, argv, value)) return;
    Date* date = DateThis(vm, thisValue);
    if (!date) return;
    const int32_t offset = Utc ? 0 : date->GetLocalOffset();
    if (DatePart) date->SetDateField(Index, value, offset);
    else date->SetTimeField(Index, value, offset);
}

void GetTime(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned,
             const ScriptValue*)
{
    if (Date* date = DateThis(vm, thisValue)) result.SetNumber(date->GetTimeValue());
}

void SetTimeMethod(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result,
                   unsigned argc, const ScriptValue* argv)
{
    double value = NotANumber;
    if (!NumberArgument(argc, argv, value)) return;
    if (Date* date = DateThis(vm, thisValue)) result.SetNumber(date->SetTime(value));
}

void SetTimeProperty(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue&,
                     unsigned argc, const ScriptValue* argv)
{
    double value = NotANumber;
    if (!NumberArgument(argc, argv, value)) return;
    if (Date* date = DateThis(vm, thisValue)) date->SetTime(value);
}

void GetTimezoneOffset(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result,
                       unsigned, const ScriptValue*)
{
    Date* date = DateThis(vm, thisValue);
    if (!date) return;
    const double t = date->GetTimeValue();
    result.SetNumber(std::isnan(t) ? NotANumber : (t - (t + date->GetLocalOffset())) / 60000);
}

enum TextForm { DateAndTime, DateOnly, TimeOnly, Utc };

template <TextForm Form>
void ToText(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned,
            const ScriptValue*)
{
    Date* date = DateThis(vm, thisValue);
    if (!date) return;
    if (Form == DateAndTime) {
        ScriptClass* dateClass = date->GetTraits()->GetClass();
        if (dateClass && dateClass->GetPrototype() == date) return SetText(vm, result, "Invalid Date");
    }
    char buffer[DateTextBufferSize];
    const int32_t offset = Form == Utc ? 0 : date->GetLocalOffset();
    FormatDateText(buffer, sizeof buffer, date->GetTimeValue(), offset, Form != TimeOnly, Form != DateOnly,
                   Form == Utc);
    SetText(vm, result, buffer);
}

void Parse(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue&, ScriptValue& result, unsigned argc,
           const ScriptValue* argv)
{
    double value = NotANumber;
    ASString text(vm.GetStringManager());
    if (argc >= 1 && argv[0].ToString(text)) value = ParseDateString(text.ToCStr()).ToTimeValue(0);
    if (!vm.IsExceptionPending()) result.SetNumber(value);
}

void UTC(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue&, ScriptValue& result, unsigned argc,
         const ScriptValue* argv)
{
    const double value = MakeDateFromComponents(vm, argc, argv, 0);
    if (!vm.IsExceptionPending()) result.SetNumber(value);
}

constexpr const char* Builtin = ScriptVM::BuiltinNamespaceUri;
constexpr uint64_t NoArgs = MethodThunkEntry::Pack(0, MethodThunkEntry::Member_Method, 0, 0);
constexpr uint64_t Getter = MethodThunkEntry::Pack(0, MethodThunkEntry::Member_Getter, 0, 0);
constexpr uint64_t Setter = MethodThunkEntry::Pack(0, MethodThunkEntry::Member_Setter, 1, 1);
constexpr uint64_t Args(uint32_t max) { return MethodThunkEntry::Pack(0, MethodThunkEntry::Member_Method, 0, max); }

constexpr MethodThunkEntry DateClassMethods[] = {
    {Parse, nullptr, "parse", nullptr, MethodThunkEntry::Pack(0, MethodThunkEntry::Member_Method, 1, 1)},
    {UTC, nullptr, "UTC", nullptr,
     MethodThunkEntry::Pack(0, MethodThunkEntry::Member_Method, 0, MethodThunkEntry::AnyArgumentCount)},
};

constexpr MethodThunkEntry DateInstanceMethods[] = {
    {GetTime, nullptr, "valueOf", Builtin, NoArgs},
    {SetTimeMethod, nullptr, "setTime", Builtin, Args(1)},
    {ToText<DateAndTime>, nullptr, "toString", Builtin, NoArgs},
    {ToText<DateOnly>, nullptr, "toDateString", Builtin, NoArgs},
    {ToText<TimeOnly>, nullptr, "toTimeString", Builtin, NoArgs},
    {ToText<DateAndTime>, nullptr, "toLocaleString", Builtin, NoArgs},
    {ToText<DateOnly>, nullptr, "toLocaleDateString", Builtin, NoArgs},
    {ToText<TimeOnly>, nullptr, "toLocaleTimeString", Builtin, NoArgs},
    {ToText<Utc>, nullptr, "toUTCString", Builtin, NoArgs},
    {GetComponent<FullYear, true>, nullptr, "getUTCFullYear", Builtin, NoArgs},
    {GetComponent<Month, true>, nullptr, "getUTCMonth", Builtin, NoArgs},
    {GetComponent<DateOfMonth, true>, nullptr, "getUTCDate", Builtin, NoArgs},
    {GetComponent<WeekDay, true>, nullptr, "getUTCDay", Builtin, NoArgs},
    {GetComponent<Hours, true>, nullptr, "getUTCHours", Builtin, NoArgs},
    {GetComponent<Minutes, true>, nullptr, "getUTCMinutes", Builtin, NoArgs},
    {GetComponent<Seconds, true>, nullptr, "getUTCSeconds", Builtin, NoArgs},
    {GetComponent<Milliseconds, true>, nullptr, "getUTCMilliseconds", Builtin, NoArgs},
    {GetComponent<FullYear, false>, nullptr, "getFullYear", Builtin, NoArgs},
    {GetComponent<Month, false>, nullptr, "getMonth", Builtin, NoArgs},
    {GetComponent<DateOfMonth, false>, nullptr, "getDate", Builtin, NoArgs},
    {GetComponent<WeekDay, false>, nullptr, "getDay", Builtin, NoArgs},
    {GetComponent<Hours, false>, nullptr, "getHours", Builtin, NoArgs},
    {GetComponent<Minutes, false>, nullptr, "getMinutes", Builtin, NoArgs},
    {GetComponent<Seconds, false>, nullptr, "getSeconds", Builtin, NoArgs},
    {GetComponent<Milliseconds, false>, nullptr, "getMilliseconds", Builtin, NoArgs},
    {GetTimezoneOffset, nullptr, "getTimezoneOffset", Builtin, NoArgs},
    {GetTime, nullptr, "getTime", Builtin, NoArgs},
    {SetFields<true, 0, false>, nullptr, "setFullYear", Builtin, Args(3)},
    {SetFields<true, 1, false>, nullptr, "setMonth", Builtin, Args(2)},
    {SetFields<true, 2, false>, nullptr, "setDate", Builtin, Args(1)},
    {SetFields<false, 0, false>, nullptr, "setHours", Builtin, Args(4)},
    {SetFields<false, 1, false>, nullptr, "setMinutes", Builtin, Args(3)},
    {SetFields<false, 2, false>, nullptr, "setSeconds", Builtin, Args(2)},
    {SetFields<false, 3, false>, nullptr, "setMilliseconds", Builtin, Args(1)},
    {SetFields<true, 0, true>, nullptr, "setUTCFullYear", Builtin, Args(3)},
    {SetFields<true, 1, true>, nullptr, "setUTCMonth", Builtin, Args(2)},
    {SetFields<true, 2, true>, nullptr, "setUTCDate", Builtin, Args(1)},
    {SetFields<false, 0, true>, nullptr, "setUTCHours", Builtin, Args(4)},
    {SetFields<false, 1, true>, nullptr, "setUTCMinutes", Builtin, Args(3)},
    {SetFields<false, 2, true>, nullptr, "setUTCSeconds", Builtin, Args(2)},
    {SetFields<false, 3, true>, nullptr, "setUTCMilliseconds", Builtin, Args(1)},
    {GetComponent<FullYear, false>, nullptr, "fullYear", nullptr, Getter},
    {SetField<true, 0, false>, nullptr, "fullYear", nullptr, Setter},
    {GetComponent<Month, false>, nullptr, "month", nullptr, Getter},
    {SetField<true, 1, false>, nullptr, "month", nullptr, Setter},
    {GetComponent<DateOfMonth, false>, nullptr, "date", nullptr, Getter},
    {SetField<true, 2, false>, nullptr, "date", nullptr, Setter},
    {GetComponent<Hours, false>, nullptr, "hours", nullptr, Getter},
    {SetField<false, 0, false>, nullptr, "hours", nullptr, Setter},
    {GetComponent<Minutes, false>, nullptr, "minutes", nullptr, Getter},
    {SetField<false, 1, false>, nullptr, "minutes", nullptr, Setter},
    {GetComponent<Seconds, false>, nullptr, "seconds", nullptr, Getter},
    {SetField<false, 2, false>, nullptr, "seconds", nullptr, Setter},
    {GetComponent<Milliseconds, false>, nullptr, "milliseconds", nullptr, Getter},
    {SetField<false, 3, false>, nullptr, "milliseconds", nullptr, Setter},
    {GetComponent<FullYear, true>, nullptr, "fullYearUTC", nullptr, Getter},
    {SetField<true, 0, true>, nullptr, "fullYearUTC", nullptr, Setter},
    {GetComponent<Month, true>, nullptr, "monthUTC", nullptr, Getter},
    {SetField<true, 1, true>, nullptr, "monthUTC", nullptr, Setter},
    {GetComponent<DateOfMonth, true>, nullptr, "dateUTC", nullptr, Getter},
    {SetField<true, 2, true>, nullptr, "dateUTC", nullptr, Setter},
    {GetComponent<Hours, true>, nullptr, "hoursUTC", nullptr, Getter},
    {SetField<false, 0, true>, nullptr, "hoursUTC", nullptr, Setter},
    {GetComponent<Minutes, true>, nullptr, "minutesUTC", nullptr, Getter},
    {SetField<false, 1, true>, nullptr, "minutesUTC", nullptr, Setter},
    {GetComponent<Seconds, true>, nullptr, "secondsUTC", nullptr, Getter},
    {SetField<false, 2, true>, nullptr, "secondsUTC", nullptr, Setter},
    {GetComponent<Milliseconds, true>, nullptr, "millisecondsUTC", nullptr, Getter},
    {SetField<false, 3, true>, nullptr, "millisecondsUTC", nullptr, Setter},
    {GetTime, nullptr, "time", nullptr, Getter},
    {SetTimeProperty, nullptr, "time", nullptr, Setter},
    {GetTimezoneOffset, nullptr, "timezoneOffset", nullptr, Getter},
    {GetComponent<WeekDay, false>, nullptr, "day", nullptr, Getter},
    {GetComponent<WeekDay, true>, nullptr, "dayUTC", nullptr, Getter},
};
static_assert(std::size(DateInstanceMethods) == 74);

ScriptClass* MakeDateClass(ScriptCycleCollector* collector, ScriptClassTraits* traits)
{
    void* block = ScriptCollectable::AllocObject(collector, sizeof(DateClass));
    return block ? new (block) DateClass(collector, traits) : nullptr;
}

ScriptInstanceTraits* MakeDateInstanceTraits(void* memory, ScriptVM& vm, const ClassRegistration& registration,
                                             ScriptTraits* parent)
{
    return new (memory) DateInstanceTraits(vm, registration, parent);
}

void DateFactory(ScriptVM& vm, ScriptTraits*& out)
{
    ScriptNamedTraits* object = vm.GetObjectTraits();
    out = object ? ScriptClassTraits::BuildNative(vm, DateClass::Registration, object, MakeDateClass, nullptr, 0,
                                                  MakeDateInstanceTraits, sizeof(DateInstanceTraits))
                 : nullptr;
    // Both sides carry Date's number; the class side is still no date (the tests of a date's
    // receiver and of its default conversion look at instance traits only).
    if (out) out->SetTypeNumber(ScriptTraits::Type_Date);
}

} // namespace DateMembers

const ClassTypeDesc DateClass::TypeDesc{
    ClassTypeDesc::Flag_Native | ClassTypeDesc::Flag_Dynamic | ClassTypeDesc::Flag_Final, "Date", "",
    &ObjectClass::TypeDesc, ClassTypeDesc::NoInterfaces};
const ClassRegistration DateClass::Registration{&TypeDesc,
                                                DateMembers::DateFactory,
                                                uint8_t(std::size(DateMembers::DateClassMethods)),
                                                0,
                                                uint8_t(std::size(DateMembers::DateInstanceMethods)),
                                                0,
                                                DateMembers::DateClassMethods,
                                                nullptr,
                                                DateMembers::DateInstanceMethods,
                                                nullptr};

void DateClass::Call(const ScriptValue&, ScriptValue& result, unsigned, const ScriptValue*)
{
    double now = 0;
    int32_t offset = 0;
    GetSystemTimeAndOffset(now, offset);
    char buffer[DateTextBufferSize];
    FormatDateText(buffer, sizeof buffer, now, offset, true, true, false);
    DateMembers::SetText(*GetCollector()->GetVM(), result, buffer);
}

ScriptObject* DateClass::MakePrototype()
{
    ScriptValue made;
    if (ScriptNamedTraits* traits = GetInstanceTraits()) traits->MakeObject(made);
    if (made.IsNull() || !made.IsObjectKind()) return nullptr;
    auto* prototype = static_cast<ScriptObject*>(made.GetObject());
    prototype->AddRef();
    return prototype;
}

} // namespace Vantorium::Wqo
