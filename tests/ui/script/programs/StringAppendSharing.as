package {
public class StringAppendSharing {}
}

// Texts built by appending while the texts they grew from stay in use: kept copies, two texts
// grown from one prefix, a field appended to in a method, and appended values of every kind. The
// texts are long enough to be built in a shared growable buffer.
class Log {
    public var text:String = "";
    public var lines:int = 0;
    public function add(line:String):void {
        text += lines + ": " + line + "\n";
        lines++;
    }
}

function row(n:int):String {
    var s:String = "";
    for (var i:int = 0; i < n; i++) s += String.fromCharCode(97 + i % 26);
    return s;
}

// A kept copy keeps its text while the variable grows on.
var base:String = row(300);
var kept:String = base;
base += "!";
var kept2:String = base;
base = base + "?";
trace("kept", kept.length, kept2.length, base.length, kept.charAt(299), kept2.charAt(300), base.charAt(301),
      kept == base, kept2 == base.substr(0, 301));
trace("kept again", kept + "!" === kept2, kept.indexOf("!"), kept2.lastIndexOf("!"), base.indexOf("?"));

// Two texts grown from one prefix never see each other's pieces.
var prefix:String = row(280);
var left:String = prefix + "<left>";
var right:String = prefix + "<right>";
left += "L";
right += "R";
trace("two", prefix.length, left.length, right.length, left.substr(280), right.substr(280),
      left.substr(0, 280) == prefix, right.substr(0, 280) == prefix);
for (var k:int = 0; k < 100; k++) {
    left += "l" + k;
    right += "r" + k;
}
trace("alternate", left.length, right.length, left.substr(-6), right.substr(-6), left.indexOf("l50"),
      right.indexOf("r50"), left.indexOf("r0"), right.indexOf("l0"), prefix.length, prefix == row(280));

// Appended texts compare, slice and search like any other.
var a:String = row(260);
var b:String = row(260);
a += "tail";
b += "ta";
b += "il";
trace("compare", a == b, a === b, a < b, a > b, a.localeCompare(b), a.substring(258), b.slice(-6),
      a.lastIndexOf("tail"), b.search("tail"), a.charCodeAt(262));
trace("more", a.split("tail").length, a.toUpperCase().substr(-4), a.replace("tail", "!").length,
      a.concat("X", 1, null).substr(-7));

// += on a field, inside a method.
var log:Log = new Log();
for (var n:int = 0; n < 50; n++) log.add("entry " + n);
var logLines:Array = log.text.split("\n");
trace("log", log.lines, log.text.length, logLines.length, logLines[0], logLines[49], logLines[50] == "");

// Values of every kind appended, and a number on the left.
var v:String = row(270);
v += 1.5;
v += true;
v += null;
v += undefined;
v += -0;
v += NaN;
v += 1e21;
v += int.MIN_VALUE;
v += uint.MAX_VALUE;
v += 0.1 + 0.2;
v += false;
trace("values", v.length, v.substr(270));
var num:* = 1;
num += 2;
num += "4";
num += 5 + 6;
var e:String = "";
e += 7;
e += 8;
trace("number first", num, typeof num, e, typeof e);

// Appended texts as property names.
var keys:Object = {};
var key:String = row(290);
var keyCopy:String = key;
key += "#1";
keys[key] = "one";
keys[keyCopy + "#2"] = "two";
var built:String = row(290) + "#" + 1;
trace("names", keys[built], keys[row(290) + "#2"], built in keys, keyCopy in keys, key === built);
var count:int = 0;
for (var keyName:String in keys) if (keyName.length == 292) count++;
trace("for-in", count);

// Texts kept while their variable grows far past them.
var kept3:Array = [];
var grow:String = row(257);
for (var g:int = 0; g < 2000; g++) {
    grow += String.fromCharCode(48 + g % 10);
    if (g % 251 == 0) kept3.push(grow);
}
var report:Array = [];
for (var r:int = 0; r < kept3.length; r++) {
    var t:String = kept3[r];
    report.push(t.length + ":" + t.charAt(t.length - 1) + ":" + (grow.indexOf(t) == 0));
}
trace("grown", grow.length, kept3[0].substr(-3), report.join(","));

// A kept numeric text reads as its own number.
var digits:String = "1";
for (var z:int = 0; z < 299; z++) digits += "0";
var fewer:String = digits;
digits += "0";
trace("numbers", Number(fewer), parseFloat(fewer), Number(digits), fewer.length, digits.length);

// A text appended to itself, String.concat in a loop, and the loop of the benchmark.
var twice:String = row(260);
twice += twice;
trace("self", twice.length, twice.substr(258, 4), twice == row(260) + row(260));
var c:String = "";
var pieces:Array = [];
for (var q:int = 0; q < 500; q++) {
    c = c.concat("<", q, ">");
    pieces.push("<" + q + ">");
}
trace("concat", c.length, c == pieces.join(""), c.substr(-5));
var s:String = "";
for (var i:int = 0; i < 20000; i++) s = s + "a" + i;
trace("loop", s.length, s.indexOf("a10000"), s.lastIndexOf("a19999"));
