package {
public class TypedLocals {}
}

// Typed locals live in registers; the compiler picks the int forms of increment and decrement.
function wrapUp():String {
    var i:int = 2147483646;
    i++;
    var a:int = i;
    i++;
    var b:int = i;
    ++i;
    return a + " " + b + " " + i;
}

function wrapDown():String {
    var u:uint = 1;
    u--;
    var a:uint = u;
    u--;
    var n:int = -2147483648;
    n--;
    return a + " " + u + " " + n;
}

function mixed(count:int):Number {
    var total:Number = 0;
    var step:int = 3;
    var half:Number = 0.5;
    for (var k:int = 0; k < count; k++) {
        total += k * step + half;
        step = -step;
    }
    return total;
}

function branches(x:Number, y:Number):String {
    var s:String = "";
    if (x < y) s += "lt ";
    if (!(x < y)) s += "not-lt ";
    if (x >= y) s += "ge ";
    if (!(x >= y)) s += "not-ge ";
    return s + (x == y);
}

trace(wrapUp());
trace(wrapDown());
trace(mixed(0), mixed(1), mixed(4), mixed(1001));
trace(branches(1, 2));
trace(branches(2, 1));
trace(branches(NaN, 1));
trace(branches(1, NaN));
