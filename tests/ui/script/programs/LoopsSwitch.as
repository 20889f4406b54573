package {
public class LoopsSwitch {}
}

function kind(v:*):String {
    switch (v) {
    case 1:
        return "one";
    case "1":
        return "text one";
    case 2:
    case 3:
        return "two or three";
    default:
        return "other";
    }
}

function fallThrough(n:int):String {
    var s:String = "";
    switch (n) {
    case 0:
        s += "a";
    case 1:
        s += "b";
        break;
    case 2:
        s += "c";
    default:
        s += "d";
    }
    return s;
}

var sum:int = 0;
for (var i:int = 0; i < 10; i++) {
    if (i == 3) continue;
    if (i == 8) break;
    sum += i;
}
trace("for", sum);

var k:int = 5;
var w:String = "";
while (k > 0) {
    w += k;
    k -= 2;
}
trace("while", w, k);

var d:int = 0;
do {
    d++;
} while (d < 0);
trace("do", d);

var nested:Array = [];
outer: for (var a:int = 0; a < 3; a++) {
    for (var b:int = 0; b < 3; b++) {
        if (b == 2) continue outer;
        if (a == 2) break outer;
        nested.push(a + "" + b);
    }
}
trace("labels", nested.join(" "));

trace(kind(1), kind("1"), kind(1.0), kind(3), kind(null), kind(undefined));
trace(fallThrough(0), fallThrough(1), fallThrough(2), fallThrough(9));

var o:Object = {x: 1};
var keys:Array = [];
for (var key:String in o) keys.push(key);
var vals:Array = [];
for each (var val:* in [10, 20, 30]) vals.push(val);
trace("in", keys.join(","), "each", vals.join(","));

var big:int = 0;
for (var n:int = 0; n < 100000; n++) big += n & 7;
trace("long", big);
