package {
public class TimerFirings {}
}

import flash.events.TimerEvent;
import flash.utils.Timer;

// Timers on the movie's clock, played in 50 ms advances: a 100 ms timer of three firings, a
// 50 ms timer without end that fires once per advance, and a 100 ms timer whose repeat count is
// lowered while it runs. Timers ticked in one advance fire in the order they were started.

var log:Array = [];
var three:Timer = new Timer(100, 3);
var clock:Timer = new Timer(50);
var lowered:Timer = new Timer(100);

function note(name:String):Function {
    return function (e:TimerEvent):void {
        var t:Timer = e.target as Timer;
        log.push(name + (e.type == TimerEvent.TIMER_COMPLETE ? " complete " : " ") + t.currentCount);
    };
}

three.addEventListener(TimerEvent.TIMER, note("three"));
three.addEventListener(TimerEvent.TIMER_COMPLETE, note("three"));
clock.addEventListener(TimerEvent.TIMER, note("clock"));
lowered.addEventListener(TimerEvent.TIMER, note("lowered"));
lowered.addEventListener(TimerEvent.TIMER_COMPLETE, note("lowered"));
lowered.addEventListener(TimerEvent.TIMER, function (e:TimerEvent):void {
    if (lowered.currentCount == 2) lowered.repeatCount = 2;
});
clock.addEventListener(TimerEvent.TIMER, function (e:TimerEvent):void {
    if (clock.currentCount < 7) return;
    clock.stop();
    trace(log.join("; "));
    trace("three", three.running, three.currentCount, "lowered", lowered.running, lowered.currentCount);
    lowered.reset();
    trace("reset", lowered.running, lowered.currentCount, lowered.repeatCount);
    three.start();
    trace("restart", three.running, three.currentCount);
    three.stop();
    trace("stopped", three.running, three.currentCount, "clock", clock.running, clock.currentCount);
});

trace("made", three.delay, three.repeatCount, three.running, three.currentCount, clock.repeatCount);
three.start();
clock.start();
lowered.start();
three.start();
trace("started", three.running, clock.running, lowered.running);
