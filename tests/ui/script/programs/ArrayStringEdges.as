package {
public class ArrayStringEdges {}
}

function attempt(label:String, f:Function):void {
    try {
        trace(label, f());
    } catch (e:Error) {
        trace(label, e.name, e.errorID);
    }
}

// The Array class: a single number is a length, anything else an element.
var arrayClass:* = Array;
attempt("fraction", function ():* { return new arrayClass(1.5).length; });
attempt("largest", function ():* { return new arrayClass(4294967295).length; });
attempt("called", function ():* { return [arrayClass(2).length, arrayClass("2").length, arrayClass(1, 2).length]; });
var five:Array = [1, 2, 3, 4, 5];
five.length = 2;
trace(five, five.length, five[3]);
five[9] = 9;
trace(five.length, five.join(""));

// concat spreads every Array argument one level, wherever it stands.
var b:Array = [3, 1, 2];
var spread:Array = b.concat(4, [5, [6]]);
trace(spread.length, spread[5] is Array, b.concat([4], [5]).length, [].concat([1], 2, [3, 4]), b.concat(), b.concat(b).length, [1].concat([[2]]).length, b.concat([], []).length);
trace(b.reverse(), b.shift(), b.unshift(7, 8), b.slice(-2), b.slice(1, -1), b.splice(1, 1), b);
trace([1, 2, 3].splice(-1), [1, 2, 3].indexOf(2, -1), [1, 2, 3].lastIndexOf(3, -2), [undefined, null].join("-"), [, ].length, [1, , 3].length);

// splice takes its count as an unsigned number: -1 removes the rest, NaN nothing, 1e10 wraps.
var cut:Array = [1, 2, 3];
trace(cut.splice(1, -1).length, cut.length);
trace(cut.splice(1, 1.9), cut.length);
var nanCount:Number = NaN;
trace(cut.splice(0, nanCount).length, cut.splice(1, 1e10), cut);

// The empty text is found at 0 whatever the start; lastIndexOf answers the start it was given.
var s:String = "abcdef";
trace(s.indexOf("", 10), s.indexOf("", 3), s.indexOf("", -1), s.lastIndexOf("", 10), s.lastIndexOf("", 2), s.lastIndexOf("", -5), "abab".lastIndexOf("ab", 1), "abab".lastIndexOf("ab", 2), s.indexOf("f", 5), s.indexOf("f", 6));
trace(s.charAt(-1) == "", s.charAt(10) == "", s.charCodeAt(10), s.substring(4, 1), s.substring(-2, 2), s.substr(-3, 2), s.slice(-3, -1), s.slice(4, 1) == "", s.indexOf("c", -5), s.lastIndexOf("c", 1));
// split by the empty text gives every character, whatever the limit.
trace(s.split("", 3), s.split("", 0).length, s.split("", 10).length, s.split("").length, "a,b,,c".split(","), "".split(",").length, "a-b-c".split("-", 2));
