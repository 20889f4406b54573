package {
public class ArrayGenericMethods {}
}
// Array.prototype's methods take any receiver: an object's length and its indexed properties
// stand in for the elements, and the methods that change their receiver leave the object's
// properties and length as an array's would be.
function like(...items):Object {
    var o:Object = {length: items.length};
    for (var i:int = 0; i < items.length; ++i) if (items[i] !== undefined) o[i] = items[i];
    return o;
}
function show(o:Object):String {
    var out:Array = [];
    for (var i:int = 0; i < o.length; ++i) out.push(i in o ? o[i] : "_");
    return "{" + out.join(" ") + "}/" + o.length;
}
function upper(v:*, ...rest):String { return String(v).toUpperCase(); }
function isB(v:*, ...rest):Boolean { return v == "b"; }
var P:Object = Array.prototype;
var rows:Array = [
    ["join", like("a", "b"), []],
    ["join", like("a", undefined, "c"), ["-"]],
    ["join", {}, []],
    ["join", {length: "2", 1: 7}, []],
    ["slice", like("a", "b", "c"), [1]],
    ["concat", like("a", "b"), ["c", ["d"]]],
    ["indexOf", like("a", "b"), ["b"]],
    ["lastIndexOf", like("b", "a", "b"), ["b", 1]],
    ["push", like("x"), [1, 2]],
    ["push", {}, ["first"]],
    ["pop", like("a", "b"), []],
    ["pop", {}, []],
    ["shift", like("a", "b", "c"), []],
    ["unshift", like("b"), ["a"]],
    ["splice", like("a", "b", "c", "d"), [1, 2, "x"]],
    ["reverse", like("a", undefined, "c"), []],
    ["sort", like("c", "a", "b"), []],
    ["map", like("a", "b"), [upper]],
    ["filter", like("a", "b"), [isB]],
    ["some", like("a", "b"), [isB]],
    ["every", like("a", "b"), [isB]],
];
for each (var row:Array in rows) {
    var o:Object = row[1];
    var method:Function = P[row[0]];
    var r:* = method.apply(o, row[2]);
    var answer:String = r === o ? "itself" : r is Array ? "[" + r + "] Array" : String(r);
    trace(row[0], answer, show(o));
}
var records:Object = like({n: 2}, {n: 10}, {n: 1});
trace("sortOn", P.sortOn.call(records, "n", Array.NUMERIC) === records, records[0].n, records[1].n, records[2].n);
// Callbacks see the object itself.
var owner:Object = like("a");
var seen:Array = [];
P.forEach.call(owner, function(v:*, i:int, o:*):void { seen.push(v, i, o === owner); });
trace("forEach", seen);
// The arguments object is an Array already; slice gives a copy of it.
function rest(a:*, b:*, c:*):Array { return Array.prototype.slice.call(arguments, 1); }
var tail:Array = rest(1, 2, 3);
trace("arguments", tail, tail.length);
// An Array receiver is worked on in place, however far its length reaches.
var far:Array = [1];
far[3000000000] = "far";
trace("array", P.join.call([1, 2], "+"), P.push.call(far, 2), far.length, far[3000000001]);
// A vector's elements stand in as an object's indexed properties do.
trace("vector", P.join.call(new <int>[1, 2], "+"), P.indexOf.call(new <String>["a", "b"], "b"), P.slice.call(new <Number>[0.5, 2], 1));
// toString and toLocaleString stay Array's own.
try {
    P.toString.call(like("a"));
} catch (e:TypeError) {
    trace("toString", e.errorID);
}
