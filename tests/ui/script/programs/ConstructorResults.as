// mxmlc-flags: -strict=false
package {
public class ConstructorResults {}
}

// A function run by new answers with what it returns when that is an object (an array, a
// function, a class and a method closure are objects); any other result, null included, leaves
// the object new made. A class's constructor always answers with its new instance.

class Made {
    public var mark:String = "made";
    public function tag():String { return "tag of " + mark; }
}

var other:Object = {mark: "other"};
var madeThing:Made = new Made();

function Of(result:*):Function {
    return function ():* {
        this.mark = "new";
        return result;
    };
}

function describe(value:*):String {
    if (value === other) return "the returned object";
    if (value === Made) return "the class";
    if (value is Function) return "a function";
    if (value is Array) return "an array " + value.join(",");
    return typeof value + " " + value.mark;
}

var cases:Array = [
    ["object", other],
    ["array", [7, 8]],
    ["function", function ():void {}],
    ["class", Made],
    ["method closure", madeThing.tag],
    ["instance", madeThing],
    ["null", null],
    ["undefined", undefined],
    ["number", 5],
    ["string", "s"],
    ["boolean", true],
];
for each (var row:Array in cases) {
    var F:Function = Of(row[1]);
    var made:* = new F();
    trace(row[0], "->", describe(made));
}

// Without a return statement, and from a declared function.
function Plain():void { this.mark = "plain"; }
trace("no return ->", describe(new Plain()));
function Declared():Object { this.mark = "declared"; return other; }
trace("declared ->", describe(new Declared()));

// The object new made is still the one this names in the function, and its prototype is the
// function's, even when another object is the answer.
var seenThis:* = null;
function Swap():* { seenThis = this; return other; }
Swap.prototype.fromProto = "proto";
var swapped:* = new Swap();
trace("answer", describe(swapped), "this had the prototype", seenThis.fromProto);
