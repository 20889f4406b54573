package {
public class FunctionArguments {}
}
function attempt(label:String, f:Function):void {
    try {
        trace(label, f());
    } catch (e:Error) {
        trace(label, e.name, e.errorID);
    }
}
function writeArguments(a:*, b:*):* { arguments[0] = 9; return a + "," + arguments[0] + "," + arguments.length; }
function writeParameter(a:*):* { a = 5; return arguments[0]; }
function defaults(a:int = 3, b:String = "b"):* { return arguments.length + ":" + a + b + ":" + arguments.join("/"); }
function withRest(a:*, ...rest):* { return rest.length + ":" + (rest is Array) + ":" + rest.join("/"); }
function self():* { return arguments.callee === self; }
function lengthOf(...r):* { return r.length; }
function typed(a:int, b:Number, c:String, d:Boolean, e:uint):* { return [a, b, c, d, e].join("|"); }
function typedDefault(a:int = 5.7, b:uint = 3, c:String = null, d:* = undefined, e:Object = null):* { return [a, b, c, d, e].join("|"); }
function growArguments():* { arguments.push(4); arguments[5] = 6; return arguments.length + " " + arguments.join(","); }
function argumentsKind():* { return (arguments is Array) + " " + (arguments.constructor === Array) + " " + typeof arguments; }
var typedRef:Function = typed;
var growRef:Function = growArguments;
attempt("A1", function ():* { return writeArguments(1, 2); });
attempt("A2", function ():* { return writeParameter(1); });
attempt("A3", function ():* { return defaults(); });
attempt("A4", function ():* { return defaults(7); });
attempt("A5", function ():* { return defaults(7, "x"); });
attempt("A6", function ():* { return withRest(1); });
attempt("A7", function ():* { return withRest(1, 2, undefined, null); });
attempt("A8", function ():* { return self(); });
attempt("A9", function ():* { return lengthOf.apply(null, [1, 2, 3]); });
attempt("A10", function ():* { return lengthOf.apply(null, null); });
attempt("A11", function ():* { return lengthOf.apply(null, undefined); });
attempt("A12", function ():* { return lengthOf.call(null, [1, 2, 3]); });
attempt("A13", function ():* { return typedRef(1.9, 2, 3, 4, -1); });
attempt("A14", function ():* { return typedRef("7", "8.5", null, "", 4294967297); });
attempt("A15", function ():* { return typedRef(undefined, undefined, undefined, undefined, undefined); });
attempt("A16", function ():* { return typedDefault(); });
attempt("A17", function ():* { return typedDefault(undefined, undefined, undefined); });
attempt("A18", function ():* { return growRef(1, 2, 3); });
attempt("A19", function ():* { return argumentsKind(); });
attempt("A20", function ():* { return [writeArguments.length, writeParameter.length, defaults.length, withRest.length, lengthOf.length, typed.length, typedDefault.length].join(","); });
attempt("A21", function ():* { return (function (x:*, y:*):* { return arguments.length; }).length; });
attempt("A22", function ():* { var f:Function = function (x:*):* { return x; }; return f(1, 2); });
attempt("A23", function ():* { var f:Function = function (x:*):* { return x; }; return f(); });
attempt("A24", function ():* { var f:Function = function (...r):* { return r.length; }; return f(); });
attempt("A25", function ():* { return typed.apply(null, [1, 2, "3", true]); });
attempt("A26", function ():* { var f:Function = function (x:*):* { return arguments.callee.length; }; return f(1); });
attempt("A27", function ():* { return (function ():* { return arguments.length; }).call(null, 1, 2, 3); });
attempt("A28", function ():* { var g:Function = function (n:int):int { return n <= 1 ? 1 : n * arguments.callee(n - 1); }; return g(5); });
attempt("A29", function ():* { return defaults.call(null, undefined, undefined); });
attempt("A30", function ():* { return defaults.apply(null, [null, null]); });
