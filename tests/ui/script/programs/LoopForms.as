package {
public class LoopForms {}
}

// switch compares strictly, in case order; default may come first and falls through like any case.
function defaultFirst(v:*):String {
    var s:String = "";
    switch (v) {
    default:
        s += "d";
    case "a":
        s += "a";
    case "b":
        s += "b";
        break;
    case "c":
        s += "c";
    }
    return s;
}
trace(defaultFirst("a"), defaultFirst("b"), defaultFirst("c"), defaultFirst("z"), defaultFirst(null), defaultFirst(undefined));

function mixed(v:*):String {
    switch (v) {
    case 0: return "zero";
    case "0": return "text zero";
    case false: return "false";
    case null: return "null";
    case undefined: return "undefined";
    case "": return "empty";
    case 1.5: return "one and a half";
    case "abc": return "abc";
    }
    return "no case";
}
var fromParts:String = "ab";
fromParts += "c";
trace(mixed(0), mixed(-0), mixed("0"), mixed(false), mixed(null), mixed(undefined), mixed(""), mixed(3 / 2),
      mixed(fromParts), mixed(new String("abc")), mixed(uint(0)), mixed(NaN), mixed([]), mixed(true));

// The switch value is read once; an empty switch and one with only a default run as they should.
var reads:int = 0;
function next():int { return ++reads; }
switch (next()) {
case 0: trace("never");
case 1: trace("one", reads);
case 2: trace("fell into two", reads); break;
case 3: trace("never three");
}
switch (5) {}
switch ("x") { default: trace("only default"); }
// A switch inside a loop: break leaves the switch, continue the loop iteration.
var seen:Array = [];
for (var i:int = 0; i < 5; i++) {
    switch (i % 3) {
    case 0:
        seen.push("z" + i);
        break;
    case 1:
        continue;
    default:
        seen.push("d" + i);
    }
    seen.push("after" + i);
}
trace(seen.join(","));
// Long string switches (many cases) still match the right one.
function month(name:String):int {
    switch (name) {
    case "jan": return 1; case "feb": return 2; case "mar": return 3; case "apr": return 4;
    case "may": return 5; case "jun": return 6; case "jul": return 7; case "aug": return 8;
    case "sep": return 9; case "oct": return 10; case "nov": return 11; case "dec": return 12;
    default: return -1;
    }
}
trace(month("jan"), month("jun"), month("dec"), month("Dec"), month(null), month(""));
function dense(n:int):String {
    switch (n) {
    case 0: return "a"; case 1: return "b"; case 2: return "c"; case 3: return "d";
    case 4: return "e"; case 5: return "f"; case 6: return "g"; case 7: return "h";
    case 8: return "i"; case 9: return "j"; case 10: return "k";
    }
    return "-";
}
trace(dense(0), dense(5), dense(10), dense(11), dense(-1), dense(int.MAX_VALUE));

// continue in do-while goes to the condition; in for, to the update.
var dw:Array = [];
var k:int = 0;
do {
    k++;
    if (k % 2 == 0) continue;
    dw.push(k);
} while (k < 7);
trace("do-while", dw.join(","), k);
var fc:Array = [];
for (var j:int = 0, step:int = 1; j < 20; j += step, step++) {
    if (j == 3) continue;
    fc.push(j);
}
trace("for", fc.join(","), j, step);
var wl:Array = [];
var a:int = 0;
outer: while (a < 4) {
    a++;
    var b:int = 0;
    inner: do {
        b++;
        if (b == 2) continue inner;
        if (a == 2) continue outer;
        if (a == 4 && b == 3) break outer;
        wl.push(a + "" + b);
    } while (b < 3);
}
trace("labelled", wl.join(","), a, b);
// A loop body that never runs, and an infinite loop left by break.
var never:int = 0;
for (var q:int = 10; q < 5; q++) never++;
while (false) never++;
var spins:int = 0;
for (;;) {
    if (++spins == 4) break;
}
trace(never, q, spins);

// for-in and for-each with the variable declared in the loop, outside it, or as a property.
var obj:Object = {only: 1};
var outside:String = "start";
for (outside in obj) {}
trace("outside after", outside);
var emptyLoop:String = "kept";
for (emptyLoop in {}) {}
trace("empty loop keeps", emptyLoop);
var box:Object = {};
for (box.key in obj) {}
trace("into property", box.key);
var each:* = "start";
for each (each in [4, 5, 6]) {}
trace("each after", each);
var arr:Array = ["x", "y", "z"];
var keyTypes:Array = [];
for (var ak:* in arr) keyTypes.push(typeof ak + ":" + ak);
trace(keyTypes.join(" "));
var sumIndexes:int = 0;
for (var idx:String in arr) sumIndexes += int(idx);
trace("index sum", sumIndexes);
var typedIndex:Array = [];
for (var ti:int in arr) typedIndex.push(ti + 1);
trace("typed index", typedIndex.join(","));
var typedEach:Array = [];
for each (var te:int in ["7", 8.9, "x", true]) typedEach.push(te);
trace("typed each", typedEach.join(","));
var vec:Vector.<String> = new <String>["p", "q"];
var vecKeys:Array = [];
for (var vk:* in vec) vecKeys.push(typeof vk + ":" + vk);
var vecValues:Array = [];
for each (var vv:String in vec) vecValues.push(vv);
trace("vector", vecKeys.join(" "), vecValues.join(" "));
// Loop variables are function-wide: closures made inside see the last value.
var later:Array = [];
for (var key:String in {one: 1}) later.push(function ():String { return key; });
key = "changed";
trace(later[0]());
// Nested for-in over the same object, and a break from the inner one.
var grid:Object = {r: 1};
var pairs:Array = [];
for (var p1:String in grid) {
    for (var p2:String in arr) {
        if (p2 == "2") break;
        pairs.push(p1 + p2);
    }
}
trace(pairs.join(","));

// Conditional and comma expressions run only the side effects they choose.
var order:Array = [];
function note(label:String, v:*):* { order.push(label); return v; }
var cond:* = note("test", 0) ? note("yes", 1) : note("no", 2);
trace(cond, order.join(","));
order = [];
var chained:* = (note("a", 1), note("b", 0)) ? note("c", "C") : (note("d", 0), note("e", "E"));
trace(chained, order.join(","));
order = [];
var logical:* = note("l", 0) || note("r", "") || note("last", null);
var both:* = note("x", 1) && note("y", NaN) && note("never", 3);
trace(logical, both, order.join(","));
order = [];
for (var ci:int = 0, cj:int = 10; note("cond" + ci, ci < 2); ci++, cj--) {}
trace(ci, cj, order.join(","));
