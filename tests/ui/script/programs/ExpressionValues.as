package {
public class ExpressionValues {}
}

var calls:Array = [];
function seen(label:String, value:*):* {
    calls.push(label);
    return value;
}

// && and || give one of their operands, and skip the right one when the left decides.
var none:* = null;
var undef:* = undefined;
var zero:* = 0;
var empty:* = "";
var text:* = "a";
var nan:* = NaN;
trace(none || "x", zero && seen("and", 1), empty || zero, 1 && text, nan || none, text || seen("or", 2), undef && 1, !!text, !empty, calls.join(","));

// + is text as soon as either side is text, taken from left to right; the other operators are numeric.
var one:* = 1;
var two:* = 2;
var three:* = "3";
var four:* = "4";
var ten:* = "10";
trace(one + two + three, three + one + two, one + three - one, three * four, ten / four, ten % four, -three, three - -one, ten - four + one);
var list1:* = [1];
var list2:* = [1, 2];
var emptyList:* = [];
var object:* = {};
var epoch:* = new Date(5);
var spaced:* = " 12 ";
var comma:* = "1,5";
var yes:* = true;
trace(+empty, +emptyList, +list1, +list2, +object, +none, +undef, +yes, +epoch, +spaced, +comma, -emptyList, -none);
trace(0.1 + empty, 1e21 + empty, -zero + empty, 1 / 3 + empty, 100 + empty, 1e-7 + empty, 0.000001 + empty, 123456789012345680000 + empty, -1.5e-10 + empty);

// The in operator names properties by their text; index texts and numbers are the same names.
var numbers:Array = [1];
var holder:Object = {x: undefined};
trace(0 in numbers, "0" in numbers, 1 in numbers, "length" in numbers, "x" in holder, "y" in holder, "toString" in holder, 0.0 in numbers);

// Declarations are hoisted: a var reads undefined before its line, a nested function may be called before its line.
function hoisting():String {
    var before:* = later;
    var result:String = early();
    var later:* = 5;
    function early():String { return "early"; }
    return before + " " + result + " " + later;
}
trace(hoisting());

// Assignment gives the assigned value; chains assign right to left.
var a:*;
var b:*;
var c:* = (a = b = "chain");
var numbersTotal:Number = 0;
var n:int = 0;
while ((n = n + 1) < 4) numbersTotal += n;
trace(a, b, c, numbersTotal, n);
