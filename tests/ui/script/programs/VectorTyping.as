package {
public class VectorTyping {}
}

import flash.geom.Point;
import flash.utils.getQualifiedClassName;

// Vector literals of every element type, the constructor, the conversion Vector.<T>(value), element
// coercion on write, reads and writes around the length, the length setter, enumeration, `in`,
// delete, is/as between vector types and the names of vector classes.

interface IShape { function area():Number; }
class Sq implements IShape {
    public var s:Number;
    public function Sq(s:Number) { this.s = s; }
    public function area():Number { return s * s; }
    public function toString():String { return "Sq" + s; }
}
class Val {
    public function valueOf():Number { return 7.5; }
    public function toString():String { return "V"; }
}

function attempt(label:String, f:Function):void {
    try { trace(label, f()); } catch (e:Error) { trace(label, e); }
}

// Literals (values the compiler would refuse in a literal are kept in variables).
var f27:* = 2.7, zero:* = 0, xs:* = "x", big:* = 4294967295;
trace("L1", new <int>[1, f27, -3], new <uint>[1, big], new <Number>[1.5, NaN, -0], new <String>["a", null, "c"]);
trace("L2", new <Boolean>[true, false, zero, xs], new <Object>[1, "s", null, undefined], new <*>[null, undefined, 2]);
var shapes:Vector.<IShape> = new <IShape>[new Sq(2), null];
trace("L3", shapes, shapes[0].area(), new <Sq>[new Sq(1)], shapes.length);
var nest:Vector.<Vector.<int>> = new <Vector.<int>>[new <int>[1, 2], null, new <int>[]];
trace("L4", nest, nest.length, nest[0].length);
trace("L5", new <int>[].length, new <String>[], "[" + new <Object>[] + "]", new <Class>[Sq, String], new <Array>[[1, 2], []]);

// The constructor: length by ToUInt32, fixed by ToBoolean.
attempt("C1", function ():* { return new Vector.<int>(2.5).length + " " + new Vector.<int>("3").length; });
attempt("C2", function ():* { var v:Vector.<String> = new Vector.<String>(2); return v + "|" + (v[0] == null) + "|" + v[0].length; });
attempt("C3", function ():* { var v:Vector.<Number> = new Vector.<Number>(2, true); return v + " " + v.fixed; });
attempt("C4", function ():* { return new Vector.<Object>(2) + " " + new Vector.<*>(2) + " " + new Vector.<Sq>(1); });
attempt("C5", function ():* { return new Vector.<int>(1, "yes").fixed + " " + new Vector.<int>(1, 0).fixed; });

// The conversion function.
attempt("V1", function ():* { return Vector.<int>([1, "2", 3.7, null, undefined, "x"]); });
attempt("V2", function ():* { return Vector.<String>([1, null, undefined, true]); });
attempt("V3", function ():* { return Vector.<Number>(["1e3", "", " 5 ", null]); });
attempt("V4", function ():* { return Vector.<int>(new <Number>[1.5, -2.5]); });
attempt("V5", function ():* { return Vector.<int>(null) + " " + Vector.<int>(undefined); });
attempt("V6", function ():* { return Vector.<int>("123"); });
attempt("V7", function ():* { return Vector.<int>({length: 2}); });
attempt("V8", function ():* { return Vector.<int>(1, 2); });
attempt("V9", function ():* { return Vector.<Sq>([new Sq(3), 5]); });
attempt("V10", function ():* { return Vector.<IShape>([new Sq(3)]); });
attempt("V11", function ():* { var a:Vector.<int> = new <int>[1]; return Vector.<int>(a) === a; });
attempt("V12", function ():* { var a:* = new <int>[1]; return Vector.<Number>(a) === a; });
attempt("V13", function ():* { return Vector.<uint>([-1, 1.5]) + " " + Vector.<Boolean>([0, 1, "", "a"]); });
attempt("V14", function ():* { var a:* = new <int>[1, 2]; return Vector.<String>(a).join("|"); });

// Element coercion on write.
var vi:Vector.<int> = new <int>[0, 0, 0, 0, 0];
vi[0] = 1.5; vi[1] = "3"; vi[2] = null; vi[3] = undefined; vi[4] = new Val();
trace("W1", vi);
var vn:Vector.<Number> = new <Number>[0, 0, 0, 0, 0];
vn[0] = "3"; vn[1] = null; vn[2] = undefined; vn[3] = new Val(); vn[4] = "x";
trace("W2", vn);
var vs:Vector.<String> = new <String>["", "", "", ""];
vs[0] = null; vs[1] = undefined; vs[2] = 1.5; vs[3] = new Val();
trace("W3", vs, vs[0] === null, vs[1] === null, vs.join("|"));
var vb:Vector.<Boolean> = new <Boolean>[true, true, true];
vb[0] = null; vb[1] = undefined; vb[2] = "false";
trace("W4", vb);
var vu:Vector.<uint> = new <uint>[0, 0, 0];
vu[0] = -1; vu[1] = 4294967296.5; vu[2] = "-2";
trace("W5", vu);
var vo:Vector.<Sq> = new <Sq>[new Sq(1)];
attempt("W6", function ():* { vo[0] = null; return vo + "|" + vo.length; });
attempt("W7", function ():* { var o:* = new Object(); vo[0] = o; return vo; });
attempt("W8", function ():* { var c:Vector.<int> = new <int>[1, 2]; c[0]++; c[1] += 1.5; c.length++; return c; });

