package {
public class ExtraArguments {}
}

// Extra arguments are dropped; a missing untyped one is undefined, a missing typed one 1063.
function attempt(label:String, f:Function):void {
    try {
        trace(label, f());
    } catch (e:Error) {
        trace(label, e.name, e.errorID);
    }
}

var list:Array = [3, 1, 2];
var seen:String = "";
list.forEach(function (x:int):void { seen += x; });
trace(seen);
trace(list.map(function (x:*):* { return x * 10; }));
trace(list.filter(function (x:int):Boolean { return x > 1; }));
trace(list.every(function (x:int, i:int):Boolean { return x > i - 5; }), list.some(function ():Boolean { return true; }));

function one(a:int):int { return a; }
function untyped(a:*, b:*):String { return a + " " + b; }
var f:Function = one;
var g:Function = untyped;
attempt("extra", function ():* { return f(4, 5, 6); });
attempt("missing untyped", function ():* { return g(1); });
attempt("missing typed", function ():* { return f(); });
