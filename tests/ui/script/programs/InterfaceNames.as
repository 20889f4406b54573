package {
public class InterfaceNames {}
}
import flash.display.IBitmapDrawable;
import flash.events.IEventDispatcher;
import flash.utils.getQualifiedClassName;
import flash.utils.getQualifiedSuperclassName;

// An interface extends no class, not even one it inherits from: its superclass name is null,
// while a class that implements interfaces names its own parent.
interface Shape {}
interface Polygon extends Shape {}
class Square implements Polygon {}
class Tile extends Square implements IEventDispatcher {
    public function addEventListener(type:String, listener:Function, useCapture:Boolean = false, priority:int = 0,
                                     useWeakReference:Boolean = false):void {}
    public function dispatchEvent(event:flash.events.Event):Boolean { return false; }
    public function hasEventListener(type:String):Boolean { return false; }
    public function removeEventListener(type:String, listener:Function, useCapture:Boolean = false):void {}
    public function willTrigger(type:String):Boolean { return false; }
}

var rows:Array = [Shape, Polygon, IEventDispatcher, IBitmapDrawable, Square, new Square(), Tile, new Tile()];
for each (var row:* in rows) {
    var parent:String = getQualifiedSuperclassName(row);
    trace(getQualifiedClassName(row), parent, parent === null);
}
