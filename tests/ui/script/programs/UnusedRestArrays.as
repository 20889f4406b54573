// mxmlc-flags: -optimize=false
package {
public class UnusedRestArrays {}
}

// Functions that declare a rest array and never read it, as an unoptimised build writes them.
function first(x:*, ...rest):* { return x; }
function second(x:*, y:* = 4, ...rest):* { return x + y; }
function counted(...rest):int { return rest.length; }
function nothing(...rest):String { return "none"; }
class Holder {
    public var tag:String = "held";
    public function method(x:*, ...rest):String { return tag + x; }
    public static function make(...rest):Holder { return new Holder(); }
}
trace(first(1), first(1, 2, 3));
trace(second(1), second(1, 2, 3, 4));
trace(counted(), counted(1, 2));
trace(nothing(), nothing(1));
trace(new Holder().method(5, 6), Holder.make(1).tag);
trace([1, 2, 3].map(function (x:*, ...rest):* { return x * 2; }));
var seen:Array = [];
var numbers:Array = [1, 2, 3];
numbers.forEach(function (x:*, ...rest):void { seen.push(x); });
numbers.forEach(function (x:*, ...rest):void { seen.push(this.tag); }, {tag: "t"});
trace(seen);
