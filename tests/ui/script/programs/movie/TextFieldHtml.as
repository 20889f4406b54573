package {
import flash.display.Sprite;
import flash.text.TextField;
import flash.text.TextFormat;

// TextField text and HTML as scripts read them back, without font metrics: entities and tags read in,
// the HTML written out, and the switches that change how HTML reads (multiline, condenseWhite) taking
// effect when the same HTML is set again. What a script makes the default format is the base of the
// HTML set after it and stays the default afterwards; a tag left open does not reach later text.
public class TextFieldHtml extends Sprite {
    private static function shown(tf:TextField):String {
        return "[" + tf.text.split("\r").join("|") + "] " + tf.length;
    }

    public function TextFieldHtml() {
        var tf:TextField = new TextField();
        var f:TextFormat = new TextFormat();
        trace("new format", f.font, f.size, f.color, f.bold, f.align, f.tabStops, f.url, f.target, f.leading, f.bullet);
        trace("new field", tf.type, tf.selectable, tf.multiline, tf.wordWrap, tf.length, tf.caretIndex, tf.maxChars, tf.restrict,
              tf.condenseWhite, tf.textColor);

        // HTML read in: entities, tags the field knows, tags it does not; the multiline switch decides
        // whether BR and P break the text.
        var inputs:Array = [
            "x &amp; y &lt;z&gt; &quot;q&quot; &apos;a&apos; &#65;&#x42; &bogus; &amp",
            "a<br>b<BR/>c<sbr>d",
            "<p>one</p><p>two</p>",
            "<p>one<p>two",
            "<li>x</li><li>y</li>",
            "a<tab>b",
            "unclosed <b>bold",
            "<unknown>x</unknown>y",
            "a<!-- note -->b",
        ];
        for each (var multiline:Boolean in [false, true]) {
            tf.multiline = multiline;
            for each (var html:String in inputs) {
                tf.htmlText = html;
                trace(multiline ? "multiline" : "one line", html, shown(tf));
            }
        }

        // Formats of tags, and the HTML written back.
        tf.htmlText = "<font color='#FF0000' size='20' face='Arial'>red</font> <b>b</b><i>i</i><u>u</u><a href='http://x' target='_t'>l</a>";
        var red:TextFormat = tf.getTextFormat(0, 1);
        var rest:TextFormat = tf.getTextFormat(3, 4);
        trace("font tag", red.color.toString(16), red.size, red.font, rest.color, rest.size, rest.font);
        trace("tags", tf.getTextFormat(4, 5).bold, tf.getTextFormat(5, 6).italic, tf.getTextFormat(6, 7).underline,
              tf.getTextFormat(7, 8).url, tf.getTextFormat(7, 8).target, tf.getTextFormat(0, 8).bold);
        tf.text = "a < b & \"c\"";
        trace("written", tf.htmlText);

        // The same HTML set again after the switches change is read with the new switches.
        var again:TextField = new TextField();
        again.htmlText = "a<br>b";
        again.multiline = true;
        again.htmlText = "a<br>b";
        trace("same html, multiline on", shown(again));
        again.multiline = false;
        again.htmlText = "a<br>b";
        trace("same html, multiline off", shown(again));
        again.condenseWhite = true;
        again.htmlText = "u   v";
        trace("same html, condensed", shown(again));
        again.condenseWhite = false;
        again.htmlText = "u   v";
        trace("same html, not condensed", shown(again));
        again.text = "p\nq";
        again.multiline = true;
        again.text = "p\nq";
        trace("same text, multiline on", shown(again));

        // defaultTextFormat is the base of later HTML, plain text and appended text, and outlives them.
        var base:TextField = new TextField();
        base.defaultTextFormat = new TextFormat("Arial", 20, 0x00FF00, true);
        base.htmlText = "plain <i>it</i>";
        var first:TextFormat = base.getTextFormat(0, 1);
        var last:TextFormat = base.getTextFormat(6, 7);
        trace("html on the default", first.font, first.size, first.color.toString(16), first.bold, first.italic,
              last.font, last.bold, last.italic);
        var kept:TextFormat = base.defaultTextFormat;
        trace("default after html", kept.font, kept.size, kept.color.toString(16), kept.bold, kept.italic);
        base.text = "x";
        base.appendText("y");
        trace("text after html", base.getTextFormat(0, 1).size, base.getTextFormat(1, 2).size, base.getTextFormat(0, 2).bold);
        base.htmlText = "<font size='8'>s</font>t";
        trace("tags over the default", base.getTextFormat(0, 1).size, base.getTextFormat(1, 2).size, base.getTextFormat(0, 2).font);
        base.defaultTextFormat = new TextFormat(null, null, null, false);
        base.htmlText = "<u>open";
        base.text = "after";
        var plainAfter:Object = base.getTextFormat(0, 1).underline;
        base.htmlText = "html after";
        trace("after an open tag", plainAfter, base.getTextFormat(0, 1).underline, base.defaultTextFormat.underline);
    }
}
}
