package {
public class ThrowBeforeTry {}
}

// The throw is the last instruction before the protected range begins: the handler below guards only
// the range, so the error leaves the function uncaught.
function run(fail:Boolean):void {
    if (fail) throw new ArgumentError("Error #2001", 2001);
    try {
        trace("inside the range");
    } catch (e:Error) {
        trace("caught by the wrong handler", e.errorID);
    }
}

run(false);
trace("now failing");
run(true);
trace("not reached");
