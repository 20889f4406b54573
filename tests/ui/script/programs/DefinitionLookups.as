package {
public class DefinitionLookups {}
}
import flash.system.ApplicationDomain;
import flash.utils.getDefinitionByName;
import flash.utils.getQualifiedClassName;
import helpers.lookup.Lazy;
import helpers.nested.deep.Maker;

// getDefinitionByName runs the script that defines the name when nothing has run it yet, so the
// class it gives has its statics set; it also finds the program's own class.
function never():void { trace(new Lazy(), new Maker()); }
trace("before");
var lazy:* = getDefinitionByName("helpers.lookup.Lazy");
trace("after", lazy === Lazy, new lazy() is Lazy, Lazy.made);
trace("again", getDefinitionByName("helpers.lookup::Lazy") === lazy,
      ApplicationDomain.currentDomain.getDefinition("helpers.lookup.Lazy") === lazy);
var own:* = getDefinitionByName("DefinitionLookups");
trace("own", own === DefinitionLookups, getQualifiedClassName(own), new own() is DefinitionLookups);
