// mxmlc-flags: -strict=false
package {
public class ErrorsAsTraced {}
}

import flash.utils.ByteArray;

// What scripts print of the errors they catch: the VM's own errors and errors scripts make,
// through trace, String, toString, message, errorID and name. An error prints its name
// property, then ": " and the message when there is one.

class PlainSubError extends Error {
    public function PlainSubError(message:String) { super(message, 42); }
}
class NamedSubError extends Error {
    public function NamedSubError(message:String) { super(message); name = "NamedSubError"; }
}
class Sealed {
    public var field:int = 1;
    public function method():int { return 2; }
}
dynamic class Open {
    public var field:int = 3;
}
class SealedChild extends Open {}

function show(label:String, f:Function):void {
    try {
        trace(label, "gave", f());
    } catch (e:*) {
        trace(label, "|", e, "|", String(e), "|", "" + e, "|", e.toString(), "|", e.message, "|", e.errorID, "|",
              e.name, "|", e is Error, e is TypeError, e is ReferenceError);
    }
}

var nothing:Object = null;
var missing:* = undefined;
var plain:Object = {};
var sealed:* = new Sealed();
var open:* = new Open();
var sealedChild:* = new SealedChild();
var bytes:ByteArray = new ByteArray();
bytes.writeByte(7);

show("read null", function ():* { return nothing.x; });
show("read undefined", function ():* { return missing.x; });
show("call missing", function ():* { return plain.absent(); });
show("coerce", function ():* { return Sealed(plain); });
show("undefined variable", function ():* { return notDefinedAnywhere; });
show("call undefined variable", function ():* { return notDefinedAnywhere(); });
show("read missing on sealed", function ():* { return sealed.absent; });
show("read field on sealed", function ():* { return sealed.field; });
show("read method on sealed", function ():* { return typeof sealed.method; });
show("read missing on dynamic", function ():* { return open.absent; });
show("read missing on sealed child of dynamic", function ():* { return sealedChild.absent; });
show("read inherited on sealed", function ():* { return sealed.hasOwnProperty; });
show("write missing on sealed", function ():* { sealed.absent = 1; return "written"; });
show("bytes past the end", function ():* { return bytes[5]; });
show("bytes in range", function ():* { return bytes[0]; });
show("argument count", function ():* { var f:Function = function (a:int):int { return a; }; return f(); });
show("fixed vector", function ():* { var v:Vector.<int> = new Vector.<int>(2, true); v[5] = 1; return v; });
show("made", function ():* { throw new Error("x", 5); });
show("made empty", function ():* { throw new Error(); });
show("range", function ():* { throw new RangeError("bad", 7); });
show("subclass", function ():* { throw new PlainSubError("mm"); });
show("named subclass", function ():* { throw new NamedSubError("nn"); });

var renamed:Error = new Error("hello");
renamed.name = "Renamed";
trace(renamed, renamed.message, renamed.errorID);
renamed.message = "";
trace(renamed);
trace(new TypeError(), new TypeError("a"), new ArgumentError("b").name, Error("called").message,
      new SyntaxError("s"), new ReferenceError("r", 3).errorID);

// Any value can be thrown and is caught as it was thrown.
for each (var thrown:* in ["text", 42, 1.5, true, null, undefined, [1, 2], {a: 1}]) {
    try {
        throw thrown;
    } catch (x:Error) {
        trace("as Error", x);
    } catch (x:*) {
        trace("caught", x, typeof x, x === thrown);
    }
}

// finally runs after the try's return value is computed and before the caller sees it; nested
// handlers see a rethrown error after the inner finally.
function order():String {
    try {
        trace("try");
        return "returned";
    } finally {
        trace("finally");
    }
    return "never";
}
trace(order());
try {
    try {
        throw new Error("inner");
    } catch (e:Error) {
        trace("inner catch", e);
        throw e;
    } finally {
        trace("inner finally");
    }
} catch (e:Error) {
    trace("outer catch", e);
} finally {
    trace("outer finally");
}
try {
    try {
        throw new RangeError("r");
    } catch (e:TypeError) {
        trace("wrong handler");
    } finally {
        trace("finally before the outer handler");
    }
} catch (e:RangeError) {
    trace("outer handler", e);
}
