package {
import flash.display.DisplayObject;
import flash.display.Bitmap;
import flash.display.Loader;
import flash.display.MovieClip;
import flash.display.Shape;
import flash.display.SimpleButton;
import flash.display.Sprite;
import flash.text.TextField;
import flash.utils.getQualifiedClassName;
import flash.events.Event;
import flash.events.MouseEvent;

// The event flow through the display list of a played movie (stage, root, a parent, a child):
// capture from the stage down, the target, bubbling back up; what each call sees; stops, default
// prevention, changes made while a dispatch runs, redispatch, and the display-list events.
public class EventFlowSweep extends Sprite {
    private var log:Array = [];
    private var added:Array = [];
    private var p:Sprite;
    private var c:Sprite;

    private function nm(o:Object):String {
        if (o == null) return "null";
        if (o == stage) return "stage";
        if (o == this) return "root";
        return DisplayObject(o).name;
    }

    // A listener that notes its tag, the current target, the phase and the target.
    private function note(tag:String):Function {
        return function (e:Event):void {
            log.push(tag + ":" + nm(e.currentTarget) + "/" + e.eventPhase + "/" + nm(e.target));
        };
    }

    private function listen(o:DisplayObject, type:String, f:Function, capture:Boolean = false, priority:int = 0):Function {
        o.addEventListener(type, f, capture, priority);
        added.push([o, type, f, capture]);
        return f;
    }

    private function flush(what:String):void {
        trace(what, "|", log.join(" "));
        log = [];
    }

    private function forget():void {
        for each (var a:Array in added) DisplayObject(a[0]).removeEventListener(a[1], a[2], a[3]);
        added = [];
        log = [];
    }

    // Capture and target/bubble listeners of one type on every node of the chain.
    private function listenAll(type:String):void {
        for each (var o:DisplayObject in [stage, this, p, c]) {
            listen(o, type, note("cap"), true);
            listen(o, type, note("bub"));
        }
    }

    private function onMethod(e:Event):void {
        log.push("method:" + nm(e.currentTarget) + "/" + e.eventPhase + "/" + nm(e.target));
    }

    public function EventFlowSweep() {
        p = new Sprite();
        p.name = "p";
        c = new Sprite();
        c.name = "c";
        addChild(p);
        p.addChild(c);

        listenAll("x");
        trace("bubbling dispatch at c returns", c.dispatchEvent(new Event("x", true)));
        flush("bubbling at c");
        c.dispatchEvent(new Event("x", false));
        flush("not bubbling at c");
        p.dispatchEvent(new Event("x", true));
        flush("bubbling at p");
        forget();

        listen(this, "o", note("r0"), true);
        listen(this, "o", note("r5"), true, 5);
        listen(this, "o", note("r0b"), true);
        listen(this, "o", note("r5b"), true, 5);
        listen(this, "o", note("rm1"), true, -1);
        listen(c, "o", note("c0"));
        listen(c, "o", note("c9"), false, 9);
        listen(p, "o", note("p0"));
        listen(p, "o", note("p2"), false, 2);
        c.dispatchEvent(new Event("o", true));
        flush("priorities");
        forget();

        var stopper:Function = function (e:Event):void { log.push("stop@" + nm(e.currentTarget)); e.stopPropagation(); };
        var halter:Function = function (e:Event):void { log.push("halt@" + nm(e.currentTarget)); e.stopImmediatePropagation(); };
        listen(this, "s", stopper, true);
        listen(this, "s", note("r2"), true);
        listen(p, "s", note("p"), true);
        listen(c, "s", note("c"));
        trace("stopPropagation in capture returns", c.dispatchEvent(new Event("s", true)));
        flush("stopPropagation in capture");
        this.removeEventListener("s", stopper, true);
        listen(this, "s", halter, true, 1);
        c.dispatchEvent(new Event("s", true));
        flush("stopImmediatePropagation in capture");
        forget();

        listen(c, "t", stopper);
        listen(c, "t", note("c2"));
        listen(p, "t", note("p"));
        c.dispatchEvent(new Event("t", true));
        flush("stopPropagation at target");
        listen(c, "u", halter);
        listen(c, "u", note("c2"));
        listen(p, "u", note("p"));
        c.dispatchEvent(new Event("u", true));
        flush("stopImmediatePropagation at target");
        listen(p, "v", stopper);
        listen(p, "v", note("p2"));
        listen(this, "v", note("r"));
        listen(c, "v", note("c"));
        c.dispatchEvent(new Event("v", true));
        flush("stopPropagation while bubbling");
        forget();

        var lateC:Function = note("lateC"), lateP:Function = note("lateP"), lateCap:Function = note("lateCap");
        var adder:Function = function (e:Event):void {
            log.push("adder");
            c.addEventListener("a", lateC);
            p.addEventListener("a", lateP);
            p.addEventListener("a", lateCap, true);
        };
        listen(c, "a", adder);
        listen(c, "a", note("c2"));
        c.dispatchEvent(new Event("a", true));
        flush("added during the dispatch");
        c.dispatchEvent(new Event("a", true));
        flush("the next dispatch");
        c.removeEventListener("a", lateC);
        p.removeEventListener("a", lateP);
        p.removeEventListener("a", lateCap, true);
        forget();

        var laterC:Function = note("laterC"), laterP:Function = note("laterP");
        var remover:Function = function (e:Event):void {
            log.push("remover");
            c.removeEventListener("d", laterC);
            p.removeEventListener("d", laterP);
        };
        listen(c, "d", remover);
        c.addEventListener("d", laterC);
        p.addEventListener("d", laterP);
        c.dispatchEvent(new Event("d", true));
        flush("removed during the dispatch");
        c.dispatchEvent(new Event("d", true));
        flush("the next dispatch");
        forget();

        var twice:Function = note("twice");
        listen(p, "w", twice);
        listen(p, "w", twice);
        listen(p, "w", twice, false, 3);
        c.dispatchEvent(new Event("w", true));
        flush("the same listener added twice");
        listen(p, "w", twice, true);
        c.dispatchEvent(new Event("w", true));
        flush("and once more for capture");
        p.removeEventListener("w", twice);
        c.dispatchEvent(new Event("w", true));
        flush("the bubble one removed");
        forget();

        listen(this, "c", function (e:Event):void { e.preventDefault(); log.push(e.cancelable + "/" + e.isDefaultPrevented()); });
        var cancelable:Event = new Event("c", true, true);
        var plain:Event = new Event("c", true, false);
        trace("preventDefault while bubbling", c.dispatchEvent(cancelable), c.dispatchEvent(plain), log.join(" "),
              cancelable.isDefaultPrevented(), plain.isDefaultPrevented());
        log = [];
        forget();

        var first:Event = new Event("r", true);
        var got:Array = [];
        listen(this, "r", function (e:Event):void { got.push(e); log.push(nm(e.target) + "/" + e.eventPhase); });
        c.dispatchEvent(first);
        p.dispatchEvent(first);
        trace("redispatched", log.join(" "), got[0] === first, got[1] === first, got[1] is Event, nm(first.target),
              first.type, first.bubbles);
        log = [];
        forget();

        var d:Sprite = new Sprite();
        d.name = "d";
        p.addChild(d);
        listen(p, "q", note("p"));
        listen(stage, "sq", note("stage"), true);
        var off:Sprite = new Sprite();
        trace("hasEventListener and willTrigger", d.hasEventListener("q"), d.willTrigger("q"), p.hasEventListener("q"),
              p.willTrigger("q"), c.willTrigger("sq"), c.hasEventListener("sq"), off.willTrigger("q"),
              this.willTrigger("q"), c.willTrigger("none"));
        p.removeChild(d);
        trace("after removal", d.willTrigger("q"));
        forget();

        var s:Sprite = new Sprite();
        s.name = "s";
        var s1:Sprite = new Sprite();
        s1.name = "s1";
        s.addChild(s1);
        for each (var type:String in ["added", "addedToStage", "removed", "removedFromStage"]) {
            listen(this, type, note("cap-" + type), true);
            listen(this, type, note("bub-" + type));
            listen(s, type, note(type));
            listen(s1, type, note(type));
        }
        listen(s, "addedToStage", function (e:Event):void { log.push("s.stage=" + nm(s.stage) + " s1.stage=" + nm(s1.stage)); });
        listen(s, "removed", function (e:Event):void { log.push("s.parent=" + nm(s.parent)); });
        listen(s1, "removedFromStage", function (e:Event):void { log.push("s1.stage=" + nm(s1.stage)); });
        p.addChild(s);
        flush("subtree added");
        p.removeChild(s);
        flush("subtree removed");
        trace("after removal", s.parent, s.stage, s1.stage);
        forget();

        listen(p, "m", function (e:Event):void {
            log.push("capture@p");
            p.removeEventListener("m", goneP);
            p.addEventListener("m", newP);
        }, true);
        var goneP:Function = listen(p, "m", note("goneP"));
        var newP:Function = note("newP");
        c.dispatchEvent(new Event("m", true));
        p.removeEventListener("m", newP);
        flush("changed in capture, run while bubbling");
        forget();

        listen(this, "h", note("r"));
        listen(p, "h", note("p"));
        listen(c, "h", function (e:Event):void { log.push("leave"); p.removeChild(c); });
        c.dispatchEvent(new Event("h", true));
        flush("target left the list during the dispatch");
        trace("left", c.parent, c.stage);
        p.addChild(c);
        forget();

        var top:Sprite = new Sprite();
        top.name = "top";
        var under:Sprite = new Sprite();
        under.name = "under";
        top.addChild(under);
        listen(top, "x", note("cap"), true);
        listen(top, "x", note("bub"));
        listen(under, "x", note("cap"), true);
        listen(under, "x", note("bub"));
        under.dispatchEvent(new Event("x", true));
        flush("off the display list");
        listen(stage, "x", note("bub"));
        listen(stage, "x", note("cap"), true);
        stage.dispatchEvent(new Event("x", true));
        flush("at the stage");
        listen(c, "k", note("k"), true);
        trace("capture only on itself", c.hasEventListener("k"), c.willTrigger("k"), p.willTrigger("k"));
        forget();

        var t:Sprite = new Sprite();
        t.name = "t";
        var t1:Sprite = new Sprite();
        t1.name = "t1";
        var t1a:Sprite = new Sprite();
        t1a.name = "t1a";
        var t2:Sprite = new Sprite();
        t2.name = "t2";
        t1.addChild(t1a);
        t.addChild(t1);
        t.addChild(t2);
        for each (var o:Sprite in [t, t1, t1a, t2]) {
            listen(o, "addedToStage", note("on"));
            listen(o, "removedFromStage", note("off"));
        }
        listen(t, "addedToStage", function (e:Event):void { e.stopImmediatePropagation(); }, false, 1);
        listen(t, "removedFromStage", function (e:Event):void { e.stopImmediatePropagation(); }, false, 1);
        listen(stage, "added", note("stage-added"));
        p.addChild(t);
        flush("deeper subtree added");
        removeChild(p);
        flush("its grandparent removed");
        addChild(p);
        flush("and put back");
        forget();

        var downP:Function = note("downP");
        listen(this, "g", function (e:Event):void { log.push("capture@root"); p.addEventListener("g", downP, true); }, true);
        c.dispatchEvent(new Event("g", true));
        p.removeEventListener("g", downP, true);
        flush("added ahead in capture");
        forget();

        for (var i:int = 0; i < 20; ++i) listen(p, "mc", note("n" + i));
        p.addEventListener("mc", onMethod);
        p.addEventListener("mc", onMethod, false, 4);
        p.addEventListener("m" + "c".toLowerCase(), this.onMethod);
        c.dispatchEvent(new Event("mc", true));
        trace("a method among many", log.length, log.indexOf("method:p/3/c"), log.lastIndexOf("method:p/3/c"));
        log = [];
        p.removeEventListener("mc", this.onMethod);
        c.dispatchEvent(new Event(["m", "c"].join(""), true));
        trace("the method removed", log.length, log.indexOf("method:p/3/c"), p.hasEventListener("mc"));
        forget();

        var aside:Sprite = new Sprite();
        aside.name = "aside";
        listen(aside, "n", note("aside"));
        listen(p, "n", function (e:Event):void {
            log.push("sent on " + aside.dispatchEvent(e));
            log.push("still " + nm(e.currentTarget) + "/" + e.eventPhase + "/" + nm(e.target));
        });
        listen(this, "n", note("r"));
        c.dispatchEvent(new Event("n", true));
        flush("sent on from a listener");
        forget();

        var kinds:Array = [new Shape(), new TextField(), new Bitmap(), new SimpleButton(), new MovieClip(), new Loader()];
        listen(p, "k", function (e:Event):void { log.push(getQualifiedClassName(e.target).split("::")[1] + "/" + e.eventPhase); });
        listen(p, "k", function (e:Event):void { log.push("cap"); }, true);
        for each (var kind:DisplayObject in kinds) {
            p.addChild(kind);
            kind.dispatchEvent(new Event("k", true));
            p.removeChild(kind);
        }
        flush("each kind of child");
        forget();

        var ping:Ping = new Ping("ping", 1);
        listen(this, "ping", function (e:Event):void { log.push(e + "@" + nm(e.target) + "/" + (e === ping)); });
        c.dispatchEvent(ping);
        p.dispatchEvent(ping);
        flush("a script event sent twice");
        trace("the first one kept", ping.n, ping.type, nm(ping.target));
        forget();

        listen(this, "x", function (e:Event):void { log.push(e.toString()); }, true);
        listen(p, "x", function (e:Event):void { log.push(String(e)); });
        c.dispatchEvent(new Event("x", true, true));
        flush("Event text");
        listen(this, "click", function (e:Event):void { log.push(e.toString()); });
        c.dispatchEvent(new MouseEvent("click", true, false, 0, 0));
        flush("MouseEvent text");
        forget();

        // The listener parameter is a Function: other values are refused before anything is kept.
        var notFunctions:Array = [5, "onMethod", {}, new Sprite(), Event];
        for each (var value:* in notFunctions) {
            var outcome:Array = [];
            for each (var method:String in ["addEventListener", "removeEventListener"]) {
                try {
                    Object(p)[method]("bad", value);
                    outcome.push(method + " ok");
                } catch (err:Error) {
                    outcome.push(method + " " + err.name + " " + err.errorID);
                }
            }
            trace("listener", value, "|", outcome.join(", "), p.hasEventListener("bad"));
        }

        var frame:Function = function (e:Event):void {
            removeEventListener("enterFrame", frame);
            trace("enterFrame", nm(e.target), nm(e.currentTarget), e);
        };
        addEventListener("enterFrame", frame);
    }
}
}

import flash.events.Event;

class Ping extends Event {
    public var n:int;
    public function Ping(type:String, n:int) {
        super(type, true, true);
        this.n = n;
    }
    override public function clone():Event { return new Ping(type, n + 1); }
    override public function toString():String { return formatToString("Ping", "type", "n", "eventPhase"); }
}
