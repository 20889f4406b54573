package {
public class RegExpSemantics {}
}

// A match result as text: groups that took no part show as U.
function show(r:*):String {
    if (!(r is Array)) return String(r);
    var parts:Array = [];
    for (var i:int = 0; i < r.length; i++) parts.push(r[i] === undefined ? "U" : "'" + r[i] + "'");
    return "[" + parts.join(",") + "]";
}

// Backreferences to groups that have not matched, or that enclose them, match the empty text.
trace("back", show(/\1(a)/.exec("aa")), show(/(a)?b\1/.exec("b")), show(/(a\1)+/.exec("aaa")), show(/(a)|\1b/.exec("b")));
trace("back", show(/(.*?)a(?!(a+)b\2c)\2(.*)/.exec("baaabaac")), show(/(?=(a+))a*b\1/.exec("baaabac")), show(/(a)(b)\2\1/.exec("xabba")));
// Quantifiers.
trace("quant", show(/a{2,3}/.exec("aaaa")), show(/a{2,3}?/.exec("aaaa")), show(/a{2}/.exec("aaa")), show(/a{2,}/.exec("aaaa")), show(/a??/.exec("a")));
trace("quant", show(/(a+?)(a*)/.exec("aaa")), show(/<.*?>/.exec("<a><b>")), show(/a*?b/.exec("aab")), show(/(a|ab)(c|bcd)(d*)/.exec("abcd")));
trace("literal", show(/a{,2}/.exec("a{,2}")), show(/a{1/.exec("a{1")), show(/x{a}/.exec("x{a}")), show(/a{1,2/.exec("aa{1,2")));
// Anchors and line terminators.
trace("anchor", /a$/.test("a\n"), /a$/m.test("a\nb"), /a$/m.test("a\rb"), /^b/m.test("a\rb"), /^b/m.test("a\u2028b"), /^b/m.test("a\u2029b"));
trace("anchor", "a\nb\r\nc".replace(/^/gm, ">"), "ab\ncd".replace(/$/gm, "<"), /^a$/.test("a\n"), /\n$/.test("a\n"));
trace("dot", /a.b/.test("a\rb"), /a.b/.test("a\u2028b"), /a.b/.test("a\u2029b"), /a.b/.test("a\u0085b"), /a.b/s.test("a\rb"), /a.b/s.test("a\u2028b"));
// Class escapes and their extent.
trace("digit", show(/\d+/.exec("x\u0663\u096712")), /\D/.test("\u0663"), /\w/.test("\u00e9"), /\W/.test("\u00e9"), /\w+/.exec("a_1\u00e9")[0]);
trace("space", /\s/.test("\u00a0"), /\s/.test("\u2003"), /\s/.test("\u2028"), /\s/.test("\u000b"), /\s/.test("\u3000"), /\S/.test("\u00a0"), /\s/.test("\u0085"), /\s/.test("\u1680"), show(/[\S]+/.exec(" ab\u00a0")), show(/[^\s]+/.exec("\u2028ab ")), /[\s\S]/.test("\u0085"), /[^\S]/.test("\u0085"), /[^\S]/.test("\u3000"));
trace("bound", /\bb/.test("a b"), /\Bb/.test("ab"), /\b\u00e9/.test("\u00e9"), /a\b/.test("a\u00e9"), show("one two".match(/\b\w/g)), show("ab".match(/\B/g)));
trace("escape", /\u0041/.test("A"), show(/[\u0041-\u0043]+/.exec("xABCD")), /\x41/.test("A"), /\cJ/.test("\n"), /\v/.test("\u000b"), /\v/.test("\n"), /[\b]/.test("\b"), /\0/.test("\u0000"));
trace("escape", /\//.source, /\//.test("/"), /a\.b/.test("axb"), /\t\n\r\f/.test("\t\n\r\f"), /[\/]/.test("/"), /\u00E9/i.test("\u00C9"));
var lone:String = String.fromCharCode(0xD83D);
// Escapes of surrogates: a pair is the character it encodes, one on its own matches itself.
trace("astral", "x\ud83d\ude00".search(new RegExp("\\ud83d\\ude00")), new RegExp("^\\ud83d\\ude00$", "i").test("\ud83d\ude00"), new RegExp("\\ud83d").test("a" + lone), new RegExp("^[\\ud83d]$").test(lone));
// Character classes.
trace("class", show(/[a-c]+/.exec("xabcd")), show(/[^a-c]+/.exec("abxyc")), show(/[-a]+/.exec("b-a-")), show(/[a-]+/.exec("b-a-")), show(/[\d.]+/.exec("v1.25x")));
trace("class", /[]/.test("a"), /a[^]b/.test("a\nb"), /[^]/.test(""), show(/[\s\S]+/.exec("a\nb")), show(/[^\d\s]+/.exec("1 ab2")), show(/[\]]+/.exec("a]]")));
trace("digits", /(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)\10/.test("abcdefghijj"), new RegExp("a # (note [ \\\nb", "x").test("ab"), new RegExp("a[#]b # c", "x").test("a#b"));
// Case-insensitive matching, ASCII and beyond.
trace("case", /abc/i.test("ABC"), /\u00e9/i.test("\u00c9"), /[\u00e0-\u00ff]+/i.exec("\u00c0\u00c9x")[0].length, /\u03c3/i.test("\u03a3"), /\u0434/i.test("\u0414"), /[a-z]+/i.exec("xYz1")[0]);
trace("case", /\u017f/i.test("s"), /s/i.test("\u017f"), /\u212a/i.test("k"), /K/i.test("\u212a"), /[a-z]/i.test("\u212a"), /[^k]/i.test("\u212a"), /\u00e5/i.test("\u212b"), /\u00e5/i.test("\u00c5"), /\u03c9/i.test("\u2126"), /\u00df/i.test("\u1e9e"));
trace("case", /s+/i.exec("sSs\u017f")[0], /[\u2100-\u214f]/i.test("\u212a"), /[s]/i.test("S"), /\u017f/i.test("\u017f"), new RegExp("\\u212a", "i").test("k"), new RegExp("\\u212a", "i").test("\u212a"), new RegExp("\\u004b", "i").test("\u212a"));
// Lookahead, groups and alternation order.
trace("look", show(/a(?!b)/.exec("abac").index), show(/(?=(\d+))\d/.exec("x123")), show(/(?!(a))b/.exec("b")), show(/(?:ab)+/.exec("ababx")), show(/(?=a)b|a/.exec("a")));
trace("alt", show(/a|ab/.exec("abc")), show(/((a)|(ab))((c)|(bc))/.exec("abc")), show(/a||b/.exec("b")), show(/|a/.exec("a")));
// Flags s and x.
trace("flags", /a . b/x.test("a\nb"), /a . b/xs.test("a\nb"), new RegExp("a # note\nb", "x").test("ab"), /a\ b/x.test("a b"), /a[ ]b/x.test("a b"));
// Named groups.
var n:* = /(?P<word>\w+) (?P<num>\d+)?/.exec("see 12");
trace("named", n.word, n.num, n.index, n.input, n.length, show(n));
var m:* = /(?P<a>x)|(?P<b>y)/.exec("y");
trace("named", "[" + m.a + "]", m.b, show(/(?P<q>['"]).*?(?P=q)/.exec("say 'hi' \"x\"")));
// Patterns that take long to fail end, and say they found nothing.
var many:String = "";
for (var k:int = 0; k < 40; k++) many += "a";
trace("deep", /(a+)+b/.test(many + "c"), /(a|aa)+$/.exec(many + "!"), many.replace(/(a*)*b/g, "-") == many);
trace("named", show(/(?P<q>x)?y(?P=q)/.exec("y")), show(/(?P=q)(?P<q>a)/.exec("a")), show(/(?P<q>a(?P=q))+/.exec("aa")), show(/(?P<q>a)(?P=q)/.exec("aab")));
// Result properties and lastIndex.
var g:RegExp = /a(b)?/g;
var text:String = "xab a";
var first:* = g.exec(text);
trace("exec", show(first), first.index, first.input, g.lastIndex);
var second:* = g.exec(text);
trace("exec", show(second), second.index, g.lastIndex, g.exec(text), g.lastIndex, g.test(text), g.lastIndex);
g.lastIndex = 3;
trace("exec", g.test(text), g.lastIndex, g.test("xx"), g.lastIndex);
var plain:RegExp = /a/;
plain.lastIndex = 4;
trace("plain", plain.exec("aaa").index, plain.test("ba"), plain.exec("xa").index);
// Properties, copies and text forms.
var f:RegExp = /a\/b/gi;
trace("props", f.source, f.global, f.ignoreCase, f.multiline, f.lastIndex, f, String(f));
var slash:RegExp = new RegExp("a/b", "m");
trace("props", slash.source, slash, slash.test("xa/b"), new RegExp("\\d", "g").test("4"));
var copy:RegExp = new RegExp(f);
var asFunction:* = RegExp;
var same:RegExp = RegExp(f);
trace("copy", copy == f, copy, copy.global, same == f, asFunction(f, undefined) == f, new RegExp(f, undefined));
try {
    new RegExp(f, "m");
    trace("copy", "no error");
} catch (e:TypeError) {
    trace("copy", e.errorID);
}
// String methods with patterns.
trace("split", show("aXbXc".split(/x/i)), show("aXbXc".split(/(X)/)), show("aXbXc".split(/(X)/, 2)), show("ab".split(/a*?/)), show("ab".split(/a*/)));
trace("split", show("A<B>bold</B>and<CODE>coded</CODE>".split(/<(\/)?([^<>]+)>/)), show("a,b,,c".split(/,/, -1)), show("abc".split(/(?:)/, 2)));
trace("replace", "John Smith".replace(/(\w+)\s(\w+)/, "$2, $1"), "abc".replace(/b/, "[$`|$&|$']"), "abc".replace(/b/, "$$"), "abcdefghijk".replace(/(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)/, "$11-$10-$01-$1"));
trace("replace", "abc".replace(/b/, "$"), "a-b".replace(/(\w)-(\w)/g, function(all:String, x:String, y:String, at:int, s:String):String { return y + x + at + s; }));
trace("replace", "aaa".replace(/a*?/g, "-"), "aaa".replace(/a*/g, "-"), "x".replace(/(y)?x/, function(all:String, y:*):String { return String(y); }));
trace("match", show("a1b22c".match(/\d+/g)), show("a1b22c".match(/(\d)(\d)?/)), "a1b22c".match(/\d/).index, show("abc".match(/z/g)), "abc".match(/z/));
trace("search", "abc".search(/c/), "abc".search("c"), "a.c".search("."), "\u00e9a".search(/a/), "abc".search(/x/));
// A character past U+FFFF is one code point of the UTF-8 text: one character to "." and to length.
trace("astral", "\uD83D\uDE00".length, "\uD83D\uDE00".match(/./)[0].length, /^.$/.test("\uD83D\uDE00"), "a\uD83D\uDE00b".search(/b/));
