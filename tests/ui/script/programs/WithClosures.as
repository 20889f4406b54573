// mxmlc-flags: -strict=false
package {
public class WithClosures {}
}

// A function made inside a with block keeps the with object on its scope chain: its names are
// looked up there first, by the object's dynamic properties, fixed members and prototype, and
// the lookup happens at each call.

class Meter {
    public var reading:int = 3;
    public function get doubled():int { return reading * 2; }
    public function describe():String { return "meter " + reading; }
}

function attempt(label:String, f:Function):void {
    try {
        trace(label, f());
    } catch (e:Error) {
        trace(label, e.name, e.errorID);
    }
}

var local:String = "script";

function madeInside():Array {
    var own:String = "activation";
    var box:Object = {z: "from box", own: "box own"};
    var read:Function, write:Function, nested:Function, outer:Function;
    with (box) {
        read = function ():String { return z + " / " + own; };
        write = function (v:String):void { z = v; };
        nested = function ():Function { return function ():String { return z.toUpperCase(); }; };
        outer = function ():String { return local; };
    }
    var before:String = read();
    write("written");
    box.own = "changed";
    return [before, read(), box.z, nested()(), outer()];
}
attempt("dynamic", function ():* { return madeInside().join(" | "); });

function throughPrototype():Array {
    var fns:Array = [];
    with ([4, 5, 6]) fns.push(function ():String { return length + ":" + join("-"); });
    with ("text") fns.push(function ():String { return charAt(1) + length; });
    with (Math) fns.push(function ():Number { return max(PI, 3); });
    return [fns[0](), fns[1](), fns[2]()];
}
attempt("prototype", function ():* { return throughPrototype().join(" | "); });

function onInstance():Array {
    var m:Meter = new Meter();
    var f:Function;
    with (m) f = function ():String { reading = reading + 1; return describe() + " " + doubled; };
    return [f(), f(), m.reading];
}
attempt("instance", function ():* { return onInstance().join(" | "); });

// A name the with object lacks is found further out, and one it gains later is found in it.
function laterName():Array {
    var shadow:String = "activation";
    var bag:Object = {};
    var f:Function;
    with (bag) f = function ():String { return shadow; };
    var first:String = f();
    bag.shadow = "bag";
    return [first, f()];
}
attempt("later", function ():* { return laterName().join(" | "); });

// Nested with blocks: the inner object first.
function twoLevels():String {
    var f:Function;
    with ({a: "outer a", b: "outer b"}) with ({a: "inner a"}) f = function ():String { return a + ", " + b; };
    return f();
}
attempt("nested", twoLevels);

// A missing name is still an error, from inside the with block and from the function.
function missing():String {
    var f:Function;
    with ({}) f = function ():* { return notDefinedAnywhere; };
    return f();
}
attempt("missing", missing);
