package {
public class StringEdgeAudit {}
}

// String methods at the edges of their arguments, and the replacement patterns.
function sign(n:Number):int { return n < 0 ? -1 : n > 0 ? 1 : 0; }
trace(sign("a".localeCompare("b")), sign("b".localeCompare("a")), sign("a".localeCompare("a")), sign("".localeCompare("a")));

function list(a:Array):String { return a.length + ":" + a.join("|"); }
trace(list("a,b,c,d".split(",", 2)), list("a,b,c,d".split(",", 0)), list("a1b2c3".split(/\d/, 2)), list("a1b2c3".split(/(\d)/, 2)));
trace(list("abc".split()), list("".split(",")), list("a,,b".split(",")), list("a1b".split(/(\d)/)));

var s:String = "abcdef";
var cuts:Array = [[-2], [2, -1], [NaN], [-10, 2], [4, 2], [NaN, 3], [2, NaN], [1, Infinity], [-Infinity, 2]];
for each (var cut:Array in cuts) {
    var a:Number = cut[0];
    if (cut.length > 1) {
        var b:Number = cut[1];
        trace("cut", a, b, s.slice(a, b), s.substring(a, b), b < 0 ? "-" : s.substr(a, b));
    } else {
        trace("cut", a, s.slice(a), s.substring(a), s.substr(a));
    }
}

trace("abc".replace(/b/, "[$&]"), "abc".replace(/(b)/, "[$1$1]"), "abc".replace(/b/, "$$"), "abc".replace(/b/, "[$`]"),
      "abc".replace(/b/, "[$']"));
trace("aXbX".replace(/X/g, "$`"), "aXbX".replace(/X/g, "[$']"), "aXbX".replace(/X/g, "<$&>"), "abc".replace(/(a)(b)(c)/, "$3$2$1"));
function showArgs(...args):String { return "{" + args.join("|") + "}"; }
trace("x12y34".replace(/(\d)(\d)/g, showArgs), "x12y34".replace(/\d/, showArgs), "abc".replace("b", showArgs));
trace("a.b.c".replace(".", "-"), "a.b.c".replace(/\./g, "-"), "aaa".replace(/a*?/g, "-"));

var re:RegExp = /c/g;
re.lastIndex = 5;
trace("abcabc".search(re), "abcabc".search(/x/), "abcabc".search("b"));
trace("a1b22c333".match(/\d+/g), "a1b22".match(/x/g), "a1b22".match(/(\d)(\d)?/).length, "a1b22".match(/(\d)(\d)?/).index);
var o:RegExp = /o/g;
var first:Object = o.exec("foo");
var afterFirst:int = o.lastIndex;
var second:Object = o.exec("foo");
var afterSecond:int = o.lastIndex;
var third:Object = o.exec("foo");
trace(first.index, afterFirst, second.index, afterSecond, third, o.lastIndex);
var t:RegExp = /a/g;
trace(t.test("aa"), t.lastIndex, t.test("aa"), t.lastIndex, t.test("aa"), t.lastIndex);
function numberReplacer(...args):Number { return args[0].length * 10; }
trace("abc".replace(/b/, numberReplacer), "abc".replace(/z/g, numberReplacer), "a-b".replace(/(x)?-/, showArgs));
var g:RegExp = /\d/g;
g.lastIndex = 3;
trace(g.exec("1a2b3").index, g.lastIndex, "1a2b3".replace(g, "#"), "x".concat(1, null, undefined));
trace("abc".charAt(-1) == "", "abc".charAt(NaN), "abc".charCodeAt(3), "abc".indexOf("", 10), "abc".lastIndexOf("c", -5), "abc".lastIndexOf("a", -5));
trace("AbC".toLowerCase(), "abc".indexOf("c", -100), "aXbX".lastIndexOf("X"), "aXbX".lastIndexOf("X", 2), "aXbX".lastIndexOf("X", NaN));
