package {
public class MathFunctions {}
}

var mzero:Number = -0;
var minf:Number = -Infinity;
var inf:Number = Infinity;
var nan:Number = NaN;
trace(Math.abs(-3), Math.abs(mzero), Math.abs(minf), Math.abs(-2.5));
trace(Math.ceil(-1.5), Math.floor(-1.5), Math.ceil(1.2), Math.floor(1.8));
trace(Math.round(-0.5), Math.round(2.5), Math.round(-2.5), Math.round(nan), Math.round(minf), Math.round(1.49));
trace(Math.pow(2, 10), Math.pow(nan, 0), Math.pow(1, inf), Math.pow(-1, nan), Math.pow(4, 0.5), Math.pow(2, -2));
trace(Math.sqrt(16), Math.sqrt(-1), Math.sqrt(2), Math.exp(0), Math.log(1), Math.log(0), Math.log(Math.E));
trace(Math.sin(0), Math.cos(0), Math.tan(0), Math.asin(0), Math.acos(1), Math.atan(0));
trace(Math.atan2(inf, inf) == Math.PI / 4, Math.atan2(minf, minf) == -3 * Math.PI / 4, Math.atan2(inf, nan) == Math.PI / 2, Math.atan2(0, -1) == Math.PI);
trace(Math.PI, Math.E, Math.LN2, Math.LN10, Math.LOG2E, Math.LOG10E, Math.SQRT2, Math.SQRT1_2);
trace(Math.max(), Math.min(), Math.max(1, 3, 2), Math.min(1, -3, 2), Math.max(1, nan, 5), Math.min(4, "2"));
trace(Math.max("10", "9"), Math.max("10", 9), Math.min(true, 5), Math.max(null, -1));
var r:Number = Math.random();
trace(r >= 0 && r <= 1, typeof r);
// Math is neither a function nor a constructor.
var m:* = Math;
try {
    m(1);
} catch (e:TypeError) {
    trace("call", e.errorID);
}
try {
    new m();
} catch (e:TypeError) {
    trace("construct", e.errorID);
}
try {
    var f:Function = Math.abs;
    f();
} catch (e:ArgumentError) {
    trace("arguments", e.errorID);
}
