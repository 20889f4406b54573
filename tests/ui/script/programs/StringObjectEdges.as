package {
public class StringObjectEdges {}
}

// String slicing, searching and character codes with negative, fractional, NaN, infinite and reversed
// arguments; Object's enumerability and prototype checks; array index names; void.
function attempt(label:String, f:Function):void {
    try { trace(label, f()); } catch (e:Error) { trace(label, e.name, e.errorID); }
}
function bracket(parts:Array):String {
    return "[" + parts.join("][") + "]";
}

var s:String = "abcdef";
var nan:Number = NaN;
var inf:Number = Infinity;
trace("slice", bracket([s.slice(nan, 2), s.slice(-inf, 2), s.slice(2, inf), s.slice(-2, -4), s.slice(1.9, -1.9), s.slice(nan, nan), s.slice(-0), s.slice(-100), s.slice(4, 2)]));
trace("substring", bracket([s.substring(-5, 2), s.substring(2, nan), s.substring(4, -1), s.substring(nan, nan), s.substring(1.7, 3.2), s.substring(10, 4), s.substring(inf), s.substring(-inf, inf), s.substring(5, 5)]));
trace("substr", bracket([s.substr(nan, 2), s.substr(-2), s.substr(-100, 2), s.substr(2, nan), s.substr(10, 2), s.substr(2, 1.9), s.substr(-2.5, 1), s.substr(1, inf), s.substr(-inf, 1)]));

var twice:String = "abcabc";
trace("indexOf", twice.indexOf("c", 2.7), twice.indexOf("c", 2.9999), twice.indexOf("a", -inf), twice.indexOf("a", inf), twice.indexOf("a", nan), twice.indexOf("", -3), twice.indexOf("bc", 2), twice.indexOf("abcabcx"));
trace("lastIndexOf", twice.lastIndexOf("a", 2.9), twice.lastIndexOf("a", -inf), twice.lastIndexOf("c", -5), twice.lastIndexOf("", 2), twice.lastIndexOf("bc", 4), twice.lastIndexOf("bc", 3.5), twice.lastIndexOf("abcabcx"), twice.lastIndexOf("c", inf), twice.lastIndexOf("abc", 2.5));

var big:Number = 1e10;
trace("fromCharCode", String.fromCharCode(65.9), String.fromCharCode(65536 + 65), String.fromCharCode(-65471), String.fromCharCode("66", "0x43"),
      String.fromCharCode(-1).charCodeAt(0), String.fromCharCode(0x10000 + 0x263a).charCodeAt(0), String.fromCharCode(big).charCodeAt(0),
      String.fromCharCode(0xd83d, 0xde00).length, String.fromCharCode(4294967296 + 97, -4294967296 + 98));
var abc:String = "abc";
trace("charAt", bracket([abc.charAt(3), abc.charAt(inf), abc.charAt(-0.5), abc.charAt(2.99), abc.charAt(-inf), abc.charAt(nan)]));
trace("charCodeAt", abc.charCodeAt(-1), abc.charCodeAt(nan), abc.charCodeAt(2.99), abc.charCodeAt(3), abc.charCodeAt(-0.5), abc.charCodeAt(inf), "".charCodeAt(0));

// Enumerability: dynamic properties are listed unless hidden; fixed ones and the prototype's methods are not.
class Fixed {
    public var x:int = 1;
}
dynamic class Open {
    public var fixed:int = 2;
}
function keys(o:*):String {
    var names:Array = [];
    for (var k:String in o) names.push(k);
    names.sort();
    return names.join(",");
}
var o:Object = {a: 1, b: 2};
var arr:Array = [10, 20];
var fx:Fixed = new Fixed();
var op:Open = new Open();
op.extra = 3;
trace("enumerable", o.propertyIsEnumerable("a"), o.propertyIsEnumerable("c"), o.propertyIsEnumerable("toString"), arr.propertyIsEnumerable(0), arr.propertyIsEnumerable("1"), arr.propertyIsEnumerable("length"), fx.propertyIsEnumerable("x"), op.propertyIsEnumerable("fixed"), op.propertyIsEnumerable("extra"));
trace("own", o.hasOwnProperty("a"), o.hasOwnProperty("toString"), Object.prototype.hasOwnProperty("toString"), Object.prototype.propertyIsEnumerable("toString"), fx.hasOwnProperty("x"), fx.hasOwnProperty("y"), arr.hasOwnProperty(1), arr.hasOwnProperty("length"), op.hasOwnProperty("extra"));
o.setPropertyIsEnumerable("a", false);
op.setPropertyIsEnumerable("extra", false);
trace("hidden", keys(o), o.propertyIsEnumerable("a"), o.a, o.hasOwnProperty("a"), "a" in o, keys(op), op.extra, op.hasOwnProperty("extra"));
o.setPropertyIsEnumerable("a", true);
trace("shown", keys(o), o.propertyIsEnumerable("a"));
// A property made again after a delete is enumerable, whatever the one before it was.
o.a = 5;
o.setPropertyIsEnumerable("b", false);
delete o.b;
o.b = 6;
trace("rewritten", keys(o), o.a, o.b);

trace("isPrototypeOf", Object.prototype.isPrototypeOf(o), Array.prototype.isPrototypeOf(arr), Array.prototype.isPrototypeOf(Array.prototype), Object.prototype.isPrototypeOf(Object.prototype),
      Array.prototype.isPrototypeOf(o), Object.prototype.isPrototypeOf(null), Fixed.prototype.isPrototypeOf(fx), Object.prototype.isPrototypeOf(fx), Object.prototype.isPrototypeOf(Array.prototype), Fixed.prototype.isPrototypeOf(op));

// Only canonical texts of whole numbers name array elements; a name of any kind that reads an
// element is in the array.
attempt("index names", function ():* {
    var a:Array = [];
    var lengths:Array = [];
    var names:Array = ["01", "1e0", " 2", "1.0", "-0", "+1", "3", "0"];
    for each (var n:String in names) {
        a[n] = n;
        lengths.push(a.length);
    }
    a[4.0] = 4;
    lengths.push(a.length);
    var counter:Number = 4;
    var small:uint = 3;
    var zero:Number = -0;
    return lengths.join(" ") + " | " + [1 in a, "01" in a, "3" in a, 3 in a, "3.0" in a, zero in a, "-0" in a, counter in a, small in a, a["01"], String(a[1])].join(" ");
});
attempt("high indices", function ():* {
    var a:Array = [];
    a["4294967294"] = "top";
    var high:uint = 3000000000;
    var b:Array = [];
    b[high] = "high";
    var highNumber:Number = 3000000000;
    return [a.length, 4294967294 in a, a[4294967294], b.length, high in b, highNumber in b, "3000000000" in b, b[highNumber]].join(" ");
});

attempt("void", function ():* {
    var n:int = 0;
    var v:* = void (n = 5);
    return [String(v), n, typeof void 0, void "x" === undefined, typeof (void 0 + 1)].join(" ");
});
