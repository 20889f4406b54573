package {
public class TimerLongStep {}
}

import flash.events.TimerEvent;
import flash.utils.Timer;
import flash.utils.getTimer;

// Timers on the movie's clock, played in advances of one second: each timer fires at most once per
// advance, whatever number of its intervals the advance covers, and its next firing is the first
// multiple of its interval after the advance (a 100 ms timer fired at 1000 ms is next due at 1100).
// Timers ticked in one advance fire in the order they were started.

var log:Array = [];
var three:Timer = new Timer(100, 3);
var slow:Timer = new Timer(1500);
var end:Timer = new Timer(3500, 1);

function note(name:String):Function {
    return function (e:TimerEvent):void {
        var t:Timer = e.target as Timer;
        log.push(name + (e.type == TimerEvent.TIMER_COMPLETE ? " complete " : " ") + t.currentCount + " @" + getTimer());
    };
}

three.addEventListener(TimerEvent.TIMER, note("three"));
three.addEventListener(TimerEvent.TIMER_COMPLETE, note("three"));
slow.addEventListener(TimerEvent.TIMER, note("slow"));
end.addEventListener(TimerEvent.TIMER_COMPLETE, function (e:TimerEvent):void {
    trace(log.join("; "));
    trace("three", three.running, three.currentCount, "slow", slow.running, slow.currentCount, "at", getTimer());
    slow.stop();
});

three.start();
slow.start();
end.start();
trace("started at", getTimer());
