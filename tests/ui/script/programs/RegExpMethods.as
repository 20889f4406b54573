package {
public class RegExpMethods {}
}

var r:RegExp = /b/g;
var s:String = "abcb";
var m:* = r.exec(s);
trace(m.length, m[0], m.index, m.input, r.lastIndex);
m = r.exec(s);
trace(m[0], m.index, r.lastIndex);
trace(r.exec(s), r.lastIndex);

var all:RegExp = new RegExp("a", "gimsx");
var none:RegExp = new RegExp("a", "q");
trace(all.global, all.ignoreCase, all.multiline, all.dotall, all.extended, all);
trace(none.global, none.ignoreCase, none.multiline, none.dotall, none.extended);
trace(/x+y/.source, new RegExp(all).global, new RegExp(all, undefined));

var broken:RegExp = new RegExp("(");
trace(broken.exec("((("), broken.test("((("), new RegExp().test("abc"), new RegExp("").test(""));

trace(/^\d+$/.test("123"), /^\d+$/.test("12a"), /abc/i.test("xABCx"), /abc/.test("xABCx"));
trace(/^b/m.test("a\nb"), /^b/.test("a\nb"), /a.b/s.test("a\nb"), /a.b/.test("a\nb"));
trace(/a b c/x.test("abc"), /a b c/.test("abc"));

var groups:* = /(\d+)(x)?-(\d+)/.exec("10-5");
trace(groups.length, groups[0], groups[1], groups[2], groups[3], groups.index);
var named:Object = /(?P<year>\d{4})-(?P<mon>\d\d)/.exec("on 2024-05");
trace(named.year, named.mon, named.index, named[1]);

var g:RegExp = /o/g;
g.lastIndex = 5;
var found:* = g.exec("foo boo");
trace(found.index, g.lastIndex);

var empty:RegExp = /x*/g;
var e:* = empty.exec("ab");
trace(e.length, "[" + e[0] + "]", e.index, empty.lastIndex);

trace("a.b".replace(".", "-"), "aaa".replace(/a/g, "b"), "[" + "aaaa".replace(/a/g, "") + "]", "a".replace(/a/g, "aa"), "hello world".replace(/o/, "0"));
trace("abcdef".search(/cd/), "abc".search(/z/), "h\u00e9llo".search(/l/), /l/.exec("h\u00e9llo").index);
var sep:RegExp = /\d/;
trace("a1b2c3".split(sep).join("|"), sep.global, "a1b2c3".split(/\d/, 2).join("|"));
var one:Array = "abc".match(/b/);
trace(one[0], one.index, "abc".match(/z/));
try {
    new RegExp(/a/, "g");
} catch (err:TypeError) {
    trace("flags on a copy", err.errorID);
}
// fromCharCode encodes each half of a surrogate pair as a character of its own; such texts are
// searched like any other, and the halves come back unchanged.
var pair:String = String.fromCharCode(0xD83D, 0xDE00);
var paired:String = "a" + pair + "b" + pair;
var halves:Array = paired.match(/[^ab]/g);
trace(paired.search(/b/), /b(.)/.exec(paired).index, paired.replace(/b/, "c") == "a" + pair + "c" + pair,
      paired.split(/b/).length, halves.length, halves[0].charCodeAt(0).toString(16), halves[0] + halves[1] == pair);
