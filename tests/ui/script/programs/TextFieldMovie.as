package {
public class TextFieldMovie {}
}
import flash.text.TextField;
import flash.text.TextFieldType;
import flash.text.TextFormat;

// Only a movie can make a text field: the plain runner has none.
// A field the script makes: 100 pixels square, its switches read back.
var tf:TextField = new TextField();
trace(tf.width, tf.height, tf.autoSize, tf.maxChars);
tf.type = TextFieldType.INPUT;
tf.maxChars = 10;
tf.maxChars = -5;
tf.backgroundColor = 0x12345678;
tf.background = true;
tf.displayAsPassword = true;
trace(tf.type, tf.maxChars, tf.backgroundColor.toString(16), tf.background, tf.displayAsPassword);

// autoSize: an unknown text turns it on and keeps the alignment.
var shown:Array = [];
for each (var s:String in ["bogus", "right", "Left", "center", "none", "Center"]) {
    tf.autoSize = s;
    shown.push(tf.autoSize);
}
trace(shown.join(" "));
tf.type = "INPUT";
tf.antiAliasType = "advanced";
tf.antiAliasType = "crisp";
tf.textColor = 0x12FF8000;
tf.restrict = "a-z";
trace(tf.type, tf.antiAliasType, tf.textColor.toString(16), tf.restrict);
tf.restrict = null;
trace(tf.restrict);

// Text, HTML and formats kept by replaceText.
tf.text = "<b>x</b>";
trace(tf.text, tf.length);
tf.htmlText = "<b>bold</b> plain";
var html:String = tf.htmlText;
tf.htmlText = html;
trace(tf.htmlText == html, tf.getTextFormat(0, 4).bold, tf.getTextFormat(5, 9).bold);
tf.text = "abcdef";
var bold:TextFormat = new TextFormat();
bold.bold = true;
tf.setTextFormat(bold, 2, 4);
tf.replaceText(2, 2, "x");
tf.replaceText(5, 2, "y");
tf.replaceText(-1, 2, "y");
trace(tf.text, tf.getTextFormat(2, 3).bold, tf.getTextFormat(0, 2).bold, tf.getTextFormat(5, 2).bold);

// Selections are clamped to the text; the replaced selection leaves the caret after it.
tf.setSelection(-3, 1000);
trace(tf.selectionBeginIndex, tf.selectionEndIndex);
tf.setSelection(4, 1);
tf.replaceSelectedText("YZ");
trace(tf.text, tf.caretIndex);

// Script formats reach the engine with their clamps.
var big:TextFormat = new TextFormat(null, 200);
big.letterSpacing = -2.7;
big.blockIndent = 1000;
big.indent = -1000;
big.align = "Center";
big.url = "";
big.target = "_blank";
tf.setTextFormat(big);
var back:TextFormat = tf.getTextFormat();
trace(back.size, back.letterSpacing, back.blockIndent, back.indent, back.align, back.url, back.target);
big.size = -3;
tf.setTextFormat(big);
trace(tf.getTextFormat().size);
tf.defaultTextFormat = bold;
trace(tf.defaultTextFormat.bold, tf.getTextFormat(0, 1).bold);
