package {
public class EventListenerOrder {}
}
import flash.events.Event;
import flash.events.EventDispatcher;
import flash.events.TimerEvent;

class Custom extends Event {
    public var extra:String;
    public function Custom(type:String, extra:String) { super(type, true, true); this.extra = extra; }
}

var d:EventDispatcher = new EventDispatcher();
var log:Array = [];
function tag(t:String):Function { return function (e:Event):void { log.push(t); }; }
var p0a:Function = tag("p0a"), p5a:Function = tag("p5a"), p0b:Function = tag("p0b"), p5b:Function = tag("p5b"), m1:Function = tag("m1");
d.addEventListener("o", p0a);
d.addEventListener("o", p5a, false, 5);
d.addEventListener("o", m1, false, -1);
d.addEventListener("o", p0b);
d.addEventListener("o", p5b, false, 5);
d.addEventListener("o", p0a, false, 10);
d.dispatchEvent(new Event("o"));
trace("order", log.join(" ")); log = [];

// A capture registration is a second one; on a plain dispatcher it never runs.
d.addEventListener("o", p0a, true);
d.dispatchEvent(new Event("o"));
trace("with capture", log.join(" ")); log = [];
d.removeEventListener("o", p0a);
trace("bubble gone", d.hasEventListener("o"), d.willTrigger("o"));
d.dispatchEvent(new Event("o"));
trace("after", log.join(" ")); log = [];
d.removeEventListener("o", p0a, true);
d.removeEventListener("o", p0a, true);
d.removeEventListener("nothing", p0a);

// Changes made during a dispatch count from the next dispatch on.
var late:Function = tag("late");
var adder:Function = function (e:Event):void { log.push("adder"); d.removeEventListener("o", p5b); d.addEventListener("o", late, false, 100); };
d.addEventListener("o", adder, false, 7);
d.dispatchEvent(new Event("o"));
trace("during", log.join(" ")); log = [];
d.dispatchEvent(new Event("o"));
trace("next", log.join(" ")); log = [];

// A single listener that adds another.
var solo:EventDispatcher = new EventDispatcher();
solo.addEventListener("s", function (e:Event):void { log.push("first"); solo.addEventListener("s", tag("second")); });
solo.dispatchEvent(new Event("s"));
trace("solo", log.join(" ")); log = [];
solo.dispatchEvent(new Event("s"));
trace("solo again", log.join(" ")); log = [];

// Stopping on a plain dispatcher.
var st:EventDispatcher = new EventDispatcher();
st.addEventListener("p", function (e:Event):void { log.push("p1"); e.stopPropagation(); });
st.addEventListener("p", tag("p2"));
st.addEventListener("i", function (e:Event):void { log.push("i1"); e.stopImmediatePropagation(); });
st.addEventListener("i", tag("i2"));
st.dispatchEvent(new Event("p", true));
st.dispatchEvent(new Event("i", true));
trace("stops", log.join(" ")); log = [];

// Default prevention and the returned flag.
var pv:EventDispatcher = new EventDispatcher();
pv.addEventListener("c", function (e:Event):void { e.preventDefault(); log.push(e.cancelable + "/" + e.isDefaultPrevented()); });
var ce:Event = new Event("c", false, true);
var ne:Event = new Event("c", false, false);
trace("prevent", pv.dispatchEvent(ce), pv.dispatchEvent(ne), log.join(" "), ce.isDefaultPrevented(), ne.isDefaultPrevented());
log = [];
trace("no listener", pv.dispatchEvent(new Event("none", false, true)));

// Events after dispatch keep their target.
var kept:Event = new Event("k");
var kd:EventDispatcher = new EventDispatcher();
kd.addEventListener("k", function (e:Event):void { log.push(e === kept, e.target === kd, e.currentTarget === kd, e.eventPhase); });
kd.dispatchEvent(kept);
trace("first", log.join(" "), kept.target === kd); log = [];
// Dispatched again: the listener gets a copy.
kd.dispatchEvent(kept);
trace("again", log.join(" ")); log = [];

// Redispatching from a listener to another dispatcher.
var fwd:EventDispatcher = new EventDispatcher();
var sink:EventDispatcher = new EventDispatcher();
fwd.addEventListener("f", function (e:Event):void { e.stopImmediatePropagation(); e.preventDefault(); log.push("fwd " + sink.dispatchEvent(e)); });
sink.addEventListener("f", function (e:Event):void { log.push("sink " + (e.target === sink) + " " + e.isDefaultPrevented() + " " + e.eventPhase); });
sink.addEventListener("f", tag("sink2"));
trace("forward", fwd.dispatchEvent(new Event("f", false, true)), log.join(", ")); log = [];

// A subclass without its own clone comes back as a plain Event.
var cd:EventDispatcher = new EventDispatcher();
var other:EventDispatcher = new EventDispatcher();
cd.addEventListener("u", function (e:Event):void { log.push(e is Custom, Custom(e).extra); other.dispatchEvent(e); });
other.addEventListener("u", function (e:Event):void { log.push(e is Custom, e.bubbles, e.cancelable, e.type); });
cd.dispatchEvent(new Custom("u", "more"));
trace("custom", log.join(" ")); log = [];
var cu:Custom = new Custom("u", "x");
trace(cu, cu.clone() is Custom, cu.clone());

// The clone of an event.
var src:Event = new Event("src", true, false);
var cl:Event = src.clone();
trace("clone", cl.type, cl.bubbles, cl.cancelable, cl.eventPhase, cl.target, cl.currentTarget, cl === src);

// Texts.
trace(new Event("with space"), new Event(null).type, new TimerEvent(TimerEvent.TIMER));
var fe:Event = new Event("fmt", false, true);
trace(fe.formatToString("X"), fe.formatToString("Y", "cancelable", "type", "eventPhase", "target"));
try { fe.formatToString("Z", "nope"); } catch (err:Error) { trace("fmt", err.errorID, err is ReferenceError); }
try { Object(fe).formatToString(); } catch (err:Error) { trace("fmt", err.errorID, err is ArgumentError); }

// A dispatcher made for another object names that object as the target.
var owner:EventDispatcher = new EventDispatcher();
var wrapped:EventDispatcher = new EventDispatcher(owner);
wrapped.addEventListener("w", function (e:Event):void { log.push(e.target === owner, e.currentTarget === owner, e.target === wrapped); });
wrapped.dispatchEvent(new Event("w"));
trace("wrapped", log.join(" ")); log = [];

// Weak registrations still run while the function is held.
var weakOne:Function = tag("weak");
var wd:EventDispatcher = new EventDispatcher();
wd.addEventListener("wk", weakOne, false, 0, true);
wd.addEventListener("wk", weakOne);
wd.dispatchEvent(new Event("wk"));
wd.removeEventListener("wk", weakOne);
trace("weak", log.join(" "), wd.hasEventListener("wk")); log = [];
