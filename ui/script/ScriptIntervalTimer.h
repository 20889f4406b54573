// ScriptIntervalTimer: the movie timer behind setInterval and setTimeout (a function called with
// this undefined and the extra arguments) and behind a started Timer (a timer object that counts
// its firings up to its repeat count, 0 for no end). A script error of the callback is written
// out and the timer goes on. Clearing it lets go of every script value at once.
#pragma once

#include "ui/player/IntervalTimer.h"
#include "ui/script/ScriptPtr.h"
#include "ui/script/ScriptValue.h"

#include <cstdint>
#include <vector>

namespace Vantorium::Wqo {

class ScriptMovieRoot;
class ScriptObject;

class ScriptIntervalTimer : public IntervalTimer {
public:
    ScriptIntervalTimer(ScriptMovieRoot* root, const ScriptValue& function, uint32_t intervalMs, bool oneShot);
    ScriptIntervalTimer(ScriptMovieRoot* root, ScriptObject* timerObject, uint32_t intervalMs, uint32_t currentCount,
                        uint32_t repeatCount);
    ~ScriptIntervalTimer() override;

    void AddArgument(const ScriptValue& value) { Arguments.push_back(value); }
    void Clear() override;
    // The callback function's code came from the definition's blocks.
    bool ClearIfOwnedBy(const MovieDefImpl* owner) override;
    uint32_t GetCurrentCount() const { return CurrentCount; }
    uint32_t GetRepeatCount() const { return RepeatCount; }
    bool IsOneShot() const { return OneShot; }

protected:
    void OnFire() override;
    bool Repeats() const override;

private:
    ScriptMovieRoot* pRoot;
    ScriptValue Function;
    ScriptPtr<ScriptObject> TimerObject;
    std::vector<ScriptValue> Arguments;
    uint32_t CurrentCount = 0;
    uint32_t RepeatCount = 0;
    bool OneShot = false;
};

} // namespace Vantorium::Wqo
