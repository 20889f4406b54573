package {
public class RestArguments {}
}

function count(... rest):String {
    return rest.length + ":" + rest.join("|");
}

function firstAndRest(first:String, ... more):String {
    return first + "+" + more.length;
}

function useArguments(a:int, b:int):String {
    return arguments.length + " " + a + " " + b + " " + (arguments.callee == useArguments);
}

function sumAll(... values):Number {
    var total:Number = 0;
    for (var i:int = 0; i < values.length; i++) total += values[i];
    return total;
}

trace(count());
trace(count(1, "two", 3.5, null, undefined));
trace(firstAndRest("a"), firstAndRest("b", 1, 2, 3));
trace(useArguments(4, 5));
trace(sumAll(1, 2, 3, 4.5), sumAll.apply(null, [10, 20]), sumAll.call(null, 7, 8));
var rest:Function = count;
trace(rest.length, firstAndRest.length, useArguments.length);
