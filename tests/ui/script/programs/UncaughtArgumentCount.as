package {
public class UncaughtArgumentCount {}
}

function two(a:int, b:int):int {
    return a + b;
}

var f:Function = two;
trace(f(1, 2));
trace(f(1));
trace("not reached");
