package {
public class NumberStrings {}
}

function show(x:*):String {
    return (x === 0 && 1 / x < 0) ? "-0" : String(x);
}

function attempt(f:Function):String {
    try {
        return String(f());
    } catch (e:Error) {
        return e.name + " " + e.errorID;
    }
}

// Number to text: exponent limits, long integers, negative zero.
var big:Number = 1e21;
var small:Number = 1e-7;
var long:Number = 123456789012345680000;
var a:Number = 0.1;
var b:Number = 0.2;
var nz:Number = -0;
trace(big, small, long, a + b, nz, String(nz), nz.toString(), -big, -small);
trace(String(1e20), String(12345678901234567890), String(0.000001), String(0.0000015), String(1.5e-7), String(-1e-7), String(1e300 * 10), String(2e-6));
trace(String(4294967296), String(-2147483649), String(2147483648), String(1 / 3), String(2 / 3), String(100 / 3), String(-1 / 3));
var imax:Number = int.MAX_VALUE;
var imin:Number = int.MIN_VALUE;
trace(imax + 1, imin - 1, int.MAX_VALUE + 1, int(imax + 1), uint(imax + 1), uint(-1), uint(imin), int(uint.MAX_VALUE), uint.MAX_VALUE + 1);
var ui:uint = 4294967295;
var ii:int = -1;
trace(ui, ui + 1, ui * 2, ii >>> 0, ii >>> 1, ui.toString(16), ii.toString(16), ui == ii, uint(ii) == ui);

// Radix texts.
var n255:Number = 255;
var neg:Number = -255;
var ten:Number = 10;
trace(n255.toString(16), n255.toString(2), neg.toString(16), ten.toString(36), n255.toString(10), n255.toString(), (35).toString(36), (36).toString(36));
var nan:Number = NaN;
var inf:Number = Infinity;
trace(nan.toString(16), inf.toString(2), (-inf).toString(8));
trace(attempt(function ():* { return n255.toString(1); }), attempt(function ():* { return n255.toString(37); }), attempt(function ():* { return n255.toString(0); }));
var i255:int = -255;
var u255:uint = 255;
trace(i255.toString(16), u255.toString(2), i255.toString(36), u255.toString(36));

// parseInt and parseFloat.
trace(parseInt("0x1F"), parseInt(" 12abc"), parseInt("1e3"), parseInt("-0"), parseInt("Infinity"), parseInt("0x1F", 16), parseInt("1F", 16), parseInt("  -0x1f"), parseInt("0xz"));
trace(parseInt("10", 0), parseInt("10", 1), parseInt("10", 37), parseInt("10", 36), parseInt("10", 2), parseInt("12", 2), parseInt("2", 2), parseInt(""), parseInt("+"), parseInt("-"));
trace(parseFloat("1e3"), parseFloat(" 12abc"), parseFloat("-0"), parseFloat("Infinity"), parseFloat("-Infinity"), parseFloat("0x1F"), parseFloat(".5"), parseFloat("5."), parseFloat("1e-7"), parseFloat("abc"), parseFloat(""));
var minusText:* = "-0";
var zero:Number = 0;
trace(show(parseFloat(minusText)), show(parseInt(minusText)), show(-zero), show(zero * -1), show(-zero + 0), show(-zero - 0));

// Number() of texts.
trace(Number(""), Number(" 12 "), Number("0x10"), Number("12px"), Number(" "), Number("1e3"), Number(".5"), Number("-0x10"), Number(null), Number(undefined), Number(true), Number("Infinity"), Number("-Infinity"));

// isNaN and isFinite of texts.
var texts:Array = ["abc", "12", "", " ", "0x10", undefined, null];
var checks:Array = [];
for each (var t:* in texts) checks.push(isNaN(t) + "/" + isFinite(t));
trace(checks);
var infText:* = "Infinity";
trace(isFinite(infText), isNaN(infText));

// Number constants.
trace(Number.POSITIVE_INFINITY, Number.NEGATIVE_INFINITY, Number.NaN, int.MAX_VALUE, int.MIN_VALUE, uint.MAX_VALUE, uint.MIN_VALUE);
