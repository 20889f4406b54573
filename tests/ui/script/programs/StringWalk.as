package {
public class StringWalk {}
}

// Walks texts of 1- to 4-byte characters through every position method. A character past U+FFFF
// is one character with its full code point (no surrogate pairs).
function codes(s:String):String {
    var out:Array = [];
    for (var i:int = 0; i < s.length; i++) out.push(s.charCodeAt(i));
    return out.join(",");
}
function chars(s:String):String {
    var out:Array = [];
    for (var i:int = s.length - 1; i >= 0; i--) out.push("[" + s.charAt(i) + "]");
    return out.join("");
}
function finds(s:String, needle:String):String {
    var out:Array = [];
    for (var i:int = s.indexOf(needle); i >= 0; i = s.indexOf(needle, i + 1)) out.push(i);
    out.push("|");
    for (var j:int = s.lastIndexOf(needle); j >= 0; j = s.lastIndexOf(needle, j - 1)) out.push(j);
    return out.join(" ");
}
function cuts(s:String):String {
    var out:Array = [];
    for (var i:int = -1; i <= s.length; i++) {
        out.push(s.substr(i, 2) + "/" + s.slice(i, i + 2) + "/" + s.substring(i, i + 2) + "/" + s.slice(-i));
    }
    return out.join(" ");
}

var texts:Array = [
    "abcab",
    "h\u00e9l\u00e9h",
    "\u20ac1\u20ac2\u20ac",
    String.fromCharCode(0x4e2d, 0x6587, 0x4e2d),
    "\ud83d\ude00x\ud83d\ude00",
    "a\u00e9\u20ac\ud83d\ude00a\u00e9\u20ac\ud83d\ude00"
];
var needles:Array = ["a", "\u00e9", "\u20ac", "\u4e2d", "\ud83d\ude00", "\u00e9\u20ac"];
for (var t:int = 0; t < texts.length; t++) {
    var s:String = texts[t];
    trace(t, s.length, codes(s));
    trace(t, chars(s));
    trace(t, finds(s, needles[t]), "/", s.indexOf(needles[t], -5), s.indexOf(needles[t], 99), s.lastIndexOf(needles[t], -1), s.lastIndexOf(needles[t], 99));
    trace(t, cuts(s));
    trace(t, s.split(needles[t]).join("+"), s.split(needles[t], 1).join("+"), s.split("").join("+"), s.split("").length);
    trace(t, s.charCodeAt(s.length), "[" + s.charAt(-1) + "]", s.charCodeAt(1.5), s.substr(1) + "/" + s.slice(1, -1) + "/" + s.substring(s.length, 1));
}

// The same texts repeated past a few dozen characters, where positions are found through a table.
function sampled(s:String):String {
    var out:Array = [];
    var at:Array = [0, 31, 32, 33, 63, 64, 65, 96, s.length - 2, s.length - 1];
    for (var k:int = 0; k < at.length; k++) {
        var i:int = at[k];
        out.push(s.charCodeAt(i) + ":" + s.charAt(i) + ":" + s.substr(i, 3) + ":" + s.substring(i, i - 2) + ":" + s.slice(i - s.length, i + 1 - s.length));
    }
    return out.join(" ");
}
function rebuilt(s:String):String {
    var forward:String = "", backward:String = "";
    for (var i:int = 0; i < s.length; i++) forward += s.charAt(i);
    for (var j:int = s.length - 1; j >= 0; j--) backward = s.charAt(j) + backward;
    var sum:Number = 0;
    for (var k:int = 0; k < s.length; k++) sum += s.charCodeAt(k);
    return (forward == s) + " " + (backward == s) + " " + sum;
}
function matches(s:String, re:RegExp):String {
    var out:Array = [];
    re.lastIndex = 0;
    for (var m:Object = re.exec(s); m != null; m = re.exec(s)) out.push(m.index + "-" + re.lastIndex);
    out.push(s.search(re));
    out.push(s.replace(re, function(found:String, index:int, all:String):String { return "<" + index + ">"; }).substr(0, 40));
    return out.join(" ");
}
var patterns:Array = [/a/g, /\u00e9/g, /\u20ac/g, /\u4e2d/g, /x/g, /\u00e9\u20ac/g];
for (var r:int = 0; r < texts.length; r++) {
    var piece:String = texts[r];
    var long:String = "";
    while (long.length < 100) long += piece;
    trace(r, long.length, rebuilt(long), sampled(long));
    trace(r, finds(long, needles[r]));
    trace(r, long.split(needles[r]).length, long.split(needles[r], 3).join("+"), long.split("").length, long.indexOf(needles[r], 70), long.lastIndexOf(needles[r], 70));
    trace(r, matches(long, patterns[r]));
}

// A NUL byte inside a text.
var nul:String = "a" + String.fromCharCode(0) + "bc";
trace(nul.length, nul.charCodeAt(0), nul.charCodeAt(1), nul.charCodeAt(2), nul.charCodeAt(3), "[" + nul.charAt(2) + "]", nul.indexOf("b"), nul.substr(2));
