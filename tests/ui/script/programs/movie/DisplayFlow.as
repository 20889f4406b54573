package {
import flash.display.Sprite;
import flash.display.Shape;
import flash.display.DisplayObject;
import flash.events.Event;
import flash.geom.Point;
import flash.geom.Matrix;

// Child lists as scripts meet them: the error of each misuse (2024 for the container itself, 2150
// for one of its ancestors), reordering, re-parenting, added/removed events on nested children,
// and the bounds and points of a drawn shape inside a scaled parent.
public class DisplayFlow extends Sprite {
    private function tryIt(tag:String, f:Function):void {
        try { f(); trace(tag, "ok"); } catch (e:Error) { trace(tag, e.errorID, e is RangeError, e is ArgumentError, e is TypeError); }
    }
    public function DisplayFlow() {
        var p:Sprite = new Sprite(); p.name = "p";
        var k:Sprite = new Sprite(); k.name = "k";
        var s:Shape = new Shape(); s.name = "s";
        var q:Sprite = new Sprite(); q.name = "q";
        tryIt("addAt far", function ():void { p.addChildAt(k, 1); });
        tryIt("getAt", function ():void { p.getChildAt(0); });
        tryIt("self", function ():void { p.addChild(p); });
        tryIt("null", function ():void { p.addChild(null); });
        p.addChild(k); p.addChild(s); p.addChild(q);
        tryIt("cycle", function ():void { k.addChild(p); });
        tryIt("deep cycle", function ():void { var g:Sprite = new Sprite(); k.addChild(g); g.addChild(p); });
        tryIt("setIndex", function ():void { p.setChildIndex(k, 3); });
        tryIt("removeAt", function ():void { p.removeChildAt(3); });
        tryIt("index of stranger", function ():void { p.getChildIndex(new Sprite()); });
        tryIt("swapAt", function ():void { p.swapChildrenAt(0, 5); });
        function names(c:Sprite):String { var o:Array = []; for (var i:int = 0; i < c.numChildren; ++i) o.push(c.getChildAt(i).name); return o.join(","); }
        trace(names(p), p.numChildren);
        p.setChildIndex(k, 2); trace(names(p));
        p.swapChildrenAt(0, 2); trace(names(p));
        p.swapChildren(s, q); trace(names(p));
        p.addChildAt(s, 0); trace(names(p));
        p.addChild(s); trace(names(p), p.getChildIndex(s));
        var r:Sprite = new Sprite(); r.name = "r";
        r.addChild(k); trace(names(p), names(r), k.parent == r);
        trace(p.contains(p), p.contains(q), p.contains(k), p.getChildByName("q") == q, p.getChildByName("nope"));
        trace(p.stage, p.root, k.root == null);
        addChild(p); trace(p.stage == stage, p.root == this, q.root == this, q.stage != null);
        // The stage sits above the main timeline, so it may not go under anything on it.
        tryIt("stage under the timeline", function ():void { q.addChild(stage); });
        tryIt("stage under itself", function ():void { stage.addChild(r); r.addChildAt(stage, 0); });
        stage.removeChild(r);
        // events
        var log:Array = [];
        function on(e:Event):void { log.push(e.type + ":" + DisplayObject(e.target).name + "@" + DisplayObject(e.currentTarget).name + "/" + e.eventPhase); }
        var box:Sprite = new Sprite(); box.name = "box";
        var inner:Sprite = new Sprite(); inner.name = "inner";
        box.addChild(inner);
        for each (var t:String in [Event.ADDED, Event.ADDED_TO_STAGE, Event.REMOVED, Event.REMOVED_FROM_STAGE]) {
            box.addEventListener(t, on); inner.addEventListener(t, on);
        }
        p.addChild(box); trace(log.join(" ")); log = [];
        p.removeChild(box); trace(log.join(" ")); log = [];
        var extra:Sprite = new Sprite(); extra.name = "extra"; extra.addEventListener(Event.ADDED, on);
        box.addChild(extra); trace(log.join(" ")); log = [];
        // geometry of display objects
        var g:Shape = new Shape();
        g.graphics.beginFill(0xff0000); g.graphics.drawRect(10, 20, 30, 40); g.graphics.endFill();
        trace(g.width, g.height, g.getBounds(g), g.getRect(g));
        g.rotation = 270; trace(g.rotation); g.rotation = -190; trace(g.rotation); g.rotation = 45.5; trace(g.rotation);
        g.rotation = 0; g.scaleX = 2; trace(g.width, g.scaleX); g.width = 30; trace(g.scaleX, g.width);
        g.alpha = 0.5; trace(g.alpha); g.visible = false; trace(g.visible);
        var holder:Sprite = new Sprite(); holder.x = 100; holder.y = 50; holder.scaleX = 2; addChild(holder);
        holder.addChild(g); g.x = 5; g.y = 5; g.scaleX = 1;
        trace(g.transform.matrix, holder.transform.matrix);
        trace(g.localToGlobal(new Point(0, 0)), g.globalToLocal(new Point(0, 0)), holder.getBounds(this));
        trace(g.getBounds(holder), g.hitTestPoint(130, 80), g.hitTestPoint(0, 0));
        g.transform.matrix = new Matrix(1, 0, 0, 1, 7, 8); trace(g.x, g.y, g.transform.matrix);
    }
}
}
