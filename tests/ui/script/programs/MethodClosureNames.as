package {
public class MethodClosureNames {
    public function helper():void {}
}
}

import flash.utils.getQualifiedClassName;
import flash.utils.getQualifiedSuperclassName;

// A method read off an object is a bound closure, which the Player names by its own class, a
// subclass of Function; a plain function is a Function.
var owner:MethodClosureNames = new MethodClosureNames();
var held:Function = owner.helper;
var rows:Array = [["method", owner.helper], ["held", held], ["native", [].push], ["nativeHeld", new Array().indexOf],
                  ["plain", function ():void {}]];
for each (var row:Array in rows)
    trace(row[0], getQualifiedClassName(row[1]), getQualifiedSuperclassName(row[1]));
trace("class", getQualifiedClassName(MethodClosureNames), getQualifiedClassName(Function));
