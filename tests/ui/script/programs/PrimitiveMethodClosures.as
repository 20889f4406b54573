package {
public class PrimitiveMethodClosures {}
}

// A method read off a String, Number, int, uint or Boolean value is a closure bound to that
// value, as one read off an object is: called alone, through call or apply with another this, as
// a callback or as a property of another object, it still runs on the value it was read from.
var text:String = "abcdef";
var anyText:* = "xyz";
var number:Number = 255;
var whole:int = -7;
var count:uint = 10;
var flag:Boolean = true;
var cases:Array = [
    ["String charAt", text.charAt, [1]],
    ["String toUpperCase", text.toUpperCase, []],
    ["String slice", text.slice, [-2]],
    ["String split", text.split, ["c"]],
    ["String indexOf", text.indexOf, ["d"]],
    ["untyped charAt", anyText.charAt, [2]],
    ["untyped concat", anyText.concat, ["!", 1]],
    ["Number toString", number.toString, [16]],
    ["Number toFixed", number.toFixed, [2]],
    ["Number valueOf", number.valueOf, []],
    ["int toString", whole.toString, [2]],
    ["uint toString", count.toString, [3]],
    ["Boolean toString", flag.toString, []],
    ["Boolean valueOf", flag.valueOf, []]
];
for each (var c:Array in cases) {
    var f:Function = c[1];
    trace(c[0], f.apply(null, c[2]), f.apply("other", c[2]), f.apply(12345, c[2]), typeof f, f is Function);
}

var charAt:Function = text.charAt;
trace("direct", charAt(0), charAt(5), charAt.call(null, 2), charAt.call("zzz", 3), charAt.length);
var holder:Object = {pick: charAt};
trace("as a property", holder.pick(4));
var prefix:Function = "pre-".concat;
trace("as a callback", ["a", "b"].map(function (s:String, ...rest):String { return prefix(s); }), [1, 2].map(prefix));
var digits:Function = number.toString;
trace("kept", digits(2), digits(8), digits());
// Functions of the prototype are not bound: their this is the call's.
var fromPrototype:Function = String.prototype.charAt;
trace("prototype", fromPrototype.call("pqr", 1), fromPrototype.apply(98765, [0]));
