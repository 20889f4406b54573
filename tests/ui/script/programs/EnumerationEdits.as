package {
public class EnumerationEdits {}
}
import flash.utils.Dictionary;

class Fixed {
    public var fixed:int = 1;
    public function get reader():int { return 2; }
    public function method():void {}
}
dynamic class Open extends Fixed {
    public var own:int = 3;
}
Fixed.prototype.shared = "proto";

// Names in sorted order: objects enumerate in their table's order.
function namesOf(o:*):String {
    var out:Array = [];
    for (var name:* in o) out.push(String(name));
    return out.sort().join(",");
}
function valuesOf(o:*):String {
    var out:Array = [];
    for each (var value:* in o) out.push(String(value));
    return out.sort().join(",");
}

// Deleting the element the loop stands on, or one after it, does not end the walk over an Array.
function walkDeleting(list:Array, pick:Function):String {
    var seen:Array = [];
    for (var key:String in list) {
        seen.push(key);
        var gone:* = pick(int(key));
        if (gone !== null) delete list[gone];
    }
    return seen.join(",") + " left " + namesOf(list) + " length " + list.length;
}
trace(walkDeleting([0, 1, 2, 3, 4], function (i:int):* { return i; }));
trace(walkDeleting([0, 1, 2, 3, 4], function (i:int):* { return i == 2 ? 2 : null; }));
trace(walkDeleting([0, 1, 2, 3, 4], function (i:int):* { return i == 0 ? 3 : null; }));
var sparse:Array = [0, 1];
sparse[10] = 10;
sparse[20] = 20;
trace(walkDeleting(sparse, function (i:int):* { return i == 1 || i == 10 ? i : null; }));
var named:Array = [0, 1, 2];
named.label = "x";
trace(walkDeleting(named, function (i:int):* { return i == 0 ? 0 : null; }));

// for each sees the values left after such deletes.
var shrinking:Array = ["a", "b", "c", "d"];
var values:Array = [];
for each (var letter:String in shrinking) {
    values.push(letter);
    delete shrinking[shrinking.indexOf(letter)];
}
trace(values, shrinking.length);

// Elements added during the walk are visited while the length grows.
var growing:Array = [0, 1];
var grownSeen:Array = [];
for (var at:String in growing) {
    grownSeen.push(at);
    if (growing.length < 5) growing.push(growing.length);
}
trace(grownSeen, growing);

// Objects: a delete of every name ends the walk; names added during it may or may not be seen,
// but the walk ends and every name stays.
var table:Object = {};
for (var i:int = 0; i < 40; i++) table["p" + i] = i;
var steps:int = 0;
for (var name:String in table) {
    steps++;
    for (var j:int = 0; j < 40; j++) delete table["p" + j];
}
trace(steps, namesOf(table) == "");
// Deleting the name the walk stands on: every other name is still visited, and none is left.
function walkObjectDeleting(o:Object):String {
    var visited:int = 0;
    for (var name:String in o) {
        visited++;
        delete o[name];
    }
    var left:int = 0;
    for (name in o) left++;
    return visited + " left " + left;
}
var chained:Object = {};
var chainedDictionary:Dictionary = new Dictionary();
for (i = 0; i < 20; i++) {
    chained["k" + i * 7] = i;
    chainedDictionary["k" + i * 7] = i;
}
trace(walkObjectDeleting(chained), walkObjectDeleting(chainedDictionary));
var added:Object = {a: 1};
steps = 0;
for (name in added) {
    if (steps < 30) added["n" + steps] = steps;
    steps++;
}
var count:int = 0;
for (name in added) count++;
trace(steps >= 1 && steps <= 31, count == 1 + Math.min(steps, 30));

// Class instances: dynamic names and prototype names are listed, fixed members are not.
var open:Open = new Open();
open.extra = 4;
trace(namesOf(new Fixed()), namesOf(open), valuesOf(open), open.propertyIsEnumerable("own"), open.propertyIsEnumerable("extra"));
open.setPropertyIsEnumerable("extra", false);
trace(namesOf(open), open.extra, open.hasOwnProperty("extra"), open.hasOwnProperty("fixed"), open.hasOwnProperty("shared"));

// A Dictionary with object keys, and a Vector, during deletes and writes.
var dict:Dictionary = new Dictionary();
var keyA:Object = {};
var keyB:Array = [];
dict[keyA] = "A";
dict[keyB] = "B";
dict["text"] = "T";
var dictSeen:int = 0;
for (var key:* in dict) {
    dictSeen++;
    delete dict[key];
}
trace(dictSeen, namesOf(dict) == "", keyA in dict);
var vector:Vector.<int> = new <int>[1, 2, 3];
var vectorSeen:Array = [];
for each (var item:int in vector) {
    vectorSeen.push(item);
    if (vector.length < 5) vector.push(item * 10);
}
trace(vectorSeen, namesOf(vector));
