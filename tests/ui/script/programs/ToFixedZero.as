package {
public class ToFixedZero {}
}

// Shows -0 apart from +0.
function show(x:*):String {
    return (x === 0 && 1 / x < 0) ? "-0" : String(x);
}
// A -0 made any way is written without a sign by toFixed, as by toExponential and toPrecision;
// a value below zero that rounds to zero keeps its sign.
var minusZero:Number = -0;
var parsed:Number = parseFloat("-0");
var quotient:Number = -1 / Infinity;
var product:Number = 0 * -1;
var tinyFactor:Number = 1e-200;
var underflow:Number = -tinyFactor * tinyFactor;
var ceiling:Number = Math.ceil(-0.5);
for each (var z:Number in [minusZero, parsed, quotient, product, underflow, ceiling]) {
    trace(show(z), z.toFixed(), z.toFixed(0), z.toFixed(2), z.toFixed(20), z.toExponential(1), z.toPrecision(3));
}
var small:Number = -0.0001;
var tiny:Number = -1e-21;
trace(small.toFixed(2), small.toFixed(0), tiny.toFixed(5), tiny.toFixed(20));
