package {
public class NameRoundTrips {}
}
import flash.utils.getDefinitionByName;
import flash.utils.getQualifiedClassName;
import helpers.access.Account;

// A class name that getQualifiedClassName writes reads back through getDefinitionByName as the
// very same class, vector classes included: their names carry the vector package at every level.

function lookup(name:String):String {
    try {
        var found:* = getDefinitionByName(name);
        return getQualifiedClassName(found);
    } catch (e:Error) {
        return e.name + " " + e.errorID + " " + e.message;
    }
    return "unreached";
}

// Pairs of a value and the class its name must give back.
var samples:Array = [new Account(), Account, Account, Account, 3.5, Number, "s", String, true, Boolean,
                     new Vector.<int>(), Vector.<int>, new Vector.<uint>(), Vector.<uint>,
                     new Vector.<Number>(), Vector.<Number>, new Vector.<String>(), Vector.<String>,
                     new Vector.<*>(), Vector.<*>, new Vector.<Account>(), Vector.<Account>,
                     new Vector.<Vector.<int>>(), Vector.<Vector.<int>>,
                     new Vector.<Vector.<Account>>(), Vector.<Vector.<Account>>,
                     Vector.<Vector.<String>>, Vector.<Vector.<String>>];
for (var i:int = 0; i < samples.length; i += 2) {
    var name:String = getQualifiedClassName(samples[i]);
    trace(name, lookup(name) == name, getDefinitionByName(name) === samples[i + 1]);
}

// Written by hand: with or without the package, with a full stop before the class, nested.
var written:Array = ["__AS3__.vec::Vector.<int>", "__AS3__.vec.Vector.<int>", "Vector.<helpers.access.Account>",
                     "__AS3__.vec::Vector.<__AS3__.vec::Vector.<Number>>", "Vector.<__AS3__.vec.Vector.<*>>",
                     "__AS3__.vec::Vector", "__AS3__.vec::Vector.<Missing>", "__AS3__.vec::Vector.<int",
                     "__AS3__.vec::Vector.<>", "__AS3__.vec::", "__AS3__.vec::Vector.", "other::Vector.<int>",
                     "__AS3__.vec::Vector.<__AS3__.vec::>"];
for each (var text:String in written) trace(text, "->", lookup(text));
