package {
import flash.display.DisplayObject;
import flash.display.Shape;
import flash.display.Sprite;
import flash.geom.Point;
import flash.geom.Rectangle;

// Bounds, hit tests and the objects under a point, over sprites drawn through their graphics.
public class DisplayDrawn extends Sprite {
    private function box(name:String, x:Number, y:Number, w:Number, h:Number):Sprite {
        var s:Sprite = new Sprite();
        s.name = name;
        s.graphics.beginFill(0xFF0000);
        s.graphics.drawRect(x, y, w, h);
        s.graphics.endFill();
        return s;
    }

    private function names(list:Array):String {
        var out:Array = [];
        for each (var d:DisplayObject in list) out.push(d.name);
        return "[" + out.join(",") + "]";
    }

    public function DisplayDrawn() {
        var holder:Sprite = new Sprite();
        holder.name = "holder";
        addChild(holder);
        var a:Sprite = box("a", 0, 0, 100, 50);
        a.x = 10;
        holder.addChild(a);
        trace("bounds", a.getBounds(holder), a.getBounds(null), a.getBounds(a), a.getRect(holder));
        trace("size", a.width, a.height, a.graphics == a.graphics);
        a.width = -50;
        trace("negative width", a.width, a.scaleX, a.scaleY);
        a.scaleX = 1;

        var b:Sprite = box("b", 0, 0, 20, 20);
        b.x = 110;
        holder.addChild(b);
        var c:Sprite = box("c", 0, 0, 20, 20);
        c.x = 111;
        var empty:Sprite = new Sprite();
        holder.addChild(empty);
        trace("hitTestObject", a.hitTestObject(b), b.hitTestObject(a), a.hitTestObject(c), a.hitTestObject(empty),
              empty.hitTestObject(a), a.hitTestObject(null));

        var round:Sprite = new Sprite();
        round.name = "round";
        round.graphics.beginFill(0x00FF00);
        round.graphics.drawCircle(50, 50, 50);
        round.graphics.endFill();
        round.y = 200;
        holder.addChild(round);
        trace("hitTestPoint", round.hitTestPoint(3, 203), round.hitTestPoint(3, 203, true),
              round.hitTestPoint(50, 250, true), round.hitTestPoint(NaN, 0), round.hitTestPoint(500, 500));
        trace("localToGlobal", round.localToGlobal(new Point(0, 0)), round.globalToLocal(new Point(10, 210)));

        var under:Sprite = new Sprite();
        under.name = "under";
        under.y = 400;
        addChild(under);
        under.addChild(box("low", 0, 0, 40, 40));
        under.addChild(box("high", 20, 20, 40, 40));
        var nested:Sprite = new Sprite();
        nested.name = "nested";
        nested.addChild(box("deep", 30, 30, 5, 5));
        under.addChild(nested);
        trace("under", names(under.getObjectsUnderPoint(new Point(30, 430))),
              names(under.getObjectsUnderPoint(new Point(32, 432))), names(under.getObjectsUnderPoint(new Point(5, 405))),
              names(under.getObjectsUnderPoint(new Point(300, 300))));

        // A shape made by script draws through its own graphics and is hit by its drawing.
        var dot:Shape = new Shape();
        dot.name = "dot";
        trace("shape graphics", dot.graphics == dot.graphics, dot.width);
        dot.graphics.beginFill(0x0000FF);
        dot.graphics.drawCircle(10, 10, 10);
        dot.graphics.endFill();
        under.addChild(dot);
        trace("shape", dot.getBounds(dot), dot.hitTestPoint(1, 401), dot.hitTestPoint(1, 401, true),
              dot.hitTestPoint(10, 410, true), names(under.getObjectsUnderPoint(new Point(10, 410))));

        var masked:Sprite = box("masked", 0, 0, 100, 100);
        var cover:Sprite = box("cover", 0, 0, 10, 10);
        masked.mask = cover;
        trace("mask", masked.mask == cover, masked.mask.name);
        masked.mask = null;
        trace("mask", masked.mask);
        masked.scrollRect = new Rectangle(0, 0, 30, 20);
        trace("scrollRect", masked.scrollRect);
    }
}
}
