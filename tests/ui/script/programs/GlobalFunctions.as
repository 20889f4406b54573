package {
public class GlobalFunctions {}
}
import flash.errors.IOError;
import flash.utils.describeType;
import flash.utils.getDefinitionByName;
import flash.utils.getQualifiedClassName;
import flash.utils.getQualifiedSuperclassName;

function fails(f:Function):String {
    try {
        f();
    } catch (e:Error) {
        return e.name + " " + e.errorID;
    }
    return "no error";
}

trace(encodeURI("a b/\u00e9"), encodeURIComponent("a b/\u20ac"), encodeURI("\u20ac"), escape("a b/\u00e9\u20ac"));
trace(decodeURIComponent("%C3%A9") == "\u00e9", decodeURI("%C3%A9") == "\u00c3\u00a9", decodeURI("%u0041"), unescape("%41%u0042"), unescape("a%20b"));
trace(fails(function ():void { decodeURI("%4"); }), fails(function ():void { decodeURIComponent("%zz"); }));
var nothing:* = null;
var missing:* = undefined;
trace(escape(), escape(nothing), escape(missing), unescape());

var text:* = "x";
trace(parseInt(), parseInt("0x1F"), parseInt("7", 1), parseInt("  -7z"), parseInt("ff", 16), parseInt("0x1f", 16), parseInt("101", 2), parseInt(""));
trace(parseFloat("0x10"), parseFloat(" -Infinity"), parseFloat("1.5e3"), parseFloat("abc"), parseFloat("  .25"));
// White space past ASCII takes three bytes a character: the number after it still reads.
trace(parseFloat("\u30005"), parseFloat("\u2003 1.5"), parseFloat("\u3000 0x10"), parseFloat("\u205f-2.5e1x"), parseFloat("\u00a05"), parseInt("\u3000 7"), Number("\u30005"));
trace(isNaN(), isFinite(), isNaN(NaN), isNaN(text), isFinite(1e308), isFinite(Infinity), isFinite(-Infinity));
trace(isXMLName("a-b.c"), isXMLName("_x1"), isXMLName("1a"), isXMLName("a:b"), isXMLName(""), isXMLName(nothing));

trace(getQualifiedClassName({}), getQualifiedClassName([]), getQualifiedClassName(5), getQualifiedClassName(1.5), getQualifiedClassName("s"), getQualifiedClassName(true));
trace(getQualifiedClassName(Object), getQualifiedClassName(new TypeError()), getQualifiedClassName(new IOError()));
trace(getQualifiedSuperclassName({}), getQualifiedSuperclassName([]), getQualifiedSuperclassName(new TypeError()));
trace(getDefinitionByName("Array") == Array, getDefinitionByName("flash.errors.IOError") == IOError, getDefinitionByName("flash.errors::IOError") == IOError);
trace(fails(function ():void { getDefinitionByName("nowhere.Missing"); }), fails(function ():void { describeType({}); }));
trace("a", 1, true, null, undefined, 2.5);
print("printed", 2);
