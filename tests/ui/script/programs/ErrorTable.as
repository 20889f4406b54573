package {
public class ErrorTable {}
}

class Sealed {
    public function method():int { return 1; }
}

function report(label:String, f:Function):void {
    try {
        f();
        trace(label, "no error");
    } catch (e:Error) {
        trace(label, e.errorID, e.name, e.message);
    }
}

var nothing:Object = null;
var missing:* = undefined;
var five:* = 5;
var text:* = "abc";
var plain:Object = {f: 5};
var sealed:* = new Sealed();

report("call missing on dynamic", function ():void { plain.absent(); });
report("call missing on string", function ():void { text.absent(); });
report("call missing on sealed", function ():void { sealed.absent(); });
report("read null", function ():void { trace(nothing.x); });
report("read undefined", function ():void { trace(missing.x); });
report("call null", function ():void { var f:Function = null; f(); });
report("read missing on int", function ():void { trace(five.absent); });
report("coerce", function ():void { var d:Date = text; trace(d); });
report("instanceof non-class", function ():void { trace(plain instanceof five); });
report("as non-class", function ():void { trace(plain as five); });
report("new method", function ():void { var m:* = sealed.method; trace(new m()); });
report("new on number property", function ():void { var p:* = plain; trace(new p["f"]()); });
report("new number", function ():void { trace(new five()); });
report("delete on primitive", function ():void { trace(delete text.length); });
report("descendants", function ():void { trace(plain..x); });
report("filter on object", function ():void { trace(plain.(f == 5)); });
// A missing typed argument (extra ones are dropped).
report("argument count", function ():void { var r:Function = report; r(); });
report("fine", function ():void { trace(sealed.method(), plain.f, typeof five, typeof text, typeof nothing, typeof missing); });
