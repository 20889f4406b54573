package {
public class MathSweep {}
}

function show(x:*):String {
    return (x === 0 && 1 / x < 0) ? "-0" : String(x);
}

function all(values:Array, f:Function):String {
    var out:Array = [];
    for (var i:int = 0; i < values.length; i++) out.push(show(f(values[i])));
    return out.join(" ");
}

// Negative zero made at run time, so the compiler cannot fold its sign away.
var zero:Number = 0;
var negZero:Number = -zero;
var halves:Array = [-0.5, 0.5, 1.5, 2.5, -1.5, -2.5, -0.4, 0.49999999999999994, negZero, NaN, Infinity, -Infinity, 1e20, -3.7];
trace(all(halves, Math.round));
trace(all(halves, Math.floor));
trace(all(halves, Math.ceil));
trace(all(halves, Math.abs));

var nan:Number = NaN;
trace(Math.max(), Math.min(), Math.max(1, nan), Math.min(nan, 1), Math.max(1, 2, 3), Math.min(3, "1", 2), Math.max("a", 1), Math.max(null, -1), Math.min(undefined, 1));
trace(show(Math.max(negZero, 0)), show(Math.max(0, negZero)), show(Math.min(negZero, 0)), show(Math.min(0, negZero)), Math.max(true, 0), Math.max(-Infinity), Math.min(Infinity, 5));

trace(Math.pow(2, 10), Math.pow(nan, 0), Math.pow(1, Infinity), Math.pow(1, nan), Math.pow(-8, 1 / 3), Math.pow(0, -1), show(Math.pow(negZero, 3)), Math.pow(negZero, -3), Math.pow(negZero, -2), Math.pow(2, -1), Math.pow(-2, 3), Math.pow(Infinity, -1), Math.pow(-Infinity, 3), Math.pow(-Infinity, 2), Math.pow(0.5, Infinity), Math.pow(2, -Infinity), Math.pow(-1, Infinity));

trace(show(Math.atan2(0, 0)), show(Math.atan2(negZero, 0)), Math.atan2(0, negZero), Math.atan2(negZero, negZero), Math.atan2(1, 0), Math.atan2(-1, 0), Math.atan2(0, -1), Math.atan2(negZero, -1), Math.atan2(Infinity, Infinity), Math.atan2(1, -Infinity), show(Math.atan2(-1, Infinity)));

trace(Math.sqrt(-1), show(Math.sqrt(negZero)), Math.sqrt(Infinity), Math.log(0), Math.log(-1), Math.exp(-Infinity), Math.exp(Infinity), show(Math.sin(negZero)), Math.cos(Infinity), Math.tan(0), Math.asin(2), Math.acos(1), Math.atan(Infinity));
trace(Math.PI, Math.E, Math.LN2, Math.LN10, Math.LOG2E, Math.LOG10E, Math.SQRT1_2, Math.SQRT2);
var t37:* = "3.7";
var tm2:* = "-2";
var t16:* = "16";
var tx:* = "x";
var yes:* = true;
trace(Math.floor(t37), Math.abs(tm2), Math.round(null), Math.ceil(undefined), Math.abs(yes), Math.sqrt(t16), Math.round(tx));
var r:Number = Math.random();
trace(r >= 0 && r < 1, typeof r);
