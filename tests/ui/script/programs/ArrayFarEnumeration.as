package {
public class ArrayFarEnumeration {}
}
// for-in and for-each over arrays whose elements or dynamic properties lie at positions past
// 2^31: every stored index comes in ascending order, then the dynamic properties, then what the
// prototype adds.
function keys(a:Array):String {
    var out:Array = [];
    for (var k:* in a) out.push(k);
    return out.join(",");
}
function values(a:Array):String {
    var out:Array = [];
    for each (var v:* in a) out.push(v);
    return out.join(",");
}
var rows:Array = [
    ["just past 2^31", [2147483648], []],
    ["at 2^31 - 1", [2147483647], []],
    ["dense then far", [0, 1, 100, 4000000000], []],
    ["last index", [3, 4294967294], []],
    ["far with a name", [5, 3000000000], ["tag"]],
    ["near 2^32 with a name", [1, 4294967290], ["tag"]],
    ["last index with a name", [2147483647, 2147483648, 4294967294], ["tag"]],
];
for each (var row:Array in rows) {
    var a:Array = [];
    for each (var i:Number in row[1]) a[i] = "v" + i;
    for each (var name:String in row[2]) a[name] = name + "!";
    trace(row[0], a.length, "|", keys(a), "|", values(a));
}
// A long length alone: the dynamic properties still come.
var long:Array = [];
long.length = 3000000000;
long.note = "n";
trace("long", keys(long), values(long));
// The longest length leaves the names room too.
var longest:Array = [];
longest.length = 4294967295;
longest.note = "n";
trace("longest", keys(longest), values(longest));
// Two walks of one array at once each keep their own place.
var twice:Array = [];
twice[3000000000] = "a";
twice[4000000000] = "b";
twice.tag = "t";
var pairs:Array = [];
for (var outer:* in twice) for (var inner:* in twice) pairs.push(outer + "/" + inner);
trace("nested", pairs);
// The prototype's names follow the far elements.
Array.prototype.shared = "s";
var far:Array = [];
far[2500000000] = "f";
trace("prototype", keys(far), values(far));
delete Array.prototype.shared;
// Deleting the far element on the way ends the walk after it.
var shrinking:Array = [];
shrinking[1] = "a";
shrinking[2200000000] = "b";
shrinking[4200000000] = "c";
var seen:Array = [];
for (var k:* in shrinking) {
    seen.push(k);
    if (k == 2200000000) delete shrinking[4200000000];
}
trace("delete ahead", seen, shrinking.length);
