package {
public class UtilsNames {}
}

import flash.display.Sprite;
import flash.events.EventDispatcher;
import flash.utils.Dictionary;
import flash.utils.Proxy;
import flash.utils.clearTimeout;
import flash.utils.describeType;
import flash.utils.escapeMultiByte;
import flash.utils.getDefinitionByName;
import flash.utils.getQualifiedClassName;
import flash.utils.getQualifiedSuperclassName;
import flash.utils.getTimer;
import flash.utils.unescapeMultiByte;

// The names of the built-in classes, of values of the number types, of the error classes and of
// the flash.utils classes; the classes getDefinitionByName gives for those names (the very class
// objects); describeType, which this player does not provide; and the argument counts each takes.

function row(label:String, value:*):void {
    trace(label + ": " + getQualifiedClassName(value) + " / " + getQualifiedSuperclassName(value));
}
var nan:Number = NaN;
var whole:Number = 7;
var negative:int = -3;
var bigNumber:Number = 3000000000;
row("int class", int);
row("Number class", Number);
row("Function class", Function);
row("Object class", Object);
row("Array class", Array);
row("String class", String);
row("Boolean class", Boolean);
row("Error class", Error);
row("RangeError class", RangeError);
row("ArgumentError", new ArgumentError());
row("NaN", nan);
row("whole Number", whole);
row("negative int", negative);
row("big Number", bigNumber);
row("true", true);
row("array", [1]);
row("object", {});
row("Dictionary class", Dictionary);
row("Dictionary", new Dictionary());
row("Proxy class", Proxy);
row("EventDispatcher", new EventDispatcher());
row("Sprite class", Sprite);
row("vector of int", new Vector.<int>());
row("vector of Number class", Vector.<Number>);
row("QName", new QName("a"));
row("Namespace", new Namespace("u"));
row("Error", new Error());

function lookup(name:String, expected:*):void {
    try {
        var found:* = getDefinitionByName(name);
        trace("lookup " + name + ": " + getQualifiedClassName(found) + " " + (found === expected));
    } catch (e:Error) {
        trace("lookup " + name + ": " + e.name + " " + e.errorID);
    }
}
lookup("int", int);
lookup("uint", uint);
lookup("Number", Number);
lookup("Class", Class);
lookup("Function", Function);
lookup("Object", Object);
lookup("Error", Error);
lookup("RangeError", RangeError);
lookup("flash.utils.Dictionary", Dictionary);
lookup("flash.utils::Proxy", Proxy);
lookup("flash.display.Sprite", Sprite);
lookup("Vector.<int>", Vector.<int>);
lookup("Dictionary", Dictionary);
lookup("flash.display.sprite", Sprite);
lookup(" Object", Object);
lookup("trace", null);
lookup("NaN", null);
lookup("undefined", null);
var made:* = new (getDefinitionByName("flash.utils.Dictionary") as Class)();
made["x"] = 1;
trace("made", made is Dictionary, made["x"]);

for each (var value:* in [{}, null, undefined, 5]) {
    try {
        trace("describeType", describeType(value));
    } catch (e:Error) {
        trace("describeType", e.name, e.errorID);
    }
}

// Called through untyped references with too few or too many arguments.
function counted(label:String, f:Function, ...args):void {
    try {
        trace(label, args.length, f.apply(null, args));
    } catch (e:Error) {
        trace(label, args.length, e.name, e.errorID);
    }
}
counted("getQualifiedClassName", getQualifiedClassName);
counted("getQualifiedClassName", getQualifiedClassName, 1, 2);
counted("getQualifiedSuperclassName", getQualifiedSuperclassName);
counted("getDefinitionByName", getDefinitionByName);
counted("getDefinitionByName", getDefinitionByName, "Object", 2);
counted("describeType", describeType);
counted("describeType", describeType, 1, 2);
counted("escapeMultiByte", escapeMultiByte);
counted("unescapeMultiByte", unescapeMultiByte);
counted("getTimer", getTimer, 1);
counted("clearTimeout", clearTimeout, 1, 2);
