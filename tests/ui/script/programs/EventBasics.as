package {
public class EventBasics {}
}
import flash.events.Event;
import flash.events.EventDispatcher;
import flash.events.EventPhase;
import flash.events.IEventDispatcher;

var plain:Event = new Event(Event.COMPLETE);
trace(plain);
trace(new Event("custom", true, true).toString());
trace(Event.COMPLETE, Event.ENTER_FRAME, Event.ADDED_TO_STAGE, Event.USER_PRESENT);
trace(EventPhase.CAPTURING_PHASE, EventPhase.AT_TARGET, EventPhase.BUBBLING_PHASE);

// preventDefault marks only a cancelable event.
var cancelable:Event = new Event("custom", false, true);
plain.preventDefault();
cancelable.preventDefault();
trace(plain.isDefaultPrevented(), cancelable.isDefaultPrevented(), plain.clone());

var dispatcher:EventDispatcher = new EventDispatcher();
var seen:Array = [];
function onComplete(event:Event):void {
    seen.push(event.type + " " + (event.target == dispatcher) + " " + (event.currentTarget == dispatcher) + " " +
              event.eventPhase);
}
dispatcher.addEventListener(Event.COMPLETE, onComplete);
dispatcher.addEventListener(Event.CANCEL, function (event:Event):void { event.preventDefault(); });
trace(dispatcher.hasEventListener(Event.COMPLETE), dispatcher.hasEventListener(Event.CHANGE),
      dispatcher.willTrigger(Event.COMPLETE));
trace(dispatcher.dispatchEvent(new Event(Event.COMPLETE)), seen.join(";"));
trace(dispatcher.dispatchEvent(new Event(Event.CANCEL, false, true)), dispatcher.dispatchEvent(new Event(Event.CANCEL)));
dispatcher.removeEventListener(Event.COMPLETE, onComplete);
trace(dispatcher.hasEventListener(Event.COMPLETE), dispatcher.dispatchEvent(new Event(Event.COMPLETE)), seen.length);
var asInterface:IEventDispatcher = dispatcher;
trace(asInterface.willTrigger(Event.CANCEL), dispatcher is IEventDispatcher);
