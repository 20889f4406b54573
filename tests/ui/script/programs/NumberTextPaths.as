// mxmlc-flags: -strict=false
package {
public class NumberTextPaths {}
}

// Shows -0 apart from +0.
function show(x:*):String {
    return (x === 0 && 1 / x < 0) ? "-0" : String(x);
}
function t(label:String, v:*):void { trace(label + " " + show(v)); }

// Values made at run time, so the compiler cannot print them itself.
var zero:Number = 0;
var nz:Number = -zero;
var nan:Number = NaN;
var undef:* = undefined;
var two:* = "2";
var three:* = "3";

// Number in a radix: the whole part's 32 bits, signed.
t("r1", (255.5).toString(16));
t("r2", (-255.5).toString(16));
t("r3", (-0.5).toString(2));
t("r4", (2147483648).toString(16));
t("r5", (-2147483648).toString(2));
t("r6", (3.99).toString(3));
t("r7", nz.toString(2));
t("r8", uint(4294967295).toString(2));
t("r9", int(-2147483648).toString(16));
t("r10", (-255).toString(undef));

// The shortest text that reads back, fixed from 1e-6 up to below 1e21.
t("p1", -Number.MAX_VALUE);
t("p2", 1e-7);
t("p3", 123e-20);
t("p4", 1.5e-6);
t("p5", -1.2345e-6);
t("p6", 1e-6);
t("p7", 1.5e-5);
t("p8", -1e-5);
t("p9", 1.5e20);
t("p10", 123456789012345680000);
t("p11", 12345678901234567);
t("p12", -2147483649);
t("p13", 4294967296.5);
t("p14", 0.1 + 0.7);
t("p15", 100 / 3);
t("p16", 123.4000000000001);
t("p17", 1.000000000000001);
t("p18", Math.pow(2, -1074));
t("p19", Number.MAX_VALUE * 10);
t("p20", 1e15 + 0.3);
t("p21", 4.35 * 100);
t("p22", 9007199254740993);
t("p23", 123456789.123456789);

// -0 through every printing path.
trace("z1", nz, String(nz), "" + nz, nz + "", [nz, 0].join(), [nz].toString(), Vector.<Number>([0.5, nz, 1e-7]).join(","));
trace("z2", nz.toFixed(2), nz.toPrecision(2), nz.toExponential(2), nz.toString(), (-0.4).toFixed(0), (-1e-7).toFixed(3));
var key:Object = {};
key[nz] = "c";
key[0.1] = "a";
key[1e21] = "b";
key[1.5e-7] = "d";
key[0.000001] = "h";
var names:Array = [];
for (var name:String in key) names.push(name);
names.sort();
trace("z3", names.join("|"), key["0"], key["1e+21"], key["1.5e-7"], key["1e-6"], key["0.000001"]);
var joined:String = "v";
joined += nz;
joined += 1e-7;
joined += 0.1 + 0.2;
joined += int.MIN_VALUE;
joined += uint.MAX_VALUE;
trace("z4", joined);

// Fixed, exponential and precision forms: exact halves go to the larger magnitude.
trace("f1", (0.5).toFixed(0), (1.5).toFixed(0), (2.5).toFixed(0), (-2.5).toFixed(0), (-123.5).toFixed(0), (1.25).toFixed(1.9), (1.45).toFixed(1), (1.55).toFixed(1), (8.345).toFixed(2), (0.045).toFixed(2));
trace("f2", (1.005).toFixed(2), (5).toFixed(two), (0.000001).toFixed(7), (123.456).toFixed(undef), (0.1).toFixed(20), (1e-10).toFixed(20), (1234.5678).toFixed(2), int(5).toFixed(2));
trace("f3", (0.5).toExponential(0), (2.5).toExponential(0), (1.5).toExponential(undef), (123).toExponential(1), (125).toExponential(1), (123.456).toExponential(2), (0).toExponential(), (1).toExponential(20), uint(7).toExponential(1), (-1.5e-7).toExponential(3));
trace("f4", (0.00000123).toExponential(), (1e21).toExponential(), (1.7976931348623157e308).toExponential(5), (5e-324).toExponential(2), nan.toFixed(2), (Infinity).toExponential(2), (-Infinity).toPrecision(3));
trace("f5", (-1.5).toPrecision(1), (2.5).toPrecision(1), (25).toPrecision(1), (-25).toPrecision(1), (0.000001234).toPrecision(2), (123456).toPrecision(2), (123456).toPrecision(10), (1e21).toPrecision(3), (0.00001).toPrecision(1), (1e-7).toPrecision(1));
trace("f6", (99.99).toPrecision(3), (99.99).toPrecision(4), (9.995).toPrecision(3), (99.95).toPrecision(3), (999.9999).toPrecision(4), (123.456).toPrecision(three), (5e-324).toPrecision(3), Number.prototype.toFixed.call("12", 1), int.prototype.toFixed.call(7.9, 1));

