package {
public class ClosureThis {}
}

// Closures and this: method closures keep their instance and compare equal, nested functions see the
// global object, functions stored on plain objects take the object they are called on, loop variables
// are shared by the whole function, with-scopes stay in closures, arguments is not aliased.

class Counter {
    public var name:String;
    private var n:int = 0;
    public function Counter(name:String) { this.name = name; }
    public function bump():String { n++; return name + n; }
    public function inner():String {
        var f:Function = function ():* { return this; };
        var g:Function = function ():* { return name; };
        var self:* = f();
        return (self === this) + " " + (self is Counter) + " " + g();
    }
    public function maker():Function { return function ():String { return bump(); }; }
    public static function who():String { return "static who"; }
}

var a:Counter = new Counter("a");
var b:Counter = new Counter("b");
var m1:Function = a.bump;
var m2:Function = a.bump;
var m3:Function = b.bump;
trace(m1(), m2(), m1(), m3(), m1 == m2, m1 === m2, m1 == m3);
var holder:Object = {f: m1};
trace(holder.f(), m1.call(b), m1.apply(null, []), a.inner());
var mk:Function = a.maker();
trace(mk(), mk.call(b), Counter.who(), (Counter.who)());

var dyn:Object = {tag: "dyn"};
dyn.read = function ():* { return this.tag; };
dyn.getOuter = function ():* { return function ():* { return this; }; };
var inner:Function = dyn.getOuter();
trace(dyn.read(), dyn["read"](), (dyn.read)(), inner() === dyn, typeof inner());
var loose:Function = dyn.read;
var other:Object = {tag: "other", read: loose};
trace(loose.call(other), other.read(), loose.call({tag: "callee"}));

var fact:Function = function (n:int):Number { return n <= 1 ? 1 : n * arguments.callee(n - 1); };
trace(fact(10), fact.length);
var named:Function = function self(n:int):int { return n <= 0 ? 0 : n + self(n - 1); };
trace(named(100));

function makeAdders():Array {
    var out:Array = [];
    for (var i:int = 0; i < 3; i++) {
        out.push(function ():int { return i; });
    }
    return out;
}
var adders:Array = makeAdders();
trace(adders[0](), adders[1](), adders[2]());

function makeAddersBound():Array {
    var out:Array = [];
    for (var i:int = 0; i < 3; i++) {
        out.push(function (k:int):Function { return function ():int { return k; }; }(i));
    }
    return out;
}
var bound:Array = makeAddersBound();
trace(bound[0](), bound[1](), bound[2]());

function counterPair():Array {
    var c:int = 0;
    return [function ():int { return ++c; }, function ():int { return c; }];
}
var pair:Array = counterPair();
var pair2:Array = counterPair();
pair[0](); pair[0](); pair2[0]();
trace(pair[1](), pair2[1]());

function hoisted():String {
    var r:String = typeof later + " " + later();
    function later():String { return "later"; }
    return r;
}
trace(hoisted());

function shadow():String {
    var x:String = "outer";
    var f:Function = function ():String { var x:String = "inner"; return x; };
    return f() + " " + x;
}
trace(shadow());

function blockScope():String {
    var out:Array = [];
    for (var i:int = 0; i < 2; i++) {
        var v:int = i * 10;
    }
    out.push(i, v);
    if (false) { var never:String = "x"; }
    out.push(never);
    return out.join(",");
}
trace(blockScope());

function withScope():String {
    var o:Object = {p: 1, q: 2};
    var p:int = 100;
    var out:Array = [];
    with (o) {
        out.push(p, q);
        p = 5;
        var f:Function = function ():int { return p + q; };
    }
    out.push(o.p, p, f());
    o.p = 7;
    out.push(f());
    return out.join(",");
}
trace(withScope());

function argumentsAlias(a:*, b:* = "dflt"):String {
    arguments[0] = "changed";
    b = "b2";
    return a + " " + arguments[1] + " " + arguments.length;
}
trace(argumentsAlias("x", "y"), argumentsAlias("only"));

function recurse(n:int):Function {
    var step:Function;
    step = function (k:int):int { return k == 0 ? 0 : 1 + step(k - 1); };
    return function ():int { return step(n); };
}
trace(recurse(50)());

var topThis:* = this;
function topLevel():* { return this; }
trace(topLevel() === topThis, (function ():* { return this; })() === topThis);
var method:Function = a.inner;
trace(method());
trace(typeof Counter.prototype.bump, a.hasOwnProperty("bump"), "bump" in a);

