package {
public class ArrayPrint {}
}

function attempt(f:Function):String {
    try {
        return String(f());
    } catch (e:Error) {
        return e.name + " " + e.errorID;
    }
}

// Printing arrays with holes, null and undefined, and nested arrays.
var holes:Array = [1, null, undefined, , 5];
trace(holes);
trace(holes.length, holes.toString(), holes.join(), holes.join("|"), holes.join(""), String(holes));
var nested:Array = [1, [2, [3, [null, undefined]]], [], [[]], "s"];
trace(nested);
trace(nested.length, nested.join(";"), nested[1].length, String([[], []]), [[null]].toString(), [undefined].length);
var sparse:Array = [];
sparse[5] = "x";
trace(sparse, sparse.length);
var obj:Object = {a: 1};
trace(obj, [obj, obj], String(obj), "" + obj, obj.toString());
var f:Function = function ():void {};
trace(f, [f], String(f));
trace(Math.max, String(trace));
trace([true, false, 1.5, -0, NaN, "a,b"], [new Date(0).getTime()]);
trace([1, 2].toString() == [1, 2].join(), [1, 2].toString() == [1, 2].join(", "), [1, 2].toLocaleString());

// length set smaller and larger.
var list:Array = [1, 2, 3, 4, 5];
list.length = 2;
trace(list, list.length, list[3]);
list.length = 4;
trace(list, list.length, 3 in list, list[3]);
list.length = 0;
trace("[" + list + "]", list.length);
var lengthOf:Array = new Array(3);
trace(lengthOf, lengthOf.length, new Array(2, 3), new Array("3"), new Array("3").length);
trace(attempt(function ():* { return new Array(-1); }), attempt(function ():* { return new Array(1.5); }), attempt(function ():* { return new Array(NaN); }), attempt(function ():* { return new Array(4294967295).length; }));
trace(attempt(function ():* { var x:Array = [1]; x.length = -1; return x.length; }), attempt(function ():* { var x:Array = [1]; x.length = NaN; return x.length; }), attempt(function ():* { var x:Array = [1]; x.length = 1.5; return x.length; }), attempt(function ():* { var x:Array = [1]; var three:* = "3"; x.length = three; return x.length; }));
trace(attempt(function ():* { return Array(-1); }), attempt(function ():* { return Array(2).length; }), attempt(function ():* { return Array(1, 2); }));

// Array(n) vs the literal, push returns, concat flattening one level.
var c:Array = [1].concat(2, [3, [4, 5]], [[6]]);
trace(c, c.length, c[3], c[4]);
var p:Array = [];
trace(p.push(1, 2), p.unshift(0), p, p.pop(), p.shift(), p);
trace([3, 1, 2].reverse(), [1, 2, 3].slice(-2), [1, 2, 3].slice(1, -1), [1, 2, 3, 4].splice(1, 2), [1, 2, 3].indexOf(2), [1, 2, 3].lastIndexOf(3), [NaN].indexOf(NaN));
