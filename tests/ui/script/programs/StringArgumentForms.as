package {
public class StringArgumentForms {}
}

// Each position and count argument of the String methods in every form a caller may pass:
// missing, undefined, null, NaN, negative, fractional, infinite, past the length, start after end,
// and values that are no numbers (texts, Booleans, arrays, objects with toString). Texts as
// arguments convert the same way.
var s:String = "abcdef";
var u:* = undefined;
var n:* = null;
var nan:* = NaN;
var inf:* = Infinity;
var ninf:* = -Infinity;
var two:* = "2";
var one:* = "1";
var three:* = "3";
var yes:* = true;
var num2:* = 2;
var o:* = {toString: function ():String { return "2"; }};
var arr:* = [1];
trace("charAt", s.charAt(), s.charAt(u), s.charAt(n), "[" + s.charAt(-1) + "]", s.charAt(1.5), "[" + s.charAt(inf) + "]", s.charAt(two), s.charAt(yes), s.charAt(o), s.charAt(arr), "[" + s.charAt(6) + "]", s.charAt(-0.5));
trace("charCodeAt", s.charCodeAt(), s.charCodeAt(u), s.charCodeAt(n), s.charCodeAt(-1), s.charCodeAt(1.5), s.charCodeAt(inf), s.charCodeAt(two), s.charCodeAt(o), s.charCodeAt(6), s.charCodeAt(ninf));
trace("indexOf", s.indexOf("c", u), s.indexOf("c", n), s.indexOf("c", 2.9), s.indexOf("c", 3), s.indexOf("c", nan), s.indexOf("", -5), "xnullx".indexOf(n), "a1b2".indexOf(num2), "a,b".indexOf(arr), s.indexOf("cd", o), s.indexOf("abcdefg"));
trace("lastIndexOf", s.lastIndexOf("c", u), s.lastIndexOf("c", n), s.lastIndexOf("c", 2.9), s.lastIndexOf("c", 1), s.lastIndexOf("c", inf), s.lastIndexOf("c", ninf), s.lastIndexOf("a", ninf), s.lastIndexOf("", 2), s.lastIndexOf("f", 100), "xnullx".lastIndexOf(n), "1212".lastIndexOf(num2), s.lastIndexOf("abcdefg"));
trace("slice", s.slice(u), "[" + s.slice(0, u) + "]", s.slice(n), "[" + s.slice(0, n) + "]", s.slice(nan), s.slice(-100), s.slice(1, 100), "[" + s.slice(inf) + "]", s.slice(ninf), s.slice(1.9, 3.9), s.slice(one, three), s.slice(-3, -1), "[" + s.slice(-1, -3) + "]", s.slice(o), s.slice(2, inf), "[" + s.slice(2, ninf) + "]");
trace("substr", s.substr(u), "[" + s.substr(0, u) + "]", s.substr(n), "[" + s.substr(0, n) + "]", s.substr(nan), s.substr(-100), s.substr(-100, 2), s.substr(1, 100), "[" + s.substr(inf) + "]", s.substr(ninf), s.substr(1.9, 2.9), s.substr(one, three), s.substr(o), s.substr(2, inf), "[" + s.substr(6) + "]", s.substr(-1));
trace("substring", s.substring(u), "[" + s.substring(0, u) + "]", s.substring(n), s.substring(2, n), s.substring(nan), s.substring(-100), s.substring(1, 100), "[" + s.substring(inf) + "]", s.substring(ninf), s.substring(1.9, 3.9), s.substring(one, three), s.substring(-3, 2), s.substring(4, 1), s.substring(o), s.substring(2, inf), s.substring(2, ninf), s.substring(inf, 2));
trace("split", "a b c".split(" ", 0).length, "a b c".split(" ", -1), "a b c".split(" ", 1.5), "a b c".split(" ", nan).length, "a b c".split(" ", u), "a b c".split(" ", n), "a b c".split(" ", two), "102030".split(0), "a1b1c".split(1, 2), "a,b".split(arr), "a b c".split(" ", 4294967297), "".split(" ").length, "".split(",", 0).length, "abc".split("abc").length, "abc".split("abcd"));
trace("concat", s.concat(), s.concat(1, 2, 3), s.concat([1, 2], [3]), s.concat(u, n), s.concat(o, true, 1.5, -0), "[" + "".concat() + "]", s.concat({}));
trace("fromCharCode", String.fromCharCode(65.9, 66.1), String.fromCharCode(-1).charCodeAt(0), String.fromCharCode(65536 + 65), String.fromCharCode(nan).charCodeAt(0), String.fromCharCode("72", "105"),
      String.fromCharCode(u).charCodeAt(0), String.fromCharCode(4294967296 + 66), String.fromCharCode(-65536 + 67), String.fromCharCode(inf).charCodeAt(0), String.fromCharCode(yes).charCodeAt(0),
      String.fromCharCode(0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F, 0x50, 0x51, 0x52, 0x53, 0x54), String.fromCharCode(0x20AC, 0xE9).length);
var codes:Array = [];
for (var c:int = 0; c < 300; c++) codes.push(48 + c % 10);
trace("fromCharCode apply", String.fromCharCode.apply(null, codes).length, String.fromCharCode.apply(null, codes).substr(295));
trace("case", "\u00c0\u00c9\u00ce abc".toLowerCase(), "\u00e0\u00e9\u00ee ABC".toUpperCase(), "123 _-".toUpperCase(), "mIxEd".toLocaleUpperCase(), "mIxEd".toLocaleLowerCase());

// Called through the prototype with any this: the this is converted to text first.
var p:* = String.prototype;
trace("call", p.charAt.call(12345, 1), p.toUpperCase.call(true), p.slice.call({toString: function ():String { return "xyz"; }}, 1), p.split.call(123, ""), p.concat.call(1, 2, 3),
      p.substring.call(false, 1, 3), p.charCodeAt.call(7), p.lastIndexOf.call([1, 2, 1], "1"), p.toLowerCase.call(new Error("X")));
trace("apply", p.charAt.apply(99, [1]), p.replace.call(1213, "1", "x"), p.search.call(54321, "3"), p.match.call(12, /\d/)[0], p.split.apply("a-b", ["-"]), p.localeCompare.call("b", "a"), p.indexOf.apply(1.5, ["5"]));
for each (var name:String in ["valueOf", "toString"]) {
    try {
        p[name].call({});
    } catch (e:Error) {
        trace(name, "of an object", e.name, e.errorID);
    }
}
trace("prototype as text", "[" + p.toString() + "]", p.valueOf() == "", String(p) == "", typeof p);
