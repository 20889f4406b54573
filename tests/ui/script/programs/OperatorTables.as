package {
public class OperatorTables {}
}

// Operator tables: typeof, is/as/instanceof with interfaces and primitives, in, delete results,
// == and === across types, < on strings and mixed values, ++/-- on strings and undefined properties,
// compound assignment through accessors, int and uint wrapping, shifts and bitwise ops past 2^32.

interface IShape { function area():Number; }
class Square implements IShape {
    public var side:Number = 2;
    public function area():Number { return side * side; }
}
dynamic class Bag {
    public var fixed:int = 1;
    public function method():void {}
}
class Valued {
    private var v:Number;
    private var s:String;
    public function Valued(v:Number, s:String) { this.v = v; this.s = s; }
    public function valueOf():Number { return v; }
    public function toString():String { return s; }
}
class Acc {
    public var log:Array = [];
    private var _x:* = 1;
    public function get x():* { log.push("get"); return _x; }
    public function set x(v:*):void { log.push("set " + v); _x = v; }
}

function row(label:String, values:Array):void { trace(label + ": " + values.join(" ")); }

var fn:Function = function ():void {};
var sq:Square = new Square();
var bag:Bag = new Bag();
var u:*;
var n:* = null;
var cls:* = Square;
var iface:* = IShape;
var ns:* = new Namespace("urn:x");
row("typeof", [typeof u, typeof n, typeof 1, typeof 1.5, typeof int(3), typeof uint(3), typeof "s", typeof true, typeof {}, typeof [], typeof fn, typeof sq, typeof cls, typeof iface, typeof Math, typeof ns, typeof new Date(0), typeof /re/, typeof Object(5), typeof new String("x"), typeof trace, typeof sq.area]);

var vals:Array = [sq, bag, 1, "s", null, u, cls, fn, 2.5, true];
var t:Array = [];
for each (var v:* in vals) {
    t.push(String(v is IShape) + "/" + String(v is Object) + "/" + String((v as IShape) != null) + "/" + String(v is Number) + "/" + String(v is int));
}
row("is", t);
t = [];
var three:* = 3;
var threeHalf:* = 3.5;
var big:* = 4294967295;
var neg:* = -1;
t.push(three is int, three is uint, three is Number, threeHalf is int, big is uint, big is int, neg is uint, neg is int, three as String, three as Number, "3" as Number, null as Object, u as Object);
row("is numeric", t);
t = [];
t.push(sq instanceof Square, sq instanceof Object, (sq as Object) instanceof IShape, [] instanceof Array, fn instanceof Function, 5 instanceof Number, "s" instanceof String, n instanceof Object);
row("instanceof", t);

var arr:Array = [10, 20, 30];
arr[5] = 60;
var str:String = "abc";
t = [];
t.push(0 in arr, 3 in arr, 5 in arr, "1" in arr, "length" in arr, "push" in arr, 1.0 in arr, -1 in arr);
t.push("length" in str, "charAt" in str, 0 in str, "fixed" in bag, "method" in bag, "side" in sq, "area" in sq, "toString" in sq, "nope" in sq);
row("in", t);

var dy:Object = {a: 1, b: 2};
bag.extra = 5;
var bagAny:* = bag;
t = [];
t.push(delete dy.a, dy.a, "a" in dy, delete dy.missing, delete bagAny.extra, "extra" in bag);
try { t.push(delete bagAny.fixed); } catch (e:Error) { t.push(e.name + e.errorID); }
try { t.push(delete bagAny.method); } catch (e:Error) { t.push(e.name + e.errorID); }
t.push(bag.fixed);
var arr2:Array = [1, 2, 3];
t.push(delete arr2[1], arr2.length, arr2[1], 1 in arr2, delete arr2.length, arr2.length);
var sqAny:* = sq;
try { t.push(delete sqAny.side); } catch (e:Error) { t.push(e.name + e.errorID); }
try { t.push(delete sqAny.other); } catch (e:Error) { t.push(e.name + e.errorID); }
row("delete", t);

