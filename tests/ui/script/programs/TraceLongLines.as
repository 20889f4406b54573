package {
public class TraceLongLines {}
}

// A trace line is one line however long: 4000 letters; 1999 letters, whose line feed is the 2000th
// byte; and a line whose two-byte characters straddle every 1999-byte boundary.
function letters(count:int):String {
    var s:String = "";
    for (var i:int = 0; i < count; i++) s += String.fromCharCode(97 + i % 26);
    return s;
}
trace(letters(4000));
trace(letters(1999));
var wide:String = "";
for (var i:int = 0; i < 1500; i++) wide += "\u00e9";
trace("x" + wide, wide.length);
trace("end");
