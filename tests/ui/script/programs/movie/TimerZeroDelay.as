// mxmlc-flags: -default-frame-rate=30
package {
public class TimerZeroDelay {}
}

import flash.events.TimerEvent;
import flash.utils.Timer;
import flash.utils.getTimer;

// Short delays in a 30 frames-per-second movie played in advances of 2 ms: a delay of 0, of less than
// a millisecond or of 1 ms steps by a tenth of a frame (3333 microseconds), so such a timer fires
// at most once per advance and misses the advances that come before its step is over; a 5 ms timer
// keeps its own interval. Started in the movie's first advance (by 0 seconds), before its timers
// are ticked, a timer of no interval is due at once and fires in that advance, at 0 ms.

var times:Object = {};
var names:Array = ["zero", "half", "quarter", "one", "five"];
var timers:Array = [new Timer(0), new Timer(0.5), new Timer(0.25), new Timer(1), new Timer(5)];
var end:Timer = new Timer(19, 1);

function note(name:String):Function {
    times[name] = [];
    return function (e:TimerEvent):void {
        times[name].push(getTimer());
    };
}

for (var i:int = 0; i < timers.length; ++i) {
    timers[i].addEventListener(TimerEvent.TIMER, note(names[i]));
    timers[i].start();
}
end.addEventListener(TimerEvent.TIMER_COMPLETE, function (e:TimerEvent):void {
    for (var k:int = 0; k < names.length; ++k) {
        trace(names[k], timers[k].delay, timers[k].currentCount, times[names[k]].join(","));
        timers[k].stop();
    }
    trace("end at", getTimer());
});
end.start();
