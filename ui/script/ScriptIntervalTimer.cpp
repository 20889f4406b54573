#include "ui/script/ScriptIntervalTimer.h"

#include "ui/script/ScriptMovieRoot.h"
#include "ui/script/ScriptObject.h"
#include "ui/script/ScriptVM.h"

namespace Vantorium::Wqo {

ScriptIntervalTimer::ScriptIntervalTimer(ScriptMovieRoot* root, const ScriptValue& function, uint32_t intervalMs,
                                         bool oneShot)
    : IntervalTimer(intervalMs, !oneShot), pRoot(root), Function(function), OneShot(oneShot)
{
}

ScriptIntervalTimer::ScriptIntervalTimer(ScriptMovieRoot* root, ScriptObject* timerObject, uint32_t intervalMs,
                                         uint32_t currentCount, uint32_t repeatCount)
    : IntervalTimer(intervalMs, true), pRoot(root), TimerObject(timerObject), CurrentCount(currentCount),
      RepeatCount(repeatCount)
{
}

ScriptIntervalTimer::~ScriptIntervalTimer() { Clear(); }

void ScriptIntervalTimer::Clear()
{
    IntervalTimer::Clear();
    TimerObject.Reset();
    Function.SetUndefined();
    Arguments.clear();
}

bool ScriptIntervalTimer::ClearIfOwnedBy(const MovieDefImpl* owner)
{
    if (!pRoot || !pRoot->IsDefinedByMovie(Function, owner)) return false;
    Clear();
    return true;
}

bool ScriptIntervalTimer::Repeats() const
{
    return !OneShot && (RepeatCount == 0 || CurrentCount < RepeatCount);
}

void ScriptIntervalTimer::OnFire()
{
    if (TimerObject) {
        // The Timer object's own event dispatch belongs to its class; the count is kept here.
        if (RepeatCount == 0 || CurrentCount < RepeatCount) ++CurrentCount;
        return;
    }
    ScriptVM* vm = pRoot ? pRoot->GetVM() : nullptr;
    if (!vm) return;
    // The callback may clear this timer (and its values): call with copies.
    const ScriptValue function(Function);
    const std::vector<ScriptValue> arguments(Arguments);
    ScriptValue result;
    vm->Execute(function, ScriptValue::GetUndefined(), result, unsigned(arguments.size()),
                arguments.empty() ? nullptr : arguments.data());
    vm->OutputPendingError();
}

} // namespace Vantorium::Wqo
