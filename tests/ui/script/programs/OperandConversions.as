// mxmlc-flags: -strict=false
package {
public class OperandConversions {}
}

// Shows -0 apart from +0.
function show(x:*):String {
    return (x === 0 && 1 / x < 0) ? "-0" : String(x);
}

// int() and uint(): truncation, then modulo 2^32.
var two31:Number = 2147483648;
var two32p5:Number = 4294967301;
var m31m1:Number = -2147483649;
var e20:Number = 1e20;
trace("c1", int(two31), int(two32p5), int(m31m1), int(e20), int(-1.5), int(NaN), int("0x80000000"), int(-e20), int(Infinity), int(-4294967296.5));
trace("c2", uint(two31), uint(two32p5), uint(m31m1), uint(e20), uint(-1.5), uint(NaN), uint("0x80000000"), uint(-e20), uint(-1), uint("-1"));
trace("c3", int(true), int(null), int(undefined), int("x"), int(2147483647.9), int(-2147483648.9));

// Shifts take their count's low 5 bits; >>> reads the left side unsigned.
var mi:int = -8;
var mu:uint = 4294967288;
var one:int = 1;
var c33:Number = 33;
trace("s1", mi >> 1, mi >>> 1, mi << 1, -1 >>> 0, -1 >>> 32, -1 >>> 31, one << 31, one << 32, one << 33, one << -1);
trace("s2", 5 >> 33, mi >> c33, mi >> -1, mi >>> -1, mu >> 1, mu >>> 1, mu << 1, 1.9 << 1, -1.9 << 1, two31 << 0, two31 >> 0, two31 >>> 0);
trace("s3", 0x7fffffff << 1, 0xffffffff >> 1, 0xffffffff >>> 1, e20 >> 0, e20 >>> 0, NaN >>> 0, "8" >> "1", "-8" >>> "1", true << true, null >> 1, 1 << 31.9, 1 << "32");
trace("s4", ~0, ~-1, ~two31, ~e20, ~"3", ~NaN, 5 & -2, -5 | 0, 5 ^ -1, two32p5 & 7, -1 & 0xffffffff, uint(-1 & 0xffffffff));

// Typed locals wrap when stored; the arithmetic itself is done in Number.
var a:int = int.MAX_VALUE; a++;
var b:int = int.MIN_VALUE; b--;
var u:uint = 0; u--;
var w:uint = uint.MAX_VALUE; w++;
var k:int = int.MAX_VALUE; k += 1;
var m:int = 65536; m *= 65536;
var n:int = 46341; n = n * n;
var q:int = int.MIN_VALUE; q = -q;
var d:int = 7; d /= 2;
var e:uint = 3; e -= 5;
var f:int = 1; f <<= 31;
var g:uint = 1; g <<= 31;
trace("o1", a, b, u, w, k, m, n, q, d, e, f, g);
var x:int = int.MAX_VALUE;
trace("o2", x + 1, x * 2, -x - 2, int.MIN_VALUE - 1, uint.MAX_VALUE + 1, uint(0) - 1, int(x + 1), uint(uint.MAX_VALUE + 1));
var ii:int = int.MAX_VALUE;
var r1:* = ii++;
var r2:* = ++ii;
trace("o3", r1, r2, ii);
var uu:uint = 0;
var r3:* = uu--;
var r4:* = --uu;
trace("o4", r3, r4, uu);
var i7:int = 7, im7:int = -7, i2:int = 2, i0:int = 0;
var u5:uint = 5, u10:uint = 10, umax:uint = 4294967295;
var iq:int = i7 / i2;
var iqn:int = im7 / i2;
var iz:int = i7 % i0;
var uz:uint = u5 - u10;
trace("o5", i7 / i2, im7 / i2, iq, iqn, im7 % i2, show(-i7 % 7), i7 % i0, iz, u5 - u10, uz, u5 * -1, umax + 1, umax * 2);
trace("o6", umax == -1, int(-1) < uint(1), umax > int(-1), int(-1) == umax, uint(int(-1)) == umax, umax + "", -umax, ~umax, umax >> 0, umax >>> 0, umax / umax, umax % 7);
var big:int = 0x7fffffff;
var sum:int = 0;
for (var loop:int = 0; loop < 3; loop++) sum += big;
trace("o7", sum, big + big, big * big, int(big * big), -big - big);

// Increments and unary operators on untyped values convert to Number.
var s5:* = "5", sa:* = "abc", bt:* = true, nl:* = null, ud:* = undefined, sm:* = " -2 ";
s5++; sa++; bt++; nl++; ud++; sm--;
trace("v1", s5, typeof s5, sa, bt, nl, ud, sm);
var s6:* = "6";
var old:* = s6++;
trace("v2", old, typeof old, s6, -"5", -"x", +"", +" ", +true, -true, -undefined, +[], +[7], +["8"], +[1, 2], +{});

