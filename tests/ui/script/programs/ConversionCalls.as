package {
public class ConversionCalls {}
}

import flash.display.Sprite;

// Converting an object calls its toString and valueOf as methods: a property that is not a
// function, or a missing one, raises what such a call raises instead of being skipped.
function attempt(label:String, f:Function):void {
    try {
        trace(label, f());
    } catch (e:Error) {
        trace(label, e.name, e.errorID);
    }
}

var numbered:Object = {toString: 5};
attempt("number toString", function ():* { return "" + numbered; });
var cleared:* = {toString: null, valueOf: function ():* { return 1; }};
attempt("null toString", function ():* { return String(cleared); });
attempt("null toString, number hint", function ():* { return cleared * 2; });
var objects:Object = {toString: function ():* { return {}; }, valueOf: function ():* { return []; }};
attempt("objects only", function ():* { return "" + objects; });
var text:* = {toString: function ():* { return "t"; }, valueOf: function ():* { return {}; }};
attempt("text after object", function ():* { return text * 1; });

var saved:* = Object.prototype.toString;
delete Object.prototype.toString;
attempt("dynamic without toString", function ():* { return "" + {}; });
Object.prototype.toString = saved;
attempt("restored", function ():* { return "" + {}; });

// Class objects are instances of Class: Object's valueOf reaches them through its prototype.
var cls:* = Sprite;
attempt("class valueOf", function ():* { return cls.valueOf() === cls; });
attempt("class conversions", function ():* { return [cls * 1, cls == "x", "" + cls, cls.constructor === Class]; });
