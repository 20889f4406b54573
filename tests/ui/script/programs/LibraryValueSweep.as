package {
public class LibraryValueSweep {}
}

// Qualified class names of built-in, library and file-private classes and values, getDefinitionByName
// of classes and package functions, int and uint arithmetic and conversions, the number limits'
// texts, and Date fields that overflow with the values the setters return.
import flash.utils.getDefinitionByName;
import flash.utils.getQualifiedClassName;
import flash.utils.getQualifiedSuperclassName;
import flash.utils.ByteArray;
import flash.utils.Timer;
import flash.events.TimerEvent;
import flash.geom.Point;
import flash.system.ApplicationDomain;
import flash.utils.getTimer;
import flash.utils.setTimeout;

function attempt(label:String, f:Function):void {
    try { trace(label, f()); } catch (e:Error) { trace(label, e); }
}
function names(v:*):String { return getQualifiedClassName(v) + " / " + getQualifiedSuperclassName(v); }
attempt("N1", function ():* { return names(new Date()) + " ; " + names(Date) + " ; " + names(/a/) + " ; " + names(new ByteArray()); });
attempt("N2", function ():* { return names(new Vector.<Point>()) + " ; " + names(Vector) + " ; " + names(Vector.<*>) + " ; " + names(new Vector.<*>()); });
attempt("N3", function ():* { return names(new Local()) + " ; " + names(Local) + " ; " + names(new LocalChild()) + " ; " + names(LocalChild); });
attempt("N4", function ():* { return names(function ():void {}) + " ; " + names(Math) + " ; " + names(new Error()) + " ; " + names(new RangeError()); });
attempt("N5", function ():* { return names(new Timer(1)) + " ; " + names(new TimerEvent("x")) + " ; " + names(new Point()); });
attempt("N6", function ():* { return names(null) + " ; " + names(undefined) + " ; " + names(Class) + " ; " + names(Object) + " ; " + names({}); });
attempt("N7", function ():* { return names(1.5) + " ; " + names(-1) + " ; " + names(4294967295) + " ; " + names(true) + " ; " + names("") + " ; " + names([]); });
attempt("D1", function ():* { return getDefinitionByName("flash.geom.Point") == Point; });
attempt("D2", function ():* { return getDefinitionByName("flash.geom::Point") == Point; });
attempt("D3", function ():* { return getDefinitionByName("Math") == Math; });
attempt("D5", function ():* { return getDefinitionByName("no.such.Thing"); });
attempt("D6", function ():* { return getDefinitionByName("__AS3__.vec.Vector") == Vector; });
attempt("D7", function ():* { return getDefinitionByName("__AS3__.vec::Vector.<int>") == Vector.<int>; });
attempt("D8", function ():* { return getDefinitionByName("Local") == Local; });

// Packages define functions as well as classes; both are definitions found by name.
attempt("F1", function ():* { return (getDefinitionByName("flash.utils.getTimer") == getTimer) + " " + getDefinitionByName("flash.utils::getQualifiedClassName")(1) + " " + (getDefinitionByName("trace") == trace) + " " + getDefinitionByName("isNaN")(NaN); });
attempt("F2", function ():* { var d:ApplicationDomain = ApplicationDomain.currentDomain; return d.hasDefinition("flash.utils.getTimer") + " " + (d.getDefinition("flash.utils.setTimeout") == setTimeout) + " " + d.hasDefinition("flash.utils.nothing") + " " + d.hasDefinition("flash.geom.Point"); });
attempt("F3", function ():* { return getDefinitionByName("flash.utils.nothing"); });
attempt("F4", function ():* { return getDefinitionByName("flash.utils"); });
attempt("F5", function ():* { return getDefinitionByName("flash.utils.*"); });

