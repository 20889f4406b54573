package {
public class TypeTestTable {}
}
class Shape {}
class Circle extends Shape {}
interface Named {}
class Tag implements Named {}

function flags(v:*):String {
    return [v is int, v is uint, v is Number, v is String, v is Boolean, v is Object, v is Array, v is Function,
            v is Class, v is Shape, v is Circle, v is Named].map(function (b:Boolean, i:int, a:Array):String { return b ? "1" : "0"; }).join("");
}
function asText(v:*):String {
    var out:Array = [v as int, v as uint, v as Number, v as String, v as Boolean, v as Array, v as Shape];
    return out.join("|");
}
var big:Number = 2147483648;
var top:Number = 4294967295;
var over:Number = 4294967296;
var low:Number = -2147483648;
var minusOne:int = -1;
var half:Number = 1.5;
var whole:Number = 3;
var vi:Vector.<int> = new Vector.<int>();
var vo:Vector.<Object> = new Vector.<Object>();
var vs:Vector.<Shape> = new Vector.<Shape>();
var values:Array = [0, 1, minusOne, half, whole, big, top, over, low, NaN, Infinity, "1", "", true, false,
                    null, undefined, flags, [], {}, vi, Shape, new Shape(), new Circle(), new Tag(), Math.max];
for (var i:int = 0; i < values.length; i++) {
    var v:* = values[i];
    var label:String = (v is Function) ? "function" : (v is Vector.<int>) ? "vector" : (v is Named) ? "tag" : String(v);
    trace(i, label, typeof v, flags(v), asText(v));
}
trace(vi is Vector.<int>, vi is Vector.<*>, vi is Vector.<Object>, vi is Vector.<Number>, vo is Vector.<*>, vs is Vector.<Object>, vs is Vector.<Shape>);
trace(vi as Vector.<Number>, (vo as Vector.<*>) != null, Vector.<int> is Class, typeof Vector.<int>, typeof Shape, typeof int);
trace(typeof new Number(5), typeof new String("x"), typeof new Boolean(false), typeof Object(5), typeof new Object(), typeof new Date(0));
trace(Object(5) is Number, Object("s") is String, new Number(2.5) is int, new Number(2) is int, Number("7") is uint, int("-7") is uint);
var n:* = null;
var u:* = undefined;
trace(n as Object, u as Object, n as int, u as Number, n is Object, u is Object);
