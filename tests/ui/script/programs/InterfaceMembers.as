package {
public class InterfaceMembers {}
}

// Interfaces declaring methods and accessors, a class implementing several, interfaces extending
// interfaces, methods inherited from a base class that never named the interface, and the type
// operators and coercions on interface types.
interface IReader {
    function read():String;
    function get size():int;
}
interface IWriter {
    function write(text:String):void;
    function set size(value:int):void;
}
interface IStream extends IReader, IWriter {
    function close():String;
}
interface IMarker {}
interface ISubMarker extends IMarker {}

class Buffer implements IStream {
    private var parts:Array = [];
    private var limit:int = 4;
    public function read():String { return parts.join(""); }
    public function write(text:String):void { parts.push(text); }
    public function get size():int { return limit; }
    public function set size(value:int):void { limit = value; }
    public function close():String { return "closed " + parts.length; }
    public function toString():String { return "Buffer"; }
}
class ReadOnly implements IReader, ISubMarker {
    public function read():String { return "read only"; }
    public function get size():int { return -1; }
    public function toString():String { return "ReadOnly"; }
}
class LoudBuffer extends Buffer {
    override public function read():String { return "loud " + super.read(); }
    override public function get size():int { return super.size * 10; }
    override public function toString():String { return "LoudBuffer"; }
}
// The members come from a base class that does not implement the interface.
class Plain {
    public function read():String { return "plain read"; }
    public function get size():int { return 7; }
}
class Adopted extends Plain implements IReader {
    public function toString():String { return "Adopted"; }
}
class Stranger {
    public function read():String { return "stranger"; }
    public function toString():String { return "Stranger"; }
}

function attempt(label:String, f:Function):void {
    try {
        trace(label, f());
    } catch (e:Error) {
        trace(label, e.name, e.errorID);
    }
}

var buffer:Buffer = new Buffer();
var stream:IStream = buffer;
stream.write("a");
stream.write("b");
trace(stream.read(), stream.size, stream.close());
IWriter(stream).size = 9;
trace(buffer.size, IReader(buffer).size);
var writer:IWriter = buffer;
writer.size = 3;
writer.write("c");
var reader:IReader = buffer;
trace(reader.size, reader.read());

var readers:Array = [buffer, new ReadOnly(), new LoudBuffer(), new Adopted()];
for each (var r:IReader in readers) trace(r, r.read(), r.size);
var loud:IStream = new LoudBuffer();
loud.write("x");
IWriter(loud).size = 2;
trace(loud.read(), IReader(loud).size, loud.close());

var values:Array = [buffer, new ReadOnly(), new LoudBuffer(), new Adopted(), new Stranger(), {}, null, "text", 5];
for each (var v:* in values) {
    trace(v, v is IReader, v is IWriter, v is IStream, v is IMarker, v is ISubMarker, v as IReader, v as IStream);
}
trace(buffer instanceof IReader, buffer instanceof Buffer, new LoudBuffer() instanceof Buffer);
trace(IReader, IStream, String(IMarker), IReader is Class, typeof IReader);
trace(IReader.prototype, IReader.prototype.constructor == IReader);

var anything:* = buffer;
attempt("IReader(buffer)", function ():* { return IReader(anything); });
attempt("IStream(adopted)", function ():* { return IStream(new Adopted()); });
attempt("IReader(stranger)", function ():* { return IReader(new Stranger()); });
attempt("IReader(object)", function ():* { return IReader({}); });
attempt("IReader(null)", function ():* { return IReader(null); });
attempt("IReader(undefined)", function ():* { return IReader(undefined); });
attempt("IMarker(readOnly)", function ():* { return IMarker(new ReadOnly()); });
attempt("IMarker(5)", function ():* { return IMarker(5); });

function readThrough(item:IReader):String { return item == null ? "null" : item.read(); }
var stranger:* = new Stranger();
var plainObject:* = {read: function ():String { return "object"; }};
attempt("parameter, adopted", function ():* { return readThrough(new Adopted()); });
attempt("parameter, null", function ():* { return readThrough(null); });
attempt("parameter, stranger", function ():* { return readThrough(stranger); });
attempt("parameter, object", function ():* { return readThrough(plainObject); });
attempt("local, stranger", function ():* { var local:IReader = stranger; return local; });
attempt("dynamic call", function ():* { var open:* = new Adopted(); return open.read() + " " + open["size"]; });
