package {
import flash.utils.getQualifiedClassName;
public class ValueEdges {}
}
import flash.utils.getQualifiedClassName;

class Plain {}

// typeof of classes, and names of values.
var anyClass:* = Plain;
var math:* = Math;
trace(typeof anyClass, typeof math, typeof Object, typeof new Plain(), typeof null);
trace(getQualifiedClassName(null), getQualifiedClassName(undefined), getQualifiedClassName(Vector.<Number>));

// + beside null: text when the other side turns into text, else a number.
var object:Object = new Object();
var none:* = null;
var list:Array = [1];
trace(object + none, none + object, list + none, none + 1, none + none, "x" + none);

// Arrays: the default separator, negative starts, holes.
var eight:Array = [1, 2, 3, 4, 5, 6, 7, 8];
var nothing:* = undefined;
trace(eight.join(nothing), eight.indexOf(1, -9), eight.lastIndexOf(1, -9), eight.lastIndexOf(8, -9), eight.indexOf(8, -1));
var holes:Array = [];
holes[0] = "a";
holes[2] = "c";
Array.prototype[1] = "inherited";
trace(holes[1], holes.hasOwnProperty(1), holes.hasOwnProperty(2), 1 in holes, holes.length);
delete Array.prototype[1];
trace(holes[1], 1 in holes);
var gone:Array = [1, 2];
delete gone[0];
trace(gone.hasOwnProperty(0), gone.hasOwnProperty("1"), 0 in gone, gone.length);

// A RegExp made from null matches the text "null".
var fromNull:RegExp = new RegExp(null);
trace(fromNull, fromNull.test("a null b"));

// Array's methods are on its prototype too.
var slice:Function = Array.prototype.slice;
trace(slice.call([1, 2, 3], 1), Array.prototype.join.call([1, 2], "-"), Array.prototype.hasOwnProperty("push"));
