package {
public class ScopeConstants {}
}

// Constants the compiler keeps in a function's activation take their values there: the name of a
// named function expression (which the function calls itself by) and a const a closure reads.
var factorial:Function = function fact(n:int):int {
    return n <= 1 ? 1 : n * fact(n - 1);
};
trace(factorial(5), factorial(1));

function makeScaler(factor:Number):Function {
    const offset:int = 10;
    const label:String = "scaled";
    return function (x:Number):String {
        return label + " " + (x * factor + offset);
    };
}
trace(makeScaler(2)(3), makeScaler(0.5)(4));

var countdown:Function = function tick(n:int):String {
    return n == 0 ? "done" : n + " " + tick(n - 1);
};
trace(countdown(3));
