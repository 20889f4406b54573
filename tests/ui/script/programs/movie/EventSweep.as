package {
import flash.display.DisplayObject;
import flash.display.Shape;
import flash.display.Sprite;
import flash.events.Event;
import flash.events.EventDispatcher;

// Events as scripts meet them beyond the simple walk: the added and removed family on a nested
// subtree as it joins, moves about and leaves the stage (with a capture listener on the stage),
// listeners added or removed on other nodes of the path while an event is under way, priorities,
// where each kind of stop ends the walk, default prevention, dispatchers that stand for another
// object, and the errors of missing arguments. Each line is tag:type:target@currentTarget/phase.
public class EventSweep extends Sprite {
    private var log:Array = [];

    private function nm(o:Object):String {
        if (o == null) return "null";
        if (o == stage) return "stage";
        if (o == this) return "root";
        return o is DisplayObject ? DisplayObject(o).name : String(o);
    }

    private function note(tag:String):Function {
        return function (e:Event):void {
            log.push(tag + ":" + e.type + ":" + nm(e.target) + "@" + nm(e.currentTarget) + "/" + e.eventPhase);
        };
    }

    private function say(tag:String):Function {
        return function (e:Event):void { log.push(tag); };
    }

    private function flush(title:String):void {
        trace(title, log.join(" "));
        log = [];
    }

    private function watch(o:DisplayObject):void {
        o.addEventListener(Event.ADDED, note(o.name + "+"));
        o.addEventListener(Event.ADDED_TO_STAGE, note(o.name + "^"));
        o.addEventListener(Event.REMOVED, note(o.name + "-"));
        o.addEventListener(Event.REMOVED_FROM_STAGE, note(o.name + "v"));
    }

    public function EventSweep() {
        family();
        pathChanges();
        priorities();
        stops();
        defaults();
        dispatchers();
    }

    private function family():void {
        var p:Sprite = new Sprite(); p.name = "p";
        var c:Sprite = new Sprite(); c.name = "c";
        var g:Shape = new Shape(); g.name = "g";
        var q:Sprite = new Sprite(); q.name = "q";
        watch(p); watch(c); watch(g); watch(q);
        var sawCap:Function = note("S^");
        var sawAdd:Function = note("S+");
        stage.addEventListener(Event.ADDED_TO_STAGE, sawCap, true);
        stage.addEventListener(Event.ADDED, sawAdd);
        p.addChild(c);
        c.addChild(g);
        flush("build");
        addChild(p);
        flush("join");
        addChild(q);
        log = [];
        q.addChild(c);
        flush("move");
        trace("moved", p.numChildren, q.numChildren, c.parent == q, g.stage == stage);
        // What the listeners see of the list while the events run.
        c.addEventListener(Event.REMOVED, function (e:Event):void {
            if (e.target == c) log.push("in list " + (c.parent == q) + " " + q.contains(c) + " " + q.numChildren);
        });
        g.addEventListener(Event.REMOVED_FROM_STAGE, function (e:Event):void {
            log.push("still staged " + (g.stage != null) + " " + (g.root != null));
        });
        c.addEventListener(Event.ADDED, function (e:Event):void {
            if (e.target == c) log.push("joined " + (c.parent == p) + " " + p.getChildIndex(c));
        });
        removeChild(q);
        flush("leave");
        p.addChild(c);
        flush("back");
        removeChild(p);
        flush("off");
        stage.removeEventListener(Event.ADDED_TO_STAGE, sawCap, true);
        stage.removeEventListener(Event.ADDED, sawAdd);
    }

    // The path is fixed when the dispatch starts; each node's listeners are taken when the walk
    // reaches that node.
    private function pathChanges():void {
        var a:Sprite = new Sprite(); a.name = "a";
        var b:Sprite = new Sprite(); b.name = "b";
        a.addChild(b);
        var late:Function = say("late-b");
        var lateUp:Function = say("late-a");
        var gone:Function = say("gone");
        b.addEventListener("m", gone);
        a.addEventListener("m", function (e:Event):void {
            log.push("a-cap");
            b.addEventListener("m", late);
            a.addEventListener("m", lateUp);
            b.removeEventListener("m", gone);
            a.removeChild(b);
        }, true);
        b.addEventListener("m", say("b"));
        var ev:Event = new Event("m", true);
        b.dispatchEvent(ev);
        flush("path");
        trace("path after", b.parent, ev.target == b);
        b.dispatchEvent(new Event("m", true));
        flush("alone");

        // A listener that takes itself away and comes back goes to the end, for the next dispatch.
        var x:Sprite = new Sprite();
        var again:Function = function (e:Event):void {
            log.push("again");
            x.removeEventListener("n", again);
            x.addEventListener("n", again);
        };
        x.addEventListener("n", again);
        x.addEventListener("n", say("next"));
        x.dispatchEvent(new Event("n"));
        flush("rejoin 1");
        x.dispatchEvent(new Event("n"));
        flush("rejoin 2");
    }

    private function priorities():void {
        var a:Sprite = new Sprite(); a.name = "a";
        var b:Sprite = new Sprite(); b.name = "b";
        a.addChild(b);
        var twice:Function = note("twice");
        b.addEventListener("p", say("zero"));
        b.addEventListener("p", say("ten-1"), false, 10);
        b.addEventListener("p", say("minus"), false, -5);
        b.addEventListener("p", say("ten-2"), false, 10);
        b.addEventListener("p", twice, false, 1);
        // Registered again: the first priority stays.
        b.addEventListener("p", twice, false, 100);
        a.addEventListener("p", twice, true);
        a.addEventListener("p", twice);
        a.addEventListener("p", twice, false, 50);
        b.dispatchEvent(new Event("p", true));
        flush("priority");
        // Only the registration of the same phase goes.
        a.removeEventListener("p", twice, true);
        b.dispatchEvent(new Event("p", true));
        flush("one phase off");
        a.removeEventListener("p", twice);
        b.removeEventListener("p", twice, true);
        b.dispatchEvent(new Event("p", true));
        flush("wrong phase kept");
        trace("has", a.hasEventListener("p"), b.hasEventListener("p"), b.willTrigger("p"), a.willTrigger("p"));
        var up:Sprite = new Sprite();
        var down:Sprite = new Sprite();
        up.addChild(down);
        up.addEventListener("cap", twice, true);
        trace("trigger", down.hasEventListener("cap"), down.willTrigger("cap"), up.willTrigger("cap"), up.hasEventListener("cap"));
    }

    private function stops():void {
        var a:Sprite = new Sprite(); a.name = "a";
        var b:Sprite = new Sprite(); b.name = "b";
        var c:Sprite = new Sprite(); c.name = "c";
        a.addChild(b); b.addChild(c);
        b.addEventListener("s", function (e:Event):void { log.push("b-cap"); e.stopPropagation(); }, true);
        b.addEventListener("s", say("b-cap-2"), true);
        c.addEventListener("s", say("c"));
        a.addEventListener("s", say("a"));
        c.dispatchEvent(new Event("s", true));
        flush("stop in capture");
        c.addEventListener("t", function (e:Event):void { log.push("c1"); e.stopPropagation(); });
        c.addEventListener("t", say("c2"));
        b.addEventListener("t", say("b"));
        c.dispatchEvent(new Event("t", true));
        flush("stop at target");
        c.addEventListener("u", function (e:Event):void { log.push("c1"); e.stopImmediatePropagation(); e.stopPropagation(); });
        c.addEventListener("u", say("c2"));
        b.addEventListener("u", say("b"));
        c.dispatchEvent(new Event("u", true));
        flush("stop now at target");
        b.addEventListener("v", function (e:Event):void { log.push("b"); e.stopImmediatePropagation(); });
        b.addEventListener("v", say("b2"));
        a.addEventListener("v", say("a"));
        var ev:Event = new Event("v", true);
        c.dispatchEvent(ev);
        flush("stop now in bubble");
        // A stopped event dispatched again walks the whole path: the copy starts fresh.
        c.dispatchEvent(ev);
        flush("again");
    }

    private function defaults():void {
        var a:Sprite = new Sprite();
        a.addEventListener("d", function (e:Event):void {
            e.preventDefault();
            log.push(e.cancelable + " " + e.isDefaultPrevented());
        });
        var yes:Event = new Event("d", false, true);
        var no:Event = new Event("d", false, false);
        trace("cancel", a.dispatchEvent(yes), yes.isDefaultPrevented(), a.dispatchEvent(no), no.isDefaultPrevented());
        flush("seen");
        trace("nobody", a.dispatchEvent(new Event("none", true, true)), new Sprite().dispatchEvent(new Event("d", false, true)));
        // The copy made for a second dispatch starts without the mark.
        var b:Sprite = new Sprite();
        b.addEventListener("d", function (e:Event):void { log.push("b " + e.isDefaultPrevented()); });
        trace("copy", b.dispatchEvent(yes), yes.isDefaultPrevented());
        flush("seen");
    }

    private function dispatchers():void {
        var p:Sprite = new Sprite(); p.name = "p";
        var d:EventDispatcher = new EventDispatcher(p);
        d.addEventListener("k", function (e:Event):void {
            log.push((e.target == p) + " " + (e.target == d) + " " + e.eventPhase);
        });
        var kev:Event = new Event("k", true);
        trace("for another", d.dispatchEvent(kev), kev.target == p, d.hasEventListener("k"), p.hasEventListener("k"));
        flush("seen");
        var plain:EventDispatcher = new EventDispatcher();
        plain.addEventListener("k", function (e:Event):void {
            log.push((e.target == plain) + " " + (e.currentTarget == plain) + " " + e.eventPhase + " " + e.bubbles);
        });
        plain.dispatchEvent(new Event("k", true));
        flush("plain");
        try { plain.addEventListener("k", null); trace("null listener ok"); } catch (e:Error) { trace("null listener", e.errorID, e is TypeError); }
        try { plain.dispatchEvent(null); trace("null event ok"); } catch (e:Error) { trace("null event", e.errorID, e is TypeError); }
    }
}
}
