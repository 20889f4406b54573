package {
import flash.display.Sprite;
import flash.events.Event;

// Events of script subclasses dispatched again: the player dispatches a clone once an event has a
// target, so a subclass keeps its fields only through its own clone.
public class EventSubclassClone extends Sprite {
    public function EventSubclassClone() {
        var a:Sprite = new Sprite();
        var b:Sprite = new Sprite();
        a.name = "a";
        b.name = "b";
        var e:Counted = new Counted("hit", 7);
        var seen:Array = [];
        a.addEventListener("hit", function (ev:Event):void {
            seen.push(ev);
            trace("a heard", ev, ev is Counted, Counted(ev).n, ev == e, ev.target == a);
        });
        b.addEventListener("hit", function (ev:Event):void {
            seen.push(ev);
            trace("b heard", ev, ev == seen[seen.length - 2], ev.target == b, ev.currentTarget == b);
        });
        trace("fresh", e.target, e.clone() is Counted, Counted(e.clone()).n);
        a.dispatchEvent(e);
        trace("after", e.target == a, e.currentTarget == a, e.eventPhase);
        a.dispatchEvent(e);
        b.dispatchEvent(seen[1]);

        // Passed on from inside a listener: the next dispatcher gets a copy.
        a.addEventListener("relay", function (ev:Event):void { trace("relay a", ev.target == a); b.dispatchEvent(ev); });
        b.addEventListener("relay", function (ev:Event):void { trace("relay b", ev.target == b, ev is Counted); });
        a.dispatchEvent(new Counted("relay", 3));

        // Without its own clone a subclass comes back as a plain Event of the same type and flags.
        var p:Plain = new Plain("plain", true, true);
        a.addEventListener("plain", function (ev:Event):void {
            trace("plain", ev is Plain, ev is Event, ev.type, ev.bubbles, ev.cancelable, ev == p);
        });
        a.dispatchEvent(p);
        a.dispatchEvent(p);
        trace("plain clone", p.clone() is Plain, p.clone().type, p.clone().bubbles);
        trace(p, new Plain("x"));
    }
}
}

import flash.events.Event;

class Counted extends Event {
    public var n:int;
    public function Counted(type:String, n:int) {
        super(type);
        this.n = n;
    }
    override public function clone():Event {
        trace("clone of", n);
        return new Counted(type, n + 100);
    }
    override public function toString():String {
        return formatToString("Counted", "type", "n", "eventPhase");
    }
}

class Plain extends Event {
    public function Plain(type:String, bubbles:Boolean = false, cancelable:Boolean = false) {
        super(type, bubbles, cancelable);
    }
}
