package {
public class CallbackArity {}
}

// Callbacks of Vector and Array methods get three arguments: fewer declared parameters drop the
// rest, a fourth typed one is missing (1063), and each argument is coerced to its declared type.
function attempt(label:String, f:Function):void {
    try { trace(label, f()); } catch (e:Error) { trace(label, e.name, e.errorID); }
}
var v:Vector.<int> = new <int>[3, 1, 2];
attempt("forEach one", function ():* { var s:String = ""; v.forEach(function (x:int):void { s += x; }); return s; });
attempt("forEach none", function ():* { var n:int = 0; v.forEach(function ():void { n++; }); return n; });
attempt("map one", function ():* { return v.map(function (x:int):int { return x * 2; }); });
attempt("filter two", function ():* { return v.filter(function (x:int, i:int):Boolean { return i > 0; }); });
attempt("every one", function ():* { return v.every(function (x:int):Boolean { return x > 0; }); });
attempt("some one", function ():* { return v.some(function (x:int):Boolean { return x > 2; }); });
attempt("sort two", function ():* { return v.sort(function (a:int, b:int):int { return a - b; }); });
attempt("forEach four typed", function ():* { v.forEach(function (x:int, i:int, vv:Vector.<int>, extra:int):void {}); return "ran"; });
attempt("forEach four untyped", function ():* { var s:String = ""; v.forEach(function (x:*, i:*, vv:*, extra:*):void { s += extra; }); return s; });
attempt("forEach wrong type", function ():* { v.forEach(function (x:String, i:int, vv:Vector.<int>):void {}); return "ran"; });
attempt("forEach vector type", function ():* { v.forEach(function (x:int, i:int, vv:Array):void {}); return "ran"; });
attempt("array forEach four typed", function ():* { (new Array(1)).forEach(function (x:int, i:int, a:Array, extra:int):void {}); return "ran"; });
attempt("sort three typed", function ():* { return [3, 1, 2].sort(function (a:*, b:*, c:int):int { return 0; }); });
attempt("vector this", function ():* { var o:Object = {k: 10}; var s:int = 0; v.forEach(function (x:int, i:int, vv:Vector.<int>):void { s += this.k; }, o); return s; });
attempt("callback null", function ():* { return v.map(null); });
attempt("array callback null", function ():* { return [1].map(null); });
attempt("array forEach undefined", function ():* { var one:Array = [1]; one.forEach(undefined); return "ran"; });
attempt("method callback", function ():* { return [1, 2].map(Math.sqrt); });
