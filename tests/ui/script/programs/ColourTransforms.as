package {
public class ColourTransforms {}
}

import flash.geom.ColorTransform;
import flash.geom.Point;

// ColorTransform as a value: defaults, the colour packed from the offsets (truncated, low eight
// bits), the colour setter clearing the multipliers, and concat applying its argument first.

function report(label:String, f:Function):void {
    try {
        f();
        trace(label, "no error");
    } catch (e:Error) {
        trace(label, e.errorID, e.name);
    }
}

trace(new ColorTransform());
var packed:ColorTransform = new ColorTransform(0.5, 1, 1, 1, 300, -1, 2.9, 10);
trace("color", packed.color, packed.color.toString(16));
packed.color = 0xAB123456;
trace("set", packed);
var first:ColorTransform = new ColorTransform(2, 1, 1, 0.5, 10, 0, 0, 20);
first.concat(new ColorTransform(0.5, 1, 1, 1, 4, 0, 0, 8));
trace("concat", first);
trace("nan", new ColorTransform(NaN).redMultiplier, new ColorTransform(1, 2).blueMultiplier);
report("concat null", function ():void { first.concat(null); });
report("concat other", function ():void { var o:* = new Point(); first.concat(o); });
trace("kept", first.redMultiplier, first.redOffset);
