// mxmlc-flags: -strict=false
package {
public class ObjectFunctionAudit {}
}

import flash.utils.Dictionary;
import flash.utils.getQualifiedClassName;
import flash.utils.getQualifiedSuperclassName;
import flash.events.ErrorEvent;
import flash.events.Event;
import flash.events.EventDispatcher;
import flash.events.IOErrorEvent;
import flash.events.TextEvent;
import flash.events.TimerEvent;
import flash.errors.EOFError;
import flash.errors.IOError;
import flash.errors.IllegalOperationError;
import flash.display.DisplayObject;
import flash.display.MovieClip;
import flash.display.Sprite;
import flash.geom.Point;
import flash.utils.ByteArray;
import flash.utils.Proxy;
import flash.utils.Timer;

// Object's own-property questions, Function's members and texts, qualified class names and
// Dictionary keys, as scripts see them.

class Base {
    public var field:int = 1;
    public function two(a:int, b:String):void {}
    public function none():void {}
    public function optional(a:int, b:int = 2, ...rest):void {}
}
class Derived extends Base {
    public function counted(a:*, b:*):String { return arguments.length + " " + (arguments.callee == counted); }
}
dynamic class Open {
    public var fixed:int = 1;
}

var o:Object = {a: 1, b: 2};
var open:* = new Open();
open.x = 1;
var base:* = new Base();
var arr:Array = [5, 6];
trace("own", o.hasOwnProperty("a"), o.hasOwnProperty("toString"), o.hasOwnProperty("c"), open.hasOwnProperty("x"),
      open.hasOwnProperty("fixed"), base.hasOwnProperty("field"), base.hasOwnProperty("two"), arr.hasOwnProperty(0),
      arr.hasOwnProperty("0"), arr.hasOwnProperty(2), arr.hasOwnProperty("length"));
trace("enumerable", o.propertyIsEnumerable("a"), o.propertyIsEnumerable("toString"), open.propertyIsEnumerable("x"),
      open.propertyIsEnumerable("fixed"), arr.propertyIsEnumerable(0), arr.propertyIsEnumerable("length"),
      base.propertyIsEnumerable("field"));
o.setPropertyIsEnumerable("a", false);
var keys:Array = [];
for (var k:String in o) keys.push(k);
keys.sort();
trace("hidden", o.propertyIsEnumerable("a"), o.hasOwnProperty("a"), o.a, keys);
o.setPropertyIsEnumerable("a", true);
keys = [];
for (k in o) keys.push(k);
keys.sort();
trace("shown", o.propertyIsEnumerable("a"), keys);

function zero():void {}
function three(a:*, b:*, c:*):void {}
function withDefault(a:int, b:int = 1):void {}
function withRest(a:int, ...rest):void {}
var closure:Function = function (p:*, q:*):void {};
trace("length", zero.length, three.length, withDefault.length, withRest.length, closure.length, base.two.length,
      base.none.length, base.optional.length, trace.length, arr.push.length, Base.length);

var thisText:Function = function ():String { return typeof this + " " + arguments.length; };
var summed:Function = function (a:* = undefined, b:* = undefined):* { return a + b; };
trace("apply", summed.apply(null, [1, 2]), summed.call(null, 3, 4), summed.apply(null), summed.call(), summed.apply(o, arr),
      thisText.call(null), thisText.apply(undefined, [1, 2, 3]), thisText.call(o, 1), thisText.apply(null, null));
function counted(a:* = undefined, b:* = undefined):String { return arguments.length + " " + (arguments.callee == counted) + " " + arguments[0]; }
trace("arguments", counted(), counted(1), counted(1, 2), counted.apply(null, [7, 8]));
var helper:Function = function (...rest):int { return rest.length; };
trace("rest", helper(), helper(1, 2, 3), helper.apply(null, arr), helper.length);

trace("text", String(zero), String(closure), Base, Derived, Object, Class, Function, String(Math), Dictionary, Array,
      int, uint, Number);

var ints:int = 5;
var fraction:Number = 5.5;
var nothing:* = null;
var undef:* = undefined;
var dict:Dictionary = new Dictionary();
var dispatcher:EventDispatcher = new EventDispatcher();
var vec:Vector.<int> = new Vector.<int>();
var vecBase:Vector.<Base> = new Vector.<Base>();
trace("names", getQualifiedClassName(ints), getQualifiedClassName(fraction),
      getQualifiedClassName("s"), getQualifiedClassName(true),
      getQualifiedClassName(nothing), getQualifiedClassName(undef), getQualifiedClassName({}),
      getQualifiedClassName([]), getQualifiedClassName(base), getQualifiedClassName(Base),
      getQualifiedClassName(dict), getQualifiedClassName(Dictionary), getQualifiedClassName(dispatcher),
      getQualifiedClassName(Math), getQualifiedClassName(new Date(0)),
      getQualifiedClassName(vec), getQualifiedClassName(vecBase));
