package {
public class StringPatterns {}
}

// Replacement forms: $ sequences, functions, and plain-text patterns.
var name:String = "John Smith";
trace(name.replace(/(\w+)\s(\w+)/, "$2, $1"), "abc".replace("b", "[$&]"), "abc".replace("b", "[$`|$']"), "abc".replace("b", "$$"));
trace("abc".replace(/b/, "$0"), "abc".replace(/(b)/, "$11"), "abc".replace(/(b)(x)?/, "[$2]"), "abc".replace("b", "$1"));
trace("a.b.c".replace(".", "-"), "a.b.c".replace(/\./g, "-"), "x+y".replace("+", "plus"));
trace("a1b22".replace(/\d+/g, function (m:String, at:int, all:String):String { return "<" + m + "@" + at + " in " + all + ">"; }));
trace("a1b22".replace(/(\d)(\d)?/g, function ():String { return arguments.length + ":" + arguments[1] + arguments[2]; }));
trace("x-y".replace("-", function (m:String, at:int, all:String):String { return "[" + m + at + all + "]"; }));
trace("abc".replace(/x*/g, "-"), "aaa".replace(/a/g, function ():int { return 7; }));
var preset:RegExp = /a/g;
preset.lastIndex = 2;
trace("aaaa".replace(preset, "x"), preset.lastIndex);

// Splitting at a pattern keeps its groups, passes over empty matches where a piece starts and
// never matches at the end.
trace("a1b2c3".split(/(\d)/).join("|"), "one two".split(/\s*/).join("|"), "cccc".split(/.*/).length, "a, b,c".split(/\s*,\s*/).join("|"));
trace("abc".split(/(?:)/).join("|"), "".split(/x/).length, "".split(/x*/).length, "a1b2c3".split(/\d/, 2).join("|"));
var comma:RegExp = /,/;
"a,b".split(comma);
trace(comma.global);

// Global matches are the matched texts, from the start.
var digits:RegExp = /\d+/g;
digits.lastIndex = 4;
var found:Array = "a1b22c333".match(digits);
trace(found, found.length, found[1] is String, "abc".match(/(a)(b)/).length);

// lastIndex: a global search moves it past each match and back to 0 when nothing is left; a
// search without the g flag neither reads nor moves it.
var pair:RegExp = /(\d+)-(\d+)/g;
var text:String = "10-20 30-40";
trace(pair.exec(text), pair.lastIndex, pair.exec(text).index, pair.lastIndex, pair.exec(text), pair.lastIndex);
trace(pair.test(text), pair.lastIndex);
var once:RegExp = /o/;
once.lastIndex = 2;
trace(once.exec("foo").index, once.lastIndex, "foo".search(/o/g), "h\u00e9llo".search(/l/), /l/.exec("h\u00e9llo").index);
var all:Array = [];
var m:Object;
var each:RegExp = /o/g;
while ((m = each.exec("foo boo")) != null) all.push(m.index + ":" + each.lastIndex);
trace(all, each.lastIndex);
var asFunction:* = RegExp;
var made:* = asFunction("a", "g");
trace(made is RegExp, made, RegExp(each) == each);

// Positions: NaN counts as 0, a negative substr length runs to the end.
var nan:Number = NaN;
trace("abc".charAt(nan), "abc".charCodeAt(nan), "12345678".substr(0, -1), "[" + "abcdef".substr(2, nan) + "]");
var one:int = 1;
var ten:int = 10;
trace(one.toString(17), ten.toString(36), (-71).toString(36));
