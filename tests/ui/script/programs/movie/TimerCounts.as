package {
public class TimerCounts {}
}

import flash.events.TimerEvent;
import flash.utils.Timer;

// What a Timer's listeners see of it: the delays it refuses, running and currentCount in the
// last "timer" and in "timerComplete", a Timer reset from its own last "timer" (it does not
// complete), one stopped there (it still completes), and one whose repeat count is raised while
// it runs (it completes once, at the new count). Played in 50 ms advances.

for each (var bad:Number in [-1, -0.001, Infinity, -Infinity, NaN]) {
    try {
        new Timer(bad);
        trace("made", bad);
    } catch (e:Error) {
        trace("refused", bad, e.errorID, e is RangeError);
    }
}
var kept:Timer = new Timer(10, 2);
try {
    kept.delay = -3;
} catch (e:Error) {
    trace("delay refused", e.errorID, kept.delay);
}

var log:Array = [];
function note(name:String):Function {
    return function (e:TimerEvent):void {
        var t:Timer = Timer(e.target);
        log.push(name + (e.type == TimerEvent.TIMER ? "" : " complete") + " " + t.currentCount + " " + t.running);
    };
}

var two:Timer = new Timer(50, 2);
two.addEventListener(TimerEvent.TIMER, note("two"));
two.addEventListener(TimerEvent.TIMER_COMPLETE, note("two"));

var resetting:Timer = new Timer(50, 1);
resetting.addEventListener(TimerEvent.TIMER, function (e:TimerEvent):void { resetting.reset(); });
resetting.addEventListener(TimerEvent.TIMER, note("resetting"));
resetting.addEventListener(TimerEvent.TIMER_COMPLETE, note("resetting"));

var stopping:Timer = new Timer(50, 1);
stopping.addEventListener(TimerEvent.TIMER, function (e:TimerEvent):void { stopping.stop(); });
stopping.addEventListener(TimerEvent.TIMER_COMPLETE, note("stopping"));

var raised:Timer = new Timer(50, 1);
raised.addEventListener(TimerEvent.TIMER, function (e:TimerEvent):void {
    if (raised.currentCount == 1) raised.repeatCount = 3;
});
raised.addEventListener(TimerEvent.TIMER, note("raised"));
raised.addEventListener(TimerEvent.TIMER_COMPLETE, note("raised"));

var end:Timer = new Timer(250, 1);
end.addEventListener(TimerEvent.TIMER_COMPLETE, function (e:TimerEvent):void {
    trace(log.join("; "));
    trace("after", two.currentCount, two.running, resetting.currentCount, stopping.currentCount, stopping.running,
          raised.currentCount, raised.running);
});
two.start();
resetting.start();
stopping.start();
raised.start();
end.start();