var nan:* = NaN;
var zero:* = 0;
var negZero:* = -0;
var one:* = 1;
var sOne:* = "1";
var sEmpty:* = "";
var bTrue:* = true;
var bFalse:* = false;
var obj:* = new Valued(1, "1");
var obj2:* = new Valued(2, "two");
var arrOne:* = [1];
var pairs:Array = [[u, n], [u, zero], [n, zero], [n, false], [nan, nan], [zero, negZero], [one, sOne], [one, bTrue], [sOne, bTrue], [zero, sEmpty], [zero, bFalse], [sEmpty, bFalse], [obj, one], [obj, sOne], [obj2, "two"], [obj2, 2], [arrOne, one], [arrOne, sOne], [n, sEmpty], [u, bFalse], ["1.0", one], [" 1 ", one], ["0x10", 16], [obj, obj], [obj, new Valued(1, "1")]];
t = [];
var ts:Array = [];
for each (var p:Array in pairs) {
    t.push(p[0] == p[1] ? "T" : "F");
    ts.push(p[0] === p[1] ? "T" : "F");
}
row("==", t);
row("===", ts);

var c1:* = "abc", c2:* = "abd", c3:* = "B", c4:* = "a", c5:* = "10", c6:* = "9", c7:* = 10, c8:* = "x";
t = [c1 < c2, c3 < c4, c5 < c6, c5 < c7, c6 < c7, c8 < c7, c8 > c7, c8 >= c7, u < 1, n < 1, n >= 0, u >= 0, obj < obj2, obj2 > obj, "" < "a", c1 <= c1, nan <= nan, [2] > [10], "Z" < "a"];
row("compare", t);

var o:Object = {};
o.count++;
o.sn = "5";
o.sn++;
o.sx = "x";
o.sx--;
o.st = "3";
o.st += 1;
var pre:Number = ++o.pre;
var sv:* = "7";
var post:* = sv++;
row("incdec", [o.count, o.sn, typeof o.sn, o.sx, o.st, pre, post, sv, typeof post]);

var ac:Acc = new Acc();
ac.x += 2;
ac.x++;
var sOneAgain:* = "1";
ac.x -= sOneAgain;
ac.x ||= 9;
ac.x &&= 4;
var after:* = ac.x;
var arrIdx:Array = [1, 2];
var idx:int = 0;
arrIdx[idx++] += 10;
row("compound", [after, ac.log.join(","), arrIdx.join(","), idx]);

var iMax:int = 2147483647;
var iMin:int = -2147483648;
var uMax:uint = 4294967295;
var sum:* = iMax + 1;
var diff:* = iMin - 1;
var prod:* = iMax * 2;
var wrapped:int = iMax + 1;
var uw:uint = -1;
var uw2:uint = uMax + 1;
var uAdd:* = uMax + uMax;
var iNeg:int = -iMin;
var div:* = iMax / 2;
var mod:* = -7 % 3;
row("int", [sum, diff, prod, wrapped, uw, uw2, uAdd, iNeg, div, mod, typeof sum, int(4294967296 + 5), int(-2147483649), uint(-2.5), int(2.9), int(-2.9), int(1e20), int(NaN)]);

var m1:* = -1, m16:* = -16, bigN:* = 4294967296 + 3, bigN2:* = 8589934592 - 1, frac:* = 5.9, negFrac:* = -5.9, huge:* = 1e21;
row("bits", [m1 >>> 0, m16 >>> 2, m16 >> 2, m1 >>> 31, 1 << 31, 1 << 32, 1 << 33, bigN | 0, bigN2 | 0, bigN2 >>> 0, frac | 0, negFrac | 0, ~frac, huge | 0, bigN & 7, bigN ^ 1, m1 << 1, 3 >>> 33, NaN | 0]);

