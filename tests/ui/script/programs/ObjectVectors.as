package {
public class ObjectVectors {}
}

import flash.utils.getQualifiedClassName;

class Point3 {
    public var x:int;
    public function Point3(x:int) { this.x = x; }
    public function toString():String { return "P" + x; }
}

function attempt(label:String, f:Function):void {
    try {
        trace(label, f());
    } catch (e:Error) {
        trace(label, e.name, e.errorID);
    }
}

// Literals of any element type: the class applied at run time holds the elements.
var flags:Vector.<Boolean> = new <Boolean>[true, false, 1];
trace(flags, flags.length, flags[2] === true);
var things:Vector.<Object> = new <Object>[1, "two", null];
trace(things, things.length);
var points:Vector.<Point3> = new <Point3>[new Point3(1), new Point3(2)];
trace(points, points[1].x);
var nested:Vector.<Vector.<int>> = new <Vector.<int>>[new <int>[1, 2], new <int>[3]];
trace(nested, nested[1][0]);
// A variable of Vector.<*> holds Vector.<Object>, the class that type stands for.
function anyVectors():String {
    var anything:Vector.<*> = new <*>[1, "a"];
    var deep:Vector.<Vector.<*>> = new <Vector.<*>>[anything];
    return anything + " " + deep[0][1] + " " + deep.length;
}
trace(anyVectors());

// Element writes: at the length, past it, and of the wrong type.
flags[3] = true;
trace(flags);
attempt("past the end", function ():* { flags[9] = true; return flags.length; });
attempt("wrong type", function ():* { points[2] = "p"; return points.length; });
attempt("named write", function ():* { var v:* = points; v.extra = 1; return v.extra; });

// One class per element class, whichever way it is reached.
var made:Class = Vector.<Point3>;
var anyVector:Class = Vector.<*>;
var any:* = new made(2);
trace(any is Vector.<Point3>, any.length, any[0], made === Vector.<Point3>, anyVector === Vector.<Object>);
any[0] = new Point3(7);
trace(any[0].x, any.fixed);
trace(getQualifiedClassName(flags), getQualifiedClassName(Vector.<Object>), getQualifiedClassName(new Vector.<Array>()));
trace(getQualifiedClassName(Vector.<int>), getQualifiedClassName(new Vector.<String>()));
