package {
public class ArgumentsApply {}
}

function attempt(label:String, f:Function):void {
    try {
        trace(label, f());
    } catch (e:Error) {
        trace(label, e.name, e.errorID);
    }
}

// The arguments object is an Array of what was passed; it is not tied to the parameters.
function counted(a:*, b:*):String {
    var before:* = arguments[0];
    a = "changed";
    arguments[1] = "written";
    return [arguments.length, before, arguments[0], a, b, arguments[2], arguments instanceof Array, typeof arguments].join(" ");
}
// Called through untyped references: the compiler checks counts of direct calls.
var countedRef:Function = counted;
trace(countedRef(1), countedRef(1, 2, 3), countedRef());

function typed(n:int, s:String):String {
    return arguments.join("|") + " " + (arguments[0] is int) + " " + (arguments[1] === s);
}
trace(typed(2.7, "t"), typed(-1.5, null));

// callee is the function itself, also from a recursive anonymous function.
var factorial:Function = function (n:int):int {
    return n <= 1 ? 1 : n * arguments.callee(n - 1);
};
trace(factorial(5), (function ():* { return arguments.callee; })() is Function);
function selfCheck():Boolean { return arguments.callee == selfCheck; }
trace(selfCheck());

// A nested function sees its own arguments, not those of the function around it.
function outer(x:*, y:*):String {
    var inner:Function = function (z:*):String { return arguments.length + ":" + arguments[0] + ":" + x; };
    return inner("i") + " " + inner() + " " + y;
}
var outerRef:Function = outer;
trace(outerRef("o1", "o2"), outerRef());

// arguments can be grown, shortened and passed on.
function edited():String {
    arguments.push("pushed");
    arguments.length = arguments.length + 1;
    var passed:String = counted.apply(null, arguments);
    arguments.length = 1;
    return arguments.length + " " + passed;
}
var editedRef:Function = edited;
trace(editedRef("e1", "e2"));

// Rest parameters hold only the extra arguments.
function rest(first:*, ...others):String { return first + " " + others.length + " " + others.join(","); }
var restRef:Function = rest;
trace(restRef(), restRef(1), restRef(1, 2, 3), restRef.apply(null, [4, 5]));

// length counts the declared parameters, optional ones included, rest not.
function none():void {}
function two(a:*, b:*):void {}
function optional(a:int, b:int = 2, c:String = null):void {}
function restOnly(...r):void {}
function restAfter(a:*, b:*, ...r):void {}
var anonymous:Function = function (p:*, q:*, r:*):void {};
trace(none.length, two.length, optional.length, restOnly.length, restAfter.length, anonymous.length);

// this for call and apply: null and undefined mean the global object.
function who():String {
    return this == null ? "none" : String(this);
}
var thing:Object = {toString: function ():String { return "thing"; }};
var globalText:String = who.call(null);
trace(who.call(thing), who.apply(thing), who.call(undefined) == globalText, who.apply(null) == globalText, who() == globalText, who.call() == globalText);
trace(who.call(5), who.call("s"), who.call(true), typeof who.call(5));

// apply takes an Array or nothing; anything else is refused.
function all():String { return arguments.length + "[" + arguments.join(",") + "]"; }
var holes:Array = [1];
holes[3] = 4;
trace(all.apply(null, null), all.apply(null, undefined), all.apply(thing, []), all.apply(null, holes), all.apply(null, [[1, 2]]), all.call(null, [1, 2], 3));
attempt("apply number", function ():* { return all.apply(null, 5); });
attempt("apply text", function ():* { return all.apply(null, "ab"); });
attempt("apply array-like", function ():* { return all.apply(null, {length: 2, 0: "x"}); });
attempt("apply arguments", function ():* { return (function ():String { return all.apply(null, arguments); })(7, 8); });

// A method keeps its object whatever this call and apply give.
class Holder {
    public var name:String = "holder";
    public function own():String { return this.name; }
}
var holder:Holder = new Holder();
var method:Function = holder.own;
trace(method.call(thing), method.apply(null), method());

// Native functions through call and apply.
trace(Math.max.apply(null, [3, 9, 4]), String.prototype.toUpperCase.call("abc"), Array.prototype.slice.call([1, 2, 3], 1), Math.min.call(null, 2, 1), String.fromCharCode.apply(null, [72, 105]));
