package {
import flash.display.DisplayObject;
import flash.display.MovieClip;
import flash.display.Shape;
import flash.display.SimpleButton;
import flash.display.Sprite;
import flash.display.Stage;
import flash.events.Event;

// Container operations with the events they send, in order, and the errors of bad arguments.
public class DisplayContainers extends Sprite {
    private var log:Array = [];

    private function named(name:String):Sprite {
        var s:Sprite = new Sprite();
        s.name = name;
        for each (var type:String in ["added", "removed", "addedToStage", "removedFromStage"])
            s.addEventListener(type, note);
        return s;
    }

    private function note(e:Event):void {
        log.push(e.type + ":" + DisplayObject(e.currentTarget).name + "<" + DisplayObject(e.target).name);
    }

    private function flush(what:String):void {
        trace(what, "|", log.join(" "));
        log = [];
    }

    private function names(c:Sprite):String {
        var out:Array = [];
        for (var i:int = 0; i < c.numChildren; ++i) out.push(c.getChildAt(i).name);
        return out.join(",");
    }

    private function attempt(what:String, f:Function):void {
        try {
            f();
            trace(what, "ok");
        } catch (e:Error) {
            trace(what, e);
        }
    }

    public function DisplayContainers() {
        var a:Sprite = named("a"), b:Sprite = named("b"), c:Sprite = named("c"), d:Sprite = named("d");
        var off:Sprite = named("off");
        off.addChild(a);
        flush("add a to off");
        off.addChild(b);
        off.addChild(c);
        flush("add b, c");
        trace(names(off), off.getChildIndex(c), off.contains(c), off.contains(off), off.contains(d));
        off.addChild(c);
        flush("add top child again");
        off.addChild(a);
        flush("add bottom child again: " + names(off));
        off.addChildAt(d, 0);
        flush("addChildAt 0: " + names(off));
        addChild(off);
        flush("onto the stage");
        trace("stage", off.stage is Stage, off.stage == stage, a.stage == stage, off.parent == this);
        var other:Sprite = named("other");
        addChild(other);
        other.addChild(b);
        flush("move b to other");
        attempt("removeChild(non-child)", function ():void { off.removeChild(other); });
        flush("remove a non-child");
        var plain:* = new Array();
        trace("removeChild of a plain object", off.removeChild(plain) === undefined);
        off.removeChildAt(0);
        flush("removeChildAt 0: " + names(off));
        off.setChildIndex(a, 0);
        off.swapChildrenAt(0, 1);
        trace("after moves", names(off));
        off.swapChildren(a, c);
        trace("after swap", names(off));
        off.addChild(d);
        off.addChild(b);
        flush("add d, b: " + names(off));
        trace("byName", off.getChildByName("d") == d, off.getChildByName("D"), off.getChildByName(""));

        attempt("addChild(null)", function ():void { off.addChild(null); });
        attempt("addChild(self)", function ():void { off.addChild(off); });
        attempt("addChild(parent)", function ():void { b.addChild(off); off.addChild(b); b.addChild(off); });
        attempt("addChildAt past the end", function ():void { off.addChildAt(new Sprite(), off.numChildren + 1); });
        attempt("removeChild()", function ():void { off.removeChild(null); });
        attempt("removeChildAt(9)", function ():void { off.removeChildAt(9); });
        attempt("getChildAt(-1)", function ():void { off.getChildAt(-1); });
        attempt("getChildIndex(stranger)", function ():void { off.getChildIndex(new Sprite()); });
        attempt("setChildIndex(null)", function ():void { off.setChildIndex(null, 0); });
        attempt("setChildIndex(stranger)", function ():void { off.setChildIndex(new Sprite(), 0); });
        attempt("swapChildren(stranger)", function ():void { off.swapChildren(new Sprite(), off.getChildAt(0)); });
        attempt("swapChildrenAt(0, 5)", function ():void { off.swapChildrenAt(0, 5); });
        attempt("contains(null)", function ():void { off.contains(null); });
        attempt("getObjectsUnderPoint(null)", function ():void { off.getObjectsUnderPoint(null); });
        var notShown:* = new Date();
        attempt("mask of another class", function ():void { off.mask = notShown; });
        log = [];

        trace("tab events");
        off.addEventListener("tabChildrenChange", function (e:Event):void { trace(" ", e.type, e.bubbles); });
        off.addEventListener("tabEnabledChange", function (e:Event):void { trace(" ", e.type, e.bubbles); });
        off.addEventListener("tabIndexChange", function (e:Event):void { trace(" ", e.type, e.bubbles); });
        off.tabChildren = true;
        off.tabChildren = true;
        off.tabEnabled = false;
        off.tabIndex = 3;
        trace("tab", off.tabChildren, off.tabEnabled, off.tabIndex, off.mouseChildren);

        // Kinds made by script, and the classes without a player object of their own.
        var kinds:Array = [new Sprite(), new MovieClip(), new Shape(), new SimpleButton()];
        for each (var k:DisplayObject in kinds) trace(k, k is Sprite, k.parent);
        var button:SimpleButton = new SimpleButton();
        trace("button", button.enabled, button.useHandCursor, button.tabEnabled, button.tabIndex, button.upState,
              button.downState);
        var face:Sprite = named("face");
        other.addChild(face);
        button.upState = face;
        flush("button up state");
        trace("button", button.upState == face, face.parent == null, other.contains(face));
        button.useHandCursor = true;
        button.enabled = false;
        trace("button", button.useHandCursor, button.enabled);
        attempt("new Stage()", function ():void { new Stage(); });
    }
}
}
