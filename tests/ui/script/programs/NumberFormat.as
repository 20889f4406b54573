package {
public class NumberFormat {}
}

function rangeError(f:Function):String {
    try {
        return "ok " + f();
    } catch (e:Error) {
        return e.name + " " + e.errorID;
    }
    return "";
}

var n255:Number = 255;
var m255:Number = -255;
var frac:Number = 2.7;
var big:Number = 4294967301;
var nan:Number = NaN;
var minf:Number = -Infinity;
var mzero:Number = -0;
trace(n255.toString(16), m255.toString(16), frac.toString(2), big.toString(16), n255.toString(), n255.toString(undefined));
trace(nan.toString(2), minf.toString(16), mzero.toString());

var im1:int = -1;
var umax:uint = 4294967295;
var i10:int = 10;
trace(im1.toString(16), umax.toString(16), i10.toString(2), umax.toString());

var a:Number = 1.23;
var b:Number = 2.5;
var c:Number = 0.000001;
var d:Number = 1e21;
var m7:int = -7;
trace(a.toFixed(1), b.toFixed(3), c.toFixed(7), m7.toFixed(2), d.toFixed(2), a.toFixed());

var e1:Number = 123.456;
var e2:Number = 0.00015;
var e3:Number = 123456;
var e4:Number = 0.000123;
trace(e1.toExponential(2), e2.toExponential(1), e3.toExponential(0));
trace(e3.toPrecision(10), e4.toPrecision(2), e1.toPrecision(2), e1.toPrecision(4), b.toPrecision(21));

trace(rangeError(function ():* { return b.toFixed(21); }));
trace(rangeError(function ():* { return b.toFixed(-1); }));
trace(rangeError(function ():* { return b.toPrecision(); }));
trace(rangeError(function ():* { return b.toPrecision(0); }));
trace(rangeError(function ():* { return i10.toString(17); }));
trace(rangeError(function ():* { return n255.toString(37); }));
trace(rangeError(function ():* { return n255.toString(null); }));

// The number text of the VM: the fewest digits that read back as the same number, all digits up to 1e21.
var values:Array = [0.5, 0.1 + 0.2, 1 / 3, 1.5e-7, 1.5e-5, 1e-5, 0.000001, 1e20, 3e9, 123.4000000000001,
                    1.000000000000001, 2e-7 * 5, -1.5e300, 1e16 + 2, 2 / 3 * 1e-3];
trace(values.join(" "));
trace(Number.MAX_VALUE, Number.MIN_VALUE, int.MIN_VALUE, int.MAX_VALUE, uint.MAX_VALUE, uint.MIN_VALUE);
trace(Number.NaN, Number.POSITIVE_INFINITY, Number.NEGATIVE_INFINITY);
trace(Number("  12.5  "), Number("0x1F"), Number(""), Number("1e3"), Number("abc"), Number(true), Number(null), Number(undefined));
trace(parseInt("42px"), parseInt("0x1f"), parseInt("z", 36), parseInt("  -17.9"), parseInt("abc"), parseFloat("3.25e2xyz"), parseFloat(".5"));