attempt("I1", function ():* { var i:int = 2147483647; i++; var u:uint = 0; u--; return i + " " + u; });
attempt("I2", function ():* { var a:int = -7; var b:int = 2; return (a / b) + " " + (a % b) + " " + int(a / b) + " " + (a >> 1) + " " + (a >>> 28) + " " + uint(a); });
attempt("I3", function ():* { var x:Number = 4294967296.5; var y:Number = -2147483649; return int(x) + " " + uint(x) + " " + int(y) + " " + uint(y) + " " + int(1e20) + " " + uint(-0.5) + " " + int("0x1F") + " " + int(" 12 ") + " " + int("1e3") + " " + uint("-1"); });
attempt("I4", function ():* { var u:uint = 3000000000; var i:int = u; var n:Number = u * 2; return i + " " + n + " " + (u + u) + " " + (u * u) + " " + (u << 1) + " " + (~u); });
attempt("I5", function ():* { return int.MAX_VALUE + " " + int.MIN_VALUE + " " + uint.MAX_VALUE + " " + uint.MIN_VALUE + " " + Number.MAX_VALUE + " " + Number.MIN_VALUE + " " + (-Number.MAX_VALUE) + " " + Number.MIN_VALUE / 2; });
attempt("I6", function ():* { return int(NaN) + " " + int(Infinity) + " " + uint(-Infinity) + " " + int("abc") + " " + int(true) + " " + int(null) + " " + int(undefined) + " " + int(-0.9) + " " + int(2147483648) + " " + int(-2147483649); });
attempt("I7", function ():* { var i:int = 5; return i.toString(2) + " " + (-255).toString(16) + " " + uint(255).toString(36) + " " + int(-2147483648).toString(2); });
attempt("I8", function ():* { var i:int = 5; return i.toString(1); });
attempt("I9", function ():* { var i:int = 5; return i.toString(37); });
attempt("I10", function ():* { var i:int = 1234; return i.toFixed(2) + " " + i.toExponential(1) + " " + i.toPrecision(2) + " " + uint(7).toFixed(0); });
attempt("I11", function ():* { var a:int = 0x7fffffff; var b:int = 2; return (a * b) + " " + int(a * b) + " " + (a + b) + " " + int(a + b) + " " + -int.MIN_VALUE + " " + int(-int.MIN_VALUE); });
attempt("I12", function ():* { var s:String = "5"; var n:int = s as int; var o:* = 5.0; return (o is int) + " " + (o is uint) + " " + (-1 is uint) + " " + (1.5 is int) + " " + (4294967295 is uint) + " " + (4294967295 is int) + " " + n; });

attempt("T1", function ():* { var d:Date = new Date(2024, 0, 31); var r:* = d.setMonth(1); return (r == d.time) + " " + d.date + " " + d.month; });
attempt("T2", function ():* { var d:Date = new Date(2024, 13, 35, 25, 61, 61, 1001); return d.fullYear + "-" + d.month + "-" + d.date + " " + d.hours + ":" + d.minutes + ":" + d.seconds + "." + d.milliseconds; });
attempt("T3", function ():* { var d:Date = new Date(2024, -1, 0, -1); return d.toString(); });
attempt("T4", function ():* { var d:Date = new Date(99, 0); var e:Date = new Date(100, 0); var f:Date = new Date(-1, 0); return d.fullYear + " " + e.fullYear + " " + f.fullYear; });
attempt("T5", function ():* { var d:Date = new Date(2000, 0, 1); var r:Number = d.setHours(48); var s:Number = d.setMinutes(-1); return d.toString() + " " + (s == d.time) + " " + (r < s); });
attempt("T6", function ():* { var d:Date = new Date(NaN); var r:Number = d.setFullYear(2000); return r + " " + d.month + " " + d.date; });
attempt("T7", function ():* { var d:Date = new Date(NaN); var r:Number = d.setMonth(2); return r + " " + d.setHours(1) + " " + d.time; });
attempt("T8", function ():* { var d:Date = new Date(2000, 5, 15); d.setDate(0); var a:String = d.toDateString(); d.setDate(31 + 30); return a + " / " + d.toDateString(); });
attempt("T9", function ():* { var d:Date = new Date(2000, 0, 1); d.fullYear = 2001; d.month = 12; d.date = 0; d.hours = 24.7; return d.toString() + " " + d.day; });
attempt("T10", function ():* { var d:Date = new Date(2000, 0, 1); d.setTime(1.7); return d.time + " " + d.setTime(8.64e15 + 1) + " " + d.setTime(-8.64e15) + " " + d.setTime("12"); });
attempt("T12", function ():* { var d:Date = new Date(Date.UTC(2001, 8, 9, 1, 46, 40)); return d.toUTCString() + " | " + d.toLocaleString() + " | " + d.toLocaleDateString() + " | " + d.toLocaleTimeString() + " | " + d.valueOf(); });
attempt("T16", function ():* { var d:Date = new Date(0); return [d.getTimezoneOffset(), d.day, d.dayUTC, d.getDay(), Date.length, new Date(0, 0, 1).fullYear, new Date(1970, 0, 1, 0, 0, 0, -1).time].join(" "); });
attempt("T17", function ():* { var d:Date = new Date(2000, 0, 1); return d.setMilliseconds(1500) + " " + d.milliseconds + " " + d.seconds + " " + d.setSeconds(59, 999) + " " + d.setUTCHours(-1, 0, 0, 0) + " " + d.date; });
attempt("T18", function ():* { var d:Date = new Date(2000, 0, 1); var r:* = d.setFullYear(); return r + " " + d.time; });
attempt("T19", function ():* { var d:Date = new Date(2000, 0, 1); return d.setFullYear(2004, 1, 29) + " " + d.setFullYear(2005) + " " + d.date + " " + d.month; });
attempt("T20", function ():* { return String(new Date(2000, 0, 1, 12)) + " | " + new Date(2000, 0, 1, 12).toTimeString() + " | " + new Date(2000, 0, 1).toLocaleTimeString(); });

class Local {}
class LocalChild extends Local {}
