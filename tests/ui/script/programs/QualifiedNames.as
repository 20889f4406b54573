package {
public class QualifiedNames {}
}
import flash.system.ApplicationDomain;
import flash.utils.ByteArray;
import flash.utils.Dictionary;
import flash.utils.Proxy;
import flash.utils.Timer;
import flash.utils.getDefinitionByName;
import flash.utils.getQualifiedClassName;
import flash.utils.getQualifiedSuperclassName;
import helpers.nested.deep.Maker;

// The names getQualifiedClassName and getQualifiedSuperclassName give every kind of value, and
// what getDefinitionByName finds for well-formed and malformed names.

class Local {}
class LocalProxy extends Proxy {}

function row(label:String, value:*):void {
    trace(label + ": " + getQualifiedClassName(value) + " / " + getQualifiedSuperclassName(value));
}
var nothing:* = null;
var absent:* = undefined;
var big:uint = 4000000000;
row("int", 5);
row("uint", big);
row("Number", 5.5);
row("String", "s");
row("Boolean", false);
row("null", nothing);
row("undefined", absent);
row("function", function ():void {});
row("method closure", Math.abs);
row("Math", Math);
row("Class", Class);
row("uint class", uint);
row("local class", Local);
row("local instance", new Local());
row("proxy subclass", new LocalProxy());
row("nested package", new Maker());
row("internal class", Maker.hidden());
row("internal class object", Maker.hiddenClass());
row("Timer", Timer);
row("vector", new Vector.<ByteArray>());
row("vector class", Vector.<Vector.<int>>);
row("vector of any", Vector.<*>);
row("generic Vector", Vector);
row("RegExp", /x/);
row("Date", new Date(0));

function lookup(name:*):void {
    try {
        var found:* = getDefinitionByName(name);
        trace("lookup " + name + ": " + getQualifiedClassName(found));
    } catch (e:Error) {
        trace("lookup " + name + ": " + e.name + " " + e.errorID);
    }
}
var names:Array = ["flash.utils.Timer", "flash.utils::Dictionary", "helpers.nested.deep.Maker",
                   "helpers.nested.deep::Hidden", "Local", "Vector.<String>", "Vector.<flash.utils::ByteArray>",
                   "Vector.<Nope>", "Vector.<", "Vector.<int", "Vector.<*>", "flash.utils.getTimer", "no.such::Thing",
                   "", "*", "::", "flash.utils.", "flash.utils::", "flash.utils.*", "."];
for each (var name:String in names) lookup(name);
lookup(nothing);
// The application domain's lookups take the same names.
var domain:ApplicationDomain = ApplicationDomain.currentDomain;
for each (var asked:String in ["flash.utils.Timer", "*", "::", "flash.utils.", "Vector.<*>"]) {
    var definition:String;
    try {
        definition = getQualifiedClassName(domain.getDefinition(asked));
    } catch (e:Error) {
        definition = e.name + " " + e.errorID;
    }
    trace("domain " + asked + ": " + domain.hasDefinition(asked) + " " + definition);
}
