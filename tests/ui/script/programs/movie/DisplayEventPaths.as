package {
import flash.display.DisplayObject;
import flash.display.Shape;
import flash.display.Sprite;
import flash.events.Event;

// How one event travels a display chain when listeners change the chain or the listeners while
// it travels, how capture registrations differ from the others, and the added and removed
// events of subtrees that move between containers on and off the stage.
public class DisplayEventPaths extends Sprite {
    private var log:Array = [];

    private function note(tag:String):Function {
        return function (e:Event):void {
            log.push(tag + ":" + nameOf(e.target) + "@" + nameOf(e.currentTarget) + "/" + e.eventPhase);
        };
    }

    // The document's own name is the player's to give.
    private function nameOf(o:Object):String {
        return o == this ? "root" : DisplayObject(o).name;
    }

    private function flush(title:String):void {
        trace(title, log.join(" "));
        log = [];
    }

    private function make(name:String, parent:Sprite):Sprite {
        var s:Sprite = new Sprite();
        s.name = name;
        if (parent) parent.addChild(s);
        return s;
    }

    public function DisplayEventPaths() {
        var a:Sprite = make("a", null);
        var b:Sprite = make("b", a);
        var c:Sprite = make("c", b);

        // The chain is fixed when the dispatch starts: c taken out at the target still bubbles
        // through b and a; a listener added on a later object runs, one on the current does not.
        c.addEventListener("m", function (e:Event):void {
            log.push("c");
            b.removeChild(c);
            a.addEventListener("m", note("a-late"));
            c.addEventListener("m", note("c-late"));
        });
        b.addEventListener("m", note("b"));
        c.dispatchEvent(new Event("m", true));
        flush("moved");
        trace("parent after", c.parent, c.willTrigger("m"), b.willTrigger("m"));
        b.addChild(c);

        // A capture listener and a plain one of the same function on b: dispatched at c, b hears
        // it twice; dispatched at b, once.
        var both:Function = note("both");
        b.addEventListener("t", both, true);
        b.addEventListener("t", both);
        c.dispatchEvent(new Event("t", true));
        flush("at child");
        b.dispatchEvent(new Event("t", true));
        flush("at b");
        b.removeEventListener("t", both, true);
        trace("capture removed", b.hasEventListener("t"), c.hasEventListener("t"), c.willTrigger("t"));
        c.dispatchEvent(new Event("t", true));
        flush("bubble only");

        // Stopping in the capture phase: the rest of that object's capture listeners run, nothing
        // below or in later phases does.
        a.addEventListener("s", function (e:Event):void { log.push("a1"); e.stopPropagation(); }, true);
        a.addEventListener("s", note("a2"), true);
        a.addEventListener("s", note("a-bubble"));
        b.addEventListener("s", note("b-capture"), true);
        c.addEventListener("s", note("c"));
        trace("dispatched", c.dispatchEvent(new Event("s", true)));
        flush("stopped in capture");

        // Stopped at the target: no bubbling, though the event bubbles.
        c.addEventListener("u", function (e:Event):void { log.push("c1"); e.stopPropagation(); });
        c.addEventListener("u", note("c2"));
        b.addEventListener("u", note("b"));
        b.addEventListener("u", note("b-cap"), true);
        c.dispatchEvent(new Event("u", true));
        flush("stopped at target");

        // Default prevented by an ancestor in the bubbling phase.
        a.addEventListener("v", function (e:Event):void { e.preventDefault(); log.push("a " + e.isDefaultPrevented()); });
        trace("prevented", c.dispatchEvent(new Event("v", true, true)), c.dispatchEvent(new Event("v", true, false)),
              c.dispatchEvent(new Event("v", false, true)));
        flush("prevent");

        // willTrigger looks up the chain, hasEventListener does not; a shape is a leaf.
        var leaf:Shape = new Shape();
        leaf.name = "leaf";
        c.addChild(leaf);
        a.addEventListener("w", note("a"), true);
        trace("queries", leaf.hasEventListener("w"), leaf.willTrigger("w"), c.willTrigger("w"), a.willTrigger("w"),
              leaf.willTrigger("zz"));
        leaf.dispatchEvent(new Event("w", true));
        flush("leaf");

        // Added and removed events of a subtree: off the stage, onto it, across it, off it.
        var types:Array = [Event.ADDED, Event.ADDED_TO_STAGE, Event.REMOVED, Event.REMOVED_FROM_STAGE];
        var box:Sprite = make("box", null);
        var inner:Sprite = make("inner", box);
        var deep:Sprite = make("deep", inner);
        var holder:Sprite = make("holder", null);
        for each (var t:String in types) {
            for each (var o:Sprite in [box, inner, deep, holder]) o.addEventListener(t, note(t.substr(0, 1) + t.length));
            addEventListener(t, note("root-" + t.substr(0, 1) + t.length));
        }
        holder.addChild(box);
        flush("off stage");
        addChild(holder);
        flush("onto stage");
        var other:Sprite = make("other", this);
        log = [];
        other.addChild(box);
        flush("across");
        inner.removeChild(deep);
        flush("leaf off");
        removeChild(other);
        flush("off");
    }
}
}
