package {
public class HtmlTextForms {}
}
import flash.text.TextField;
import flash.text.TextFormat;

// HTML text as a field reads and writes it; only a movie can make the field.
var tf:TextField = new TextField();
tf.multiline = true;

function shown(s:String):String {
    return s.split("\r").join("|").split("\n").join("/");
}

function html(source:String):void {
    tf.htmlText = source;
    trace(shown(tf.text), tf.length);
    trace(tf.htmlText);
}

function fmt(f:TextFormat):String {
    return [f.font, f.size, f.color, f.bold, f.italic, f.underline, f.url, f.align, f.leftMargin, f.rightMargin,
            f.indent, f.blockIndent, f.leading, f.letterSpacing, f.kerning, f.bullet, f.tabStops].join(",");
}

// Tags, attributes and their written forms.
var sources:Array = [
    "<p align='center'>mid</p>",
    "<P ALIGN=\"RIGHT\">up</P><p align=justify>stop</p>",
    "a<br>b<BR/>c",
    "<b>B</b><i>I</i><u>U</u><B><I><U>all</U></I></B>",
    "<font face='Arial' size='20' color='#ff8000' letterSpacing='1.5' kerning='1'>f</font>",
    "<font size=\"+2\">plus</font><font size=\"-2\">minus</font><font color=\"red\">word</font>",
    "<font letterspacing=\"-2,5\" alpha=\"#80\">ls</font>",
    "<a href=\"http://x/?a=1&amp;b=2\" target=\"_blank\">link</a> after",
    "<li>one</li><li>two</li>",
    "<textformat leftmargin='3' rightmargin='4' indent='-5' blockindent='6' leading='7' tabstops='[10, 20,30]'>tf</textformat>",
    "<span class='x'>span</span><foo bar='1'>unknown</foo>",
    "<b>open<i>both</b>rest",
    "<b>unclosed",
    "&lt;&gt;&amp;&quot;&apos;&nbsp;|&#65;&#x41;&#X42;|&bg;|a & b|&amp|&#;|&#xZ;",
    "<!-- note -->x<!---->y",
    "line1\rline2\nline3\r\nline4",
    "<p>a</p><p>b</p>",
    "<p>a<p>b",
    "<p/>c",
    "<tab>t<sbr>s",
    "a<p>b</p>c",
    "<font size='0'>z</font><font kerning='0'>k</font><font face=''>e</font>",
    "a<",
    "&#x20AC;\u00e9&#233;",
];
for each (var s:String in sources) html(s);

// Without multiline no tag breaks the paragraph.
tf.multiline = false;
html("a<p>b</p>c<br>d<li>e</li>");
tf.multiline = true;
tf.htmlText = null;
trace(tf.length, "[" + tf.htmlText + "]", "[" + tf.text + "]");

// Appended text continues the look of the last character; an inline image stays one character.
tf.htmlText = "<p align='center'><font size='20' color='#00ff00'>big";
tf.appendText("more\nnext");
trace(tf.htmlText);
tf.htmlText = "<a href='u'>a<img src='pic.png' width='10'>";
tf.appendText("b");
trace(tf.htmlText);
tf.htmlText = "<p><b>x</b></p>";
tf.appendText("y");
trace(tf.htmlText);

// White space with and without condensing.
var white:String = "<p>  a \n\t b  </p> <p> c</p>";
tf.condenseWhite = false;
html(white);
tf.condenseWhite = true;
html(white);
tf.condenseWhite = false;

// What the getter writes after plain text, formats on a range, the defaults, edits.
tf.defaultTextFormat = new TextFormat("Courier", 10, 0x112233);
tf.text = "x<y>&\"'";
trace(tf.htmlText);
tf.text = "abc\rdef";
var red:TextFormat = new TextFormat(null, null, 0xFF0000, true);
tf.setTextFormat(red, 1, 5);
trace(tf.htmlText);
tf.replaceText(0, 1, "Z");
trace(tf.htmlText);
tf.appendText("++");
trace(tf.htmlText);
tf.replaceText(tf.length, tf.length, "!");
trace(tf.htmlText);
var wide:TextFormat = new TextFormat();
wide.letterSpacing = 2;
wide.kerning = true;
wide.leftMargin = 8;
wide.tabStops = [5, 15];
wide.bullet = true;
tf.setTextFormat(wide, 0, 2);
trace(tf.htmlText);

// Formats over mixed ranges: null wherever the range disagrees.
tf.htmlText = "<p align='left'><font face='A' size='10' color='#000001'>ab</font><font face='A' size='12' color='#000001'><b>cd</b></font></p><p align='center'>ef</p>";
trace(fmt(tf.getTextFormat(0, 2)));
trace(fmt(tf.getTextFormat(0, 4)));
trace(fmt(tf.getTextFormat(2, 7)));
trace(fmt(tf.getTextFormat(5, 2)));
trace(fmt(tf.defaultTextFormat));
// A range past the text ends with it: the empty paragraph after the last break changes nothing.
tf.htmlText = "<textformat leftmargin='3'><li><font face='F' size='9' color='#0000ff'><b>x</b></font></li></textformat>";
trace(fmt(tf.getTextFormat()), fmt(tf.getTextFormat(0, 100)) == fmt(tf.getTextFormat(0, tf.length)));

// Lines and paragraphs of a multi-line text.
tf.wordWrap = false;
tf.htmlText = "<p>first</p><p>second line</p><p></p><p>x</p>";
trace(shown(tf.text), tf.length, tf.numLines);
// A line the field does not have is refused.
function line(i:int):String {
    var got:Array = [i];
    try { got.push(shown(tf.getLineText(i))); } catch (e:Error) { got.push(e.errorID); }
    try { got.push(tf.getLineLength(i)); } catch (e:Error) { got.push(e.errorID); }
    try { got.push(tf.getLineOffset(i)); } catch (e:Error) { got.push(e.errorID); }
    return got.join(":");
}
var rows:Array = [];
for (var i:int = -1; i <= tf.numLines; ++i) rows.push(line(i));
trace(rows.join(" "));
var chars:Array = [];
for each (var c:int in [-1, 0, 4, 5, 6, 16, 17, 18, 19, 20, 21, 100])
    chars.push([c, tf.getLineIndexOfChar(c), tf.getFirstCharInParagraph(c), tf.getParagraphLength(c)].join(":"));
trace(chars.join(" "));
