package {
public class NumberTextAudit {}
}

// Number texts at the edges of their forms, the two parse functions on odd inputs, and the int and
// uint conversions of values outside their range.
var fixedRows:Array = [
    [0, 2], [-0, 2], [1e21, 2], [1.5e21, 0], [-1e21, 1], [123.456, 1], [0.000001, 7], [1e-10, 3],
    [999.995, 0], [-0.5, 0], [1e20, 2]
];
for each (var row:Array in fixedRows) trace("fixed", row[0], row[1], Number(row[0]).toFixed(row[1]));
var precisionRows:Array = [
    [123.456, 4], [0.000123, 2], [123456, 2], [1e21, 3], [0, 3], [1e-7, 1], [-0, 2], [99.99, 3],
    [123456, 6], [123456, 7]
];
for each (row in precisionRows) trace("precision", row[0], row[1], Number(row[0]).toPrecision(row[1]));
var exponentRows:Array = [[123456, 2], [0, 2], [1e21, 0], [-0.00015, 1], [1.7976931348623157e308, 3], [5e-324, 0]];
for each (row in exponentRows) trace("exponent", row[0], row[1], Number(row[0]).toExponential(row[1]));

// Shortest round-trip texts near 2^53 and where the exponent form begins.
var wide:Array = [9007199254740992, 9007199254740994, 9007199254740993, 18446744073709552000, 1e21,
                  999999999999999900000, 1e20, 123456789012345680000, 0.000001, 1.5e-7, -0, -1e-7];
trace(wide.join(" "));

var parseIntRows:Array = [
    ["0x"], ["  12abc"], ["-0"], ["Infinity"], ["-0x10"], ["0x1f"], ["0x1f", 16], ["0x1f", 10],
    ["10", 0], ["10", 1], ["10", 37], ["10", 36], ["z", 36], ["123", 2], ["  -12.9"], ["1e3"], [""],
    ["12", NaN], ["\t\n 7"], ["+5"], ["- 5"]
];
for each (row in parseIntRows) trace("parseInt", "[" + String(row[0]).replace(/\s/g, "_") + "]", row[1], row.length > 1 ? parseInt(row[0], row[1]) : parseInt(row[0]));
var parseFloatRows:Array = ["Infinity", "-Infinity", "  3.5e2xyz", ".5", "-.5e-1", "0x10", "", "e5", "1e", "Infinityx",
                            "1.2.3", "+.1", "-0", "1e400", "   "];
for each (var text:String in parseFloatRows) trace("parseFloat", "[" + text + "]", parseFloat(text));
trace(1 / parseFloat("-0"));

var conversionRows:Array = [NaN, Infinity, -Infinity, 4294967297, -1.5, 1.5, -0.5, 2147483648, -2147483649, -1, 1e21,
                            "0x10", " 12 ", "1e3", "abc", 4294967295.9];
for each (var value:* in conversionRows) trace("convert", value, int(value), uint(value));
