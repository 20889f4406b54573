package {
public class RegExpForms {}
}

// A match result as text: groups that took no part show as U.
function show(r:*):String {
    if (!(r is Array)) return String(r);
    var parts:Array = [];
    for (var i:int = 0; i < r.length; i++) parts.push(r[i] === undefined ? "U" : "'" + r[i] + "'");
    return "[" + parts.join(",") + "]";
}

// Every flag alone and together: the text form lists them in the order g, i, m, s, x whatever
// order they were given in; repeated and unknown letters change nothing.
var flagTexts:Array = ["", "g", "i", "m", "s", "x", "ig", "mig", "xsmig", "gg", "gq", "GI"];
for each (var flags:String in flagTexts) {
    var re:RegExp = new RegExp("a", flags);
    trace("flags", "[" + flags + "]", re, re.global, re.ignoreCase, re.multiline, re.dotall, re.extended, re.lastIndex);
}
trace("text", /a\/b/, /[/]/.source, new RegExp("a/b"), new RegExp("a/b").source, new RegExp("\\d", "g"), String(/x/m), "" + /y/s, [/a/, /b/g]);
var nothing:* = undefined;
var nil:* = null;
trace("made from", new RegExp(), new RegExp(nothing), new RegExp(12), new RegExp(true, "g"), new RegExp("a", nil), new RegExp("a", nothing), new RegExp([1, 2]));
var source:RegExp = /ab+c/gi;
source.lastIndex = 3;
var copy:RegExp = new RegExp(source);
trace("copy", copy, copy.lastIndex, copy === source, copy.test("xABBC"), copy.lastIndex, source.lastIndex);

// lastIndex of a global RegExp: moved past each match, back to 0 after a failure; a start past
// the end or below 0 fails at once; fractions and texts are converted.
var o:RegExp = /o/g;
var seen:Array = [];
for (var k:int = 0; k < 4; k++) seen.push(o.test("foo") + "@" + o.lastIndex);
trace("test", seen);
var starts:Array = [100, -1, 3, 2];
seen = [];
for each (var start:int in starts) {
    o.lastIndex = start;
    var m:* = o.exec("foo");
    seen.push(start + ":" + (m ? m.index : m) + ":" + o.lastIndex);
}
trace("starts", seen);
var two:* = "2";
o.lastIndex = 1.7;
seen = [o.lastIndex];
o.lastIndex = two;
seen.push(o.lastIndex, o.exec("fooo").index, o.lastIndex);
trace("converted", seen);
var empty:RegExp = /x*/g;
seen = [];
for (k = 0; k < 4; k++) {
    m = empty.exec("ab");
    seen.push((m ? m.index : m) + "/" + empty.lastIndex);
}
trace("empty matches", seen);

// Results: groups that took no part are undefined; index and input; match without g gives the
// same result as exec, search ignores lastIndex and g.
m = /(\d+)-(\d+)?/.exec("tel 12- now");
trace("exec", show(m), m.index, m.input, m.length);
var first:* = "a1b22c333".match(/\d+/);
trace("match", show(first), first.index, first.input, show("a1b22".match(/(\d)(\d)?/g)), show("a.c".match(".")), show("a1".match(1)));
var b:RegExp = /b/g;
b.lastIndex = 3;
trace("search", "abcb".search(b), b.lastIndex, "a.c".search("."), "abc".search(/B/i), "a1".search(1));

// Replacement texts: a string pattern is found as plain text, once; $ forms take group numbers
// of one or two digits when the pattern has such groups, else stay as written.
var one:* = 1;
trace("plain", "aaa".replace("a", "b"), "x*y".replace("*", "+"), "a$b".replace("$", "-"), "abc".replace("", "-"), "a1b1".replace(one, "x"),
      "(a)".replace("(a)", "[$1]"), "a^b|c".replace("^", "!"), "a\\b".replace("\\", "/"), "abc".replace("abcd", "x"));