// Functions reached through fields, getters and super, and the this of call and apply.
class Host {
    public var fnSlot:Function = function ():* { return this; };
    public function get fnGetter():Function { return function ():* { return this; }; }
    public function method(a:int, b:int = 2, ...rest):String { return "m " + rest.length; }
    public function margs(a:int, b:int = 2):String { return "m " + arguments.length + " " + (arguments.callee == margs) + " " + b; }
}
class Kid extends Host {
    override public function method(a:int, b:int = 2, ...rest):String { return "kid"; }
    public function superValue():Function { return super.method; }
}
class Pt {
    public var x:int = 1;
    public var y:int = 2;
    public function Pt(x:int = 1) { this.x = x; }
    public function sum():int { return x + y; }
    public function self():* { return this; }
    public function m():int { return x; }
}
dynamic class DPt { public var x:int = 10; }

function attempt(label:String, f:Function):void {
    try { trace(label, f()); } catch (e:Error) { trace(label, e.name, e.errorID); }
}
var host:Host = new Host();
var hostAny:* = host;
attempt("field call this", function ():* { return [host.fnSlot() === host, host.fnGetter() === host, hostAny.fnSlot() === host, hostAny.fnGetter() === host, hostAny["fnSlot"]() === host].join(" "); });
attempt("method arguments", function ():* { return host.method(1) + " / " + host.method(1, 2, 3, 4) + " / " + host.margs(1) + " / " + host.margs(1, 5); });
attempt("length", function ():* { return host.method.length + " " + (function (a:*, b:* = 1, ...r):void {}).length; });
var kid:Kid = new Kid();
attempt("super value", function ():* { var f:Function = kid.superValue(); return f(1) + " " + (f == kid.superValue()) + " " + (f == kid.method); });
attempt("catch closure", function ():* {
    var fs:Array = [];
    for (var i:int = 0; i < 3; i++) {
        try { throw "e" + i; } catch (e:*) { fs.push(function ():* { return e; }); }
    }
    return fs.map(function (f:Function, ...r):* { return f(); }).join(",");
});
attempt("call this", function ():* {
    var f:Function = function ():* { return this; };
    var g:Function = function ():* { return typeof this; };
    return [f.call(null) === topThis, f.call(undefined) === topThis, g.call(5), g.call("s"), g.call(true), f.call(5) === 5, f.apply(null) === topThis].join(",");
});
attempt("call keeps bound", function ():* { var p:Pt = new Pt(7); var f:Function = p.m; return f.call(null) + " " + f.call(new Pt(9)) + " " + f.apply({x: 3}); });
attempt("closure in array", function ():* { var p:Pt = new Pt(); var a:Array = [p.m]; return (a[0] == p.m) + " " + a.indexOf(p.m) + " " + (a[0] === p.m); });
attempt("new method", function ():* { var p:* = new Pt(); return new p["m"](); });
attempt("new closure var", function ():* { var p:* = new Pt(); var f:* = p.m; return new f(); });
attempt("with sealed", function ():* {
    var p:Pt = new Pt();
    var out:Array = [];
    var z:int = 100;
    with (p) { out.push(x, y, sum(), self() === p); x = 5; z = 7; }
    return out.join(",") + " " + p.x + " " + z;
});
attempt("with dynamic", function ():* {
    var d:DPt = new DPt();
    var w:* = "local";
    with (d) { x = 11; w = "assigned"; }
    return d.x + " " + w + " " + d.hasOwnProperty("w");
});
attempt("nested with", function ():* {
    var a:Object = {v: "a", onlyA: 1};
    var b:Object = {v: "b"};
    var out:Array = [];
    with (a) { with (b) { out.push(v, onlyA); v = "b2"; onlyA = 2; } }
    return out.join(",") + " " + a.v + " " + b.v + " " + a.onlyA + " " + ("onlyA" in b);
});
attempt("with array", function ():* {
    var arr:Array = [1, 2, 3];
    var r:*;
    with (arr) { r = length + " " + join("-"); push(4); }
    return r + " " + arr.length;
});
attempt("with string", function ():* { var r:*; with ("hello") { r = length + " " + charAt(1) + " " + toUpperCase(); } return r; });
attempt("with null", function ():* { var n:* = null; with (n) { return 1; } });