// Reads and writes around the length; index names in other forms.
var ix:Vector.<int> = new <int>[10, 20, 30];
attempt("I1", function ():* { return ix[3]; });
attempt("I2", function ():* { return ix["1"] + " " + ix["01"] + " " + ix["2.0"]; });
attempt("I3", function ():* { ix[4] = 5; return ix; });
attempt("I4", function ():* { ix[3] = 40; return ix; });
attempt("I5", function ():* { ix["4"] = 50; return ix; });
attempt("I6", function ():* { return [0 in ix, 4 in ix, 5 in ix, "2" in ix]; });
attempt("I7", function ():* { var i:Number = 2; var u:uint = 1; return ix[i] + " " + ix[u]; });
attempt("I8", function ():* { var u:uint = 4294967295; return ix[u]; });
attempt("I9", function ():* { var ss:Vector.<String> = new <String>["a"]; return ss[1]; });

// The length setter fills with each type's default element and drops from the end.
var ln:Vector.<String> = new <String>["a"];
ln.length = 3;
trace("N1", ln, ln.length, ln[2] == "null");
ln.length = 1;
trace("N2", ln, ln.length);
var lo:Vector.<Sq> = new <Sq>[new Sq(1)];
lo.length = 2;
trace("N3", lo, lo[1]);
var ld:Vector.<Number> = new <Number>[1];
ld.length = 2;
var lu:Vector.<uint> = new <uint>[1];
lu.length = 2.9;
trace("N4", ld, lu);

// Enumeration, in, delete.
var en:Vector.<String> = new <String>["a", "b", "c"];
var keys:Array = [];
for (var k:* in en) keys.push(k + ":" + typeof k);
trace("E1", keys);
var vals:Array = [];
for each (var x:* in en) vals.push(x);
trace("E2", vals);
Object(en).extra = 5;
keys = [];
for (k in en) keys.push(k);
trace("E3", keys, Object(en).extra, en.hasOwnProperty("extra"), en.hasOwnProperty(0), en.hasOwnProperty(3));
var d:Vector.<int> = new <int>[1, 2, 3];
trace("E4", delete d[0], d, d.length, delete d[5], d);
var dobj:Vector.<Object> = new <Object>[1, 2, 3];
trace("E5", delete dobj[1], dobj, dobj.length);
var emptied:Vector.<int> = new <int>[5, 6];
keys = [];
for (k in emptied) { keys.push(k); emptied.length = 0; }
trace("E6", keys, emptied.length);
var nested:Vector.<Vector.<int>> = new <Vector.<int>>[new <int>[1], new <int>[2, 3]];
vals = [];
for each (var inner:Vector.<int> in nested) vals.push(inner.length);
trace("E7", vals);

// is / as between vector types.
var ti:Vector.<int> = new <int>[1];
var to:Vector.<Object> = new <Object>[1];
var ta:Vector.<*> = new <*>[1];
trace("Y1", ti is Vector.<int>, ti is Vector.<Number>, ti is Vector.<uint>, ti is Vector.<Object>, ti is Vector.<*>, ti is Object);
trace("Y2", to is Vector.<Object>, to is Vector.<*>, ta is Vector.<Object>, to is Vector.<String>, ti is Array, [1] is Vector.<int>);
trace("Y3", (ti as Vector.<Number>) == null, (ti as Vector.<int>) == ti, (to as Vector.<*>) == to, Object(ti) as Array);
trace("Y4", Vector.<int> == Vector.<int>, Vector.<Object> == Vector.<*>, Vector.<int> == Vector.<uint>, Object(ti).constructor == Vector.<int>);
attempt("Y5", function ():* { var o:* = ti; var n:Vector.<Number> = o; return n; });
attempt("Y6", function ():* { var o:* = [1, 2]; var n:Vector.<int> = o; return n; });
attempt("Y7", function ():* { var c:Class = Vector.<int>; return new c(2); });
attempt("Y8", function ():* { return typeof ti + " " + typeof Vector.<int> + " " + typeof Vector; });

// Names of vector values and classes.
trace("Q1", getQualifiedClassName(ti), getQualifiedClassName(new <uint>[]), getQualifiedClassName(new <Number>[]), getQualifiedClassName(new <String>[]));
trace("Q2", getQualifiedClassName(to), getQualifiedClassName(ta), getQualifiedClassName(Vector.<Number>), getQualifiedClassName(Vector.<uint>));
trace("Q3", getQualifiedClassName(Vector), getQualifiedClassName(new <Vector.<int>>[]), getQualifiedClassName(Vector.<Vector.<String>>));
trace("Q4", getQualifiedClassName(new <Boolean>[]), getQualifiedClassName(Vector.<Array>), getQualifiedClassName(new <Point>[]));
trace("Q5", String(Vector.<int>), String(Vector.<Object>), String(Vector), String(Vector.<Point>));
