package {
public class ClassRules {}
}

// Class rules: statics are not reached through a subclass or an instance, super from overrides and
// accessors, a constructor calling an override, default values of typed fields and locals, const
// writes, dynamic instances in for-in, the errors of sealed reads and writes, toString and valueOf.

class Base {
    public static var sCount:int = 5;
    public static const TAG:String = "base tag";
    public static function sMethod():String { return "base static"; }
    public var name:String = "base";
    protected var seen:String;
    public function Base() { seen = describe(); }
    public function describe():String { return "Base " + name; }
    public function get label():String { return "label:" + name; }
    public function set label(v:String):void { name = v; }
    public function get seenText():String { return seen; }
    public function greet(who:String = "you"):String { return "hi " + who; }
}

class Derived extends Base {
    public var extra:String = "extra";
    public var typedInt:int = 3;
    public function Derived() { super(); }
    override public function describe():String { return "Derived " + name + " " + extra + " " + typedInt; }
    override public function get label():String { return "D(" + super.label + ")"; }
    override public function set label(v:String):void { super.label = v.toUpperCase(); }
    override public function greet(who:String = "pal"):String { return super.greet(who) + "/" + super.greet(); }
    public function superName():String { return super.name + " " + super.describe(); }
    public static function viaStatic():String { return sMethod() + " " + sCount + " " + TAG; }
}

class Defaults {
    public var i:int;
    public var u:uint;
    public var n:Number;
    public var b:Boolean;
    public var s:String;
    public var o:Object;
    public var a:Array;
    public var any:*;
    public var d:Date;
    public var f:Function;
    public var c:Class;
    public var v:Vector.<int>;
    public function locals():Array {
        var i:int; var u:uint; var n:Number; var b:Boolean; var s:String; var o:Object; var any:*; var arr:Array;
        return [i, u, n, b, s, o, any, arr];
    }
}

class Consts {
    public const fixed:int = 10;
    public const later:String = "initial";
    public static const SLIST:Array = [1, 2];

}

dynamic class Open {
    public var declared:int = 1;
    public function Open() { this.zeta = 1; this.alpha = 2; this.mid = 3; }
}

class Sealed {
    public var x:int = 1;
    public function m():int { return 1; }
    public function get ro():int { return 2; }
    public function set wo(v:int):void {}
    public static var sv:int = 1;
}
class SealedChild extends Sealed {}

class Money {
    public var cents:int;
    public function Money(c:int) { cents = c; }
    public function toString():String { return "$" + (cents / 100); }
    public function valueOf():Object { return cents; }
}
class TextOnly {
    public function toString():String { return "text only"; }
}

function attempt(label:String, f:Function):void {
    try { trace(label, f()); } catch (e:Error) { trace(label, e.name, e.errorID, e.message); }
}

var d:Derived = new Derived();
trace(d.seenText);
trace(d.describe(), d.label, d.superName(), d.greet(), d.greet("bob"));
d.label = "renamed";
trace(d.name, d.label);
trace(Base.sCount, Derived.viaStatic());
var dcls:* = Derived;
attempt("static via subclass", function ():* { return dcls.sCount; });
attempt("static method via subclass", function ():* { return dcls.sMethod(); });
attempt("const via subclass", function ():* { return dcls.TAG; });
attempt("static via instance", function ():* { var o:* = d; return o.sCount; });
attempt("static via constructor", function ():* { var o:* = d; return o.constructor.sCount + " " + (o.constructor === Derived); });

var def:Defaults = new Defaults();
trace(def.i, def.u, def.n, def.b, def.s, def.o, def.a, def.any, def.d, def.f, def.c, def.v);
trace(def.locals().map(function (x:*, ...r):String { return String(x); }).join(" "));

var c:Consts = new Consts();
var cAny:* = c;
trace(c.fixed, c.later, Consts.SLIST);
Consts.SLIST.push(3);
trace(Consts.SLIST);
attempt("write const", function ():* { cAny.fixed = 5; return cAny.fixed; });
attempt("write static const", function ():* { var k:* = Consts; k.SLIST = []; return k.SLIST; });

var op:Open = new Open();
op.added = 4;
op["0"] = "zero";
op.beta = 5;
var keys:Array = [];
for (var k:String in op) keys.push(k + "=" + op[k]);
keys.sort();
trace(keys.join(","), op.propertyIsEnumerable("declared"), op.propertyIsEnumerable("added"));
op.setPropertyIsEnumerable("added", false);
keys = [];
for (var k2:String in op) keys.push(k2);
keys.sort();
trace(keys.join(","), op.hasOwnProperty("added"), op.hasOwnProperty("declared"));

