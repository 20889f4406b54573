// mxmlc-flags: -strict=false
package {
public class OperatorAudit {}
}

import flash.utils.Dictionary;

// Operators over mixed kinds: typeof, is/as/instanceof, in, delete, comparisons, + and the
// integer and Math edges. Values sit in variables so the compiler folds nothing.

function show(label:String, f:Function):void {
    try { trace(label, "gave", f()); } catch (e:*) { trace(label, "|", e, e.errorID); }
}

interface Named {}
interface Sized extends Named {}
class Box implements Sized {}
class Plain {}
dynamic class Bag {}

var i5:int = 5;
var u7:uint = 7;
var n55:Number = 5.5;
var s:String = "s";
var t:Boolean = true;
var nul:* = null;
var und:* = undefined;
var obj:Object = {};
var arr:Array = [1, 2];
var fn:Function = function ():void {};
var box:* = new Box();
var cls:Class = Box;
var nan:Number = NaN;
var date:Date = new Date(0);
var method:Function = box.toString;
trace("typeof", typeof i5, typeof u7, typeof n55, typeof s, typeof t, typeof nul, typeof und, typeof obj,
      typeof arr, typeof fn, typeof box, typeof cls, typeof nan, typeof date, typeof method,
      typeof Math, typeof trace);

var five:* = 5;
var fiveHalf:* = 5.5;
var big:* = 3000000000;
var minus:* = -1;
var text:* = "5";
trace("is int", five is int, five is uint, five is Number, fiveHalf is int, big is int, big is uint,
      minus is uint, text is int, text is String, nul is Object, und is Object, nul is String);
trace("is iface", box is Box, box is Sized, box is Named, box is Object, obj is Named, cls is Class,
      cls is Box, fn is Function, arr is Array, arr is Object);
trace("as", box as Named, obj as Named, five as int, fiveHalf as int, five as Number, text as String,
      text as int, nul as Object, five as String);
trace("instanceof", box instanceof Box, box instanceof Object, arr instanceof Array, five instanceof Number,
      text instanceof String, obj instanceof Object, fn instanceof Function, nul instanceof Object,
      cls instanceof Class);
var sparse:Array = [1, 2, 3];
sparse[6] = 7;
var bag:Bag = new Bag();
bag.a = 1;
var fixed:Object = {a: 1, b: undefined};
trace("in", 0 in sparse, 3 in sparse, 6 in sparse, "6" in sparse, "length" in sparse, "push" in sparse,
      "a" in fixed, "b" in fixed, "c" in fixed, "toString" in fixed, "a" in bag, "hasOwnProperty" in bag,
      "length" in s);
trace("delete", delete sparse[0], 0 in sparse, sparse.length, delete sparse[10], delete fixed.a, "a" in fixed,
      delete fixed.zz, delete bag.a, delete bag.a, sparse);

var ten:* = "10";
var nine:* = "9";
var one:* = "1";
var zero:* = 0;
var oneNum:* = 1;
var empty:* = "";
var nanVar:* = NaN;
var abc:* = "abc";
trace("compare", ten < nine, ten < 9, 10 < nine, nul == und, nul === und, nul == zero, und == zero,
      nanVar == nanVar, nanVar != nanVar, one == oneNum, one === oneNum, und < oneNum, und > oneNum,
      nul < oneNum, nul >= zero, empty == zero, abc < oneNum, abc > oneNum, t == oneNum, t == one,
      [1] == oneNum, obj == "[object Object]");
trace("plus", one + oneNum, oneNum + one, oneNum + t, nul + oneNum, und + oneNum, s + nul, s + und,
      arr + oneNum, oneNum + [2], t + t, obj + oneNum, empty + nul, date + oneNum == "" + date + "1");
var maxInt:int = 2147483647;
var minInt:int = -2147483648;
var maxUint:uint = 4294967295;
var m1:int = -1;
var sh:int = 0;
trace("int edges", maxInt + 1, minInt - 1, maxInt * 2, -minInt, maxUint + 1, m1 >>> sh, m1 >>> 1, ~maxUint,
      ~m1, ~u7, u7 - 8, uint(m1), int(maxUint), maxInt + 1 is int, (m1 >>> sh) is int);
var added:int = maxInt;
added += 1;
var wrapped:uint = 0;
wrapped--;
trace("stored", added, wrapped);
var m7:Number = -7;
var p7:Number = 7;
trace("mod", m7 % 3, p7 % -3, m7 % -3, 5.5 % 2, -5.5 % 2, 1 % 0, p7 % Infinity, Infinity % p7, -0 % 5,
      0.3 % 0.1, i5 % -2);
var half:Number = -0.5;
var onehalf:Number = -1.5;
var pos:Number = 2.5;
trace("round", Math.round(half), Math.round(onehalf), Math.round(pos), Math.round(-2.5),
      Math.floor(-0.5), Math.ceil(-0.5), 1 / Math.ceil(-0.5));
trace("max min", Math.max(), Math.min(), Math.max(1, nan), Math.min(nan, 1), Math.max(1, 2, 3), Math.min(3, "2"),
      Math.max(-0, 0), 1 / Math.max(-0, 0), 1 / Math.min(0, -0), Math.max(und), Math.max(nul, -1));
var inf:Number = Infinity;
trace("pow", Math.pow(0, 0), Math.pow(nan, 0), Math.pow(1, nan), Math.pow(1, inf), Math.pow(-1, inf),
      Math.pow(-8, 1 / 3), Math.pow(0, -1), Math.pow(-0, -1), Math.pow(-0, -2),
      Math.pow(-inf, 3), Math.pow(-inf, 2), Math.pow(2, 0.5), Math.pow(10, 21), Math.pow(-2, 3));
