package {
public class ObjectTextOfFunctions {}
}
import flash.display.Sprite;

// Object.prototype.toString names a function "Function-" and a hexadecimal number that tells the
// functions apart: closures, methods (bound or read from the prototype), native methods, function
// objects wrapping one, Function.prototype and new Function(); a class object gives its class's
// name, anything else its class.

class Shape {
    public function area():Number { return 1; }
    public function perimeter():Number { return 4; }
}
interface IShape {}

var text:Function = Object.prototype.toString;
var form:RegExp = /^\[object Function-[0-9a-f]+\]$/;
function check(label:String, value:*):void {
    const shown:String = text.call(value);
    trace(label, form.test(shown));
}
function one():int { return 1; }
function two():int { return 2; }
var shape:Shape = new Shape();
var closure:Function = function ():void {};
var wrapped:* = Object(Object.prototype.hasOwnProperty);

check("closure", closure);
check("function statement", one);
check("method", shape.area);
check("native method", Math.max);
check("native method of a value", "abc".charAt);
check("wrapped native method", wrapped);
check("Function.prototype", Function.prototype);
check("new Function", new Function());
check("trace", trace);
trace("apart", text.call(one) != text.call(two), text.call(shape.area) != text.call(shape.perimeter),
      text.call(Math.max) != text.call(Math.min), text.call(one) != text.call(closure));
trace("same", text.call(one) == text.call(one), text.call(shape.area) == text.call(new Shape().area),
      text.call(Math.max) == text.call(Math.max));
trace("not functions", text.call(shape), text.call(Shape), text.call(IShape), text.call(Sprite), text.call(Class),
      text.call({}), text.call([]), text.call("s"), text.call(true));
trace("function text", String(closure), String(one), String(new Function()));
