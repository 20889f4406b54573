package {
import flash.display.DisplayObject;
import flash.display.DisplayObjectContainer;
import flash.display.InteractiveObject;
import flash.display.Sprite;
import flash.geom.Point;
import flash.geom.Rectangle;

// Unit conversions at the script boundary, the blend-mode texts, rectangles and names, played as
// the movie's document class.
public class DisplayUnits extends Sprite {
    public function DisplayUnits() {
        trace("document", this.parent == null, this.root == this, this.name);
        var rows:Array = [["x", 10.04], ["x", -0.01], ["x", Infinity], ["y", 3.333], ["z", 0.01],
                          ["scaleX", 2], ["scaleY", 0.5], ["rotation", 190], ["rotation", 270], ["rotation", -190],
                          ["rotationZ", 45], ["rotationX", 30], ["alpha", 0.3], ["alpha", 2], ["scaleZ", 1.5]];
        for each (var row:Array in rows) {
            var s:Sprite = new Sprite();
            s[row[0]] = row[1];
            trace(row[0], row[1], "->", s[row[0]]);
        }
        // NaN leaves a value as it was; an infinite scale too.
        var kept:Sprite = new Sprite();
        kept.x = 7;
        kept.x = NaN;
        kept.scaleX = 3;
        kept.scaleX = Infinity;
        kept.rotation = 20;
        kept.rotation = NaN;
        trace("kept", kept.x, kept.scaleX, kept.rotation, kept.rotationZ);

        var modes:Array = ["normal", "layer", "multiply", "screen", "lighten", "darken", "difference", "add",
                           "subtract", "invert", "alpha", "erase", "overlay", "hardlight", "Multiply", "", null];
        var seen:Array = [];
        for each (var mode:String in modes) {
            var b:Sprite = new Sprite();
            b.blendMode = mode;
            seen.push(b.blendMode);
        }
        trace(seen.join(","));

        var r:Sprite = new Sprite();
        trace("scrollRect", r.scrollRect);
        r.scrollRect = new Rectangle(10, 20, 30, 40);
        trace("scrollRect", r.scrollRect);
        r.scrollRect = null;
        trace("scrollRect", r.scrollRect);
        var grids:Array = [new Rectangle(5, 6, 50, 60), new Rectangle(0, 0, 0, 10), null];
        for each (var grid:Rectangle in grids) {
            r.scale9Grid = grid;
            trace("scale9Grid", grid, "->", r.scale9Grid);
        }

        var n:Sprite = new Sprite();
        trace("name", n.name == null, n.name);
        n.name = "";
        trace("name", n.name == null, "[" + n.name + "]");
        n.name = "panel";
        trace("name", n.name);

        trace("interactive", n.tabEnabled, n.tabIndex, n.focusRect, n.mouseEnabled, n.doubleClickEnabled,
              n.contextMenu);
        n.tabIndex = 40000;
        n.focusRect = false;
        trace("interactive", n.tabIndex, n.focusRect);
        n.focusRect = undefined;
        trace("interactive", n.focusRect);
        n.focusRect = null;
        trace("interactive", n.focusRect);
        try {
            n.contextMenu = 5;
        } catch (e:Error) {
            trace(e);
        }
        n.contextMenu = null;
        trace("contextMenu", n.contextMenu);

        // Classes that make no player object refuse script construction.
        var unbound:Array = [DisplayObject, InteractiveObject, DisplayObjectContainer];
        for each (var c:Class in unbound) {
            try {
                new c();
                trace("made", c);
            } catch (e:Error) {
                trace(c, e);
            }
        }
        // Null points are null references.
        try {
            n.globalToLocal(null);
        } catch (e:Error) {
            trace(e);
        }
        var at:Sprite = new Sprite();
        at.x = 15;
        at.y = 25;
        addChild(at);
        trace("localToGlobal", at.localToGlobal(new Point(0, 0)), at.globalToLocal3D(new Point(20, 30)));
        trace("bounds", at.getBounds(null), at.getBounds(at), at.hitTestPoint(15, 25), at.hitTestObject(this));
    }
}
}
