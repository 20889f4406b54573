package {
public class RegExpReplaceSweep {}
}

// String replace, match, search and split with RegExp patterns: every replacement form, the
// arguments a replacing function gets, null and undefined patterns and replacements; RegExp flags,
// named groups, backreferences, lookaround, class edges, lastIndex and the text forms.
function attempt(label:String, f:Function):void {
    try { trace(label, f()); } catch (e:Error) { trace(label, e); }
}
function args():String { var a:Array = []; for (var i:int = 0; i < arguments.length; i++) a.push(typeof arguments[i] + ":" + arguments[i]); return "{" + a.join(",") + "}"; }
attempt("R1", function ():* { return "abcdef".replace(/c(d)/, "[$&|$`|$'|$$|$1|$2|$01|$10|$]"); });
attempt("R2", function ():* { return "abcdefghijkl".replace(/(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)/, "$11-$10-$12-$011-$99-$1a"); });
attempt("R3", function ():* { return "abc".replace(/(x)?b/, "[$1]"); });
attempt("R4", function ():* { return "abcb".replace(/(b)/g, args); });
attempt("R5", function ():* { return "abc".replace(/(x)?(b)/, args); });
attempt("R6", function ():* { return "abc".replace("b", args); });
attempt("R7", function ():* { return "aaa".replace(/a/g, function ():* { return undefined; }) + " " + "aaa".replace(/a/, function ():* { return null; }); });
attempt("R8", function ():* { return "abc".replace(/b/, 5) + " " + "abc".replace(/b/, null) + " " + "abc".replace(/b/, undefined); });
attempt("R9", function ():* { return "aXbxc".replace(/x/gi, "-") + " " + "a.b".replace(".", "$&$&"); });
attempt("R10", function ():* { return "abc".replace(/$/, "!") + " " + "abc".replace(/^/g, "!") + " " + "".replace(/^$/, "e"); });
attempt("R11", function ():* { return "a\nb\nc".replace(/^./gm, "#") + "|" + "a\nb".replace(/a.b/s, "S") + "|" + "a\nb".replace(/a.b/, "S"); });
attempt("R12", function ():* { var r:RegExp = new RegExp("a b # comment\n  c", "x"); return r.test("abc") + " " + r.source.length; });
attempt("R13", function ():* { var r:RegExp = /(?P<year>\d{4})-(?P<mon>\d\d)/; var m:Object = r.exec("on 2024-05!"); return m[0] + " " + m.year + " " + m.mon + " " + m[1] + " " + m.index + " " + m.input + " " + m.length; });
attempt("R14", function ():* { return "2024-05".replace(/(?P<y>\d+)-(?P<m>\d+)/, "$2/$1"); });
attempt("R15", function ():* { return /(a)\1/.test("aa") + " " + /(a)\1/.test("ab") + " " + /\1(a)/.exec("a") + " " + /(a)|\1b/.exec("b"); });
attempt("R16", function ():* { return /a(?=b)/.exec("ab") + " " + /a(?!b)/.exec("abac").index + " " + "abc".replace(/(?=b)/, "^"); });
attempt("R17", function ():* { return /[\]]/.test("]") + " " + /[^]/.test("x") + " " + /[]/.test("x") + " " + /[a-]/.test("-") + " " + /[\d-z]/.test("-") + " " + /[\w]/.test("_"); });
attempt("R18", function ():* { return /\bfoo\b/.test("a foo b") + " " + /\Bo/.exec("foo") + " " + /[\b]/.test("\b") + " " + /\cJ/.test("\n") + " " + /\x41\u0042/.test("AB"); });
attempt("R19", function ():* { var r:RegExp = /o/g; var out:Array = []; var m:Object; while ((m = r.exec("foo boo")) != null) out.push(m.index + ":" + r.lastIndex); return out.join(" ") + " " + r.lastIndex; });
attempt("R20", function ():* { var r:RegExp = /o/; r.lastIndex = 5; var m:Object = r.exec("foo boo"); return m.index + " " + r.lastIndex; });
attempt("R21", function ():* { var r:RegExp = /o/g; r.lastIndex = 3; var t1:Boolean = r.test("foo"); var l1:int = r.lastIndex; var t2:Boolean = r.test("foo"); return t1 + " " + l1 + " " + t2 + " " + r.lastIndex; });
attempt("R22", function ():* { var r:RegExp = /x*/g; var m:Object = r.exec("abc"); return m.index + " " + r.lastIndex + " " + m[0].length; });
attempt("R23", function ():* { return String(/a\/b/) + " " + /a\/b/.source + " " + new RegExp("a/b").source + " " + String(new RegExp("a/b", "gimsx")) + " " + String(new RegExp("", "")); });
attempt("R24", function ():* { var r:RegExp = new RegExp("a", "gimsx"); return [r.global, r.ignoreCase, r.multiline, r.dotall, r.extended].join(); });
attempt("R25", function ():* { return new RegExp(/ab/g).source + " " + new RegExp(/ab/g).global + " " + RegExp(/ab/g).global; });
attempt("R26", function ():* { return new RegExp(/ab/g, "i"); });
attempt("R27", function ():* { return new RegExp("a", "q").ignoreCase + " " + new RegExp("a", "gg").global; });
attempt("R28", function ():* { return new RegExp("(").source; });
attempt("R29", function ():* { return new RegExp("[").test("["); });
attempt("R30", function ():* { return "a1b2".match(/\d/) + " " + "a1b2".match(/\d/).index + " " + "a1b2".match(/x/g) + " " + "a1b2".match(/x/) + " " + "a1b2".match("b") + " " + "a.b".match(".").index; });
attempt("R31", function ():* { return "abcabc".search(/c/) + " " + "abcabc".search("b") + " " + "abc".search(/x/) + " " + "a.c".search(".") + " " + Object("abc").search(); });
attempt("R32", function ():* { var r:RegExp = /c/g; r.lastIndex = 4; var s:int = "abcabc".search(r); return s + " " + r.lastIndex; });
attempt("R33", function ():* { return "a,b,,c".split(",", 2) + "|" + "a,b".split(",", 0).length + "|" + "a,b".split(",", -1).length + "|" + "abc".split("").join("-") + "|" + "abc".split().length + "|" + "abc".split(undefined).length; });
attempt("R34", function ():* { return "A<B>C".split(/(<)|(>)/).join("|") + " " + "A<B>C".split(/(<)|(>)/).length; });
attempt("R35", function ():* { return "aBc".replace(/b/i, "$&$&") + " " + /\u00e9/i.test("\u00c9") + " " + /[a-z]/i.test("K") + " " + /ß/i.test("SS"); });
attempt("R36", function ():* { return /a{2,}/.exec("aaaa") + " " + /a{,2}/.test("a{,2}") + " " + /a{2}?/.exec("aaa") + " " + /(a|ab)(c|bcd)(d*)/.exec("abcd"); });
attempt("R37", function ():* { return /(a*)*b/.test("aaab") + " " + /(a*)+$/.exec("aa") + " " + /(?:a|())*/.exec("aa"); });
attempt("R38", function ():* { var r:RegExp = /a/g; "banana".replace(r, "o"); var before:int = r.lastIndex; "banana".match(r); return before + " " + r.lastIndex; });
attempt("R39", function ():* { return "x".replace(/x/, "$`$'") + "|" + "abc".replace(/b/g, "$'") + "|" + "abc".replace(/b/g, "$`"); });
attempt("R40", function ():* { return "aaa".lastIndexOf("a", -1) + " " + "abc".replace(new RegExp("B", "i"), "x") + " " + /\s/.test("\u00a0") + " " + /\s/.test("\ufeff") + " " + /\w/.test("\u00e9"); });
attempt("R41", function ():* { var r:RegExp = /(a)/g; var m:Array = r.exec("aa") as Array; m.push("z"); return m.length + " " + (m is Array) + " " + r.lastIndex; });
attempt("R42", function ():* { return /./.exec("\ud83d\ude00")[0].length + " " + "tab\there".replace(/\t/, "\\t") + " " + /\//.source + " " + /[/]/.source; });
attempt("R43", function ():* { return String(new RegExp("/")) + " " + new RegExp("\n").source.length + " " + String(/\n/); });
attempt("R44", function ():* { var r:RegExp = new RegExp("b", "y"); return r.source + " " + String(r); });
attempt("R45", function ():* { var r:RegExp = /(\d+)/g; return "1 22 333".replace(r, function (m:String, g:String, at:int, all:String):String { return String(g.length * at); }); });
attempt("R46", function ():* { return "a null b".replace(null, "x") + "|" + "undefined!".replace(undefined, "u") + "|" + "anull".replace(/n/g, null) + "|" + "xx".replace("x", undefined); });
