package {
public class EventDispatcherKinds {}
}
import flash.events.Event;
import flash.events.EventDispatcher;
import flash.events.IEventDispatcher;

// Dispatchers as scripts build them: a subclass that overrides dispatchEvent and calls the base,
// and a class that holds a dispatcher made for itself and forwards the interface to it.

class Model extends EventDispatcher {
    public var sent:int = 0;
    override public function dispatchEvent(event:Event):Boolean {
        ++sent;
        return super.dispatchEvent(event);
    }
}

class Facade implements IEventDispatcher {
    private var inner:EventDispatcher;
    public function Facade() { inner = new EventDispatcher(this); }
    public function addEventListener(type:String, listener:Function, useCapture:Boolean = false,
                                     priority:int = 0, useWeakReference:Boolean = false):void {
        inner.addEventListener(type, listener, useCapture, priority, useWeakReference);
    }
    public function removeEventListener(type:String, listener:Function, useCapture:Boolean = false):void {
        inner.removeEventListener(type, listener, useCapture);
    }
    public function dispatchEvent(event:Event):Boolean { return inner.dispatchEvent(event); }
    public function hasEventListener(type:String):Boolean { return inner.hasEventListener(type); }
    public function willTrigger(type:String):Boolean { return inner.willTrigger(type); }
    public function toString():String { return "facade"; }
}

var log:Array = [];
var model:Model = new Model();
model.addEventListener("changed", function (e:Event):void { log.push(e.target === model, e.currentTarget === model); });
trace("model", model.dispatchEvent(new Event("changed")), model.sent, log.join(" "));
log = [];

var facade:Facade = new Facade();
facade.addEventListener("ping", function (e:Event):void { log.push(String(e.target), String(e.currentTarget), e.eventPhase); });
trace("facade", facade.dispatchEvent(new Event("ping")), facade.hasEventListener("ping"), facade.willTrigger("pong"), log.join(" "));
log = [];

