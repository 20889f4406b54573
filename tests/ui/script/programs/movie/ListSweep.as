package {
import flash.display.Bitmap;
import flash.display.DisplayObject;
import flash.display.MovieClip;
import flash.display.Shape;
import flash.display.Sprite;
import flash.geom.Matrix;
import flash.geom.Point;
import flash.text.TextField;

// Child lists and geometry as scripts see them: the error of each misuse, taking a range of
// children away, moving a child within its own list, the names the player gives, the texts of
// display objects, what a copied matrix changes, an even-odd hole under hitTestPoint and points
// through a rotated child.
public class ListSweep extends Sprite {
    private function tryIt(tag:String, f:Function):void {
        try { f(); trace(tag, "ok"); } catch (e:Error) { trace(tag, e); }
    }

    private function names(c:Sprite):String {
        var o:Array = [];
        for (var i:int = 0; i < c.numChildren; ++i) o.push(c.getChildAt(i).name);
        return o.join(",");
    }

    private function make(c:Sprite, list:String):void {
        for each (var n:String in list.split(",")) {
            var s:Sprite = new Sprite();
            s.name = n;
            c.addChild(s);
        }
    }

    public function ListSweep() {
        errors();
        ranges();
        texts();
        geometry();
    }

    private function errors():void {
        var p:Sprite = new Sprite();
        make(p, "a,b,c");
        var a:DisplayObject = p.getChildAt(0);
        var stranger:Sprite = new Sprite();
        tryIt("addAt far", function ():void { p.addChildAt(stranger, 4); });
        tryIt("addAt minus", function ():void { p.addChildAt(stranger, -1); });
        tryIt("getAt", function ():void { p.getChildAt(3); });
        tryIt("removeAt", function ():void { p.removeChildAt(-1); });
        tryIt("remove stranger", function ():void { p.removeChild(stranger); });
        tryIt("index stranger", function ():void { p.getChildIndex(stranger); });
        tryIt("setIndex stranger", function ():void { p.setChildIndex(stranger, 0); });
        tryIt("setIndex far", function ():void { p.setChildIndex(a, 3); });
        tryIt("swap stranger", function ():void { p.swapChildren(a, stranger); });
        tryIt("swapAt far", function ():void { p.swapChildrenAt(0, 3); });
        tryIt("self", function ():void { p.addChild(p); });
        tryIt("ancestor", function ():void { Sprite(a).addChild(p); });
        tryIt("null", function ():void { p.addChild(null); });
        tryIt("null at", function ():void { p.addChildAt(null, 0); });
        tryIt("remove null", function ():void { p.removeChild(null); });
        tryIt("swap self", function ():void { p.swapChildren(a, a); });
        trace("after errors", names(p), stranger.parent);
    }

    private function ranges():void {
        var p:Sprite = new Sprite();
        make(p, "a,b,c,d,e");
        // The end is not taken: one child goes.
        p.removeChildren(1, 2);
        trace("cut middle", names(p));
        p.removeChildren(2, 1);
        trace("cut nothing", names(p));
        p.removeChildren(1);
        trace("cut tail", names(p));
        p.removeChildren();
        trace("cut all", p.numChildren);
        tryIt("cut empty", function ():void { p.removeChildren(); });

        make(p, "a,b,c");
        p.addChildAt(p.getChildByName("a"), 2);
        trace("to end", names(p));
        p.addChildAt(p.getChildByName("a"), 0);
        trace("to front", names(p));
        p.setChildIndex(p.getChildByName("b"), 1);
        trace("same place", names(p));
        p.setChildIndex(p.getChildByName("a"), 2);
        trace("down", names(p));
        p.swapChildren(p.getChildByName("b"), p.getChildByName("a"));
        trace("swapped", names(p));
        // Several children may share a name: the lowest one answers.
        var twin:Sprite = new Sprite();
        twin.name = "b";
        p.addChildAt(twin, 0);
        trace("twins", p.getChildByName("b") == twin, p.getChildIndex(p.getChildByName("c")));
    }

    private function texts():void {
        var first:Sprite = new Sprite();
        var shape:Shape = new Shape();
        var clip:MovieClip = new MovieClip();
        var n0:int = int(first.name.substr(8));
        trace("names", first.name.substr(0, 8), int(shape.name.substr(8)) - n0, int(clip.name.substr(8)) - n0);
        trace("texts", first, shape, clip, this, stage, new Bitmap(), new TextField());
        trace("off list", first.parent, first.stage, first.root);
        var kid:Sprite = new Sprite();
        first.addChild(kid);
        trace("under off list", kid.parent == first, kid.stage, kid.root);
        addChild(first);
        trace("on list", kid.root == this, kid.stage == stage, root == this, parent == stage);
        removeChild(first);
    }

    private function geometry():void {
        var s:Sprite = new Sprite();
        trace("empty", s.width, s.height);
        s.width = 100;
        trace("empty sized", s.width, s.height);
        s.graphics.beginFill(0xff);
        s.graphics.drawRect(0, 0, 100, 100);
        s.graphics.drawRect(25, 25, 50, 50);
        s.graphics.endFill();
        s.x = 200;
        s.y = 100;
        addChild(s);
        trace("hole", s.hitTestPoint(250, 150, true), s.hitTestPoint(250, 150, false), s.hitTestPoint(210, 110, true),
              s.hitTestPoint(310, 110, false));

        var m:Matrix = s.transform.matrix;
        m.tx = 7;
        trace("copied matrix", s.x, m.tx);
        s.transform.matrix = m;
        trace("matrix set", s.x, s.y);
        s.scaleX = 2;
        trace("scaled", s.width, s.height, s.transform.matrix);
        s.width = 50;
        trace("narrowed", s.scaleX, s.width);
        s.scaleX = -1;
        trace("mirrored", s.width, s.getBounds(this));

        var arm:Sprite = new Sprite();
        arm.x = 100;
        arm.rotation = 90;
        addChild(arm);
        var g:Point = arm.localToGlobal(new Point(10, 0));
        var l:Point = arm.globalToLocal(new Point(100, 30));
        trace("rotated", Math.round(g.x), Math.round(g.y), Math.round(l.x), Math.round(l.y), arm.rotation);
        arm.rotation = -270;
        trace("rotation kept", arm.rotation);
        removeChild(arm);
        removeChild(s);
    }
}
}
