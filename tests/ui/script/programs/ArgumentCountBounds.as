package {
public class ArgumentCountBounds {}
}

import flash.events.Event;
import flash.geom.ColorTransform;
import flash.geom.Matrix;
import flash.geom.Point;
import flash.geom.Rectangle;
import flash.geom.Vector3D;
import flash.utils.Proxy;
import flash.utils.flash_proxy;

// Members declared with a rest parameter take any number of arguments; constructors refuse more
// arguments than they declare (ArgumentError 1063), and take exactly as many.
function attempt(label:String, f:Function):void {
    try { trace(label, f()); } catch (e:Error) { trace(label, e.name, e.errorID, e.message); }
}
function names(count:int):Array {
    var list:Array = ["Many"];
    for (var i:int = 1; i < count; i++) list.push("type");
    return list;
}
var event:Event = new Event("t");
attempt("formatToString 70", function ():* {
    var s:String = event.formatToString.apply(event, names(70));
    return s.length + " " + s.substr(0, 23);
});
attempt("formatToString 64", function ():* { return event.formatToString.apply(event, names(64)).length; });
attempt("formatToString 1", function ():* { return event.formatToString.apply(event, names(1)); });
attempt("formatToString 0", function ():* { return event.formatToString.apply(event, []); });
var proxy:Proxy = new Proxy();
// The prototype's function of the class's callProperty row, past the proxy's own routing.
var callProperty:Function = Proxy.prototype.callProperty;
attempt("callProperty 70", function ():* { return callProperty.apply(proxy, names(70)); });
attempt("callProperty 64", function ():* { return callProperty.apply(proxy, names(64)); });
attempt("callProperty 1", function ():* { return proxy.flash_proxy::callProperty("x"); });
// Through a Class value, as a compiled call with too many arguments would not compile.
var classes:Array = [Point, Rectangle, Vector3D, Matrix, ColorTransform];
var declared:Array = [2, 4, 4, 6, 8];
function build(c:Class, count:int):* {
    var a:Array = [];
    for (var i:int = 0; i < count; i++) a.push(i + 2);
    switch (count) {
    case 0: return new c();
    case 2: return new c(a[0], a[1]);
    case 3: return new c(a[0], a[1], a[2]);
    case 4: return new c(a[0], a[1], a[2], a[3]);
    case 5: return new c(a[0], a[1], a[2], a[3], a[4]);
    case 6: return new c(a[0], a[1], a[2], a[3], a[4], a[5]);
    case 7: return new c(a[0], a[1], a[2], a[3], a[4], a[5], a[6]);
    case 8: return new c(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
    case 9: return new c(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]);
    }
    return null;
}
for (var k:int = 0; k < classes.length; k++) {
    var c:Class = classes[k];
    attempt(String(c) + " " + declared[k], function ():* { return build(c, declared[k]); });
    attempt(String(c) + " " + (declared[k] + 1), function ():* { return build(c, declared[k] + 1); });
}
attempt("Point 0", function ():* { return build(Point, 0); });

