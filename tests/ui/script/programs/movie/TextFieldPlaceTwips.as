// mxmlc-flags: -default-size 400 300
package {
import flash.display.Sprite;
import flash.text.TextField;

// A text field keeps x and y in whole twips as any display object does: a set value is cut down to
// the twip below and reads back as that many twentieths of a pixel, the same as a sprite's.
public class TextFieldPlaceTwips extends Sprite {
    public function TextFieldPlaceTwips() {
        var rows:Array = [["x", 10.123], ["y", 3.333], ["x", 7.77], ["x", -99.85], ["x", -99.8], ["y", -50.15],
                          ["y", -0.01], ["x", 0.05]];
        for each (var row:Array in rows) {
            var field:TextField = new TextField();
            addChild(field);
            field[row[0]] = row[1];
            var sprite:Sprite = new Sprite();
            sprite[row[0]] = row[1];
            trace(row[0], row[1], "->", field[row[0]], sprite[row[0]]);
        }
    }
}
}