trace("supers", getQualifiedSuperclassName(ints), getQualifiedSuperclassName(fraction), getQualifiedSuperclassName("s"),
      getQualifiedSuperclassName({}), getQualifiedSuperclassName(Object), getQualifiedSuperclassName(base),
      getQualifiedSuperclassName(new Derived()), getQualifiedSuperclassName(Derived), getQualifiedSuperclassName(dict),
      getQualifiedSuperclassName(dispatcher), getQualifiedSuperclassName([]),
      getQualifiedSuperclassName(new Error()), getQualifiedSuperclassName(new TypeError()));

var keyA:Object = {};
var keyB:Object = {};
var keyBase:Base = new Base();
var byObject:Dictionary = new Dictionary();
byObject[keyA] = "A";
byObject[keyB] = "B";
byObject[keyBase] = "base";
byObject["keyA"] = "text";
byObject[1] = "one";
trace("dict", byObject[keyA], byObject[keyB], byObject[keyBase], byObject["keyA"], byObject[1], byObject["1"],
      keyA in byObject, {} in byObject, byObject[{}], delete byObject[keyB], keyB in byObject, byObject[keyB]);
var count:int = 0;
var values:Array = [];
for each (var value:* in byObject) {
    values.push(value);
    count++;
}
values.sort();
trace("each", count, values);
var keyKinds:Array = [];
for (var key:* in byObject) keyKinds.push(typeof key);
keyKinds.sort();
trace("keys", keyKinds);
var weak:Dictionary = new Dictionary(true);
weak[keyA] = 1;
weak[new Base()] = 2;
var weakCount:int = 0;
for (key in weak) if (key === keyA) weakCount++;
trace("weak", weak[keyA], weakCount);
trace("dict own", byObject.hasOwnProperty(keyA), byObject.propertyIsEnumerable(keyA), byObject.hasOwnProperty({}),
      delete byObject[keyA], byObject.hasOwnProperty(keyA));

function show(label:String, f:Function):void {
    try {
        trace(label, "gave", f());
    } catch (e:*) {
        trace(label, "|", e, e.errorID);
    }
}
show("made by function", function ():* {
    var F:Function = function ():void { this.a = 1; };
    F.prototype.b = 2;
    var made:* = new F();
    return [made.a, made.b, made.constructor == F, String(made), getQualifiedClassName(made), made instanceof F,
            F.prototype.constructor == F];
});
show("vector names", function ():* {
    return [getQualifiedClassName(Vector.<int>), getQualifiedClassName(Vector), getQualifiedClassName(int),
            getQualifiedSuperclassName(int), getQualifiedClassName(Class), getQualifiedSuperclassName(Class),
            getQualifiedSuperclassName(Vector.<int>), getQualifiedClassName(new RangeError())];
});
show("function prototype", function ():* {
    return [Function.prototype.length, typeof Function.prototype, String(Function.prototype)];
});
show("method arguments", function ():* {
    var d:* = new Derived();
    var f:Function = d.counted;
    return [d.counted(1, 2), d.counted(1, 2, 3), f.call(null, 1, 2), f.apply({}, [1, 2, 3])];
});
show("class texts", function ():* {
    return [String(Base), "" + Base, Base.toString(), Object(Base) == Base, typeof Base, Base.prototype];
});
show("prototype names", function ():* {
    var names:Array = [];
    for (var n:String in Object.prototype) names.push(n);
    Object.prototype.extraName = 1;
    var o:Object = {};
    var shown:Array = [];
    for (n in o) shown.push(n);
    Object.prototype.setPropertyIsEnumerable("extraName", false);
    var hidden:Array = [];
    for (n in o) hidden.push(n);
    delete Object.prototype.extraName;
    return names.length + " " + shown + "|" + hidden + "|" + ("extraName" in o);
});
show("index names", function ():* {
    var a:Array = [1, 2];
    return [a.hasOwnProperty(1.0), a.hasOwnProperty("1.0"), a.hasOwnProperty(-1), a.hasOwnProperty(true)];
});
var classes:Array = [Number, Boolean, String, Date, RegExp, Array, Namespace, QName, Math, ByteArray, Proxy, Event,
                     ErrorEvent, IOErrorEvent, TextEvent, Point, Sprite, MovieClip, DisplayObject, EventDispatcher,
                     EOFError, IOError, IllegalOperationError, Timer, TimerEvent, ArgumentError, uint, Object];
for each (var c:Class in classes) trace(getQualifiedClassName(c), "<", getQualifiedSuperclassName(c), c);
show("package errors", function ():* {
    var list:Array = [new EOFError("e"), new IOError("i", 3), new IllegalOperationError()];
    var out:Array = [];
    for each (var e:* in list)
        out.push(e + "/" + e.name + "/" + e.errorID + "/" + (e is IOError) + "/" + getQualifiedClassName(e));
    return out.join(" ; ");
});
