// mxmlc-flags: -default-frame-rate=30
package {
public class TimeoutCallbacks {}
}

import flash.utils.clearInterval;
import flash.utils.setInterval;
import flash.utils.setTimeout;

// What a timer's callback gets, played in 50 ms advances: a method keeps its object, a function
// runs with the global object as this, an argument is the value itself (later changes show), an
// interval of NaN is one of 0, due at once (in the advance that ran the script) and then once per
// advance, and one of 1 ms fires once per advance from the next.

var log:Array = [];
class Holder {
    public var name:String = "holder";
    public function method(x:*):void { log.push("method " + (this is Holder) + " " + name + " " + x); }
}
var h:Holder = new Holder();
setTimeout(h.method, 50, "a");
var shared:Array = [1];
setTimeout(function (a:Array):void { log.push("shared " + a.join("+") + " " + (a === shared)); }, 50, shared);
shared.push(2);
var seen:* = "unset";
setTimeout(function ():void { seen = this; }, 50);
var nanTicks:int = 0;
var nanId:uint = setInterval(function ():void { nanTicks++; }, NaN);
var fastTicks:int = 0;
var fastId:uint = setInterval(function ():void { fastTicks++; }, 1);
setTimeout(function ():void {
    clearInterval(nanId);
    clearInterval(fastId);
    trace(log.join("; "));
    trace("this", seen);
    trace("ticks", nanTicks, fastTicks);
}, 300);
