package {
public class NumberTies {}
}

// A value exactly halfway between two results of toFixed, toExponential or toPrecision rounds to
// the larger magnitude; a value that only looks halfway in decimal rounds by its exact binary
// value (1.005 is a little below 1.005, 1.45 a little below 1.45).
var rows:Array = [
    [0.5, 0], [1.5, 0], [2.5, 0], [-2.5, 0], [9.5, 0], [99.5, 0], [0.125, 2], [0.375, 2], [-0.125, 2],
    [1.005, 2], [1.45, 1], [8.345, 2], [0.25, 1], [1024.5, 0], [0.0625, 3]
];
for each (var row:Array in rows) {
    var x:Number = row[0];
    var digits:int = row[1];
    trace(x, digits, x.toFixed(digits), x.toExponential(digits), x.toPrecision(digits + 1));
}
var five:int = 5;
var wide:uint = 25;
trace(five.toExponential(0), wide.toExponential(0), five.toPrecision(1), wide.toPrecision(1), (wide / 10).toFixed(0));
