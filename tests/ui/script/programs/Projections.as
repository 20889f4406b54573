package {
public class Projections {}
}

import flash.geom.PerspectiveProjection;
import flash.geom.Point;

// PerspectiveProjection on its own: the 55-degree default over a 500-pixel width, constructor
// arguments that are 0 keeping the defaults, a centre stored in single precision, and a null
// centre refused.

function report(label:String, f:Function):void {
    try {
        f();
        trace(label, "no error");
    } catch (e:Error) {
        trace(label, e.errorID, e.name);
    }
}

var p:PerspectiveProjection = new PerspectiveProjection();
trace("defaults", p.fieldOfView, p.focalLength, p.projectionCenter);
// The declaration takes no arguments; the class object is called untyped to pass them.
var made:Class = PerspectiveProjection;
var zeros:PerspectiveProjection = new made(0, 0, 0, 7);
trace("zeros", zeros.fieldOfView, zeros.focalLength, zeros.projectionCenter);
var given:PerspectiveProjection = new made(30, 100, 10, 20);
trace("given", given.fieldOfView, given.focalLength, given.projectionCenter);
p.projectionCenter = new Point(3.3, -1);
trace("centre", p.projectionCenter, p.projectionCenter == p.projectionCenter);
report("centre null", function ():void { p.projectionCenter = null; });
trace("kept", p.projectionCenter);
