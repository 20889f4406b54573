package {
public class ClosureScopes {}
}
// What closures made in catch blocks, named function expressions, hoisted nested functions and
// methods' nested functions see: captured scopes, hoisted locals with their typed defaults,
// shared activations, and this.
class Counter {
    private var count:int = 0;
    public static var made:int = 0;
    public var label:String;
    public function Counter(label:String) { this.label = label; made++; }
    public function maker():Function {
        return function (step:int):String { count += step; return label + ":" + count + "/" + made + " " + (this is Counter); };
    }
    public function viaSelf():Function {
        var self:Counter = this;
        return function ():String { return self.label + " " + (this === self); };
    }
    public static function staticMaker():Function {
        return function ():int { return made * 10; };
    }
}
function attempt(label:String, f:Function):void {
    try {
        trace(label, f());
    } catch (e:Error) {
        trace(label, e.name, e.errorID);
    }
}
function fromCatch():Array {
    var out:Array = [];
    var hits:int = 0;
    for (var i:int = 0; i < 3; i++) {
        try {
            throw new Error("m" + i);
        } catch (e:Error) {
            out.push(function ():String { hits++; return e.message + "#" + hits; });
        }
    }
    return out;
}
function hoisted():String {
    var before:String = inner(2);
    function inner(n:int):String { return "inner" + n * factor; }
    var factor:int = 10;
    return before + " " + inner(3);
}
function typedHoist():String {
    var seen:Array = [String(i), String(n), String(b), String(s), String(o), String(u), String(a)];
    var i:int = 5; var n:Number = 1.5; var b:Boolean = true; var s:String = "s"; var o:Object = {}; var u:* = 1; var a:Array = [];
    return seen.join(",");
}
var shadow:String = "outer";
function shadowed():String {
    var first:* = shadow;
    var shadow:String = "inner";
    return first + " " + shadow;
}
function finallyValue():String {
    var x:int = 1;
    var read:Function = function ():int { return x; };
    var inner:Function = function ():int {
        try {
            return x;
        } finally {
            x = 99;
        }
        return -1;
    };
    var got:int = inner();
    return got + " " + read();
}
function twoClosures():String {
    var v:int = 0;
    var add:Function = function (n:int):void { v += n; };
    var get:Function = function ():int { return v; };
    add(3); add(4);
    return String(get());
}
function perCall(n:int):Function {
    var local:int = n;
    return function ():int { return local++; };
}
function ownArguments(a:*, b:*):String {
    var inner:Function = function (x:*):int { return arguments.length + x; };
    return a + b + " " + inner(10, 2, 3);
}
attempt("catch", function ():* { var fs:Array = fromCatch(); return fs[0]() + " " + fs[1]() + " " + fs[2]() + " " + fs[0](); });
attempt("named", function ():* { var f:Function = function fact(n:int):Number { return n <= 1 ? 1 : n * fact(n - 1); }; return f(6); });
attempt("named outside", function ():* { var f:Function = function twice(n:int):int { return n * 2; }; return f(4) + " " + f.length; });
attempt("hoisted", hoisted);
attempt("typed hoist", typedHoist);
attempt("shadowed", shadowed);
attempt("finally", finallyValue);
attempt("two closures", twoClosures);
attempt("per call", function ():* { var a:Function = perCall(5); var b:Function = perCall(50); return [a(), a(), b(), a(), b()].join(","); });
attempt("own arguments", function ():* { return ownArguments(1, 2); });
var counter:Counter = new Counter("c");
var other:Counter = new Counter("o");
var bumped:Function = counter.maker();
attempt("method nested", function ():* { return bumped(2) + " | " + bumped.call(other, 3) + " | " + bumped.apply(null, [1]); });
attempt("self", function ():* { var f:Function = counter.viaSelf(); return f() + " | " + f.call(counter); });
attempt("static nested", function ():* { return Counter.staticMaker()(); });
attempt("loop capture", function ():* {
    var fs:Array = [];
    for each (var word:String in ["a", "b", "c"]) fs.push(function ():String { return word; });
    return fs[0]() + fs[1]() + fs[2]();
});
attempt("bound in loop", function ():* {
    var fs:Array = [];
    for each (var word:String in ["a", "b", "c"]) fs.push((function (w:String):Function { return function ():String { return w; }; })(word));
    return fs[0]() + fs[1]() + fs[2]();
});
attempt("nested three", function ():* {
    var a:int = 1;
    return (function ():Function {
        var b:int = 10;
        return function ():int { var c:int = 100; a++; b++; return a + b + c; };
    })()() + " " + a;
});
attempt("thrown through forEach", function ():* {
    try {
        var list:Array = [1, 2, 3];
        list.forEach(function (x:*, i:int, all:Array):void { if (x == 2) throw new RangeError("at " + i); });
    } catch (e:RangeError) {
        return e.message;
    }
    return "none";
});
attempt("closure this global", function ():* { var f:Function = function ():* { return this; }; var g:* = f(); return (g === f.call(null)) + " " + (g is Counter); });
