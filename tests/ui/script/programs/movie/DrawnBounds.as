package {
import flash.display.Shape;
import flash.display.Sprite;
import flash.geom.Rectangle;

// What a drawing covers: getBounds, width and height take in half of each line's thickness,
// getRect keeps to the edges; a container adds up its children either way. A point on a line
// hits the shape as a point in a fill does.
public class DrawnBounds extends Sprite {
    public function DrawnBounds() {
        var cases:Array = [
            ["filled", function (s:Shape):void { s.graphics.beginFill(0); s.graphics.drawRect(0, 0, 100, 50); }],
            ["thick", function (s:Shape):void { s.graphics.lineStyle(10); s.graphics.drawRect(0, 0, 100, 50); }],
            ["hairline", function (s:Shape):void { s.graphics.lineStyle(0); s.graphics.drawRect(0, 0, 100, 50); }],
            ["filled and outlined", function (s:Shape):void {
                s.graphics.lineStyle(4); s.graphics.beginFill(0); s.graphics.drawCircle(20, 20, 20);
            }],
            ["line", function (s:Shape):void { s.graphics.lineStyle(2); s.graphics.moveTo(10, 10); s.graphics.lineTo(30, 10); }],
            ["style after a line", function (s:Shape):void {
                s.graphics.lineStyle(1); s.graphics.moveTo(0, 0); s.graphics.lineTo(10, 0);
                s.graphics.lineStyle(6); s.graphics.lineTo(10, 10);
            }],
            ["no line", function (s:Shape):void { s.graphics.lineStyle(8, 0, 0); s.graphics.beginFill(0); s.graphics.drawRect(0, 0, 10, 10); }],
            ["cleared", function (s:Shape):void { s.graphics.lineStyle(8); s.graphics.drawRect(0, 0, 10, 10); s.graphics.clear(); }],
            // A curve reaches halfway to its control point where it turns back.
            ["filled curve", function (s:Shape):void { s.graphics.beginFill(0); s.graphics.curveTo(50, 100, 100, 0); }],
            ["stroked curve", function (s:Shape):void { s.graphics.lineStyle(2); s.graphics.curveTo(50, -100, 100, 0); }],
            ["curve turning both ways", function (s:Shape):void {
                s.graphics.beginFill(0); s.graphics.moveTo(10, 10); s.graphics.curveTo(90, 90, 20, 60);
            }],
            ["curve not turning", function (s:Shape):void { s.graphics.lineStyle(0); s.graphics.curveTo(10, 5, 20, 40); }]
        ];
        for each (var c:Array in cases) {
            var s:Shape = new Shape();
            c[1](s);
            trace(c[0], s.getBounds(s), s.getRect(s), s.width, s.height);
        }

        // A sprite's own drawing and its moved, scaled child.
        var holder:Sprite = new Sprite();
        holder.graphics.lineStyle(2);
        holder.graphics.drawRect(0, 0, 10, 10);
        var child:Shape = new Shape();
        child.graphics.lineStyle(4);
        child.graphics.drawRect(0, 0, 20, 20);
        child.x = 50;
        child.scaleX = 2;
        holder.addChild(child);
        addChild(holder);
        holder.x = 5;
        trace("container", holder.getBounds(holder), holder.getRect(holder), holder.getBounds(this), holder.getRect(this));
        trace("child in container", child.getBounds(holder), child.getRect(holder));
        var r:Rectangle = holder.getBounds(holder);
        trace("size", holder.width == r.width, holder.height == r.height);

        var outline:Shape = new Shape();
        outline.graphics.lineStyle(10);
        outline.graphics.drawRect(0, 0, 100, 100);
        outline.y = 200;
        addChild(outline);
        var points:Array = [[1, 250], [-3, 250], [103, 299], [50, 250], [-6, 250]];
        for each (var p:Array in points)
            trace("outline hit", p[0], p[1], outline.hitTestPoint(p[0], p[1], true), outline.hitTestPoint(p[0], p[1], false));
        trace("container hit", holder.hitTestPoint(5.5, 5, true), holder.hitTestPoint(10, 5, true), holder.hitTestPoint(96, 10, true));
        // Inside the curve's control triangle but past the curve: outside its bounds too.
        var arch:Shape = new Shape();
        arch.graphics.beginFill(0);
        arch.graphics.curveTo(50, 100, 100, 0);
        addChild(arch);
        trace("curve hit", arch.hitTestPoint(50, 40), arch.hitTestPoint(50, 60), arch.hitTestPoint(50, 40, true), arch.hitTestPoint(50, 60, true));
    }
}
}
