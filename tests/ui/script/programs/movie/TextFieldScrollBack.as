package {
import flash.display.Sprite;
import flash.text.TextField;

// A field scrolled down or across and then given a shorter text reads its scroll back pulled in to
// what the new text allows, whatever is asked first.
public class TextFieldScrollBack extends Sprite {
    public function TextFieldScrollBack() {
        var tall:String = "1\r2\r3\r4\r5\r6\r7\r8\r9\r10";
        var wide:String = "mmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmm";
        // Each case: the text that replaces the scrolled one, how it is set, the property read first.
        var cases:Array = [
            ["text", "one", "scrollV"],
            ["text", "", "scrollV"],
            ["htmlText", "a<br>b", "scrollV"],
            ["text", "1\r2\r3\r4", "scrollV"],
            ["text", "one", "bottomScrollV"],
            ["text", "one", "maxScrollV"],
            ["text", "x", "scrollH"],
            ["text", "", "scrollH"],
            ["htmlText", "<b>x</b>", "scrollH"],
            ["text", "x", "maxScrollH"],
        ];
        for each (var c:Array in cases) {
            var tf:TextField = new TextField();
            tf.multiline = true;
            tf.height = 30;
            tf.width = 40;
            tf.text = c[2].indexOf("H") >= 0 ? wide : tall;
            tf.scrollV = 100;
            tf.scrollH = 10000;
            var before:String = tf.scrollV + "," + tf.scrollH;
            tf[c[0]] = c[1];
            var first:int = tf[c[2]];
            trace(c[0], c[1].split("\r").join("|"), c[2], "scrolled", before, "then", first, "scrollV", tf.scrollV,
                  "scrollH", tf.scrollH, "lines", tf.numLines);
        }
    }
}
}