trace("values", "abc".replace("b", 5), "abc".replace("b", true), "abc".replace("b", [1, 2]), "abc".replace(/b/, {toString: function ():String { return "[$&]"; }}));
trace("dollar", "abc".replace(/b/, "$x"), "abc".replace(/(b)/, "[$2]"), "abc".replace(/(b)/, "[$10]"), "abc".replace(/(b)/, "[$01]"), "abc".replace(/(b)/, "[$00]"),
      "abc".replace(/(b)/, "[$99]"), "abc".replace(/b/, "$&$&"), "abc".replace(/b/g, "[$`]"), "abc".replace(/b/g, "[$']"), "abc".replace("b", "$'$`"), "abc".replace(/(x)?b/, "[$1]"));
var twelve:String = "abcdefghijkl";
trace("many groups", twelve.replace(/(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)(l)/, "$12$11$10$9$1"), twelve.replace(/(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)/, "$11|$10|$1a"));

// Replacing functions: the match, each group (undefined when it took no part), the index and the
// whole text; what they return is converted to text and taken as it is.
var calls:Array = [];
var out:String = "a1b22".replace(/(\d)(\d)?/g, function (all:String, g1:*, g2:*, at:int, whole:String):String {
    calls.push(show([all, g1, g2, at, whole]));
    return "<" + all + ">";
});
trace("function", out, calls.join(" "));
trace("returns", "abc".replace(/b/, function ():* { return 5; }), "abc".replace(/b/, function ():* { return undefined; }), "abc".replace(/b/, function ():* { return null; }),
      "abc".replace(/b/, function ():* { return {}; }), "abc".replace(/b/, function ():* { return [1, 2]; }), "abc".replace(/b/, function ():* { return "$&"; }), "abc".replace(/b/g, function ():* { return true; }));
trace("flags", "AbA".replace(/a/gi, "x"), "l1\nl2".replace(/^l/gm, "L").split("\n"), "one two".replace(/(\w+) (\w+)/, "$2 $1"));

// split at a pattern: groups are part of the result and count toward the limit.
trace("split", show("a1b2c3".split(/(\d)/, 3)), show("a1b2c3".split(/\d/, 0)), show("a1b2c3".split(/\d/, -1)), show("a1b2c3".split(/(\d)(x)?/)),
      show("abc".split(/b/, nothing)), show("abc".split(/(b)/, 2)), show("".split(/,/)), show("a,b".split(/,/, 1)), show("a b  c".split(/ +/)), show("test".split(/t/)));

// PCRE forms a pattern may use: lookbehind, lazy repeats, word boundaries, named groups. A group's
// name and inline option letters are no text to match, also under the i flag.
trace("forms", show(/(?<=\$)\d+/.exec("cost $42")), show(/(?<!\$)\b\d+/.exec("$42 17")), show(/a.*?b/.exec("aXbYb")), show(/\Bcat/.exec("cat concat")), show(/a{2,}?/.exec("aaaa")), show(/a{,2}/.exec("a{,2}")));
var named:* = /(?P<first>\w+) (?P<k>\d)/i.exec("Sam 4");
var again:* = /(?P<s>a)(?P=s)/i.exec("aA");
trace("named, i flag", named.first, named.k, show(named), again.s, show(again), /(?i)s/.test("S"), /(?-s)sk/i.test("SK"), /\cK/i.test("\u000b"), new RegExp("(?<ks>k)\\k<ks>", "i").test("kK"));
// Inline options hold to the end of their group, or inside the group they open.
trace("inline s", /(?s)a.b/.test("a\nb"), /(?s:a.b)/.test("a\nb"), /(?s:a).b/.test("a\nb"), /a(?s).b/.test("a\nb"), /(a(?s))./.test("a\nb"), /(?-s)a.b/s.test("a\nb"), /(?s)a.b/i.test("A\nB"));
trace("inline m x i", /(?m)^b$/.test("a\nb\nc"), /(?m:^b)$/.test("a\nb\nc"), /^b$(?m)/.test("a\nb\nc"), /(?-m)^b/m.test("a\nb"), /(?x) a b # c/.test("ab"), /(?x: a )b/.test("ab"), /(?i:s)s/.test("Ss"), /(?i:s)s/.test("SS"));