// Operators on mixed kinds.
var n0:* = null;
var un:* = undefined;
var tr:* = true;
var s3:* = "3", s4:* = "4", s10:* = "10", s9:* = "9";
var arr0:Array = [];
var arr1:Array = [1];
var arr12:Array = [1, 2];
var obj:Object = {};
trace("m1", s3 * s4, s3 + 4, n0 + 1, un + 1, tr + tr, s10 < s9, s10 < 9, n0 == 0, n0 >= 0, n0 <= 0, n0 > 0, un == n0);
trace("m2", NaN == NaN, "1" == 1, arr1 == "1", obj == "[object Object]", "" == 0, " " == 0, "\n" == 0, false == "0", true == "1", true == "true", n0 == false, un == false);
trace("m3", un < 1, un > 1, un >= un, n0 < 1, "a" < "B", "ab" < "abc", "abc" < "abd", "" < "a", s3 - s4, s3 / s4, "0x10" * 1, "1e2" - 0);
trace("m4", -5.5 % 2, 5.5 % -2, show(-5 % 5), 5 % 0, Infinity % 2, 2 % Infinity, -2 % Infinity, 5.25 % 0.5, -0.5 % 1, 1e20 % 3, 1 / (-0), -1 / (-0), 0 / -0);
trace("m5", n0 + "a", un + "a", tr + "1", 1 + n0 + "x", "x" + s3 + 2, 1 + 2 + s3, arr12 + 3, arr0 + 1, obj + 1, arr0 == 0, [0] == false, [[]] == 0);
trace("m6", n0 === un, NaN !== NaN, "1" === 1, 1 === 1.0, int(1) === uint(1), -0 === 0, "abc" == new String("abc"), new String("a") == new String("a"), typeof (s3 * 1), typeof (s3 + 1), typeof (n0 + 1));
trace("m7", n0 + n0, un + n0, tr + n0, "" + n0, "3" - -"2", "3" * tr, arr0 * 2, [3] * [4], "3" > "12", 3 > "12", "a" > 1, "a" < 1);
trace("m8", NaN == "NaN", "0" == false, "" == false, " \t" == false, arr0 == false, arr0 == arr0, [0] == [0], "1,2" == arr12, 0 == "-0", "0x10" == 16, "1e3" == 1000, 1 == "1.0", Infinity == "Infinity", -Infinity == "-Infinity");
trace("m9", n0 < un, n0 == "", un == 0, tr == 1, tr == 2, tr === 1, "true" == tr, "" < 1, "" > -1, "B" > "a", "\u00e9" > "z");

// Which conversions run, and in what order.
var log:Array = [];
function val(name:String, v:*):Object {
    return {valueOf: function ():* { log.push(name); return v; }, toString: function ():String { log.push(name + "s"); return "t" + name; }};
}
function run(label:String, f:Function):void {
    log = [];
    var r:* = f();
    trace(label, r, log.join(","));
}
run("q1", function ():* { return Math.max(val("a", 1), val("b", 3), val("c", 2)); });
run("q2", function ():* { return Math.min(val("a", 1), val("b", 3), val("c", 2)); });
run("q3", function ():* { return Math.pow(val("a", 2), val("b", 3)); });
run("q4", function ():* { return Math.atan2(val("a", 0), val("b", 1)); });
run("q5", function ():* { return val("a", 1) < val("b", 2); });
run("q6", function ():* { return val("a", 1) > val("b", 2); });
run("q7", function ():* { return val("a", 1) <= val("b", 2); });
run("q8", function ():* { return val("a", 1) >= val("b", 2); });
run("q9", function ():* { return val("a", 1) + val("b", 2); });
run("q10", function ():* { return val("a", 1) == val("b", 1); });
run("q11", function ():* { return val("a", 1) == 1; });
run("q12", function ():* { return "x" + val("a", 1); });
run("q13", function ():* { return String(val("a", 1)); });
run("q14", function ():* { return val("a", 6) * val("b", 7); });
run("q15", function ():* { return val("a", 6) - val("b", "7"); });
run("q16", function ():* { return [val("a", 1), val("b", 2)].join("-"); });
run("q17", function ():* { return val("a", 5) % val("b", 3); });
run("q18", function ():* { return val("a", 5) << val("b", 1); });
run("q19", function ():* { return -val("a", 5); });
run("q20", function ():* { return int(val("a", "7.5")); });
run("q21", function ():* { return parseInt(val("a", 1)); });
run("q22", function ():* { return isNaN(val("a", "x")); });
run("q23", function ():* { var y:* = val("a", 1); y++; return y; });
run("q24", function ():* { var y:* = val("a", 1); y += 1; return y; });
run("q25", function ():* { return Math.abs(val("a", -3)); });

// switch matches by strict equality.
function kind(v:*):String {
    switch (v) {
        case 1: return "one";
        case "1": return "text";
        case true: return "true";
        case null: return "null";
        case undefined: return "undefined";
        default: return "other";
    }
}
var oneU:uint = 1;
var oneN:Number = 1.0;
trace("w1", kind(one), kind(oneU), kind(oneN), kind("1"), kind(true), kind(null), kind(undefined), kind(NaN), kind(1.5), kind(" 1"), kind(new String("1")));
trace("w2", Math.abs(int.MIN_VALUE), Math.abs("-3"), Math.abs(null), Math.abs(undefined), Math.abs(true));
