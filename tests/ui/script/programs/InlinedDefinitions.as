// mxmlc-flags: -inline
package {
public class InlinedDefinitions {}
}

// Static members and global definitions as a compiler that inlines their lookups reads them.
class Settings {
    private static var stored:int = 1;
    public static function get level():int { return stored; }
    public static function set level(v:int):void { stored = v * 2; }
    public static const NAME:String = "settings";
}
class Registry {
    public static var entries:Array = [];
    public static function add(name:String):int { entries.push(name); return entries.length; }
}
var greeting:String = "hello";
function shout(s:String):String { return s.toUpperCase(); }

var rows:Array = [
    ["getter", function ():* { return Settings.level; }],
    ["setter", function ():* { Settings.level = 5; return Settings.level; }],
    ["constant", function ():* { return Settings.NAME; }],
    ["static call", function ():* { return Registry.add("a") + Registry.add("b"); }],
    ["static array", function ():* { return Registry.entries.join(","); }],
    ["global var", function ():* { return greeting; }],
    ["global function", function ():* { return shout(greeting); }],
];
for each (var row:Array in rows) {
    try { trace(row[0], row[1]()); } catch (e:Error) { trace(row[0], e.name, e.errorID); }
}
