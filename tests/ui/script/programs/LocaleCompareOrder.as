package {
public class LocaleCompareOrder {}
}

// localeCompare of every pair of a list of texts: ASCII, 2-, 3- and 4-byte characters, surrogates
// alone and in pairs, a NUL inside a text, and long texts alike up to their last character.
function chars(...codes):String { return String.fromCharCode.apply(null, codes); }
var long:String = "";
for (var k:int = 0; k < 300; ++k) long += "x\u00e9\u20ac" + chars(0xD834, 0xDD1E);
var texts:Array = ["", "a", "b", "ab", "abc", "B", "\u00e9", "\u00ea", "\u00e9a", "\u20ac", "\u20ad", "\u4e2d\u6587",
                   chars(0xD83D, 0xDE00), chars(0xD83D, 0xDE01), chars(0xD83D), chars(0xDE00), chars(0xD83D) + "a",
                   "a" + chars(0) + "b", "a" + chars(0) + "c", "a" + chars(0), long, long + "a", long + "\u00e9",
                   long + "\u00ea", long + chars(0xD83D, 0xDE00), long + chars(0xD83D), long.substr(0, long.length - 1)];
for (var i:int = 0; i < texts.length; ++i) {
    var row:Array = [];
    for (var j:int = 0; j < texts.length; ++j) row.push(texts[i].localeCompare(texts[j]));
    trace(i, row.join(" "));
}
