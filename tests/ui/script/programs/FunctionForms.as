// mxmlc-flags: -strict=false
package {
public class FunctionForms {}
}

function attempt(label:String, f:Function):void {
    try {
        trace(label, f());
    } catch (e:Error) {
        trace(label, e.name, e.errorID);
    }
}

// Nested function declarations and var are hoisted to the top of their function: a var read
// before its declaration is undefined (or its type's default), a nested function callable.
function hoisting():String {
    var early:* = later;
    var earlyInt:int = counted;
    var result:String = helper() + " " + early + " " + earlyInt + " " + typeof early;
    var later:String = "set";
    var counted:int = 5;
    function helper():String { return "helper sees " + later; }
    return result + " " + helper();
}
trace(hoisting());

// A var declared inside a block belongs to the whole function.
function blockVar(flag:Boolean):String {
    if (flag) {
        var inside:String = "inside";
    }
    for (var i:int = 0; i < 2; i++) {
        var perLoop:int = i * 10;
    }
    return inside + " " + i + " " + perLoop;
}
trace(blockVar(true));

// A named function expression sees its own name; the name does not leak outside.
var fact:Function = function self(n:int):int { return n <= 1 ? 1 : n * self(n - 1); };
trace(fact(6), typeof self);
var selfRef:Function = function me():Function { return me; };
trace(selfRef() === selfRef);

// Closures made in a loop share the one variable of the function; each call of a maker gives a
// fresh one; a closure outlives the call that made it and keeps what it saw changing.
function loopClosures():Array {
    var made:Array = [];
    for (var i:int = 0; i < 3; i++) {
        var copy:int = i;
        made.push(function ():String { return i + ":" + copy; });
    }
    i = 100;
    return made;
}
var lc:Array = loopClosures();
trace(lc[0](), lc[1](), lc[2]());
var inForEach:Array = [];
for each (var item:String in ["a", "b"]) inForEach.push(function ():String { return item; });
trace(inForEach[0](), inForEach[1]());
function pair():Array {
    var value:int = 0;
    return [function ():int { return ++value; }, function ():int { return value; }];
}
var p1:Array = pair();
var p2:Array = pair();
p1[0]();
p1[0]();
p2[0]();
trace(p1[1](), p2[1]());

// Recursion through a closure stored in a variable of the outer function.
function fibMaker():Function {
    var fib:Function = function (n:int):Number { return n < 2 ? n : fib(n - 1) + fib(n - 2); };
    return fib;
}
trace(fibMaker()(20));
function evenOdd(n:int):String {
    function isEven(k:int):Boolean { return k == 0 ? true : isOdd(k - 1); }
    function isOdd(k:int):Boolean { return k == 0 ? false : isEven(k - 1); }
    return isEven(n) + " " + isOdd(n);
}
trace(evenOdd(7), evenOdd(10));

// this in a nested function called plainly is the global object, not the caller's this.
var globalObject:Object = this;
class Host {
    public function run():Array {
        function nested():* { return this; }
        var expression:Function = function ():* { return this; };
        return [nested() === globalObject, expression() === globalObject, nested() === this];
    }
}
trace(new Host().run());

// Defaults fill missing arguments; arguments.length counts only what was passed.
function defaults(a:int, b:String = "bee", c:Number = 1.5, d:* = undefined, e:Object = null):String {
    return arguments.length + " " + a + " " + b + " " + c + " " + d + " " + e;
}
trace(defaults(1));
trace(defaults(1, "x"));
trace(defaults(1, "x", 2, "d", "e"));
trace(defaults(1, undefined, undefined));
trace(defaults(1, null, NaN));
var defaultsRef:Function = defaults;
trace(defaultsRef(1, "x", 3, 4, 5, 6, 7));
function defaultConsts(a:uint = 4294967295, b:int = -2147483648, c:Boolean = true, d:String = "", f:Number = NaN):String {
    return [a, b, c, "[" + d + "]", f].join(" ");
}
trace(defaultConsts(), defaultConsts(1, 2, false, "s", 0));

// Rest parameters with apply and call, and arguments passed on.
function gather(first:*, ...rest):String { return first + " [" + rest.join(",") + "] " + rest.length + " " + (rest is Array); }
trace(gather.apply(null, [1, 2, 3]), gather.apply(null, [1]), gather.call(null, "c", "d"), gather.apply(null, []));
function forward(...all):String { return gather.apply(null, all); }
trace(forward("x", "y", "z"));

// Functions are objects: they carry properties, a length and a fixed text.
function tagged(a:*, b:*):void {}
tagged.note = "noted";
tagged["count"] = 2;
trace(tagged.note, tagged.count, tagged.length, tagged.hasOwnProperty("note"), typeof tagged, tagged is Function,
      tagged is Object);
delete tagged.note;
trace(tagged.note, tagged.hasOwnProperty("note"));
var anon:Function = function (x:int, y:int = 2, ...z):int { return x; };
class WithMethod {
    public function method(a:int, b:int):int { return a + b; }
    public static function stat():void {}
}
var wm:WithMethod = new WithMethod();
trace(String(tagged), String(anon), "" + wm.method, wm.method.length, WithMethod.stat.length, String(Math.max),
      anon.length);
trace(tagged, anon, wm.method);
var names:Array = [];
for (var key:String in tagged) names.push(key);
trace(names);

// arguments.callee in recursion of an anonymous function.
trace((function (n:int):int { return n <= 0 ? 0 : n + arguments.callee(n - 1); })(10));

// Calling what is not a function.
var notFunction:* = 5;
var nothing:* = undefined;
var nullValue:* = null;
var holder:Object = {num: 3, str: "s"};
attempt("call number", function ():* { return notFunction(); });
attempt("call undefined", function ():* { return nothing(); });
attempt("call null", function ():* { return nullValue(); });
attempt("call number property", function ():* { return holder.num(); });
attempt("call missing property", function ():* { return holder.missing(); });
attempt("call string property", function ():* { return holder.str(); });
attempt("call a class", function ():* { return String(WithMethod(wm)) == String(wm); });

// Argument counts of typed methods: too few raises 1063; extra ones are dropped.
var m:Function = wm.method;
attempt("method too few", function ():* { return m(1); });
attempt("method none", function ():* { return m(); });
attempt("method too many", function ():* { return m(1, 2, 3); });
attempt("method exact", function ():* { return m(1, 2); });
attempt("untyped missing", function ():* { return (function (a:*, b:*):String { return a + " " + b; })(1); });
attempt("native too few", function ():* { var f:Function = Math.pow; return f(2); });
attempt("native too many", function ():* { var f:Function = Math.abs; return f(-2, 3); });
