package {
public class VectorEdges {}
}

// Vector methods at their edges: splice, slice, indexOf, sort, concat, fixed-length errors and
// the value new elements start with.
var v:Vector.<int> = new <int>[5, 1, 4, 2, 3];
trace(v.splice(1, 2), v, v.length);
trace(v.splice(1, 0, 9, 8), v);
trace(v.splice(-2, 1), v);
trace(v.splice(2), v);
var w:Vector.<int> = new <int>[1, 2, 3, 4, 5];
trace(w.slice(), w.slice(1), w.slice(-2), w.slice(1, -1), "[" + w.slice(3, 1) + "]", w.slice(-10, 2));
trace(w.indexOf(3), w.indexOf(9), w.indexOf(3, 3), w.indexOf(1, -5), w.lastIndexOf(3), w.lastIndexOf(3, 1),
      w.lastIndexOf(5, -1));
var s:Vector.<Number> = new <Number>[3.5, -1, 10, 2];
trace(s.sort(function (a:Number, b:Number):Number { return a - b; }), s);
trace(s.sort(Array.NUMERIC | Array.DESCENDING));
trace(new <String>["b", "a", "C"].sort(0), new <String>["b", "a", "C"].sort(Array.CASEINSENSITIVE));

var fixed:Vector.<int> = new Vector.<int>(3, true);
trace(fixed, fixed.length, fixed.fixed);
var refused:Array = [
    ["push", function ():void { fixed.push(1); }], ["length", function ():void { fixed.length = 5; }],
    ["pop", function ():void { fixed.pop(); }], ["shift", function ():void { fixed.shift(); }],
    ["unshift", function ():void { fixed.unshift(1); }], ["splice", function ():void { fixed.splice(0, 1); }],
    ["write past", function ():void { fixed[3] = 1; }], ["read past", function ():void { trace(fixed[3]); }],
    ["write beyond the end", function ():void { w[6] = 1; }],
    ["concat of another type", function ():void { w.concat(new <Number>[1.5]); }],
    ["called with a number", function ():void { Vector.<int>(5); }],
];
for each (var row:Array in refused) {
    try { row[1](); trace(row[0], "ok"); } catch (e:Error) { trace(row[0], e.name, e.errorID); }
}
w[5] = 6;
trace(w);
fixed.fixed = false;
fixed.push(7);
trace(fixed);
var c:Vector.<int> = w.concat(new <int>[7, 8], new <int>[9]);
trace(c, c.length, w.length);

var flags:Vector.<Boolean> = new Vector.<Boolean>(2);
flags.length = 3;
trace(flags, flags[0], flags[2] === false, new Vector.<int>(2), new Vector.<Number>(2), new Vector.<uint>(1));
var grown:Vector.<int> = new <int>[];
grown.push(3.9, -2.5, "12", 4294967297);
trace(grown, Vector.<int>([1.7, "3", true]));
var u:Vector.<uint> = new <uint>[1];
u[0] = -1;
trace(u[0], v.shift(), v.pop(), v.unshift(0), v.push(10, 11), v);

// Object vectors refuse new names, but their length and fixed setters still work.
var objects:Vector.<Object> = new Vector.<Object>(1);
objects.length = 3;
objects.fixed = true;
trace(objects.length, objects[2], objects.fixed);
try { Object(objects).extra = 1; } catch (e:Error) { trace("new name", e.name, e.errorID); }
