package {
import flash.display.DisplayObject;
import flash.display.Graphics;
import flash.display.Shape;
import flash.display.Sprite;
import flash.errors.MemoryError;
import flash.geom.Point;

// Shapes, then sprites, made until the memory budget refuses one; each then asks for its
// graphics until a drawing finds no room. A shape drawn before then, changed since, is hit tested
// by its shape, which finds no room either; once the others are let go it answers.
public class DrawingsPastTheBudget extends Sprite {
    private var probe:Shape = new Shape();

    private static function describe(e:Error):String {
        return e.errorID + (e is MemoryError ? " MemoryError" : " " + e.name);
    }

    private function fill(shapes:Boolean):Array {
        var made:Array = [];
        try {
            for (;;) {
                var o:DisplayObject = shapes ? new Shape() : new Sprite();
                addChild(o);
                made.push(o);
            }
        } catch (e:Error) {
            trace("objects stopped by " + describe(e));
        }
        try {
            for each (var d:DisplayObject in made) {
                var g:Graphics = d is Shape ? Shape(d).graphics : Sprite(d).graphics;
                if (g == null) throw new Error("no graphics");
            }
            trace("every object has its graphics");
        } catch (e:Error) {
            trace("graphics stopped by " + describe(e));
        }
        return made;
    }

    private function probeAt(x:Number, y:Number):String {
        try {
            return probe.hitTestPoint(x, y, true) ? "hit" : "missed";
        } catch (e:Error) {
            return "stopped by " + describe(e);
        }
        return "";
    }

    private function underPoint(x:Number, y:Number):String {
        try {
            return getObjectsUnderPoint(new Point(x, y)).length + " found";
        } catch (e:Error) {
            return "stopped by " + describe(e);
        }
        return "";
    }

    private function drawProbe():void {
        var g:Graphics = probe.graphics;
        g.clear();
        g.beginFill(0x00ff00);
        for (var i:int = 0; i <= 400; ++i) g.lineTo(i % 2 == 0 ? 100 : 0, i / 4);
        g.lineTo(0, 100);
        g.endFill();
    }

    private function letGo(made:Array):void {
        for each (var d:DisplayObject in made) removeChild(d);
        made.length = 0;
    }

    public function DrawingsPastTheBudget() {
        addChild(probe);
        drawProbe();
        for each (var shapes:Boolean in [true, false]) {
            var made:Array = fill(shapes);
            drawProbe();
            trace("hit test " + probeAt(50, 50));
            trace("under the point " + underPoint(50, 50));
            letGo(made);
            trace("hit test once let go " + probeAt(50, 50));
        }
    }
}
}
