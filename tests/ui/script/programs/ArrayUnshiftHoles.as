package {
public class ArrayUnshiftHoles {}
}

function show(v:*):String { return v === undefined ? "u" : String(v); }
function keyCount(a:Array):int {
    var n:int = 0;
    for (var k:String in a) n++;
    return n;
}
function keys(a:Array):String {
    var ks:Array = [];
    for (var k:String in a) ks.push(int(k));
    ks.sort(Array.NUMERIC);
    return ks.join(" ");
}

// Values put at the front of an Array with holes: the holes move up with the elements and stay
// holes (no own property, skipped by for-in, read as undefined), the length counts them.
var a:Array = [0, 1, 2, 3, 4, 5, 6, 7];
var two:int = 2;
var five:int = 5;
delete a[two];
delete a[five];
trace("start", a.length, keys(a), a);
trace("unshift", a.unshift("x"), keys(a), a);
for (var i:int = 0; i < 1000; i++) a.unshift(i);
trace("after 1000", a.length, keyCount(a), a[0], a[999], a[1000], a[1001]);
trace("holes", 1003 in a, a.hasOwnProperty(1006), show(a[1003]), show(a[1006]), 1004 in a, a[1004]);
trace("several", a.unshift("p", "q"), a[0], a[1], a[2], 1005 in a, 1008 in a, 1007 in a);
var none:Array = a.splice(0, 0, "s");
trace("splice at 0", none.length, a.length, a[0], a[1], 1006 in a, 1009 in a, keyCount(a));
trace("tail", a.slice(1004).join("|"));
// The holes fill and empty as before.
a[1006] = "f";
trace("filled", 1006 in a, a[1006], keyCount(a));
delete a[0];
trace("front hole", 0 in a, a.length, keyCount(a), show(a[0]));
a.unshift("t");
trace("unshift past it", a[0], 1 in a, show(a[1]), 2 in a, a[2], keyCount(a));
// Emptied from the end: every hole comes back undefined.
var undefinedCount:int = 0;
var numbers:Number = 0;
while (a.length > 0) {
    var v:* = a.pop();
    if (v === undefined) undefinedCount++;
    else if (v is Number) numbers += v;
}
trace("popped", undefinedCount, numbers);