// Texts read as numbers by every route: Number(), *, unary +, int(), uint(), - 0.
var texts:Array = [" 12 ", "\t\n12\r", "0x1F", "1e", ".5", "5.", "+.5e-1", "Infinity", "-Infinity", "infinity", "1_000", "", " ", " -0 ", "0x", "00012",
                   "1e+3", "1E3", "1e-3", "0.0e5", "- 1", "12e", "1.5.2", "0x1g", " 4294967297 ", "  -7.9 "];
for (var i:int = 0; i < texts.length; i++) {
    var s:* = texts[i];
    trace("n" + i, show(Number(s)), show(s * 1), show(+s), show(int(s)), show(uint(s)), show(s - 0));
}

// parseInt: radix 0 and out of range, prefixes with radix 16 and 10, signs, -0.
var radixFive:* = "5";
trace("i1", parseInt("0x1F", 16), parseInt("0x1F", 10), parseInt("0x1F", 0), parseInt("0x1F", 1), parseInt("0x1F", 37), parseInt("0x1F", 36));
trace("i2", parseInt("-0x1F"), parseInt("+0x1F"), parseInt(" -0x1F", 16), parseInt("00012"), parseInt("-00012", 8), parseInt("012", 0));
trace("i3", show(parseInt("-0")), show(parseInt("-0", 16)), show(parseInt("-0x0")), parseInt("0x"), parseInt("-"), parseInt("+"), parseInt("1e3", 16));
trace("i4", parseInt("11", 2), parseInt("12", 2), parseInt("2", 2), parseInt("zz", 36), parseInt("ZZ", 36), parseInt("-zz", 36), parseInt("  \t7"), parseInt("7", -1), parseInt("7", 2147483649));
trace("i5", parseInt("123", 4.9), parseInt("123", radixFive), parseInt("ff", nan), parseInt("ff", Infinity), parseInt("10", 2.5), parseInt("  0X1f  "));
// parseFloat: overflow, bare exponents, hexadecimal, infinities with a tail.
trace("d1", parseFloat("1e1000"), parseFloat("-1e1000"), show(parseFloat("-.5e")), parseFloat("0x10"), parseFloat("Infinityx"), parseFloat("-Infinityx"), parseFloat("+Infinity"));
trace("d2", parseFloat(".5"), parseFloat("5."), parseFloat("+.5e-1"), parseFloat("1e"), parseFloat("1e+"), parseFloat("1.5e2.5"), parseFloat(" \n-3.25abc"), parseFloat("-"), parseFloat("."), show(parseFloat("-0")), parseFloat("1_000"));
// isNaN and isFinite convert their argument.
trace("d3", isNaN(" "), isNaN(""), isNaN("x"), isNaN(undefined), isNaN(null), isNaN("0x1G"), isFinite("12"), isFinite("Infinity"), isFinite(null), isFinite(undefined), isFinite("1e308"), isFinite("1e309"));
trace("d4", Number(null), Number(undefined), Number(true), Number([]), Number([5]), Number([1, 2]), Number({}), Number(new Date(0)), Number("  \t  "), Number(), String(), String(null));
