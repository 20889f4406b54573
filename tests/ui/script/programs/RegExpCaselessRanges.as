package {
public class RegExpCaselessRanges {}
}

// Under the i flag a class matches a character when some member has its canonical (upper-case)
// form; a member whose upper case would be ASCII from outside it, or that is already its own upper
// case while its lower case has another upper case, brings in no other letter, also when a range
// holds it.
function codes(p:RegExp, subjects:Array):String {
    var found:Array = [];
    for each (var s:String in subjects) if (p.test(s)) found.push(s.charCodeAt(0).toString(16));
    return found.join(" ");
}
var ascii:Array = [];
for (var c:int = 0x40; c < 0x7F; c++) ascii.push(String.fromCharCode(c));
// Ranges across the characters between the two cases of ASCII letters.
var between:Array = ["[Z-a]", "[\\[-a]", "[_-z]", "[`-z]", "[A-_]", "[@-`]", "[Z-_]", "[\\]-`]", "[^Z-a]", "[a-{]", "[\\u005b-\\u0060]", "[Y-\\u0060]"];
for each (var text:String in between) {
    var p:RegExp = new RegExp(text, "i");
    var matched:String = "";
    for each (var a:String in ascii) if (p.test(a)) matched += a;
    trace(text, matched);
}
var special:Array = ["k", "K", "\u212A", "s", "S", "\u017F", "\u03C9", "\u03A9", "\u2126", "\u00E5", "\u00C5", "\u212B", "\u00DF", "\u1E9E"];
var ranges:Array = ["[\\u2120-\\u2130]", "[\\u017F-\\u0180]", "[\\u2126-\\u2127]", "[\\u212A-\\u212B]", "[\\u1E9E-\\u1E9F]", "[j-l]", "[r-t]", "[\\u03C8-\\u03CA]", "[\\u00E4-\\u00E6]", "[\\u00DE-\\u00E0]", "[\\u0100-\\u0200]", "[^\\u2120-\\u2130]", "[^\\u212A-\\u212B]", "[a-\\u212A]", "[\\u2126\\u2120-\\u2130x]"];
for each (text in ranges) trace(text, codes(new RegExp(text, "i"), special));
// The same ranges written as the characters themselves.
trace(codes(/[\u2120-\u2130]/i, special), codes(/[^\u017F-\u0180]/i, special), "k\u212AK".replace(/[\u2100-\u21FF]+/gi, "_"), "\u017Fs".match(/[\u0170-\u0180]/gi).length);
