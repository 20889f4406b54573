// mxmlc-flags: -strict=false
package {
public class RuntimeErrorAudit {}
}

// The errors the VM raises for common faults, as scripts catch and print them: the release
// player carries no message texts, so the message is the number alone.

class Plain {
    public var field:int = 1;
    public const fixed:int = 2;
    public function get readOnly():int { return 3; }
    public function method(a:int):int { return a; }
    public static function twice(n:int):int { return 2 * n; }
}
class Other {}
interface Shape {}
class AuditError extends Error {
    public function AuditError(message:String) { super(message, 77); }
}
class NamedAuditError extends Error {
    public function NamedAuditError(message:String) { super(message, 78); name = "NamedAuditError"; }
}

function show(label:String, f:Function):void {
    try {
        trace(label, "gave", f());
    } catch (e:*) {
        trace(label, "|", e, "|", e.message, "|", e.errorID, "|", e.name, "|", e is Error);
    }
}

var nothing:Object = null;
var plain:Object = {};
var sealed:* = new Plain();
var notAFunction:* = "text";
var other:* = new Other();
var negative:Number = -1;
var fraction:Number = 1.5;

show("null read", function ():* { return nothing.x; });
show("null write", function ():* { nothing.x = 1; return "written"; });
show("null call", function ():* { return nothing.f(); });
show("missing method", function ():* { return plain.absent(); });
show("string call", function ():* { return notAFunction(); });
show("undefined variable", function ():* { return notDefinedAnywhere; });
show("cast sealed", function ():* { return Plain(other); });
show("cast object", function ():* { return Plain(plain); });
show("cast interface", function ():* { return Shape(sealed); });
show("as sealed", function ():* { return other as Plain; });
show("cast null", function ():* { return Plain(null); });
show("array negative", function ():* { return new Array(negative); });
show("array fraction", function ():* { return new Array(fraction); });
show("array single", function ():* { return new Array(3).length; });
show("fixed vector write", function ():* { var v:Vector.<int> = new Vector.<int>(2, true); v[5] = 1; return v; });
show("vector read", function ():* { var v:Vector.<int> = new Vector.<int>(2); return v[2]; });
show("vector write far", function ():* { var v:Vector.<int> = new Vector.<int>(2); v[3] = 1; return v; });
show("vector write end", function ():* { var v:Vector.<int> = new Vector.<int>(2); v[2] = 9; return v; });
show("fixed vector push", function ():* { var v:Vector.<int> = new Vector.<int>(2, true); v.push(1); return v; });
show("fixed vector length", function ():* { var v:Vector.<int> = new Vector.<int>(2, true); v.length = 3; return v; });
show("closure too few", function ():* { var f:Function = function (a:int):int { return a; }; return f(); });
show("method too few", function ():* { return sealed.method(); });
show("static too few", function ():* { var f:Function = Plain.twice; return f(); });
show("write missing", function ():* { sealed.absent = 1; return "written"; });
show("write getter", function ():* { sealed.readOnly = 1; return "written"; });
show("write const", function ():* { sealed.fixed = 1; return "written"; });
show("write method", function ():* { sealed.method = null; return "written"; });
show("read missing", function ():* { return sealed.absent; });
show("read field", function ():* { return sealed.field + sealed.fixed + sealed.readOnly; });
show("made", function ():* { throw new AuditError("custom"); });
show("made named", function ():* { throw new NamedAuditError("named"); });
show("made plain", function ():* { throw new Error("plain", 3); });
show("made type", function ():* { throw new TypeError("typed"); });

var renamed:Error = new Error("message text", 12);
renamed.name = "Renamed";
trace(renamed, renamed.toString(), renamed.message, renamed.errorID, renamed.name);
var blank:Error = new Error();
trace(blank, "[" + blank.message + "]", blank.errorID, blank.name);
// The release player keeps no stack traces.
trace(blank.getStackTrace());
var custom:AuditError = new AuditError("m");
trace(custom, custom.name, custom.errorID, custom is AuditError, custom is Error);
var unnamed:Error = new Error("x");
unnamed.name = "";
trace("[" + unnamed + "]");
var errorClasses:Array = [Error, TypeError, RangeError, ReferenceError, ArgumentError, SyntaxError, EvalError,
                          URIError, SecurityError, VerifyError, DefinitionError];
for each (var errorClass:Class in errorClasses) {
    var made:Error = new errorClass("t");
    trace(made, made.name, made.errorID, errorClass.length, made is Error, errorClass);
}
