package {
public class MathSigns {}
}

function show(x:*):String {
    return (x === 0 && 1 / x < 0) ? "-0" : String(x);
}

function shown(values:Array):String {
    var out:Array = [];
    for (var i:int = 0; i < values.length; i++) out.push(show(values[i]));
    return out.join(" ");
}

var zero:Number = 0;
var mzero:Number = -zero;
var inf:Number = Infinity;
var minf:Number = -inf;
var nan:Number = NaN;
var pi:Number = Math.PI;

// pow at its special points.
trace(shown([Math.pow(nan, mzero), Math.pow(nan, 1), Math.pow(1, nan), Math.pow(-1, inf), Math.pow(1, minf), Math.pow(0.5, inf), Math.pow(2, inf), Math.pow(2, minf), Math.pow(0.5, minf), Math.pow(-2, inf)]));
trace(shown([Math.pow(minf, 3), Math.pow(minf, 2), Math.pow(minf, -3), Math.pow(minf, -2), Math.pow(mzero, -3), Math.pow(mzero, -2), Math.pow(mzero, 3), Math.pow(mzero, 2), Math.pow(zero, -1), Math.pow(-8, 1 / 3), Math.pow(-2, 0.5), Math.pow(inf, -1), Math.pow(-2, 3), Math.pow(4, -0.5)]));

// atan2 keeps the signs of zero and gives the quadrant.
trace(shown([Math.atan2(zero, mzero) == pi, Math.atan2(mzero, mzero) == -pi, Math.atan2(zero, zero), Math.atan2(mzero, zero), Math.atan2(1, zero) == pi / 2, Math.atan2(-1, mzero) == -pi / 2, Math.atan2(mzero, -1) == -pi, Math.atan2(1, minf) == pi, Math.atan2(-1, minf) == -pi, Math.atan2(1, inf), Math.atan2(-1, inf), Math.atan2(nan, 1), Math.atan2(1, nan)]));

// Functions that keep -0, and the ones that turn it to +0.
trace(shown([Math.floor(mzero), Math.ceil(mzero), Math.ceil(-0.5), Math.ceil(-0.9999), Math.floor(0.5), Math.sqrt(mzero), Math.sin(mzero), Math.tan(mzero), Math.atan(mzero), Math.asin(mzero), Math.abs(mzero), Math.cos(mzero), Math.round(-2.5), Math.round(-0.5000001)]));
trace(shown([Math.floor(minf), Math.ceil(inf), Math.floor(nan), Math.sqrt(inf), Math.sqrt(-1), Math.exp(minf), Math.exp(inf), Math.log(-1), Math.log(mzero), Math.log(inf), Math.acos(2), Math.asin(-2), Math.atan(inf) == pi / 2, Math.sin(inf), Math.cos(minf)]));
trace(shown([Math.floor(4294967296.5), Math.ceil(-4294967296.5), Math.floor(-1e300), Math.round(1e300), Math.floor(-1.5e-300), Math.ceil(1.5e-300)]));

// round is floor(x + 0.5), so -0.5 up to -0 give +0; of equal values max and min keep the later one.
trace(shown([Math.round(-0.5), Math.round(mzero), Math.round(-0.2), Math.round(0.2), Math.round(0.5), Math.round(-0.5000001), Math.max(zero, mzero), Math.max(mzero, zero), Math.min(zero, mzero), Math.min(mzero, zero), Math.max(mzero, mzero), Math.min(zero, zero), Math.max(mzero, 0, mzero), Math.min(1, mzero, zero)]));

// min and max: NaN anywhere wins; texts and other values convert to numbers.
var text:* = "3";
var empty:* = "";
var none:* = null;
var undef:* = undefined;
var yes:* = true;
trace(shown([Math.max(nan, 1), Math.max(1, nan), Math.min(nan), Math.max(nan), Math.min(1, 2, nan, 0), Math.max(text), Math.min(empty), Math.max(none, -1), Math.max(undef, 1), Math.min(yes, 2), Math.max(inf, nan), Math.min(minf, 5), Math.max(-1, -2, -3)]));

// Number.MAX_VALUE at the top of the range.
var max:Number = Number.MAX_VALUE;
trace(shown([max, -max, max + max, max * 1.0000001, max / 10 * 10 == max, max - 1 == max, Math.sqrt(max) * Math.sqrt(max) == inf, Math.floor(max) == max, int(max), uint(max), max | 0, Math.round(max) == max]));

// Object() on primitives gives them back; on null and undefined a new object.
// Through an untyped reference: the compiler checks the argument count of a direct use.
var objectClass:* = Object;
var values:Array = [5, "s", true, null, undefined, 1.5, -1];
var kinds:Array = [];
for (var i:int = 0; i < values.length; i++) {
    var made:* = Object(values[i]);
    var built:* = new objectClass(values[i]);
    kinds.push(typeof made + "/" + typeof built + "/" + (made === values[i]) + "/" + (built === values[i]));
}
trace(kinds.join(" "));
var fresh:* = Object(none);
var fresh2:* = Object(none);
var kept:Object = {a: 1};
trace(fresh == fresh2, Object(kept) === kept, new objectClass(kept) === kept, Object(text) is String, Object(5) is Number, Object(5) is int, Object(5.5) is int, String(Object(undef)), objectClass() is Object);
