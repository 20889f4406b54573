package {
import flash.display.Sprite;
import flash.text.TextField;

// An auto-sized field keeps its left edge, its right edge or its centre where they were; x and y
// are where its box is, so right and centre auto-size move x as the text changes, whichever of x or
// width a script reads first. Setting x places the box, wherever auto-size has moved it inside.
public class TextFieldAutoSizePlace extends Sprite {
    public function TextFieldAutoSizePlace() {
        for each (var mode:String in ["none", "left", "right", "center"]) {
            // Each step: the text given, then whether x or width is read first.
            for each (var xFirst:Boolean in [true, false]) {
                var tf:TextField = new TextField();
                addChild(tf);
                tf.x = 10;
                tf.y = 5;
                tf.text = "xxxx";
                tf.autoSize = mode;
                var seen:Array = [];
                for each (var text:String in ["xxxx", "xx", "xxxxxx"]) {
                    tf.text = text;
                    var x:Number, width:Number;
                    if (xFirst) {
                        x = tf.x;
                        width = tf.width;
                    } else {
                        width = tf.width;
                        x = tf.x;
                    }
                    seen.push(text.length + ":" + x + "+" + width + "=" + tf.getBounds(this).x);
                }
                tf.x = 0;
                seen.push("set 0:" + tf.x + "=" + tf.getBounds(this).x);
                tf.text = "x";
                seen.push("1:" + tf.x + "+" + tf.width + "=" + tf.getBounds(this).x);
                trace(mode, xFirst ? "x first" : "width first", tf.y, seen.join(" "));
            }
        }
    }
}
}
