package {
public class RegExpRepeats {}
}

// A match result as text: groups that took no part show as U.
function show(r:*):String {
    if (!(r is Array)) return String(r);
    var parts:Array = [];
    for (var i:int = 0; i < r.length; i++) parts.push(r[i] === undefined ? "U" : "'" + r[i] + "'");
    return "[" + parts.join(",") + "]";
}

// The groups inside a quantified group are cleared at each iteration: what a result shows of
// them comes from the last iteration only.
trace("reset", show(/(z)((a+)?(b+)?(c))*/.exec("zaacbbbcac")), show(/(?:(a)|b)+/.exec("ab")), show(/(?:(a)|(b))*/.exec("ab")));
trace("reset", show(/((a)|(b))+/.exec("ab")), show(/(?:(a)|(b)|(c))+/.exec("abc")), show(/(?:(\d)|x)*/.exec("1x")), show(/(?:a(b)?)+/.exec("aba")));
trace("reset", show(/(?:(a)|b)*?c/.exec("abc")), show(/(a)*/.exec("aaa")), show(/(?:(a)(?:(b)|c))+/.exec("abac")), show(/(?:(a)|b){2}/.exec("ab")));
// An iteration that matches nothing is refused once no more iterations are needed.
trace("empty", show(/(a*)*/.exec("b")), show(/(a*)*/.exec("aab")), show(/(a*)?/.exec("b")), show(/(a|)*b/.exec("aab")), show(/(?:(a)|())*/.exec("a")));
trace("empty", show(/(a*)+/.exec("b")), show(/(a*){0,3}x/.exec("aax")), show(/(a*?)*/.exec("aa")));
// A backreference sees only what the current iteration matched.
trace("back", show(/(?:(a)|b\1)+/.exec("ab")), show(/(?:(a)|b\1)+/.exec("aba")), show(/(?:(a)|b)+\1/.exec("abx")), show(/(a)*\1/.exec("aaa")), show(/(?:(a)|b)+?\1c/.exec("abc")));
// Group numbers as PCRE gives them past its own forms: a condition and a verb are no groups.
trace("pcre", show(/(a)?(?(1)b|c)(d)/.exec("cd")), show(/(a)(?(1)b|c)(d)/.exec("abd")), show(/(x)(*FAIL)|(y)/.exec("xy")));
// More groups than a result can hold: the match has no elements but still its place.
var wide:String = "";
for (var k:int = 0; k < 40; k++) wide += "(a)";
var over:* = new RegExp(wide).exec("xx" + wide.replace(/[()]/g, ""));
trace("wide", over.length, over.index);
// Groups nested deeper than the matcher takes: the pattern is refused at once and never matches.
var deep:String = new Array(20001).join("(") + new Array(20001).join(")*");
trace("deep", new RegExp(deep + "\\1").test("a"), new RegExp(deep).exec("") == null);
// Counted repeats of a group, with counts of several digits.
trace("counted", show(/(a){10}/.exec("aaaaaaaaaaaa")), show(/(?:ab){2,12}c/.exec("xabababc")), show(/(a){0,10}b/.exec("aab")), /(a){10,}/.test("aaaaaaaaa"), show(/(a){011}/.exec("aaaaaaaaaaaa")));
// The String methods see the same groups.
trace("methods", "ab".replace(/(?:(a)|b)+/, "[$1]"), show("xaby".split(/(?:(a)|(b))+/)), "ab".replace(/(?:(a)|b)+/, function(m:String, g:*, at:int, s:String):String { return String(g); }));
