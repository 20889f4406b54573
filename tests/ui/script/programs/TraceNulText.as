package {
public class TraceNulText {}
}

// A NUL character is part of the text like any other: trace prints what follows it too.
var nul:String = String.fromCharCode(0);
var inside:String = "a" + nul + "b";
trace(inside, inside.length);
trace(nul + "lead", "tail" + nul);
trace("x", nul, "y");
trace([1, nul, 2].join(nul));
var literal:String = "c\u0000d";
trace(literal.length, literal.charCodeAt(1), literal);