var oneInt:int = 1;
var bigUint:uint = 4294967295;
var zeroInt:int = 0;
var s5:* = "5";
var f37:Number = 3.7;
var n2p32:Number = 4294967296;
var sh32:int = 32;
var sh31:int = 31;
var shm1:int = -1;
show("shifts", function ():* { return [oneInt << sh32, oneInt << sh31, m1 >> sh31, m1 >>> sh31, bigUint >>> sh32, bigUint >> oneInt, oneInt << shm1, bigUint << oneInt, (bigUint << oneInt) is int]; });
show("bitnot", function ():* { return [~s5, ~nul, ~und, ~nan, ~f37, ~n2p32, ~-f37, bigUint & m1, bigUint | zeroInt, u7 ^ m1]; });
show("divide", function ():* { return [i5 / 2, i5 / zeroInt, -i5 / zeroInt, zero / zeroInt, m1 / zeroInt, i5 % zeroInt, (i5 / 2) is int, (i5 * 2) is int]; });
show("mixed cmp", function ():* { return [bigUint > m1, bigUint == m1, u7 < m1, i5 == 5.0, s5 == i5, s5 === i5, "b" > "a", "B" < "a", "" < "a", nul == nul, und === und, nan < i5, nan >= i5]; });
show("plus null", function ():* { return [nul + nul, und + "x", true + "1", [] + {}, nul + "", und + nul, s5 + nul, i5 + s5, s5 - 2, s5 * "2", "3" / "2", "a" * 1]; });
show("unary", function ():* { return [+s5, -s5, +"", +" 12 ", +"0x10", +"1e3", +"abc", +nul, +und, +true, +[], +[7], +[1, 2], -zeroInt, 1 / -zeroInt]; });
show("incdec", function ():* { var a:* = "5"; a++; var b:* = null; b--; var c:* = undefined; c++; var d:* = "x"; d++; return [a, b, c, d, typeof a]; });
show("int store", function ():* { var a:int = 2147483647; a++; var b:uint = 0; b -= 1; var c:int = -2147483648; c = -c; var d:int = 3.9; var e:int = -3.9; var g:uint = 3.9; var h:int = 1e10; return [a, b, c, d, e, g, h]; });
show("logical", function ():* { return [nul || "d", 0 || nan, "" && "x", "a" && "b", !nul, !und, !"", !"0", !nan, ![]]; });
show("void", function ():* { return [void 0, typeof void 0]; });
show("comma", function ():* { var a:int = 0; var b:* = (a++, a++, a); return b; });
show("ternary nan", function ():* { return nan ? "t" : "f"; });
show("string cmp num", function ():* { var a:* = "10"; var b:* = 9; return [a > b, a < b, "abc" < "abd", "a" < "aa", "Z" < "a"]; });
show("in null", function ():* { return "x" in nul; });
show("instanceof bad", function ():* { var five:* = 5; return {} instanceof five; });
show("is bad", function ():* { var five:* = 5; return {} is five; });
show("as bad", function ():* { var five:* = 5; return {} as five; });
show("delete var", function ():* { var o:* = {a: 1}; return [delete o["a"], delete o[nul], delete o[und]]; });
show("null prop call", function ():* { var o:* = {f: null}; return o.f(); });
show("math misc", function ():* { return [Math.abs(-0), 1 / Math.abs(-0), Math.sqrt(-1), Math.atan2(0, -0), Math.atan2(-0, -1), Math.ceil(-0.2), Math.floor(nan), Math.abs("-3"), Math.abs(nul), Math.abs(und)]; });
show("pow more", function ():* { return [Math.pow(nan, nan), Math.pow(0.5, Infinity), Math.pow(2, -Infinity), Math.pow(-0, 3), 1 / Math.pow(-0, 3), Math.pow(-0, 0.5), Math.pow(Infinity, -1), Math.pow(-Infinity, -1), 1 / Math.pow(-Infinity, -1), Math.pow(-Infinity, 0.5), Math.pow(4, 0.5), Math.pow(-4, 0.5), Math.pow(2, 1024)]; });
show("math no argument", function ():* { return Math.abs(); });
show("wrappers", function ():* { var n:* = new Number(5); var s:* = new String("a"); var b:* = new Boolean(false); return [typeof n, typeof s, typeof b, b ? "t" : "f", n === 5, s === "a", n is int, new Object(5) === 5, typeof new Object("x")]; });
show("mod zero signs", function ():* { var a:Number = -4; var b:Number = 2; var c:Number = 4; return [1 / (a % b), 1 / (c % b), 1 / (a % -b)]; });
show("eq objects", function ():* { var a:Array = [1]; var b:Array = [1]; var o:Object = {valueOf: function ():* { return 3; }}; return [a == b, a == "1", o == 3, o === 3, o + 1, o > 2, "3" == o]; });
show("strict eq kinds", function ():* { var i:int = 1; var u:uint = 1; var n:Number = 1; var x:* = 1.0; return [i === u, i === n, u === x, NaN === NaN, 0 === -0, null === null, undefined == null]; });
show("cmp undefined", function ():* { var u:* = undefined; return [u < 0, u > 0, u == 0, u <= u, null <= null, null < 0, null <= 0]; });
show("string relational", function ():* { var a:* = "a"; var n:* = null; return [a < n, a > n, "null" == n, "undefined" == undefined, "nul" < n]; });
show("minmax mixed", function ():* { return [Math.min("a", 1), Math.max(true, 0), Math.min([], 1), Math.max([5], 1)]; });
