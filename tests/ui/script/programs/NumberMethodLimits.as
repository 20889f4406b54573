package {
public class NumberMethodLimits {}
}

// toFixed, toExponential and toPrecision at the ends of their digit ranges, on zeros, ties that are
// exact in binary, values that only look like ties, and the limits of the number range; then the
// texts the conversions to numbers read, and int and uint arithmetic at their edges.
function attempt(label:String, f:Function):void {
    try { trace(label, f()); } catch (e:Error) { trace(label, e.name, e.errorID); }
}
// Shows -0 apart from +0.
function show(x:*):String {
    return (x === 0 && 1 / x < 0) ? "-0" : String(x);
}

var fixed:Array = [["0", 0], ["0", 2], ["123.456", 0], ["-1.5", 0], ["2.5", 0], ["0.05", 1], ["1.45", 20], ["0.1", 20], ["1e-7", 20],
                   ["1e20", 2], ["-1e-10", 3], ["999.995", 2], ["5e-324", 2], ["NaN", 2], ["-Infinity", 1], ["4.35", 1], ["-0.5", 0]];
for each (var f:Array in fixed) {
    var fv:Number = Number(f[0]);
    trace("toFixed", f[0], f[1], fv.toFixed(f[1]));
}
var exponential:Array = [["0", 0], ["0", 2], ["123456", 2], ["1.25", 1], ["-1.25", 1], ["1", 20], ["5e-324", 2], ["1.7976931348623157e308", 3],
                         ["9.99", 1], ["9.95", 1], ["0.5", 0], ["NaN", 3], ["Infinity", 0], ["1e21", 0], ["0.000123456", 4]];
for each (var x:Array in exponential) {
    var xv:Number = Number(x[0]);
    trace("toExponential", x[0], x[1], xv.toExponential(x[1]));
}
var precision:Array = [["0", 1], ["0", 4], ["123456", 3], ["999.5", 3], ["0.000001", 2], ["1e-7", 2], ["1e21", 3], ["123", 3], ["123", 2],
                       ["1.45", 2], ["-0.00012345", 3], ["0.1", 21], ["99.99", 3], ["-Infinity", 5], ["5e-324", 1], ["1e100", 1]];
for each (var p:Array in precision) {
    var pv:Number = Number(p[0]);
    trace("toPrecision", p[0], p[1], pv.toPrecision(p[1]));
}
var seven:Number = 7;
attempt("toFixed 20", function ():* { return seven.toFixed(20); });
attempt("toExponential 21", function ():* { return seven.toExponential(21); });
attempt("toExponential -1", function ():* { return seven.toExponential(-1); });
attempt("toPrecision 21", function ():* { return seven.toPrecision(21); });
attempt("toPrecision 22", function ():* { return seven.toPrecision(22); });
attempt("digits from texts", function ():* { var two:* = "2"; return seven.toFixed(two) + " " + seven.toExponential(two) + " " + seven.toPrecision(two); });
attempt("fractional digits", function ():* { return seven.toFixed(1.9) + " " + seven.toExponential(2.5) + " " + seven.toPrecision(3.99); });

// Texts read as numbers.
var texts:Array = [" 12 ", "0x1F", "1e3", "", "-0 ", "1e-7", "+1.5e+2", "0.1e1", "  -.5  ", ".e1", "1e3.5", "12e", "1.5.2", "0x1F ", "\t0x1F\n"];
var read:Array = [];
for each (var t:String in texts) read.push(show(Number(t)));
trace("Number", read.join(" "));
var objects:Array = [[], ["7"], [1, 2], {}, new Date(5), [[3]], [null], [undefined], [" 4 "]];
read = [];
for each (var o:* in objects) read.push(show(Number(o)));
trace("Number of objects", read.join(" "));
trace("int", int("0x10"), int(" 0x10 "), int("-2147483649"), int(-1.5), int("4294967296"), int("1e9"), int("1e10"), int("-0"), int(".9"), int("9.9e-1"));
trace("uint", uint(-1), uint(-1.5), uint("4294967296"), uint("4294967295"), uint("-4294967295"), uint(2147483648.7), uint("0xFFFFFFFF"), uint(" 12 "));
var tiny:* = 0.0000001;
trace("parseInt", parseInt("0x1F"), parseInt("  -12abc"), parseInt("-0x1F"), parseInt("  +0x10"), parseInt("0x", 16), parseInt("1F", 16), parseInt("12", 2), parseInt("2", 2), parseInt("ff", 16.9), parseInt("10", 36), parseInt("-"), parseInt("0b11"), show(parseInt("-0")), parseInt(tiny), parseInt("123", 0));
trace("parseFloat", parseFloat(".5e1x"), parseFloat("-.5e-1"), parseFloat("1e+"), parseFloat("+Infinityx"), parseFloat("  \n1.5"), parseFloat("e5"), parseFloat("1.5e+2.5"), parseFloat("-"), parseFloat("..5"), parseFloat("5.."), show(parseFloat("-0")), parseFloat("1e-400"), parseFloat("-1e400"));

// int and uint arithmetic at their edges; results that leave the range are Numbers.
attempt("int edges", function ():* {
    var lo:int = -2147483648;
    var hi:int = 2147483647;
    var m1:int = -1;
    var q:* = lo / m1;
    var r:* = lo % m1;
    var s:* = hi * hi;
    var n:* = -lo;
    var z:* = 0;
    var mz:* = m1 * z;
    return [q, show(r), s, n, show(mz), hi + hi, lo - 1, lo + lo].join(" ");
});
attempt("uint edges", function ():* {
    var top:uint = 4294967295;
    var one:uint = 1;
    var two:uint = 2;
    var d:* = one - two;
    var w:uint = one - two;
    var p:* = top + one;
    var pw:uint = top + one;
    var h:* = top / two;
    var m:uint = top * top;
    return [d, w, p, pw, h, m, top >> 1, top >>> 1, top << 1, ~top, -top].join(" ");
});
attempt("shifts", function ():* {
    var one:* = 1, m1:* = -1, five:* = 5, eight:* = "8", sOne:* = "1", big:* = 4294967296 + 2;
    return [one << -1, m1 >>> -1, five >> 32, five >>> 33, one << 31.5, eight >> sOne, one << big, m1 >> 40, m1 >>> 32, 0x40000000 << 1, 0x40000000 << 2, -8 >> 1, -8 >>> 1].join(" ");
});
attempt("modulo", function ():* {
    var a:* = 5, b:* = -3, c:* = -5, h:* = 5.5, mz:* = -0, m4:* = -4, inf:* = Infinity;
    return [a % b, c % 3, h % -2, show(mz % 5), show(m4 % 2), inf % 1, 1 % inf, show(-1 % inf), a % 0, show(c % a)].join(" ");
});
