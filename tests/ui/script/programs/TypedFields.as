// mxmlc-flags: -strict=false
package {
public class TypedFields {}
}

// A field typed with a class, an interface, Function or a Vector type holds only values of that
// type (or null): any other object written to it, however the write is reached, raises TypeError
// 1034 and leaves the field as it was.

interface IShape {
    function area():Number;
}
class Shape implements IShape {
    public function area():Number { return 1; }
    public function toString():String { return "shape"; }
}
class Square extends Shape {
    override public function toString():String { return "square"; }
}
class Stranger {
    public function toString():String { return "stranger"; }
}

class Holder {
    public var shape:Shape;
    public var anyShape:IShape;
    public var action:Function;
    public var numbers:Vector.<int>;
    public static var shared:Shape;
    public function Holder(initial:* = null) { if (initial != null) shape = initial; }
    public function keep(value:*):void { shape = value; }
    public function keepThrough(value:*):void { this.anyShape = value; }
}

// A field of its own class's type, written again and again through a typed receiver.
class Link {
    public var next:Link;
}

var lastGlobal:Shape;

function attempt(label:String, write:Function, read:Function):void {
    try {
        write();
        trace(label, "stored", read());
    } catch (e:Error) {
        trace(label, e.name, e.errorID, "kept", read());
    }
}

var holder:Holder = new Holder();
var open:* = holder;
var stranger:* = new Stranger();
var square:* = new Square();
var shapeField:Function = function ():* { return holder.shape; };

attempt("subclass", function ():void { open.shape = square; }, shapeField);
attempt("other class", function ():void { open.shape = stranger; }, shapeField);
attempt("plain object", function ():void { open["shape"] = {}; }, shapeField);
attempt("array", function ():void { holder.shape = [square]; }, shapeField);
attempt("in a method", function ():void { holder.keep(stranger); }, shapeField);
var made:Holder;
attempt("in the constructor", function ():void { made = new Holder(stranger); },
        function ():* { return made ? made.shape : "nothing made"; });
attempt("null", function ():void { open.shape = null; }, shapeField);
attempt("undefined", function ():void { open.shape = square; open.shape = undefined; }, shapeField);
attempt("interface, implementer", function ():void { holder.keepThrough(square); },
        function ():* { return holder.anyShape; });
attempt("interface, other", function ():void { holder.keepThrough(stranger); },
        function ():* { return holder.anyShape; });
attempt("function, closure", function ():void { open.action = function ():int { return 5; }; },
        function ():* { return holder.action(); });
attempt("function, method", function ():void { open.action = square.area; },
        function ():* { return holder.action(); });
attempt("function, object", function ():void { open.action = stranger; },
        function ():* { return holder.action(); });
attempt("vector, own type", function ():void { open.numbers = new <int>[1, 2]; },
        function ():* { return holder.numbers; });
attempt("vector, other type", function ():void { open.numbers = new <Number>[1.5]; },
        function ():* { return holder.numbers; });
attempt("vector, array", function ():void { open.numbers = [3]; },
        function ():* { return holder.numbers; });
var holderClass:* = Holder;
attempt("static", function ():void { holderClass.shared = square; holderClass.shared = stranger; },
        function ():* { return Holder.shared; });
attempt("script variable", function ():void { lastGlobal = square; lastGlobal = stranger; },
        function ():* { return lastGlobal; });

function chain(target:Link, values:Array):String {
    var seen:Array = [];
    for (var i:int = 0; i < values.length; i++) {
        try {
            target.next = values[i];
            seen.push(target.next == values[i]);
        } catch (e:Error) {
            seen.push(e.errorID);
        }
    }
    return seen.join(" ");
}
var links:Array = [];
for (var k:int = 0; k < 20; k++) links.push(k % 5 == 4 ? new Stranger() : new Link());
trace("own type", chain(new Link(), links));
