package {
import flash.display.Sprite;
import flash.geom.Rectangle;

// A scroll rectangle without area is kept as it was given: it reads back unchanged, the object
// shows nothing of its content (it measures as the rectangle does) and is not hit.
public class ScrollRectEmpty extends Sprite {
    public function ScrollRectEmpty() {
        var view:Sprite = new Sprite();
        view.graphics.beginFill(0);
        view.graphics.drawRect(0, 0, 400, 300);
        view.x = 10;
        view.y = 20;
        addChild(view);
        var cases:Array = [
            ["no area", new Rectangle()],
            ["no width", new Rectangle(5, 5, 0, 10)],
            ["no height", new Rectangle(30, 40, 100, 0)],
            ["some area", new Rectangle(30, 40, 100, 50)]
        ];
        for each (var c:Array in cases) {
            view.scrollRect = c[1];
            trace(c[0], view.scrollRect, view.width, view.height, view.getBounds(this), view.getBounds(view));
            trace("  hit", view.hitTestPoint(15, 25), view.hitTestPoint(15, 25, true));
        }
        view.scrollRect = new Rectangle(0, 0, -10, 5);
        trace("inverted", view.scrollRect);
        view.scrollRect = null;
        trace("removed", view.scrollRect, view.width, view.height, view.hitTestPoint(15, 25));
    }
}
}
