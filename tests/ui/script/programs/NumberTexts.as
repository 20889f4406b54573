package {
public class NumberTexts {}
}

// Shows -0 apart from +0.
function show(x:*):String {
    return (x === 0 && 1 / x < 0) ? "-0" : String(x);
}

function row(texts:Array, f:Function):String {
    var out:Array = [];
    for (var i:int = 0; i < texts.length; i++) out.push(show(f(texts[i])));
    return out.join(" ");
}

function toNumber(t:*):* { return Number(t); }
function unary(t:*):* { return +t; }
function minusZero(t:*):* { return t - 0; }
function toInt(t:*):* { return int(t); }
function toUint(t:*):* { return uint(t); }
function floatOf(t:*):* { return parseFloat(t); }
function intOf(t:*):* { return parseInt(t); }

// Blank texts and white space of every kind around a number.
var blanks:Array = ["", " ", "\t\n\u000b\f\r 12 \t\n\u000b\f\r", "\u20001\u200a", "\u20281\u2029", "\u205f\u30007\u3000", "\u200b3"];
trace(row(blanks, toNumber));
// Hexadecimal, with and without digits, signs and fractions.
var hex:Array = ["0x1A", "0X1a", "-0x10", "+0x10", " 0xff ", "0x", "0X", "0xg", "0x1.8", "0x1p3", "0x-1", "- 0x1", "0x 1", "0xFFFFFFFF", "0x100000000"];
trace(row(hex, toNumber));
// The infinities are spelled one way only; C spellings are not numbers.
var infinite:Array = ["Infinity", "+Infinity", "-Infinity", " Infinity ", "infinity", "INFINITY", "inf", "-inf", "NaN", "nan", "Infinityx", "Infinity1"];
trace(row(infinite, toNumber));
// Decimal forms: bare points, exponents out of range, leading zeros (never octal).
var decimal:Array = ["+.5", "-.5", "5.", ".", "+", "-", "1e1000", "-1e1000", "1e-1000", "010", "-010", "0010.5", "1e", "1e+", "e1", "1 2", "12abc", "1_0", "1.5E2", ".5e-1", "0.0", "00", "0b1", "0o7", "1e+2", "++1", "+-1"];
trace(row(decimal, toNumber));
// The other routes to a number read texts the same way.
var some:Array = ["0x10", " 7 ", "5.", "+.5", "x", "", "Infinity", "1e1000"];
trace(row(some, unary));
trace(row(some, minusZero));
trace(row(some, toInt));
trace(row(some, toUint));
var wide:Array = ["4294967297", "-1", "2147483648", "-2147483649", "1e10", "-0.9", "0x80000000", "3.9"];
trace(row(wide, toInt));
trace(row(wide, toUint));

// parseFloat takes the longest decimal prefix; parseInt reads digits of a radix.
var prefixes:Array = ["3.14abc", "  -0", "-.5x", "1e", "1e5x", ".e1", "Infinityx", "-Infinity", "infinity", "0x1A", "1.2.3", "+", "  ", "\u30001", "5e-1000", "1e400", "0.0000001", "-0.0"];
trace(row(prefixes, floatOf));
var integers:Array = ["010", "-0x1A", "0x", "  +12px", "- 1", "1e3", "12.9", "-0", "0x0", "Infinity", "9007199254740993", "   ", "\u2028 42"];
trace(row(integers, intOf));
var radixText:* = "16";
trace(parseInt("z", 36), parseInt("Z", 36), parseInt("10", 37), parseInt("10", -1), parseInt("11", 2.9), parseInt("0x10", 16), parseInt("0x10", 10), parseInt("10", radixText), parseInt("7", 0), parseInt("8", 8), parseInt("-ff", 16));
var nullText:* = null;
var undefinedText:* = undefined;
var yes:* = true;
var huge:* = 1e21;
var tiny:* = 0.0000005;
var negativeZero:* = -0;
trace(parseInt(nullText), parseInt("null", 36), parseFloat(nullText), parseInt(undefinedText), parseFloat(undefinedText), parseFloat(yes), parseInt(huge), parseInt(tiny), parseFloat(negativeZero));

// isNaN and isFinite convert their argument first.
var checks:Array = ["", " ", "0x10", "abc", null, undefined, true, "Infinity", "-1e1000", [], [5], [1, 2], {}, new Date(NaN), new Date(0)];
var nans:Array = [];
var finites:Array = [];
for (var i:int = 0; i < checks.length; i++) {
    nans.push(isNaN(checks[i]));
    finites.push(isFinite(checks[i]));
}
trace(nans.join(" "));
trace(finites.join(" "));

// Booleans: texts are true when they hold any character; numbers only when neither zero nor NaN.
var truths:Array = ["", " ", "0", "false", "null", 0, -0, NaN, 1, -1, Infinity, null, undefined, {}, [], new Boolean(false), new Number(0), new String("")];
var bools:Array = [];
for (i = 0; i < truths.length; i++) bools.push(Boolean(truths[i]) + (truths[i] ? "" : "!"));
trace(bools.join(" "));
var bt:* = true;
var bf:* = false;
trace(bt + bt, bt + "", bf * 5, -bt, ~bt, bt << 3, String(bf), Number(bt), int(bt), bt == 1, bt == "1", bf == "", bt === 1, bf == null);
