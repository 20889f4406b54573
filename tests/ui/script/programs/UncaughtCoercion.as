package {
public class UncaughtCoercion {}
}

class Shape {
    public var sides:int = 3;
}

function sidesOf(s:Shape):int {
    return s.sides;
}

var f:Function = sidesOf;
trace(f(new Shape()));
trace(f([1, 2, 3]));
trace("not reached");
