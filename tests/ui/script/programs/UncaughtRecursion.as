package {
public class UncaughtRecursion {}
}
use namespace AS3;

function forever(n:Number):Number {
    return forever(n + 1) * 2;
}

trace("start");
trace(forever(0));
trace("not reached");