var seq:Array = [];
var comma:* = (seq.push("a"), seq.push("b"), "last");
var cond:* = seq.length > 1 ? "many" : "few";
var nested:* = n ? "n" : u ? "u" : zero ? "z" : sEmpty ? "e" : "none";
var logical:* = n || u || zero || "first truthy";
var andChain:* = one && "s" && 0 && "never";
row("comma", [comma, seq.join(""), cond, nested, logical, andChain, n || u, u && n]);

var sum2:* = "3" + 4 + 5;
var sum3:* = 3 + 4 + "5";
var plusObj:* = obj + 1;
var plusObjStr:* = obj + "x";
var plusArr:* = [1, 2] + [3];
var plusNull:* = n + 1;
var plusUndef:* = u + 1;
var plusBool:* = true + 1;
var plusDate:* = typeof (new Date(0) + 1);
var s10:* = "10", s3:* = "3", s4:* = "4", sHex:* = "0x1A", sBad:* = "1e";
var minusStr:* = s10 - s3;
var mulEmpty:* = sEmpty * 5;
var negStr:* = -s4;
var plusStr:* = +sHex;
var plusBad:* = +sBad;
row("arith", [sum2, sum3, plusObj, plusObjStr, plusArr, plusNull, plusUndef, plusBool, plusDate, minusStr, mulEmpty, negStr, plusStr, plusBad, 1 / 0, -1 / 0, 0 / 0, 5 % 0, -5 % 2, 5.5 % 2]);

function attempt(label:String, f:Function):void {
    try { trace(label, f()); } catch (e:Error) { trace(label, e.name, e.errorID); }
}
attempt("is class", function ():* { var c:* = Square; var i:* = IShape; var s:* = new Square(); return [c is Class, i is Class, s.constructor is Class, s is c, s is i, s as i != null, c is Object, Class is Class, Object is Class].join(" "); });
attempt("is non class", function ():* { var s:* = new Square(); var five:* = 5; return s is five; });
attempt("as non class", function ():* { var s:* = new Square(); var five:* = 5; return s as five; });
attempt("instanceof non function", function ():* { var s:* = new Square(); var plain:* = {}; return s instanceof plain; });
attempt("in null", function ():* { var z:* = null; return "x" in z; });
attempt("in number", function ():* { var z:* = 5; return ("toString" in z) + " " + ("toFixed" in z) + " " + ("nope" in z); });
attempt("coerce strings", function ():* { var s:* = "12abc"; var t:* = " 12 "; var m1:* = "-1"; var f:* = "false"; var e:* = ""; var i:int = s; var j:int = t; var n:Number = s; var u:uint = m1; var b:Boolean = f; var b2:Boolean = e; return [i, j, n, u, b, b2].join(" "); });
attempt("int locals wrap", function ():* { var i:int = 2147483647; i++; var j:int = -2147483648; j--; var u:uint = 0; u--; var v:uint = 4294967295; v++; var n:Number = 2147483647; n++; var i2:int = 2147483647; i2 += 1; var i3:int = 65536; i3 *= 65536; return [i, j, u, v, n, i2, i3].join(" "); });
attempt("uint difference", function ():* { var u1:uint = 3, u2:uint = 5; var ud:* = u1 - u2; var ui:int = u1 - u2; var uu:uint = u1 - u2; return [ud, ui, uu, u1 * 4294967295].join(" "); });
attempt("inc on kinds", function ():* {
    var t:* = true, nl:* = null, un:*, hx:* = "0x10", dt:* = new Date(5), ob:* = new Valued(41, "v"), ar:* = [7], ar2:* = [1, 2], em:* = "", sp:* = "  3  ";
    t++; nl++; un++; hx++; dt++; ob++; ar++; ar2++; em--; sp--;
    return [t, nl, un, hx, dt, ob, ar, ar2, em, sp, typeof dt, typeof ob].join(" ");
});
attempt("unary on kinds", function ():* { var a:* = "5", b:* = new Valued(41, "v"), c:* = [3], d:* = "x", nl:* = null; return [-a, +b, -c, +d, ~a, !a, -nl, typeof -a].join(" "); });
