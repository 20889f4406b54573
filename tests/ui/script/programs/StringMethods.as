package {
public class StringMethods {}
}

var abc:String = "abc";
var s6:String = "abcdef";
var twice:String = "abcabc";
var nan:Number = NaN;
trace(abc.length, "".length, "h\u00e9llo".length, "h\u00e9llo".charCodeAt(1), "h\u00e9llo".charAt(1) == "\u00e9");
trace(abc.indexOf(""), abc.indexOf("", 5), abc.indexOf("c", -3), abc.indexOf("bcd"), abc.indexOf());
trace(twice.lastIndexOf("b"), twice.lastIndexOf("b", 3), twice.lastIndexOf("b", -1), twice.lastIndexOf("b", nan), abc.lastIndexOf(""));
trace("[" + abc.charAt(nan) + "]", abc.charAt(1.9), abc.charCodeAt(3), abc.charCodeAt(0), abc.charAt(-1) == "");
trace("b".localeCompare("a"), "a".localeCompare("c"), "ab".localeCompare("abc"), "".localeCompare(), "x".localeCompare(), abc.localeCompare("abc"));
trace(s6.slice(-2), s6.slice(2, -1), "[" + s6.slice(4, 2) + "]", s6.slice(), "[" + s6.slice(10) + "]");
trace(s6.substr(-3, 2), s6.substr(2), "[" + s6.substr(1, 0) + "]", s6.substr(4, 100));
trace(s6.substring(4, 1), s6.substring(nan, 2), "[" + s6.substring(2, 2) + "]", s6.substring(3));
trace("a,b,,c".split(",").length, "a,b,,c".split(",")[2] == "", "a,b,".split(",").length, "a,b,c".split(",", 2).join("+"));
trace(abc.split("", 1).join("+"), "".split("").length, "xundefinedy".split().join("+"), "a--b--c".split("--").join("|"));
trace(String.fromCharCode(65, 66), String.fromCharCode(), String.fromCharCode(72, 105, 33));
trace(abc.concat(1, true, null), "MiXeD".toUpperCase(), "MiXeD".toLowerCase(), abc.toString(), abc.valueOf());
var S:* = String;
trace("[" + S() + "]", String(undefined), String(null), String(12.5), String(true), String([1, [2, 3]]), String({}));
var u:* = undefined;
var coerced:String = u;
trace(coerced == null, coerced === null, "" + u);
var sa:* = "a", sb:* = "B", s10:* = "10", s9:* = "9", n1:* = 1, n2:* = 2;
trace(abc < "abd", sb < sa, s10 < s9, abc == "ab" + "c", sa + n1 + n2, n1 + n2 + sa);
var proto:* = String.prototype;
try {
    proto.toString.call(5);
} catch (e:TypeError) {
    trace("toString of a number", e.errorID);
}
trace(proto.indexOf.call(1234, "3"));
try {
    var lc:Function = "a".localeCompare;
    lc("b", "c");
} catch (e:ArgumentError) {
    trace("localeCompare", e.errorID);
}
// A NUL ends a text, so a separator that starts with one has no characters: it splits as "" does.
var nul:String = String.fromCharCode(0);
trace("a,b".split(nul).join("+"), "ab".split(nul + ",").length, "".split(nul).length);
