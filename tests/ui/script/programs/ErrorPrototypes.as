package {
public class ErrorPrototypes {}
}

import flash.errors.EOFError;
import flash.errors.IllegalOperationError;

// Each error class's prototype names its class: its name property and its text, which scripts
// print by tracing it; an error made from a class still names itself.
var classes:Array = [Error, TypeError, RangeError, ReferenceError, SyntaxError, EvalError, URIError, VerifyError,
                     ArgumentError, SecurityError, DefinitionError, UninitializedError, IllegalOperationError,
                     EOFError];
for each (var c:Class in classes) {
    var p:Object = c.prototype;
    trace(p, p.name, p.hasOwnProperty("name"), new c("m"));
}
class OwnError extends TypeError {
    public function OwnError() { super("own"); }
}
trace(OwnError.prototype, new OwnError());

// Constructors' declared parameter counts.
trace(Date.length, Namespace.length, QName.length, Object.length, Array.length, Error.length, TypeError.length,
      OwnError.length);
