package {
public class VectorEdgeAudit {}
}

// Fixed vectors refuse every change of length; the methods that keep the length still work.
function attempt(name:String, f:Function):void {
    try {
        trace(name, f());
    } catch (e:Error) {
        trace(name, Object(e).constructor === RangeError, e.errorID);
    }
}
var fixed:Vector.<int> = new Vector.<int>(3, true);
attempt("push", function():* { return fixed.push(1); });
attempt("pop", function():* { return fixed.pop(); });
attempt("shift", function():* { return fixed.shift(); });
attempt("unshift", function():* { return fixed.unshift(1); });
attempt("length", function():* { fixed.length = 5; return fixed.length; });
attempt("write at length", function():* { fixed[3] = 1; return fixed.length; });
attempt("read past end", function():* { return fixed[3]; });
attempt("splice out", function():* { return fixed.splice(0, 1); });
attempt("write inside", function():* { fixed[2] = 7; return fixed.join(); });
attempt("reverse", function():* { return fixed.reverse().join(); });
fixed.fixed = false;
attempt("push unfixed", function():* { return fixed.push(1); });
var open:Vector.<int> = new <int>[1, 2, 3];
attempt("write at length", function():* { open[3] = 4; return open.join(); });
attempt("write past length", function():* { open[5] = 4; return open.join(); });
attempt("read past length", function():* { return open[4]; });

var v:Vector.<int> = new <int>[1, 2, 3, 4, 5];
trace(v.splice(1, 2, 9, 8, 7), v, v.splice(-2, 1), v, v.splice(1, 0, 6), v, v.length);
var w:Vector.<int> = new <int>[10, 11];
var both:Vector.<int> = v.concat(w, new <int>[12]);
trace(both, both.length, both is Vector.<int>, v.length);
var repeats:Vector.<int> = new <int>[1, 2, 1, 2];
trace(repeats.indexOf(2, 2), repeats.indexOf(1, -1), repeats.indexOf(2, -1), repeats.indexOf(1, 10), repeats.lastIndexOf(1, 1),
      repeats.lastIndexOf(2, -2), repeats.indexOf(1, -10));
var sorted:Vector.<int> = new <int>[3, 1, 2];
function ascending(a:int, b:int):Number { return (a - b) / 4; }
trace(sorted.sort(ascending) === sorted, sorted, new <String>["b", "C", "a"].sort(function(x:String, y:String):Number {
    return x.toLowerCase() < y.toLowerCase() ? -1 : 1;
}));
trace(new <Number>[1, NaN, 2.5, -0].join("-"), new Vector.<Number>(2).join(), new Vector.<String>(2).join(), Vector.<int>([NaN, 2.9]).join());
trace(new <Number>[1, NaN].indexOf(NaN), new <Number>[1, NaN].toString());
var grow:Vector.<String> = new <String>["a", "b"];
trace(grow.slice(-2, -1), grow.slice(1, 10), grow.slice(5), grow.slice(-1).length, grow.splice(-1, 1, "x", "y"), grow);
var numbers:Vector.<Number> = new <Number>[3, 1, 2];
trace(numbers.concat(), numbers.concat() === numbers, numbers.reverse(), numbers.lastIndexOf(3, 10), numbers.lastIndexOf(2, -2));
trace(numbers.sort(function(a:Number, b:Number):Number { return b - a; }), numbers.join(", "), new <int>[].join());
attempt("concat mismatch", function():* { return new <int>[1].concat(new <String>["a"]); });
attempt("splice fixed same length", function():* {
    var f:Vector.<int> = new Vector.<int>(2, true);
    return f.splice(0, 1, 9) + "/" + f;
});
