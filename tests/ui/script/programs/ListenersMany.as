package {
public class ListenersMany {}
}
import flash.events.Event;
import flash.events.EventDispatcher;

// Thousands of listeners on one dispatcher: calls in priority order, equal priorities in the
// order they were added, added again or removed in any order, changed while a dispatch runs.

var log:Array = [];
function listener(id:int):Function {
    return function (e:Event):void { log.push(id); };
}
function fire(d:EventDispatcher, type:String):Array {
    log = [];
    d.dispatchEvent(new Event(type));
    return log;
}
// The first few calls, the count, and a sum that changes with any swap of two calls.
function summary(calls:Array):String {
    var sum:Number = 0;
    for (var i:int = 0; i < calls.length; ++i) sum += (i + 1) * calls[i];
    return calls.slice(0, 6).join(",") + " ... " + calls.length + " calls, weighted sum " + sum;
}

const N:int = 3000;
var d:EventDispatcher = new EventDispatcher();
var fs:Array = [];
for (var i:int = 0; i < N; ++i) fs.push(listener(i));

for (i = 0; i < N; ++i) d.addEventListener("go", fs[i]);
trace("added in order:", summary(fire(d, "go")));
for (i = N - 1; i >= 0; --i) d.addEventListener("go", fs[i], false, i % 5);
trace("added again with other priorities:", summary(fire(d, "go")));
for (i = 0; i < N; i += 2) d.removeEventListener("go", fs[i]);
trace("even ones removed:", summary(fire(d, "go")));
d.removeEventListener("go", listener(1));
d.removeEventListener("go", fs[0]);
d.removeEventListener("gone", fs[1]);
trace("strangers removed:", summary(fire(d, "go")));
for (i = 0; i < N; i += 2) d.addEventListener("go", fs[i], false, 1);
trace("even ones back at priority 1:", summary(fire(d, "go")));
for (i = N - 1; i >= 0; --i) d.removeEventListener("go", fs[i]);
trace("all removed from the last:", fire(d, "go").length, d.hasEventListener("go"));

// Rising priorities each go before all the others; falling ones after.
for (i = 0; i < N; ++i) d.addEventListener("rise", fs[i], false, i);
trace("rising priorities:", summary(fire(d, "rise")));
for (i = 0; i < N; ++i) d.addEventListener("fall", fs[i], false, -i);
trace("falling priorities:", summary(fire(d, "fall")));
for (i = 0; i < N; ++i) d.addEventListener("mixed", fs[i], false, (i * 7) % 11 - 5);
trace("mixed priorities:", summary(fire(d, "mixed")));
for (i = 0; i < N; i += 3) d.removeEventListener("mixed", fs[i]);
for (i = 0; i < N; i += 3) d.addEventListener("mixed", fs[i], false, 0);
trace("every third moved to priority 0:", summary(fire(d, "mixed")));
for (i = 0; i < N; ++i) d.removeEventListener("rise", fs[i]);
trace("rising removed from the first:", fire(d, "rise").length, d.hasEventListener("rise"));

// A dispatch calls the listeners there when it started; changes show from the next one.
var cut:Function = function (e:Event):void {
    log.push(-1);
    for (var k:int = 0; k < N; ++k) d.removeEventListener("cut", fs[k]);
    d.addEventListener("cut", fs[0], false, 100);
};
for (i = 0; i < N / 2; ++i) d.addEventListener("cut", fs[i]);
d.addEventListener("cut", cut);
for (i = N / 2; i < N; ++i) d.addEventListener("cut", fs[i]);
trace("removed while running:", summary(fire(d, "cut")));
trace("the next dispatch:", summary(fire(d, "cut")));
