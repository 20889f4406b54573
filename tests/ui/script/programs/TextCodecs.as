package {
public class TextCodecs {}
}

// URI codecs write UTF-8; escape writes Latin-1 as %XX, the rest of the basic plane as %uXXXX
// and characters beyond it as their UTF-8 bytes.
var accented:String = "caf\u00e9 \u20ac";
var astral:String = "\uD800\uDC00";
trace(encodeURI(accented), encodeURIComponent(accented), escape(accented));
trace(encodeURI(astral), encodeURIComponent(astral), escape(astral));
trace(encodeURI("http://x.y/a b?c=d&e#f"), encodeURIComponent("a/b?c=d&e#f"));
trace(decodeURIComponent("caf%C3%A9%2F"), decodeURI("caf%C3%A9%2F%3F%23%41"), decodeURI(encodeURI(accented)) == accented);
try {
    decodeURI("%E9%");
} catch (e:URIError) {
    trace("bad escape", e.errorID);
}
// Escaped bytes must spell whole UTF-8 characters: a cut, stray, overlong or surrogate sequence is
// refused, never kept as broken text.
for each (var bytes:String in ["%E2%82", "%E2%82%41", "%FF", "%80", "%C0%80", "%ED%A0%80", "%F4%90%80%80", "%F0%90%80%80"]) {
    var decoded:Array = [];
    for each (var decode:Function in [decodeURI, decodeURIComponent]) {
        try {
            var text:String = decode("a" + bytes);
            decoded.push(text.length + ":" + text.charCodeAt(1).toString(16) + ":" + text.search(/.$/));
        } catch (e:URIError) {
            decoded.push(e.errorID);
        }
    }
    trace(bytes, decoded);
}

// Long digit runs round once to the nearest number.
trace(parseInt("123456789012345678901234567890"), parseInt("9007199254740993"), parseInt("-18014398509481985px"), parseInt("12345678901234567890", 10));

// Case mapping beyond Latin-1.
trace("\u01A6".toLowerCase() == "\u0280", "\u0280".toUpperCase() == "\u01A6", "\u00C9T\u00C9".toLowerCase() == "\u00e9t\u00e9");
