package {
public class ComparisonTables {}
}

var log:Array = [];

// An object that records each conversion method called on it.
function probe(name:String, value:*, text:*):Object {
    var o:Object = {};
    o.valueOf = function ():* { log.push(name + ".valueOf"); return value; };
    o.toString = function ():* { log.push(name + ".toString"); return text; };
    return o;
}

function calls():String {
    var s:String = log.join(",");
    log = [];
    return s;
}

// Abstract equality over pairs of kinds.
var none:* = null;
var undef:* = undefined;
var nan:* = NaN;
var zero:* = 0;
var mzero:* = -0;
var one:* = 1;
var yes:* = true;
var no:* = false;
var empty:* = "";
var five:Object = probe("five", 5, "five");
calls();
trace("null", none == undef, none == zero, none == empty, none == no, undef == no, undef == zero, none == none, undef == undef, none == nan);
trace("numbers", nan == nan, nan != nan, zero == mzero, zero == empty, "0" == no, " \n\t" == zero, "1" == yes, "2" == yes, "true" == yes, "0x10" == 16, "1e1" == 10, "Infinity" == Infinity, "-0" == mzero, " 1 " == one);
trace("objects", [] == empty, [] == zero, [0] == no, [1, 2] == "1,2", {} == "[object Object]", five == 5, five == "5", five == yes, [] == [], five == five, [] == none, five == undef);
var epoch:* = new Date(0);
trace("date", epoch == epoch.toString(), epoch == 0, epoch == epoch.valueOf(), epoch - 0, epoch < 1, epoch <= 0, typeof (epoch + 1), (epoch + 1) == epoch.toString() + "1");
var i:int = -1;
var u:uint = 4294967295;
var u1:uint = 1;
var n1:Number = 1;
trace("strict", one === n1, u1 === one, "1" === one, none === undef, five === five, nan === nan, zero === mzero, i == u, i < u, u > i, u1 == n1, i < u1);

// Relational comparison: strings by characters, anything else as numbers; NaN makes every form false.
trace("strings", "10" < "9", "10" < 9, 10 < "9", "a" < "b", "B" < "a", "abc" < "abd", "ab" < "abc", "" < "a", "a" < "a", "a" <= "a", "\u00e9" > "z", "Z" >= "a");
trace("null", none < one, none < zero, none <= zero, none >= zero, none > -1, undef < one, undef >= one, undef <= undef, none <= none, none < "1", empty <= none);
trace("nan", nan <= nan, one <= nan, one >= nan, nan < one, nan > one, !(nan < one), mzero < zero, mzero <= zero, zero >= mzero);
trace("mixed", yes > no, "1" <= yes, [2] > one, [1, 2] < 3, [1, 2] > 3, Infinity > Number.MAX_VALUE, -Infinity < -Number.MAX_VALUE, "-1" < zero, five > 4, five < "10", [10] < [9], [10] < 9);

// Which conversion each operator asks for, and in which order the operands convert.
calls();
var a:* = probe("a", 1, "A");
var b:* = probe("b", 2, "B");
trace(a + b, calls());
trace(a + "x", calls());
trace("x" + b, calls());
trace(String(a), calls());
trace("" + [a, b], calls());
trace(a < b, calls());
trace(a > b, calls());
trace(a <= b, calls());
trace(a >= b, calls());
trace(a == b, calls());
trace(a == 1, calls());
trace(a - b, calls());
trace(a * b, calls());
trace(a / b, calls());
trace(a % b, calls());
trace(a << b, calls());
trace(a >> b, calls());
trace(a >>> b, calls());
trace(a & b, calls());
trace(a | b, calls());
trace(a ^ b, calls());
trace(-a, ~a, !a, calls());
// A method that gives an object back is passed over for the other one.
var textOnly:* = probe("t", {}, "7");
var numberOnly:* = probe("n", 3, {});
trace(textOnly * 2, calls());
trace(textOnly + 1, calls());
trace(String(numberOnly), calls());
trace(numberOnly + "", calls());
trace(textOnly == "7", calls());
trace(textOnly < 8, calls());
// The Date hint: + and == ask for text, the other operators for a number.
var when:* = new Date(2000, 0, 1);
trace(when + 0 == when.toString() + "0", when - 0 == when.getTime(), when * 1 == when.valueOf(), when > 0, when == when.toString());

// typeof of every kind of value.
var kinds:Array = [undefined, null, true, 0, 1.5, -0, NaN, int(-1), uint(1), "", "s", {}, [], new Date(0), /x/, new Error(), Math, Object, Date, Math.abs, function ():void {}, trace, new Namespace("u"), new QName("q"), new Vector.<int>(), new Boolean(false), new Number(1), new String("s")];
var types:Array = [];
for (var k:int = 0; k < kinds.length; k++) types.push(typeof kinds[k]);
trace(types.join(" "));
var missing:Object = {};
trace(typeof missing.nothing, typeof missing["x"], typeof typeof 1, typeof (1 + "2"), typeof (one - empty), typeof void 0, typeof Function.prototype);
