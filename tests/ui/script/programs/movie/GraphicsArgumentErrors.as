package {
import flash.display.Graphics;
import flash.display.Shape;
import flash.display.Sprite;

// Which drawing calls reject their arguments, and with what: a NaN size of a rectangle, an unknown
// gradient type (checked even for a gradient line drawn without a line style), too few corner
// radii. Calls that only miss what they need draw nothing and raise nothing.
public class GraphicsArgumentErrors extends Sprite {
    public function GraphicsArgumentErrors() {
        var cases:Array = [
            ["rect NaN width", function (g:Graphics):void { g.drawRect(0, 0, NaN, 5); }],
            ["rect NaN x", function (g:Graphics):void { g.drawRect(NaN, 0, 5, 5); }],
            ["round rect NaN ellipse", function (g:Graphics):void { g.drawRoundRect(0, 0, 5, 5, NaN); }],
            ["round rect NaN height", function (g:Graphics):void { g.drawRoundRect(0, 0, 5, NaN, 2, 2); }],
            ["round rect NaN ellipse height", function (g:Graphics):void { g.drawRoundRect(0, 0, 5, 5, 2, NaN); }],
            ["complex four arguments", function (g:Graphics):void { var o:Object = g; o.drawRoundRectComplex(0, 0, 10, 10); }],
            ["complex NaN radius", function (g:Graphics):void { g.drawRoundRectComplex(0, 0, 10, 10, 1, NaN, 1, 1); }],
            ["fill unknown type", function (g:Graphics):void { g.beginGradientFill("conic", [0], [1], [0]); }],
            ["fill capital type", function (g:Graphics):void { g.beginGradientFill("LINEAR", [0], [1], [0]); }],
            ["fill null type", function (g:Graphics):void { g.beginGradientFill(null, [0], [1], [0]); }],
            ["fill three arguments", function (g:Graphics):void { var o:Object = g; o.beginGradientFill("conic", [0], [1]); }],
            ["fill no arrays", function (g:Graphics):void { g.beginGradientFill("radial", null, null, null); }],
            ["line unknown type, no line", function (g:Graphics):void { g.lineGradientStyle("conic", [0], [1], [0]); }],
            ["line capital type, no line", function (g:Graphics):void { g.lineGradientStyle("Radial", [0], [1], [0]); }],
            ["line unknown type", function (g:Graphics):void { g.lineStyle(1); g.lineGradientStyle("conic", [0], [1], [0]); }],
            ["line known type, no line", function (g:Graphics):void { g.lineGradientStyle("radial", [0], [1], [0]); }],
            ["line three arguments", function (g:Graphics):void { var o:Object = g; o.lineGradientStyle("conic", [0], [1]); }],
            ["unknown line names", function (g:Graphics):void { g.lineStyle(2, 0, 1, true, "sideways", "pointed", "knotted", 0); }],
            ["no bitmap", function (g:Graphics):void { g.beginBitmapFill(null); }]
        ];
        for each (var c:Array in cases) {
            var s:Shape = new Shape();
            var result:String = "drawn";
            try {
                c[1](s.graphics);
            } catch (e:Error) {
                result = e.name + " " + e.errorID + " " + e.message;
            }
            trace(c[0] + ":", result);
        }

        // A rejected gradient line leaves the shape drawable: the line after it is measured as usual.
        var after:Shape = new Shape();
        try {
            after.graphics.lineGradientStyle("conic", [0xFF0000, 0xFF], [1, 1], [0, 255]);
        } catch (e:ArgumentError) {
            trace("rejected", e.errorID);
        }
        after.graphics.lineStyle(4);
        after.graphics.moveTo(10, 10);
        after.graphics.lineTo(30, 10);
        trace("after", after.getBounds(after), after.getRect(after));
    }
}
}
