package {
public class StringBuildLoop {}
}

// Strings built a piece at a time read the same as the pieces joined: the text, its length and
// its characters at either end, and equality with the same text made another way.
var s:String = "";
for (var i:int = 0; i < 3000; i++) s = s + "a" + i;
var parts:Array = [];
for (var j:int = 0; j < 3000; j++) parts.push("a" + j);
var joined:String = parts.join("");
trace("length", s.length, joined.length, s == joined);
trace("head", s.substr(0, 12));
trace("tail", s.substr(s.length - 10));
trace("at", s.charAt(0), s.charAt(1), s.charAt(s.length - 1), s.indexOf("a2999"), s.lastIndexOf("a10"));
// The intermediate texts are ordinary strings too: kept, compared and used as keys.
var kept:Array = [];
var t:String = "";
for (var k:int = 0; k < 5; k++) {
    t = t + "b" + k;
    kept.push(t);
}
trace("kept", kept.join(","));
var map:Object = {};
map[t] = 1;
trace("key", map["b0b1b2b3b4"], t === "b0b1b2b3b4", kept[2] == "b0b1b2");
// += with a number and a string on either side.
var u:String = "x";
for (var m:int = 0; m < 4; m++) u += m + "y";
trace("plus-equals", u, u.length);
var n:* = 1;
n = n + 2 + "z" + 3;
trace("left to right", n);
