package {
public class PlainPatternsPastTheBudget {}
}

// Regular expressions kept until the memory budget refuses one, in a plain script: a short
// pattern whose bounded repeat is written out in full compiles to far more than its text, and
// the compiled patterns are what fill the budget. Once they are let go new ones have room again.
function make(made:Array, count:int):String {
    try {
        while (made.length < count) made.push(new RegExp("(?:ab|cd){1000}x", "g"));
    } catch (e:Error) {
        return "stopped by " + e.errorID;
    }
    return "all " + count + " made";
}

var made:Array = [];
trace(make(made, 5000));
made = [];
trace("again " + make(made, 10));
