package {
import flash.utils.Dictionary;
import flash.utils.getQualifiedClassName;
import flash.utils.getQualifiedSuperclassName;
import flash.utils.getTimer;
import flash.utils.ByteArray;
public class LibraryNames {}
}
import flash.utils.Dictionary;
import flash.utils.getQualifiedClassName;
import flash.utils.getQualifiedSuperclassName;
import flash.utils.getTimer;
import flash.utils.ByteArray;

class Base {}
class Derived extends Base {}

function names(value:*):String {
    return getQualifiedClassName(value) + " / " + getQualifiedSuperclassName(value);
}

// Qualified names of classes, instances and values.
// A file-private class is named after its compiler-made namespace, so only how names relate is shown.
trace(getQualifiedSuperclassName(Derived) == getQualifiedClassName(Base), getQualifiedSuperclassName(new Derived()) == getQualifiedClassName(new Base()), getQualifiedSuperclassName(Base));
var i:int = 5;
var n:Number = 5.5;
trace(names(i), names(n), names(-1), names(1.5));
trace(names("s"), names(true), names([]), names({}), names(null), names(undefined), names(Math), names(new ByteArray()));
trace(names(Vector.<int>), names(new Vector.<int>()), names(Vector.<Number>), names(Vector.<String>), names(new Vector.<ByteArray>()), names(Vector.<Dictionary>), names(Vector));
trace(names(Dictionary), names(new Dictionary()), names(Class), names(Object), names(function ():void {}), names(Error), names(new RangeError()), names(int), names(uint), names(Number), names(String), names(Array));
trace(names(trace), names(Date), names(new Date(0)), names(/x/), names(Namespace), names(QName));
var t:* = getTimer();
trace(typeof t, t is int, t >= 0);

// Dictionary keys of every kind.
var d:Dictionary = new Dictionary();
var k1:Object = {};
var k2:Object = {};
var base:Base = new Base();
d[k1] = "one";
d[k2] = "two";
d[base] = "base";
d["1"] = "text one";
d[1] = "number one";
d[null] = "null";
d[undefined] = "undefined";
trace(d[k1], d[k2], d[base], d["1"], d[1], d[null], d["null"], d[undefined], d["undefined"]);
var count:int = 0;
for (var key:* in d) count++;
trace(count);
trace(delete d[k1], d[k1], k1 in d, k2 in d, delete d[k1]);
var values:Array = [];
for each (var value:* in d) values.push(value);
values.sort();
trace(values);
var keyKinds:Array = [];
for (key in d) keyKinds.push(typeof key + (key === k2 ? "=k2" : "") + (key === base ? "=base" : ""));
keyKinds.sort();
trace(keyKinds);
var numbers:Dictionary = new Dictionary();
numbers[1.5] = "a";
numbers[-0] = "z";
numbers[true] = "t";
trace(numbers["1.5"], numbers[0], numbers["0"], numbers["true"], numbers[true]);
var weak:Dictionary = new Dictionary(true);
weak[k2] = 2;
trace(weak[k2], getQualifiedClassName(weak));

// String statics and methods called on other values.
trace(String.fromCharCode(72, 105, 33), String.fromCharCode(), String.fromCharCode("65", 66.9, -1 & 0xFFFF).length, String.fromCharCode(0x10041).charCodeAt(0), String.fromCharCode(0xD83D, 0xDE00).length);
var pair:String = String.fromCharCode(0xD83D, 0xDE00);
trace(pair.charCodeAt(0), pair.charCodeAt(1), pair.charCodeAt(2), escape(pair), encodeURIComponent(pair));
trace("a".localeCompare("b") < 0, "b".localeCompare("a") > 0, "a".localeCompare("a"), "".localeCompare(""), "a".localeCompare() > 0 || "a".localeCompare() < 0 || "a".localeCompare() == 0);
var upper:Function = String.prototype.toUpperCase;
var charAt:Function = String.prototype.charAt;
var indexOf:Function = String.prototype.indexOf;
var slice:Function = String.prototype.slice;
trace(upper.call(true), charAt.call(12345, 2), indexOf.call(12345, "3"), slice.call(3.25, 1), upper.call([1, "a"]), slice.call({}, 1, 7));
trace("abc".substr(-2), "abc".substring(2, 0), "abc".charAt(-1) == "", "abc".charCodeAt(5), "ABC".toLowerCase(), "a-b-c".split("-", 2), "abc".concat(1, null, undefined));
