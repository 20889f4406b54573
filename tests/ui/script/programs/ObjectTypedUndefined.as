// mxmlc-flags: -strict=false
package {
public class ObjectTypedUndefined {}
}

// Storage declared with a type, Object included, cannot hold undefined: it becomes null, however
// the write is reached. Only * keeps undefined.

class Thing {}
class Holder {
    public var o:Object;
    public var f:Function;
    public var t:Thing;
    public var any:*;
    public static var so:Object = 1;
    public static var sf:Function = function ():void {};
    public function keep(value:*):void { o = value; }
}

var u:* = undefined;
var holder:Holder = new Holder();
var open:* = holder;
var scriptObject:Object = {};
var scriptAny:* = 1;

function show(label:String, value:*):void {
    trace(label, value, value === null ? "null" : typeof value);
}

open.o = u; show("Object field, dynamic write", holder.o);
holder.o = 2; holder.o = u; show("Object field, typed write", holder.o);
holder.keep(3); holder.keep(u); show("Object field, in a method", holder.o);
open.f = function ():void {}; open.f = u; show("Function field", holder.f);
open.t = new Thing(); open.t = u; show("class field", holder.t);
open.any = 4; open.any = u; show("any field", holder.any);
Holder.so = u; show("Object static", Holder.so);
Holder.sf = u; show("Function static", Holder.sf);
scriptObject = u; show("Object script var", scriptObject);
scriptAny = u; show("any script var", scriptAny);

function locals():Function {
    var o:Object = u;
    var a:* = u;
    show("Object local", o);
    show("any local", a);
    var kept:Object = 5;
    var keptAny:* = 5;
    kept = u;
    keptAny = u;
    // Captured, these live in the activation.
    return function ():void {
        show("Object captured", kept);
        show("any captured", keptAny);
    };
}
locals()();

// A value that is undefined only at run time, through a loop.
var seen:Array = [];
var list:Array = [1, u, "x"];
for (var i:int = 0; i < list.length; i++) {
    var item:Object = list[i];
    seen.push(item === null ? "null" : String(item));
}
trace("loop", seen.join(","));
