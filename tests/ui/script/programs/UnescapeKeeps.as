package {
public class UnescapeKeeps {}
}

// unescape reads "%XX" and "%uXXXX"; a '%' that begins neither stands for itself and the text
// after it is read on as usual.
var texts:Array = ["%4", "%zz", "%", "abc%2", "%u00", "%u004", "%u00zz", "%%41", "%u0041%", "50% off", "%4%41", "%G1",
                   "%41", "%u20ac%2x", "a%u", "%u%41"];
var out:Array = [];
for each (var t:String in texts) {
    var u:String = unescape(t);
    var codes:Array = [];
    for (var i:int = 0; i < u.length; i++) codes.push(u.charCodeAt(i));
    out.push(t + " => [" + u + "] " + u.length + (u.charCodeAt(0) > 127 ? " " + codes.join(",") : ""));
}
trace(out.join("\n"));

// A '%' with one hexadecimal digit and then a character that is not one is kept with both.
var kept:int = 0;
var digits:String = "0123456789abcdefABCDEF";
for (var d:int = 0; d < digits.length; d++) {
    for (var c:int = 32; c < 128; c++) {
        var odd:String = String.fromCharCode(c);
        if (digits.indexOf(odd) >= 0) continue;
        var text:String = "%" + digits.charAt(d) + odd;
        if (unescape(text) == text) kept++;
    }
}
trace("kept", kept, "of", digits.length * (96 - digits.length));
