// A local getter of Date (getHours through the VM's call path) on a date made with arguments,
// which uses its captured offset, and on a now-date, which asks the system's zone on every call;
// the zone is a POSIX rule with daylight time, as on most desktops.
#include "platform/PlatformProcess.h"
#include "ui/kernel/SysAllocMalloc.h"
#include "ui/kernel/System.h"
#include "ui/player/ASString.h"
#include "ui/player/ASStringManager.h"
#include "ui/script/Multiname.h"
#include "ui/script/ScriptClass.h"
#include "ui/script/ScriptCycleCollector.h"
#include "ui/script/ScriptObject.h"
#include "ui/script/ScriptVM.h"

#include <benchmark/benchmark.h>

using namespace Vantorium::Wqo;

namespace {

void LocalGetter(benchmark::State& state)
{
    Platform::SetEnvironment("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
    Vantorium::System::Init(Vantorium::SysAllocMalloc::GetSystemSingleton());
    {
        ASStringManager strings;
        ScriptCycleCollector collector;
        ScriptVM vm(nullptr, strings, collector);
        ScriptClass* date = vm.GetClassByName("Date", 4, nullptr);
        ScriptValue args[2], made, function, result;
        args[0].SetNumber(2000);
        args[1].SetNumber(0);
        date->Construct(made, state.range(0) ? 0 : 2, args, false);
        ASString name(strings);
        name = "getHours";
        static_cast<ScriptObject*>(made.GetObject())
            ->GetProperty(Multiname(vm.GetBuiltinNamespace(), ScriptValue(name)), function);
        for (auto _ : state) {
            vm.Execute(function, made, result, 0, nullptr);
            benchmark::DoNotOptimize(result.GetNumber());
        }
    }
    Vantorium::System::Destroy();
}

} // namespace

BENCHMARK(LocalGetter)->ArgName("now")->Arg(0)->Arg(1);

BENCHMARK_MAIN();
