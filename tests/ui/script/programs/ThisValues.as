package {
public class ThisValues {}
}
import flash.utils.getQualifiedClassName;

class Holder {
    public var name:String;
    function Holder(name:String) { this.name = name; }
    public function who():String { return name; }
    public function inner():Array {
        var self:Holder = this;
        function nested():* { return this; }
        var closure:Function = function ():* { return this; };
        var captured:Function = function ():String { return self.name; };
        return [describe(nested()), describe(closure()), captured(), nested() === closure()];
    }
    public static function make():String { return "static"; }
}

var global:Object = this;
var shown:int = 5;

function describe(value:*):String {
    if (value === global) return "global";
    if (value === null) return "null";
    if (value === undefined) return "undefined";
    return getQualifiedClassName(value) + " " + value;
}

function plain():* { return this; }
function readShown():* { return this.shown; }
var expression:Function = function ():* { return this; };

// A function called without an object, or through call or apply with null or undefined, runs
// with the global object of the script, whose variables it reads through this.
trace(describe(plain()), describe(plain.call()), describe(plain.call(null)), describe(plain.call(undefined)),
      describe(plain.apply()), describe(plain.apply(null)), describe(plain.apply(undefined, [1])));
trace(describe(expression()), describe(expression.call(null)), describe(expression.apply(null, [])));
trace(readShown(), readShown.call(null), readShown.call(), readShown.call(undefined, 1), readShown.apply(null));

// Other values pass as they are, primitives included.
var other:Object = {tag: "other", shown: "theirs"};
trace(describe(plain.call(5)), describe(plain.call("text")), describe(plain.call(false)), plain.call(other).tag,
      plain.apply(other, [1, 2]).tag, readShown.call(other));

// A function stored on an object runs with that object; a method keeps its own object however
// it is called.
other.method = expression;
trace(other.method() === other, other["method"]() === other, describe(expression()));
var holder:Holder = new Holder("held");
var extracted:Function = holder.who;
trace(extracted(), extracted.call(other), extracted.apply(null), holder.who == holder.who, holder.who === holder.who,
      holder.who == new Holder("held").who, Holder.make.call(other));
trace(holder.inner());

// Array callbacks: the thisObject when given, else the callback itself; a method keeps its object.
var numbers:Array = [1, 5, 3];
var seen:Array = [];
numbers.forEach(function (x:*, ...rest):void { seen.push(this.tag); }, other);
numbers.forEach(function (x:*, ...rest):void { seen.push(describe(this)); }, null);
trace(seen.join(" "));
trace(numbers.map(function (x:*, ...rest):* { return this.base + x; }, {base: 10}),
      numbers.filter(function (x:*, ...rest):Boolean { return x > this.limit; }, {limit: 2}),
      numbers.map(holder.who));
