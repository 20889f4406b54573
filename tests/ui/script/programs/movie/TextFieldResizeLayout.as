package {
import flash.display.Sprite;
import flash.text.TextField;

// A field given a new width or height lays its text out again at once: wrapped lines, the text's
// size and the scroll limits (and a scroll beyond them) follow the new box.
public class TextFieldResizeLayout extends Sprite {
    private static function state(tf:TextField):String {
        return "lines " + tf.numLines + " textWidth " + tf.textWidth + " scrollV " + tf.scrollV + "/" + tf.maxScrollV +
               " bottom " + tf.bottomScrollV + " scrollH " + tf.scrollH + "/" + tf.maxScrollH;
    }

    public function TextFieldResizeLayout() {
        // Each case: word wrap, the text, the property changed and its values in turn; before each
        // change the field is scrolled as far as it goes.
        var words:String = "aa bb cc dd ee ff";
        var tall:String = "1\r2\r3\r4\r5\r6\r7\r8\r9\r10";
        var cases:Array = [
            [true, words, "width", [30, 200, 60]],
            [true, tall, "height", [30, 300, 50]],
            [false, words, "width", [20, 300, 40]],
            [false, tall, "height", [20, 300]],
        ];
        for each (var c:Array in cases) {
            var tf:TextField = new TextField();
            tf.multiline = true;
            tf.wordWrap = c[0];
            tf.text = c[1];
            trace(c[2], "start", state(tf));
            for each (var size:Number in c[3]) {
                tf.scrollV = 1000;
                tf.scrollH = 1000;
                tf[c[2]] = size;
                trace(c[2], size, state(tf));
            }
        }
    }
}
}
