package {
public class ValuesAsTraced {}
}

import flash.utils.Dictionary;
import flash.utils.getQualifiedClassName;
import flash.utils.getQualifiedSuperclassName;

// What scripts print of values besides plain numbers and text: instances, classes, functions,
// nested arrays, objects with their own toString or valueOf, typeof, qualified class names of
// instances, classes, primitives and vectors, type tests against interfaces, and the own and
// enumerable properties of sealed and dynamic instances.

class Base {
    public var field:int = 1;
    public function method():void {}
}
class Derived extends Base {}
dynamic class Open {
    public var fixed:int = 3;
    public function method():void {}
}
class Texted {
    public function toString():String { return "texted"; }
}
class Valued {
    public function valueOf():Number { return 7; }
}
interface IShape {
    function area():Number;
}
interface ISquare extends IShape {}
class Square implements ISquare {
    public function area():Number { return 4; }
}

var base:Base = new Base();
var derived:Base = new Derived();
trace(base, derived, Base, Derived, Object, Class, Error, Vector.<int>, Vector.<String>, Vector.<Number>);
trace(function ():void {}, base.method, Math.max);
trace(null, undefined, [null, undefined, 1], [1, [2, [3, 4]], []], [[], []], new Array(3));
var valued:* = new Valued();
trace(new Texted(), "" + new Texted(), [new Texted(), 1], valued + 1, valued * 2);
var i:int = -5;
var u:uint = 4294967295;
var n:Number = 3;
trace(i, u, n, n / 2, true, false, int.MIN_VALUE, int.MAX_VALUE, uint.MAX_VALUE, -0, NaN, Infinity, -Infinity);
trace("several", 1, null, undefined, true, [1, 2], {});

// typeof: classes and instances are objects, functions and methods functions.
var classValue:Class = Base;
var anyClass:* = Derived;
trace(typeof base, typeof Base, typeof classValue, typeof anyClass, typeof Math, typeof Vector.<int>,
      typeof base.method, typeof trace, typeof null, typeof undefined, typeof 1, typeof "s", typeof true,
      typeof new Namespace("x"), typeof [], typeof {});

// A class's prototype is a plain object.
trace(Base.prototype, Derived.prototype.constructor, Object.prototype);

// Qualified names: packages with "::", primitives by their class, vectors by their element type.
trace(getQualifiedClassName(1), getQualifiedClassName(1.5), getQualifiedClassName(-1), getQualifiedClassName("s"),
      getQualifiedClassName(true), getQualifiedClassName(null), getQualifiedClassName(undefined));
trace(getQualifiedClassName([]), getQualifiedClassName({}), getQualifiedClassName(new Dictionary()),
      getQualifiedClassName(Dictionary), getQualifiedClassName(new TypeError()), getQualifiedClassName(Class),
      getQualifiedClassName(int));
trace(getQualifiedClassName(new Vector.<int>()), getQualifiedClassName(Vector.<uint>),
      getQualifiedClassName(new Vector.<Number>()), getQualifiedClassName(Vector.<String>),
      getQualifiedClassName(new Vector.<Dictionary>()), getQualifiedClassName(Vector.<Vector.<int>>),
      getQualifiedClassName(Vector));
trace(getQualifiedSuperclassName([]), getQualifiedSuperclassName(Object), getQualifiedSuperclassName({}),
      getQualifiedSuperclassName(new TypeError()), getQualifiedSuperclassName(Dictionary),
      getQualifiedSuperclassName(new Vector.<int>()), getQualifiedSuperclassName(derived) == getQualifiedClassName(base));

// Type tests against interfaces and classes.
var square:Square = new Square();
var anySquare:* = square;
trace(square is IShape, square is ISquare, anySquare as IShape, anySquare as Base, base is IShape,
      square instanceof Square, square instanceof Object, IShape, derived is Base, base is Derived);
trace(1 is int, 1.5 is int, 1 is Number, -1 is uint, "s" is String, null is Object, Base is Class, trace is Function);

// Own and enumerable properties: fixed members are own but not enumerable; dynamic ones are both.
var open:Open = new Open();
open.x = 1;
open.y = "two";
trace(base.hasOwnProperty("field"), base.hasOwnProperty("absent"), base.propertyIsEnumerable("field"),
      base.hasOwnProperty("toString"), open.hasOwnProperty("fixed"), open.hasOwnProperty("x"),
      open.propertyIsEnumerable("x"), open.propertyIsEnumerable("fixed"));
trace("x" in open, "fixed" in open, "method" in open, "toString" in open, "absent" in open);
var keys:Array = [];
for (var key:String in open) keys.push(key + "=" + open[key]);
keys.sort();
trace(keys);
var values:Array = [];
for each (var value:* in open) values.push(value);
values.sort();
trace(values);
delete open.x;
keys = [];
for (key in open) keys.push(key);
trace(keys, open.x);

// Namespaces and qualified names print their URI and "uri::local".
var ns:Namespace = new Namespace("http://x");
trace(ns, new Namespace("p", "http://y"), new QName("http://z", "local"), new QName(ns, "n"), new QName("bare"));