var se:* = new Sealed();
var sc:* = new SealedChild();
attempt("read missing", function ():* { return se.missing; });
attempt("write missing", function ():* { se.missing = 1; return "wrote"; });
attempt("child read missing", function ():* { return sc.missing; });
attempt("child write missing", function ():* { sc.missing = 1; return "wrote"; });
attempt("write method", function ():* { se.m = null; return "wrote"; });
attempt("write getter only", function ():* { se.ro = 5; return "wrote"; });
attempt("read setter only", function ():* { return se.wo; });
attempt("call missing", function ():* { return se.missing(); });
attempt("call field", function ():* { return se.x(); });
attempt("static missing", function ():* { var k:* = Sealed; return k.nope; });
attempt("static write missing", function ():* { var k:* = Sealed; k.nope = 1; return "wrote"; });
attempt("null read", function ():* { var z:* = null; return z.x; });
attempt("undefined read", function ():* { var z:*; return z.x; });
attempt("null call", function ():* { var z:* = null; return z.f(); });
attempt("int read missing", function ():* { var z:* = 5; return z.nope; });
attempt("int write", function ():* { var z:* = 5; z.nope = 1; return "wrote"; });
attempt("string write", function ():* { var z:* = "s"; z.nope = 1; return "wrote"; });
attempt("string length write", function ():* { var z:* = "s"; z.length = 1; return "wrote"; });
attempt("call non function", function ():* { var z:* = {f: 1}; return z.f(); });
attempt("new non class", function ():* { var z:* = 5; return new z(); });
attempt("coerce", function ():* { var z:* = new TextOnly(); var s:Sealed = z; return s; });
attempt("as", function ():* { var z:* = new TextOnly(); return z as Sealed; });

var m:Money = new Money(250);
var m2:Money = new Money(100);
var mAny:* = m;
trace("cost " + m, m + 1, m > m2, m == 250, mAny == "250", String(m), [m, m2].join(), mAny * 2, "" + new TextOnly());
var texts:Array = [new TextOnly(), new TextOnly()];
trace(texts[0] < texts[1], texts[0] == texts[1], texts[0] + texts[1]);

// Static accessors, classes called as functions, prototype members of sealed classes, enumeration.
class Counted {
    private static var _count:int = 0;
    public static var log:Array = [];
    public static function get count():int { log.push("sget"); return _count; }
    public static function set count(v:int):void { log.push("sset " + v); _count = v; }
}
class GetBase {
    public function get both():String { return "base get"; }
    public function set both(v:String):void { trace("base set", v); }
}
class SetSub extends GetBase {
    override public function set both(v:String):void { trace("sub set", v); super.both = v + "!"; }
}
dynamic class OpenChild extends Sealed {}
function keysOf(o:*):String { var r:Array = []; for (var k:* in o) r.push(k + ":" + typeof k); return r.sort().join(","); }
function valuesOf(o:*):String { var r:Array = []; for each (var v:* in o) r.push(v); return r.sort().join(","); }
attempt("static compound", function ():* { Counted.count += 2; Counted.count++; return Counted.count + " " + Counted.log.join(","); });
attempt("split accessor", function ():* { var s:SetSub = new SetSub(); s.both = "v"; return s.both; });
attempt("class names", function ():* { return [String(Sealed), Object.prototype.toString.call(new Sealed()), String(Math), String(Sealed.prototype), "" + new Sealed(), typeof Sealed.prototype].join(" | "); });
var sealedClass:* = Sealed;
attempt("class as function", function ():* { var p:* = new Sealed(); return sealedClass(p) === p; });
attempt("class as function refused", function ():* { return sealedClass(5); });
attempt("class as function none", function ():* { return sealedClass(); });
attempt("class as function two", function ():* { return sealedClass(1, 2); });
attempt("missing argument", function ():* { var f:* = function (a:int):int { return a; }; return f(); });
attempt("getter called", function ():* { return se.x(); });
attempt("prototype read", function ():* { Sealed.prototype.extra = 5; var p:* = new Sealed(); return p.extra + " " + p.hasOwnProperty("extra") + " " + ("extra" in p); });
attempt("prototype write", function ():* { var p:* = new Sealed(); p.extra = 6; return p.extra; });
attempt("prototype method", function ():* { Sealed.prototype.hello = function ():* { return "hello " + this.x; }; var p:* = new Sealed(); return p.hello(); });
attempt("own properties", function ():* { var s:Sealed = new Sealed(); return [s.hasOwnProperty("x"), s.hasOwnProperty("ro"), s.hasOwnProperty("m"), s.propertyIsEnumerable("x"), Sealed.hasOwnProperty("sv"), Sealed.propertyIsEnumerable("sv"), s.hasOwnProperty("sv")].join(","); });
attempt("sealed keys", function ():* { return "[" + keysOf(new Sealed()) + "][" + keysOf(Sealed) + "]"; });
attempt("open child keys", function ():* { var d:OpenChild = new OpenChild(); d.z = 1; return keysOf(d) + " " + valuesOf(d); });
attempt("array keys", function ():* { var a:Array = [5, 6]; a.name = "n"; a[3] = 8; return keysOf(a) + " " + valuesOf(a); });
attempt("primitive keys", function ():* { return "[" + keysOf("abc") + "][" + valuesOf("abc") + "][" + keysOf(5) + "][" + keysOf(null) + "][" + keysOf(undefined) + "]"; });
attempt("object number keys", function ():* { var o:Object = {}; o[1] = "a"; o["1"] = "b"; o[1.5] = "c"; return keysOf(o) + " " + o[1] + " " + o["1.5"]; });
attempt("delete while enumerating", function ():* {
    var o:Object = {a: 1, b: 2, c: 3};
    var seen:Array = [];
    for (var k:String in o) { seen.push(k); delete o.a; delete o.b; delete o.c; }
    return seen.length;
});
