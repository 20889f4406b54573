package {
public class OptionalParams {}
}

function greet(name:String, greeting:String = "hello", times:int = 1):String {
    var s:String = "";
    for (var i:int = 0; i < times; i++) s += greeting + " " + name + ";";
    return s;
}

function typed(n:int, u:uint, d:Number, s:String, b:Boolean):String {
    return n + " " + u + " " + d + " " + s + " " + b;
}

function needsDate(d:Date):String {
    return d == null ? "null date" : "date";
}

trace(greet("ann"));
trace(greet("bob", "hi"));
trace(greet("cy", "yo", 2));

// Typed parameters coerce what they receive.
var loose:Function = typed;
trace(loose(3.9, -1, "2.5", 7, 0));
trace(loose("12abc", 4294967297, null, null, "false"));
trace(needsDate(null));

var g:Function = greet;
try {
    g();
} catch (e:ArgumentError) {
    trace("too few", e.errorID);
}
// Arguments beyond the parameters are dropped.
trace("too many", g("a", "b", 3, 4));
var nd:Function = needsDate;
try {
    nd("not a date");
} catch (e:TypeError) {
    trace("coercion", e.errorID);
}
try {
    nd({});
} catch (e:Error) {
    trace("coercion object", e.errorID, e is TypeError);
}
trace("done");
