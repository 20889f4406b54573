package {
public class TextConversions {}
}

// The text String() and + make of each kind of value, and equality of equal texts made in
// different ways.
class Plain {}
dynamic class Texted {
    public function toString():String { return "texted!"; }
}

var negZero:Number = -0;
var numbers:Array = [negZero, 1e21, 1e-7, -1e21, 1e20, 0.000001, 1.5e-7, -1e-7, 1 / 3, 100 / 3, Number.MAX_VALUE, 4294967296,
                     -2147483648, 2147483648, 1e300 * 1e10, -1e300 * 1e10, 0 / 0, -0.5, 1e16, 12345678901234567, 1.23e-5, 255 / 256];
var texts:Array = [];
for each (var x:* in numbers) texts.push(String(x) + "|" + ("" + x));
trace("numbers", texts.join(" "));
var i:int = -5;
var u:uint = 4294967295;
trace("integers", String(i), String(u), "" + i + u, i + "" + u, String(int.MIN_VALUE), String(uint.MAX_VALUE + 1));
var nested:Array = [1, [2, [3, [4]]], [], [[]], null, undefined, "s", true];
trace("arrays", String(nested), "[" + String([null]) + "]", "[" + [undefined] + "]", String([null, undefined]), String(new Array(3)), [1, 2] + [3], [1] + 1, String([0.1, -0, NaN]));
trace("objects", String({}), "" + new Plain(), String(Plain), String(new Texted()), "x" + new Texted(), String(Object), String(Math), String(int), String(Class));
var fn:Function = function ():void {};
trace("functions", String(fn), "" + fn, String(trace), String(Math.max));
var yes:Boolean = true;
trace("booleans", String(new Boolean(false)), "" + new Boolean(true), String(new Boolean("")), String(new Boolean("false")), yes + "", String(!yes));
trace("strings", String(new String("abc")), typeof new String("abc"), new String("abc") === "abc", "[" + new String() + "]", new String().length);
var nothing:* = undefined;
var nil:* = null;
trace("plus", "a" + 1 + 2, 1 + 2 + "a", "a" + nil, nothing + "a", "a" + [1, 2], "a" + {}, "" + negZero, "a" + NaN, "a" + [null], "a" + [nothing, nil, 1],
      "a" + [[1, 2], [3]], "x" + Vector.<int>([1, 2]), "" + /re/g, 1 + "" + 2);
var sum:String = "";
sum += 1;
sum += nil;
sum += nothing;
sum += [2, 3];
sum += yes;
sum += 0.5;
trace("plus-assign", sum);

// Texts are compared by their characters, however they were made.
var made:Array = ["abc", "ab" + "c", ["a", "b", "c"].join(""), String.fromCharCode(97, 98, 99), "xabcx".substr(1, 3), "ABC".toLowerCase(),
                  new String("abc"), "abcabc".slice(3), "-abc-".split("-")[1], "a".concat("b", "c"), "zbc".replace("z", "a"), /a.c/.exec("xabc")[0]];
var same:Array = [];
for each (var t:* in made) same.push((t == "abc") + "/" + (t === "abc") + "/" + (t < "abc") + "/" + (t > "abb"));
trace("made", same.join(" "));
var ten:* = "10", nine:* = "9", small:* = "a", big:* = "B", empty:* = "";
trace("order", ten < nine, ten < 9, small < 1, small > 1, small >= small, big < small, "abc" < "abd", "ab" < "abc", empty < small, small < empty, "\u00e9" > "z", ten >= 9);
