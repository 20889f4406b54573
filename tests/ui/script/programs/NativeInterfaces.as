package {
public class NativeInterfaces {}
}
import flash.events.Event;
import flash.events.EventDispatcher;
import flash.events.IEventDispatcher;
import flash.utils.ByteArray;
import flash.utils.IDataInput;
import flash.utils.IDataOutput;

// Members of native classes reached through the interfaces the classes implement: methods,
// getters and setters called on interface-typed variables, method closures taken through them,
// and overrides of a subclass reached the same way; a script class implementing a native
// interface, called through it.
class CountingBytes extends ByteArray {
    public var writes:int = 0;
    override public function writeByte(value:int):void {
        writes++;
        super.writeByte(value + 1);
    }
}

class Relay implements IEventDispatcher {
    private var inner:EventDispatcher = new EventDispatcher();
    public function addEventListener(type:String, listener:Function, useCapture:Boolean = false, priority:int = 0,
                                     useWeakReference:Boolean = false):void {
        inner.addEventListener(type, listener, useCapture, priority, useWeakReference);
    }
    public function removeEventListener(type:String, listener:Function, useCapture:Boolean = false):void {
        inner.removeEventListener(type, listener, useCapture);
    }
    public function dispatchEvent(event:Event):Boolean { return inner.dispatchEvent(event); }
    public function hasEventListener(type:String):Boolean { return inner.hasEventListener(type); }
    public function willTrigger(type:String):Boolean { return inner.willTrigger(type); }
}

function attempt(label:String, f:Function):void {
    try {
        trace(label, f());
    } catch (e:Error) {
        trace(label, e.name, e.errorID);
    }
}

var bytes:ByteArray = new ByteArray();
var output:IDataOutput = bytes;
var input:IDataInput = bytes;
attempt("write", function ():* { output.writeInt(7); output.writeUTF("hi"); return bytes.length; });
attempt("endian", function ():* { return output.endian + " " + input.endian; });
attempt("set endian", function ():* { output.endian = "littleEndian"; return bytes.endian + " " + input.endian; });
attempt("available", function ():* { bytes.position = 0; return input.bytesAvailable; });
attempt("read", function ():* { bytes.endian = "bigEndian"; return input.readInt() + " " + input.readUTF() + " " + input.bytesAvailable; });
attempt("encoding", function ():* { output.objectEncoding = 0; return input.objectEncoding + " " + bytes.objectEncoding; });
attempt("closure", function ():* { var f:Function = output.writeByte; f(1); return bytes.length + " " + (f === output.writeByte); });
attempt("coerced call", function ():* { bytes.position = 8; return IDataInput(bytes).readByte() + " " + IDataInput(bytes).bytesAvailable; });

var counting:CountingBytes = new CountingBytes();
var countingOutput:IDataOutput = counting;
attempt("override through interface", function ():* {
    countingOutput.writeByte(4);
    counting.position = 0;
    return IDataInput(counting).readByte() + " " + counting.writes + " " + IDataInput(counting).bytesAvailable;
});

var dispatcher:IEventDispatcher = new EventDispatcher();
attempt("dispatcher", function ():* {
    var heard:Array = [];
    dispatcher.addEventListener("ping", function (e:Event):void { heard.push(e.type); });
    var sent:Boolean = dispatcher.dispatchEvent(new Event("ping"));
    return dispatcher.hasEventListener("ping") + " " + dispatcher.willTrigger("pong") + " " + sent + " " + heard;
});
var relay:IEventDispatcher = new Relay();
attempt("script class", function ():* {
    var listener:Function = function (e:Event):void { trace("relay heard", e.type); };
    relay.addEventListener("go", listener);
    var sent:Boolean = relay.dispatchEvent(new Event("go"));
    relay.removeEventListener("go", listener);
    return sent + " " + relay.hasEventListener("go") + " " + relay.willTrigger("go") + " " + (relay is IEventDispatcher);
});
