package {
public class ExternalCalls {}
}
import flash.external.ExternalInterface;

trace("available", ExternalInterface.available);
// No name: the host gets a null name and no records.
trace("none", ExternalInterface.call());
ExternalInterface.call("OnPlayBtnPress");
ExternalInterface.call("OnTimeSliderChange", 12.5);
ExternalInterface.call("kinds", undefined, null, true, -3, uint(4000000000), "text", 0.25);
// Ten records live on the stack, eleven come from the heap: both arrive whole.
ExternalInterface.call("ten", 1, 2, 3, 4, 5, 6, 7, 8, 9, 10);
ExternalInterface.call("eleven", 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11);
// The handler's answer is the call's result; a call it does not answer gives undefined again.
trace("echo", ExternalInterface.call("echo", "back"));
trace("silent", ExternalInterface.call("silent"));
trace("echo", ExternalInterface.call("echo", 7));
// The name goes through toString, and a throwing one keeps the host from hearing of the call.
trace("named", ExternalInterface.call({toString: function ():String { return "fromObject"; }}));
try {
    ExternalInterface.call({toString: function ():String { throw new Error("no name"); }});
} catch (e:Error) {
    trace("caught", e.message);
}

// Callbacks: matched by exact name before any path; a name given again replaces its function.
function g(x:Number):Number { return x + 1; }
function h(x:Number):Number { return x * 10; }
ExternalInterface.addCallback("f", g);
ExternalInterface.call("invoke", "f", 4);
ExternalInterface.addCallback("f", h);
ExternalInterface.call("invoke", "f", 4);
ExternalInterface.call("invoke", "F", 4);
try {
    var loose:Object = ExternalInterface;
    loose.addCallback("only");
} catch (e:ArgumentError) {
    trace("addCallback", e.errorID);
}

trace("objectID", ExternalInterface.objectID, ExternalInterface.objectID.length);
trace("marshallExceptions", ExternalInterface.marshallExceptions);
ExternalInterface.marshallExceptions = true;

// Without a handler the call warns and gives undefined.
ExternalInterface.call("uninstall");
trace("available", ExternalInterface.available);
trace("after", ExternalInterface.call("echo", 1));
