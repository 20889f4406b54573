#include "ui/script/classes/flash/utils/Timer.h"

#include "ui/player/MovieImpl.h"
#include "ui/script/BudgetWatch.h"
#include "ui/script/ScriptEventHost.h"
#include "ui/script/classes/flash/events/Event.h"
#include "ui/script/classes/flash/events/EventSupport.h"

#include <cmath>
#include <limits>
#include <iterator>

namespace Vantorium::Wqo {

namespace {

// The interval timer of a running Timer: it holds the Timer's script object until it goes
// inactive, so the movie's list keeps a running Timer alive and no finished one.
class TimerInterval : public IntervalTimer {
public:
    TimerInterval(instance::Timer& owner, uint64_t intervalUs, uint32_t startCount, int32_t repeatLimit)
        : IntervalTimer(intervalUs, startCount, repeatLimit), Owner(&owner)
    {
    }

    void Clear() override
    {
        IntervalTimer::Clear();
        Owner.Reset();
    }

protected:
    void OnFire() override
    {
        // Held across the listeners: one of them may drop the last other reference.
        ScriptPtr<instance::Timer> owner(Owner.Get());
        if (!IsActive()) Owner.Reset();
        if (owner.Get()) owner->OnTimer(GetFireCount());
    }

private:
    ScriptPtr<instance::Timer> Owner;
};

MovieImpl* MovieOf(ScriptVM& vm) { return vm.GetEventHost() ? vm.GetEventHost()->GetMovie() : nullptr; }

// Delay in milliseconds to microseconds: truncated to 64 bits, of which the low 32 count.
uint64_t IntervalMicros(double delay)
{
    if (!(delay > -9223372036854775808.0 && delay < 9223372036854775808.0)) return 0;
    return uint64_t(uint32_t(uint64_t(int64_t(delay)))) * 1000;
}

} // namespace

namespace instance {

Timer::~Timer() = default;

void Timer::InitInstance(unsigned argc, const ScriptValue* argv)
{
    if (argc == 0) return GetVM().ThrowArgumentError(ScriptError(ScriptError::WrongArgumentCount, GetVM()));
    double delay = 0;
    if (!argv[0].ToNumber(delay)) return;
    SetDelay(delay);
    if (GetVM().IsExceptionPending()) return;
    if (argc > 1) argv[1].ToInt32(RepeatCount);
}

void Timer::SetDelay(double delay)
{
    if (!(delay >= 0 && delay < std::numeric_limits<double>::infinity()))
        return GetVM().ThrowRangeError(ScriptError(DelayOutOfRange, GetVM()));
    Delay = delay;
    if (!IsRunning()) return;
    Stop();
    Start();
}

void Timer::SetRepeatCount(int32_t repeatCount)
{
    RepeatCount = repeatCount;
    if (IsRunning() && IsComplete()) Stop();
}

void Timer::Start()
{
    if (IsRunning()) return;
    if (ActiveTimer) {
        CurrentCount = int32_t(ActiveTimer->GetFireCount());
        ActiveTimer = nullptr;
    }
    MovieImpl* movie = MovieOf(GetVM());
    if (!movie) return;
    // The interval timer has no limit of its own: the repeat count may change while it runs, and
    // the firing step stops the Timer when the count reaches it.
    BudgetWatch watch(GetVM());
    auto made = Ptr<IntervalTimer>::Adopt(
        new (movie->GetBudgetHeap()) TimerInterval(*this, IntervalMicros(Delay), uint32_t(CurrentCount), 0));
    if (watch.ThrowIfRefused() || !made) return;
    if (movie->AddIntervalTimer(made.Get()) == 0) {
        made->Clear();
        return;
    }
    ActiveTimer = made;
}

void Timer::Stop()
{
    // Clearing the interval timer may drop the last reference to this Timer.
    ScriptPtr<Timer> self(this);
    if (IsRunning())
        if (MovieImpl* movie = MovieOf(GetVM())) movie->ClearIntervalTimer(ActiveTimer->GetId());
    if (ActiveTimer) ActiveTimer->Clear();
    ActiveTimer = nullptr;
}

void Timer::Reset()
{
    ScriptPtr<Timer> self(this);
    Stop();
    CurrentCount = 0;
}

bool Timer::CreateTimerEvent(const char* type, ScriptPtr<ScriptObject>& out)
{
    ScriptVM& vm = GetVM();
    ScriptClass* eventClass = vm.GetCachedClass(ScriptVM::CachedClass::TimerEvent);
    ASString text(vm.GetStringManager());
    text = type;
    ScriptValue args[3];
    args[0] = ScriptValue(text);
    args[1].SetBool(false);
    args[2].SetBool(false);
    if (eventClass && vm.ConstructInstance(out, eventClass, 3, args)) return true;
    out.Reset();
    return false;
}

void Timer::OnTimer(uint32_t count)
{
    // Held across the listeners: stopping drops the interval timer's reference.
    ScriptPtr<Timer> self(this);
    CurrentCount = int32_t(count);
    for (const char* type : {"timer", "timerComplete"}) {
        if (type[5] != 0) {
            // A listener may have reset, stopped or restarted the Timer or changed its count.
            if (!IsComplete()) return;
            Stop();
        }
        ScriptPtr<ScriptObject> made;
        if (!CreateTimerEvent(type, made)) return;
        auto* event = static_cast<Event*>(made.Get());
        event->Target.SetPtr(this);
        InvokeListeners(*event, false);
    }
}

} // namespace instance

namespace TimerMembers {

using instance::Timer;

void CurrentCountGet(ORV_EVENT_THUNK_ARGS)
{
    if (Timer* t = NativeThis<Timer>(vm, thisValue)) result.SetInt32(t->GetCurrentCount());
}
void RunningGet(ORV_EVENT_THUNK_ARGS)
{
    if (Timer* t = NativeThis<Timer>(vm, thisValue)) result.SetBool(t->IsRunning());
}
void DelaySet(ORV_EVENT_THUNK_ARGS)
{
    double value = 0;
    if (argc > 0 && !argv[0].ToNumber(value)) return;
    if (Timer* t = NativeThis<Timer>(vm, thisValue)) t->SetDelay(value);
}

void RepeatCountSet(ORV_EVENT_THUNK_ARGS)
{
    int32_t value = 0;
    if (argc > 0 && !argv[0].ToInt32(value)) return;
    if (Timer* t = NativeThis<Timer>(vm, thisValue)) t->SetRepeatCount(value);
}

template <void (Timer::*Action)()> void Act(ORV_EVENT_THUNK_ARGS)
{
    if (Timer* t = NativeThis<Timer>(vm, thisValue)) (t->*Action)();
}

constexpr MethodThunkEntry Methods[] = {
    {CurrentCountGet, nullptr, "currentCount", nullptr, RowGetter},
    {NumberFieldGet<Timer, &Timer::Delay>, nullptr, "delay", nullptr, RowGetter},
    {DelaySet, nullptr, "delay", nullptr, RowSetter},
    {IntFieldGet<Timer, &Timer::RepeatCount>, nullptr, "repeatCount", nullptr, RowGetter},
    {RepeatCountSet, nullptr, "repeatCount", nullptr, RowSetter},
    {RunningGet, nullptr, "running", nullptr, RowGetter},
    {Act<&Timer::Reset>, nullptr, "reset", nullptr, RowMethod(0, 0)},
    {Act<&Timer::Start>, nullptr, "start", nullptr, RowMethod(0, 0)},
    {Act<&Timer::Stop>, nullptr, "stop", nullptr, RowMethod(0, 0)},
};

void Factory(ScriptVM& vm, ScriptTraits*& out)
{
    ScriptClassTraits* parent = vm.FindParentClassTraits(TimerClass::Registration, vm.GetDefaultDomain());
    ScriptNamedTraits* parentInstance = parent ? parent->GetInstanceTraits() : nullptr;
    out = parentInstance ? ScriptClassTraits::BuildNative(vm, TimerClass::Registration, parentInstance,
                                                          ScriptClass::MakePlain, nullptr, 0,
                                                          NativeInstanceTraits<Timer>::Make,
                                                          sizeof(NativeInstanceTraits<Timer>))
                         : nullptr;
}

} // namespace TimerMembers

const ClassTypeDesc TimerClass::TypeDesc{SealedClass, "Timer", "flash.utils", &EventDispatcherClass::TypeDesc,
                                         ClassTypeDesc::NoInterfaces};
const ClassRegistration TimerClass::Registration{&TypeDesc, TimerMembers::Factory, 0, 0,
                                                 uint8_t(std::size(TimerMembers::Methods)), 0, nullptr, nullptr,
                                                 TimerMembers::Methods, nullptr};

} // namespace Vantorium::Wqo
