package {
public class ArrayOddNames {}
}

// Names that are numbers but no element positions (negative, fractional, NaN) are the array's
// dynamic properties, named by their text: they leave the length alone, and the array still grows.

function sortedKeys(a:Array):String {
    var out:Array = [];
    for (var k:String in a) out.push(k);
    out.sort();
    return out.join(",");
}

var a:Array = [];
a[-1] = "m";
a.push("p");
trace(a.length, a[0], a[-1]);
a[1.5] = "h";
trace(a.length, a[1], a[1.5]);
trace(a["-1"], a["1.5"], -1 in a, 1.5 in a, 1 in a);

// Indexing an empty array from its end, as a Number: the array is not spoiled.
var empty:Array = [];
var last:Number = empty.length - 1;
empty[last] = "x";
empty[empty.length] = "y";
empty.push("z");
trace(empty.length, empty, empty[last]);

// NaN, an int below zero and -0 (an element).
var b:Array = ["e"];
var i:int = -2;
b[i] = "n";
b[NaN] = "nan";
b[-0] = "zero";
trace(b.length, b[0], b[-2], b.NaN, sortedKeys(b));
trace(b.propertyIsEnumerable(-2), b.propertyIsEnumerable("-2"), b.propertyIsEnumerable(-3), b.propertyIsEnumerable(0));

// for-in and for-each list the elements and the odd names alike.
trace(sortedKeys(a));
var values:Array = [];
for each (var v:* in a) values.push(v);
values.sort();
trace(values);

delete a[-1];
delete a[1.5];
trace(a.length, sortedKeys(a), a[-1]);
