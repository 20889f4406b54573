package {
public class Closures {}
}

function makeCounter(start:int):Function {
    var count:int = start;
    return function ():int {
        count++;
        return count;
    };
}

function makeAdders():Array {
    var list:Array = [];
    for (var i:int = 0; i < 3; i++) {
        list.push(function (x:int):int { return x + i; });
    }
    return list;
}

function makeAdder(n:int):Function {
    return function (x:int):int { return x + n; };
}

var c1:Function = makeCounter(10);
var c2:Function = makeCounter(100);
trace(c1(), c1(), c2(), c1());

// Every closure made in the loop shares the one activation, so all see the final i.
var adders:Array = makeAdders();
trace(adders[0](1), adders[1](1), adders[2](1));

var own:Array = [];
for (var j:int = 0; j < 3; j++) own.push(makeAdder(j));
trace(own[0](1), own[1](1), own[2](1));

function fact(n:int):Number {
    return n <= 1 ? 1 : n * fact(n - 1);
}
trace(fact(10), fact(20));

var shared:int = 0;
function bump():void { shared += 5; }
bump();
bump();
trace(shared);

var compose:Function = function (f:Function, g:Function):Function {
    return function (x:*):* { return f(g(x)); };
};
var inc:Function = function (x:int):int { return x + 1; };
var dbl:Function = function (x:int):int { return x * 2; };
trace(compose(inc, dbl)(5), compose(dbl, inc)(5));

var nestedDepth:Function = function ():Function {
    var a:int = 1;
    return function ():Function {
        var b:int = 2;
        return function ():int { return a * 100 + b * 10 + 3; };
    };
};
trace(nestedDepth()()());
