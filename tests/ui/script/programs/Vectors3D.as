package {
public class Vectors3D {}
}

import flash.geom.Vector3D;

// Vector3D arithmetic: w kept by clone but not by add or crossProduct, normalisation returning
// the old length, strict tolerances, angles that turn NaN, and the shared axis constants.

function report(label:String, f:Function):void {
    try {
        f();
        trace(label, "no error");
    } catch (e:Error) {
        trace(label, e.errorID, e.name);
    }
}

function full(v:Vector3D):String { return v + " w=" + v.w; }

var v:Vector3D = new Vector3D(1, 2, 3, 4);
trace("made", full(new Vector3D()), full(new Vector3D(1, 2)));
trace("add", full(v.add(new Vector3D(1, 1, 1, 1))), full(v.clone()));
trace("cross", full(new Vector3D(1, 0, 0).crossProduct(new Vector3D(0, 1, 0))));
var unit:Vector3D = new Vector3D(3, 4, 0, 7);
trace("normalize", unit.normalize(), full(unit));
trace("equals", v.equals(new Vector3D(1, 2, 3, 5)), v.equals(new Vector3D(1, 2, 3, 5), true),
      v.nearEquals(v, 0), v.nearEquals(new Vector3D(1.05, 2, 3), 0.1));
var x:Vector3D = new Vector3D(1, 0, 0);
trace("angle", Vector3D.angleBetween(x, new Vector3D(2, 0, 0)), Vector3D.angleBetween(x, new Vector3D()),
      Vector3D.distance(x, new Vector3D(1, 3, 4)));
Vector3D.X_AXIS.x = 5;
trace("axis", Vector3D.X_AXIS.x, Vector3D.X_AXIS == Vector3D.X_AXIS, full(Vector3D.Z_AXIS));
report("distance null", function ():void { Vector3D.distance(null, v); });
report("add null", function ():void { v.add(null); });
trace("kept", full(v));
