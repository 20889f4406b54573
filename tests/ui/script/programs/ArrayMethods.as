package {
public class ArrayMethods {}
}

var a:Array = [1, 2, 3];
trace(a.push(4, 5), a.pop(), a.shift(), a.unshift(0), a);
trace(a.splice(1, 2, "x", "y", "z"), a, a.length);
trace(a.slice(1, 3), a.slice(-2), a.slice(), a.concat([5, 6]).length, a.concat(7, "8").length);
trace(a.reverse(), a.join("-"), a.join());
trace(a.indexOf("y"), a.lastIndexOf(4), a.indexOf(99), a.indexOf("4"), [1, 2, 1].lastIndexOf(1, 1));
a.length = 2;
trace(a, a.length);
a.length = 4;
trace(a, a.length);
a[6] = "far";
trace(a.length, a);

var n:Array = [1, 2, 3, 4];
trace(n.every(function (x:*, i:int, arr:Array):Boolean { return x > 0; }),
      n.some(function (x:*, i:int, arr:Array):Boolean { return x > 3; }),
      n.filter(function (x:*, i:int, arr:Array):Boolean { return x % 2 == 0; }),
      n.map(function (x:*, i:int, arr:Array):* { return x * i; }));
var seen:Array = [];
n.forEach(function (x:*, i:int, arr:Array):void { seen.push(i + ":" + x); });
trace(seen.join(" "));

var holder:Object = {factor: 10};
trace(n.map(function (x:*, i:int, arr:Array):* { return x * this.factor; }, holder));

trace(new Array(3).length, new Array(1, 2), new Array("3").length, [[1, 2], [3]], [null, undefined, 1].join());
var empty:Array = [];
trace(empty.pop(), empty.shift(), empty.length, empty.join(), [].concat().length);
try {
    var bad:* = new Array(-1);
} catch (e:RangeError) {
    trace("negative length", e.errorID);
}
