#include "ui/script/classes/toplevel/MovieGlobalFunctions.h"

#include "ui/player/MovieImpl.h"
#include "ui/script/BudgetWatch.h"
#include "ui/script/ScriptError.h"
#include "ui/script/ScriptIntervalTimer.h"
#include "ui/script/ScriptMovieRoot.h"
#include "ui/script/ScriptVM.h"

#include <cstring>

namespace Vantorium::Wqo {

namespace {

MovieImpl* MovieOf(ScriptVM& vm) { return vm.GetMovieRoot() ? vm.GetMovieRoot()->GetMovie() : nullptr; }

} // namespace

// setInterval (row name "setInterval") and setTimeout (any other): function, delay, arguments.
void GlobalSetTimer(const MethodThunkEntry& row, ScriptVM& vm, const ScriptValue&, ScriptValue& result, unsigned argc,
                    const ScriptValue* argv)
{
    if (argc < 2) {
        vm.ThrowArgumentError(ScriptError(ScriptError::WrongArgumentCount, vm));
        return;
    }
    uint32_t delay = 0;
    if (!argv[1].ToUInt32(delay)) return;
    result.SetUInt32(0);
    MovieImpl* movie = MovieOf(vm);
    if (!movie) return;
    const bool oneShot = std::strcmp(row.Name, "setInterval") != 0;
    // Timers a script keeps making count against the movie's budget.
    BudgetWatch watch(vm);
    Ptr<ScriptIntervalTimer> timer = Ptr<ScriptIntervalTimer>::Adopt(
        new (movie->GetBudgetHeap()) ScriptIntervalTimer(vm.GetMovieRoot(), argv[0], delay, oneShot));
    if (watch.ThrowIfRefused()) return;
    if (!timer) {
        vm.GetMovieRoot()->LogError("%s: no memory for the timer", row.Name);
        return;
    }
    for (unsigned i = 2; i < argc; ++i) timer->AddArgument(argv[i]);
    const int32_t id = movie->AddIntervalTimer(timer.Get());
    if (id <= 0) {
        timer->Clear();
        vm.GetMovieRoot()->LogError("%s: the timer could not be kept", row.Name);
        return;
    }
    timer->Start(movie->GetTimeMicros());
    result.SetUInt32(uint32_t(id));
}

void GlobalClearTimer(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue&, ScriptValue&, unsigned argc,
                      const ScriptValue* argv)
{
    uint32_t id = 0;
    if (argc > 0 && !argv[0].ToUInt32(id)) return;
    if (MovieImpl* movie = MovieOf(vm)) movie->ClearIntervalTimer(int32_t(id));
}

void GlobalGetTimer(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue&, ScriptValue& result, unsigned,
                    const ScriptValue*)
{
    MovieImpl* movie = MovieOf(vm);
    result.SetInt32(movie ? int32_t(movie->GetTimeMicros() / 1000) : 0);
}

void GlobalNavigateToURL(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue&, ScriptValue&, unsigned,
                         const ScriptValue*)
{
    // The player installs no URL navigator.
    if (ScriptMovieRoot* root = vm.GetMovieRoot())
        root->LogById(ScriptMovieRoot::Log_PlayerWarning, "navigateToURL failed! UrlNavigator state is not installed.");
}

void GlobalFSCommand(const MethodThunkEntry&, ScriptVM&, const ScriptValue&, ScriptValue&, unsigned, const ScriptValue*)
{
    // The player has no host command handler to hand the command to.
}

} // namespace Vantorium::Wqo
