// mxmlc-flags: -default-frame-rate=30
package {
public class TimeoutCalls {}
}

import flash.events.TimerEvent;
import flash.utils.Timer;
import flash.utils.clearInterval;
import flash.utils.clearTimeout;
import flash.utils.getTimer;
import flash.utils.setInterval;
import flash.utils.setTimeout;

// setTimeout and setInterval as scripts call them, played in 50 ms advances: the ids they give,
// the extra arguments handed on, timers due in one advance firing in the order they were made,
// clearing from inside a callback (itself or a later timer due in the same advance), unknown ids,
// the delays converted to uint, and a Timer next to a timeout.

var log:Array = [];
function note(...args):void {
    log.push(args.join("/"));
}
function report(label:String, f:Function):void {
    try {
        trace(label, f());
    } catch (e:Error) {
        trace(label, e, e.errorID);
    }
}

var first:uint = setTimeout(note, 100, "a", 1, true, null, undefined);
var second:* = setTimeout(note, 100, "b");
trace("ids", first, second, typeof second, second is uint);
var timeoutLoose:Function = setTimeout;
var intervalLoose:Function = setInterval;
report("no delay", function ():* { return timeoutLoose(note); });
report("no arguments", function ():* { return timeoutLoose(); });
report("interval no delay", function ():* { return intervalLoose(note); });

// A cleared timer never fires, whichever of the two clearing functions is used.
var gone:uint = setTimeout(note, 50, "gone");
clearInterval(gone);
var goneInterval:uint = setInterval(note, 50, "gone interval");
clearTimeout(goneInterval);
clearTimeout(9999);
clearTimeout(0);
var clearLoose:Function = clearTimeout;
report("clear no id", function ():* { return clearLoose(); });
clearInterval(-1);
var word:* = "text";
clearTimeout(word);
clearTimeout(null);
trace("cleared", gone, goneInterval);

// Delays go through uint: a fraction is cut, a text is read, NaN is 0 and a negative delay is
// some 49 days.
var fraction:uint = setTimeout(note, 100.9, "fraction");
var hundred:* = "100";
var text:uint = setTimeout(note, hundred, "text");
var nan:uint = setTimeout(note, NaN, "nan");
var never:uint = setTimeout(note, -1, "never");
var huge:uint = setTimeout(note, 4294967296 + 100, "wrapped");
trace("delays", fraction, text, nan, never, huge);

// An interval clears itself on its third call; a callback clears a timer due in the same advance.
var calls:int = 0;
var repeating:uint = setInterval(function (tag:String):void {
    calls++;
    log.push(tag + calls);
    if (calls == 3) clearInterval(repeating);
}, 50, "tick");
var victim:uint = 0;
setTimeout(function ():void {
    log.push("killer");
    clearTimeout(victim);
}, 150);
victim = setTimeout(note, 150, "victim");

// Arguments past the declared ones are dropped; missing ones take their defaults.
setTimeout(function (one:String):void { log.push("one " + one); }, 200, "x", "y");
setTimeout(function (one:String, two:String = "none"):void { log.push("two " + one + " " + two); }, 200, "x");
setTimeout(function (...rest):void { log.push("rest " + rest.length); }, 200, 1, 2, 3);

// A Timer started before a timeout of the same delay fires first, and after it fires second.
var timer:Timer = new Timer(250, 1);
timer.addEventListener(TimerEvent.TIMER, function (e:TimerEvent):void { log.push("timer"); });
timer.start();
setTimeout(note, 250, "timeout after timer");
setTimeout(function ():void {
    var late:Timer = new Timer(50, 1);
    setTimeout(note, 50, "timeout before timer");
    late.addEventListener(TimerEvent.TIMER, function (e:TimerEvent):void { log.push("late timer"); });
    late.start();
}, 250);

var started:int = getTimer();
setTimeout(function ():void {
    var now:* = getTimer();
    trace(log.join("; "));
    trace("getTimer", typeof now, now is int, now >= started);
    clearTimeout(never);
    clearTimeout(huge);
}, 400);
