package {
import flash.display.Shape;
import flash.display.Sprite;
import flash.geom.Rectangle;

// An object with a scroll rectangle measures what it shows: width, height and getBounds span the
// rectangle, scaled, wherever its content lies; its parent adds up the same extent. A point
// outside the rectangle does not hit it.
public class ScrollRectBounds extends Sprite {
    public function ScrollRectBounds() {
        var view:Sprite = new Sprite();
        view.graphics.beginFill(0);
        view.graphics.drawRect(0, 0, 400, 300);
        view.x = 10;
        view.y = 20;
        addChild(view);
        var cases:Array = [
            ["none", null, 1],
            ["corner", new Rectangle(0, 0, 100, 50), 1],
            ["scrolled", new Rectangle(30, 40, 100, 50), 1],
            ["scaled", new Rectangle(30, 40, 100, 50), 2],
            ["beyond the content", new Rectangle(350, 250, 100, 100), 1]
        ];
        for each (var c:Array in cases) {
            view.scrollRect = c[1];
            view.scaleX = view.scaleY = c[2];
            trace(c[0], view.width, view.height, view.getBounds(this), view.getRect(this), view.getBounds(view), width, height);
            trace("  hit", view.hitTestPoint(15, 25), view.hitTestPoint(300, 200), view.hitTestObject(view));
        }
        view.scrollRect = new Rectangle(30, 40, 100, 50);
        view.scaleX = view.scaleY = 1;
        view.width = 50;
        trace("set width", view.width, view.scaleX, view.height);
    }
}
}
