package {
import flash.display.Sprite;
import flash.text.TextField;
import flash.text.TextFormat;

public class TextFieldScriptEdits extends Sprite {
    private static function shown(tf:TextField):String {
        return "[" + tf.text.split("\r").join("|").split("\n").join("/") + "] " + tf.length;
    }

    // Script edits of a text field read back without font metrics: every CR and every LF is a line
    // break of its own, limits on typing do not hold back scripts, lines come from explicit breaks
    // only, and formats and HTML of a script-made field are the plain defaults.
    public function TextFieldScriptEdits() {
        var tf:TextField = new TextField();
        tf.multiline = true;
        var texts:Array = ["a\nb", "a\r\nb", "a\rb", "a\n\nb", "a\r\n", "\n"];
        for each (var t:String in texts) {
            tf.text = t;
            trace("text", escape(t), shown(tf), tf.numLines);
        }
        tf.text = "ab";
        tf.appendText("c\nd");
        trace("append", shown(tf));
        tf.appendText("");
        trace("append empty", shown(tf));
        tf.replaceText(5, 5, "E");
        trace("replace at end", shown(tf));
        tf.replaceText(9, 12, "F");
        trace("replace past end", shown(tf));
        tf.replaceText(0, 100, "x\r\ny");
        trace("replace all", shown(tf));
        tf.setSelection(1, 2);
        tf.replaceSelectedText("\n");
        trace("replace selected", shown(tf), tf.caretIndex);
        tf.text = null;
        trace("null", shown(tf));

        // A character above U+FFFF is two units in the field as in the string it came from.
        var smile:String = String.fromCharCode(0xD83D, 0xDE00);
        var wide:TextField = new TextField();
        wide.text = "a" + smile + "b";
        trace("pair", wide.length, wide.text == "a" + smile + "b", wide.text.length, wide.text.charCodeAt(1).toString(16),
              wide.text.charCodeAt(2).toString(16));
        wide.appendText(smile);
        wide.replaceText(0, 1, smile);
        trace("pair edits", escape(wide.text), wide.getLineText(0) == wide.text);
        wide.htmlText = "<b>" + smile + "</b>&#x1F600;";
        trace("pair html", escape(wide.text), wide.htmlText.indexOf("<B>" + smile + "</B>" + smile + "</FONT>") > 0);

        // Limits hold back typing, not script writes.
        var lim:TextField = new TextField();
        lim.type = "input";
        lim.maxChars = 3;
        lim.restrict = "a-c";
        lim.text = "abcdefXYZ";
        lim.appendText("123");
        trace("limits", shown(lim), lim.maxChars, lim.restrict);
        lim.replaceText(0, 1, "QQQ");
        lim.setSelection(0, 0);
        lim.replaceSelectedText("zz");
        trace("limits replace", shown(lim));

        // Lines of explicit breaks.
        var ln:TextField = new TextField();
        ln.multiline = true;
        ln.text = "one\ntwo\r\nthree\n";
        trace("lines", ln.numLines);
        for (var i:int = 0; i < ln.numLines; i++) {
            trace(" line", i, escape(ln.getLineText(i)), ln.getLineOffset(i), ln.getLineLength(i));
        }
        trace(" line of char", ln.getLineIndexOfChar(0), ln.getLineIndexOfChar(4), ln.getLineIndexOfChar(8),
              ln.getFirstCharInParagraph(5), ln.getParagraphLength(5));

        // Fresh formats.
        var fresh:TextField = new TextField();
        var d:TextFormat = fresh.defaultTextFormat;
        trace("default", d.font, d.size, d.color, d.bold, d.italic, d.underline, d.url, d.target, d.align,
              d.leftMargin, d.rightMargin, d.indent, d.leading, d.blockIndent, d.bullet, d.kerning, d.letterSpacing,
              d.tabStops);
        fresh.text = "abc";
        var g:TextFormat = fresh.getTextFormat();
        trace("get", g.font, g.size, g.color, g.bold, g.italic, g.underline, g.url, g.target, g.align,
              g.leftMargin, g.rightMargin, g.indent, g.leading, g.blockIndent, g.bullet, g.kerning, g.letterSpacing,
              g.tabStops);
        var red:TextFormat = new TextFormat();
        red.color = 0xFF0000;
        red.size = 20;
        fresh.setTextFormat(red, 1, 2);
        var mixed:TextFormat = fresh.getTextFormat(0, 3);
        trace("mixed", mixed.font, mixed.size, mixed.color, mixed.bold, mixed.align);
        var mid:TextFormat = fresh.getTextFormat(1, 2);
        trace("range", mid.font, mid.size, mid.color.toString(16), mid.bold);
        var partial:TextFormat = new TextFormat();
        partial.italic = true;
        fresh.setTextFormat(partial, 1, 2);
        mid = fresh.getTextFormat(1, 2);
        trace("partial", mid.size, mid.color.toString(16), mid.italic, fresh.getTextFormat(0, 1).italic);
        var stops:TextFormat = new TextFormat();
        stops.tabStops = [10, 20.7, "30"];
        fresh.setTextFormat(stops);
        trace("tabStops", fresh.getTextFormat().tabStops, fresh.getTextFormat(0, 1).tabStops.length);
        var later:TextField = new TextField();
        later.text = "ab";
        later.defaultTextFormat = red;
        var before:Object = later.getTextFormat(0, 2).size;
        later.text = "new";
        trace("default later", before, later.getTextFormat(0, 3).size, later.getTextFormat(0, 3).color.toString(16));

        // HTML in and out.
        var h:TextField = new TextField();
        h.multiline = true;
        var html:Array = ["<b>b</b><i>i</i><u>u</u>", "<font color='#00FF00' size='16' face='Arial'>f</font>",
                          "a<br>b", "<p align='center'>c</p><p align='right'>r</p>",
                          "&amp;&lt;&gt;&quot;&apos;&#65;&bg;"];
        for each (var s:String in html) {
            h.htmlText = s;
            trace("html", s, shown(h));
        }
        h.htmlText = "<p align='center'>c</p><p align='right'>r</p>";
        trace(" aligns", h.getTextFormat(0, 1).align, h.getTextFormat(2, 3).align, h.getTextFormat(0, 3).align);
        var w:TextField = new TextField();
        w.text = "abc";
        trace("written", w.htmlText);
        var b:TextFormat = new TextFormat();
        b.bold = true;
        b.color = 0x0000FF;
        w.setTextFormat(b, 1, 2);
        trace("written range", w.htmlText);
        w.htmlText = w.htmlText;
        trace("read back", shown(w), w.getTextFormat(1, 2).bold, w.getTextFormat(0, 1).bold, w.getTextFormat(1, 2).color);

        // Switches of a new field.
        var p:TextField = new TextField();
        trace("props", p.type, p.selectable, p.multiline, p.wordWrap, p.autoSize, p.border, p.borderColor, p.background,
              p.backgroundColor.toString(16), p.textColor, p.embedFonts, p.antiAliasType, p.maxChars, p.scrollH, p.scrollV,
              p.bottomScrollV, p.maxScrollV, p.maxScrollH, p.x, p.y, p.width, p.height, p.displayAsPassword,
              p.condenseWhite, p.mouseWheelEnabled, p.alwaysShowSelection, p.useRichTextClipboard, p.numLines, p.length);
        trace("selection", p.selectionBeginIndex, p.selectionEndIndex, p.caretIndex);
        p.text = "hello";
        p.setSelection(3, 1);
        trace("selection 3 1", p.selectionBeginIndex, p.selectionEndIndex, p.caretIndex);
        p.setSelection(2, 99);
        trace("selection 2 99", p.selectionBeginIndex, p.selectionEndIndex, p.caretIndex);
        p.type = "input";
        p.setSelection(1, 1);
        trace("input caret", p.caretIndex, p.type);
    }
}
}
