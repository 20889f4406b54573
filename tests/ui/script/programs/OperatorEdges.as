package {
public class OperatorEdges {}
}

function show(x:*):String {
    return (x === 0 && 1 / x < 0) ? "-0" : String(x);
}

function shown(values:Array):String {
    var out:Array = [];
    for (var i:int = 0; i < values.length; i++) out.push(show(values[i]));
    return out.join(" ");
}

var order:Array = [];
function note(label:String, value:*):* {
    order.push(label);
    return value;
}
function taken():String {
    var s:String = order.join(",");
    order = [];
    return s;
}

// Labelled blocks and loops.
var path:Array = [];
block: {
    path.push("in");
    if (path.length > 0) break block;
    path.push("never");
}
rows: for (var r:int = 0; r < 3; r++) {
    var c:int = 0;
    do {
        c++;
        switch (c) {
        case 1:
            continue;
        case 2:
            if (r == 1) continue rows;
            break;
        case 3:
            if (r == 2) break rows;
        }
        path.push(r + ":" + c);
    } while (c < 3);
}
trace(path.join(" "));
var cleanups:Array = [];
tried: for (var t:int = 0; t < 3; t++) {
    try {
        if (t == 1) break tried;
        cleanups.push("body" + t);
    } finally {
        cleanups.push("finally" + t);
    }
}
trace(cleanups.join(" "), t);

// switch matches with strict equality; default may sit anywhere; cases are evaluated in order until one matches.
function middle(v:*):String {
    var s:String = "";
    switch (v) {
    case 1:
        s += "1";
    default:
        s += "d";
    case 2:
        s += "2";
        break;
    case 3:
        s += "3";
    }
    return s;
}
var nan:* = NaN;
var zeroBase:* = 0;
var mzero:* = -zeroBase;
trace(middle(1), middle(2), middle(3), middle(9), middle("1"), middle(1.0), middle(nan), middle(true));
function evaluated(v:*):String {
    switch (v) {
    case note("a", 1):
        return "a " + taken();
    default:
        return "default " + taken();
    case note("b", 2):
        return "b " + taken();
    case note("c", null):
        return "c " + taken();
    }
    return "none";
}
var undef:* = undefined;
trace(evaluated(1), evaluated(2), evaluated(5), evaluated(null), evaluated(undef));
function zeroes(v:*):String {
    switch (v) {
    case 0: return "zero";
    case nan: return "nan";
    case "": return "empty";
    }
    return "none";
}
trace(zeroes(mzero), zeroes(nan), zeroes(""), zeroes(false), zeroes(null), zeroes(uint(0)));

// for-in and for-each over values that hold nothing to enumerate.
var visits:Array = [];
var texts:Array = ["abc", 5, true, null, undefined, new String("xy")];
for (var i:int = 0; i < texts.length; i++) {
    var n:int = 0;
    for (var k:* in texts[i]) n++;
    for each (var v:* in texts[i]) n++;
    visits.push(n);
}
trace(visits.join(" "));

// Comma, void and the conditional operator.
var x:* = 1;
var y:* = (x = 2, x + 1);
var z:* = void (x = 10);
trace(y, z, x, (note("l", 1), note("r", 2)), taken());
var yes:* = true;
var no:* = false;
trace(yes ? 1 : no ? 2 : 3, no ? 1 : no ? 2 : 3, no ? 1 : yes ? 2 : 3, (yes ? note("then", "t") : note("else", "e")), taken(), (yes ? no : yes) ? "a" : "b");

// Compound assignment reads the target before the right side runs.
var w:* = 1;
w += (w = 5);
var list:Array = [10, 20];
var at:int = 0;
list[at++] += at;
var s:* = "a";
s += s += "b";
var p:* = 1;
p = p++ + p;
var q:* = 1;
q = q-- - --q;
var m:* = 3;
m *= m += 2;
trace(w, list, at, s, p, q, m);

// ++ and -- turn what they find into a number.
var values:Array = ["5", " 0x10 ", "abc", "", null, undefined, true, "1e3", "-0", [], [7], {}];
var after:Array = [];
var before:Array = [];
for (i = 0; i < values.length; i++) {
    var up:* = values[i];
    up++;
    var down:* = values[i];
    --down;
    after.push(show(up));
    before.push(show(down));
}
trace(after.join(" "));
trace(before.join(" "));
var holder:Object = {count: "41", none: null};
holder.count++;
holder.none--;
holder.missing++;
trace(holder.count, typeof holder.count, holder.none, holder.missing);

// Shifts and bit operations reduce their operands to 32 bits.
var big:* = 4294967296 + 5;
var twoPow31:* = 2147483648;
var below:* = -2147483649;
var huge:* = 1e21;
var inf:* = Infinity;
var frac:* = -1.9;
trace(shown([big | 0, twoPow31 | 0, below | 0, 1.9 | 0, frac | 0, nan | 0, inf | 0, huge | 0, -huge | 0, 1e10 | 0, ~1e10, ~frac, ~nan]));
var one:* = 1;
var minus:* = -1;
var eight:* = "8";
var oneText:* = "1";
trace(shown([one << 32, one << 33, one << -1, one << 31, minus >>> 0, minus >>> 28, -16 >> 2, 5.7 >> one, eight >> oneText, one << big, minus >> 40, minus >>> 32, 0xFFFFFFFF & minus, 3.5 ^ 1.5, twoPow31 >>> 0, twoPow31 >> 0, frac >>> 0, -0.5 | 0]));
var text:* = "12";
var ten:* = "10";
var empty:* = "";
var ex:* = "x";
trace(text << 1, text >>> 1, text & ten, text | null, text ^ undef, ~empty, ~ex, ~undef, ~null, ~yes);

// Arithmetic at the ends of the number range.
var max:* = Number.MAX_VALUE;
var min:* = Number.MIN_VALUE;
trace(shown([max * 2, -max * 2, max + 1 == max, max - max, max / 0.5, max * -1 == -max, min / 2, -min / 2, min > 0, min * 0.5 == 0, inf - inf, inf * 0, 0 / mzero, one / mzero, minus / mzero, mzero * 5, mzero + 0, mzero - 0, mzero * mzero, -mzero]));
trace(shown([5 % 0, 5 % inf, -5 % 2, 5.5 % 2, mzero % 5, inf % 1, -5.5 % -2, 5 % -3, 0.3 % 0.1 < 0.1, max % 2, 2 % max]));
