package {
public class PrototypeMembers {}
}
import flash.geom.Point;
import flash.utils.ByteArray;

// Own and inherited members of class objects and prototypes, and prototypes as text.
class Plain {}
class Failure extends Error {}

var rows:Array = [
    ["Object", Object, "toString"], ["Object", Object, "prototype"], ["Plain", Plain, "toString"],
    ["Array", Array, "toString"], ["Array", Array, "prototype"],
    ["Object.prototype", Object.prototype, "toString"], ["Object.prototype", Object.prototype, "valueOf"],
    ["Object.prototype", Object.prototype, "hasOwnProperty"], ["Object.prototype", Object.prototype, "constructor"],
    ["Plain.prototype", Plain.prototype, "toString"], ["Plain.prototype", Plain.prototype, "hasOwnProperty"],
    ["Plain.prototype", Plain.prototype, "valueOf"], ["Plain.prototype", Plain.prototype, "constructor"],
    ["Error.prototype", Error.prototype, "toString"], ["Failure.prototype", Failure.prototype, "toString"],
    ["Failure.prototype", Failure.prototype, "constructor"],
    ["Array.prototype", Array.prototype, "toString"], ["Array.prototype", Array.prototype, "join"],
    ["Array.prototype", Array.prototype, "valueOf"],
    ["String.prototype", String.prototype, "charAt"], ["String.prototype", String.prototype, "isPrototypeOf"],
    // A primitive owns the public fixed members of its class.
    ["a String", "abc", "length"], ["a String", "abc", "charAt"], ["a String", "abc", "0"],
    ["an int", 7, "toString"], ["a Number", 1.5, "MAX_VALUE"], ["a Boolean", true, "valueOf"],
];
for each (var row:Array in rows) {
    var holder:* = row[1];
    trace(row[0], row[2], holder.hasOwnProperty(row[2]), holder.propertyIsEnumerable(row[2]));
}

var traced:Array = [["Array", Array.prototype], ["ByteArray", ByteArray.prototype], ["Point", Point.prototype],
                    ["Plain", Plain.prototype], ["Object", Object.prototype]];
for each (var entry:Array in traced) {
    try { trace(entry[0], "[" + entry[1] + "]", String(entry[1]) == entry[1].toString()); }
    catch (e:Error) { trace(entry[0], e.name, e.errorID); }
}
trace(new ByteArray().toString() == "", new Point(1, 2), [1, 2].toString());

// A member set by script is the prototype's own, and instances find it.
var plainProto:* = Plain.prototype;
plainProto.toString = function ():String { return "custom"; };
trace(plainProto.hasOwnProperty("toString"), plainProto.propertyIsEnumerable("toString"), String(new Plain()));

// A class object's own chain is Class's, then Object's.
trace(Plain instanceof Class, Plain instanceof Object, Plain instanceof Function, Math instanceof Class,
      new Plain() instanceof Class);
