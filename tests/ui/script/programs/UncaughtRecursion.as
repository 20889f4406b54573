package {
public class UncaughtRecursion {}
}

function forever(n:Number):Number {
    return forever(n + 1) * 2;
}

trace("start");
trace(forever(0));
trace("not reached");
