package {
public class TextClasses {}
}
import flash.text.AntiAliasType;
import flash.text.CSMSettings;
import flash.text.Font;
import flash.text.FontStyle;
import flash.text.TextFieldAutoSize;
import flash.text.TextFieldType;
import flash.text.TextFormat;
import flash.text.TextFormatAlign;
import flash.text.TextLineMetrics;
import flash.text.TextSnapshot;

// TextFormat keeps what it is given: eighteen nulls, the constructor's places, unconverted values.
var empty:TextFormat = new TextFormat();
trace(empty.font, empty.size, empty.bold, empty.align, empty.tabStops, empty.target);
var f:TextFormat = new TextFormat("Sans", 12, 0xFF0000, true, null, null, "u", "t", TextFormatAlign.CENTER, 1, 2, 3, 4);
trace(f.font, f.size, f.color, f.bold, f.italic, f.url, f.target, f.align, f.leftMargin, f.rightMargin, f.indent,
      f.leading);
var twelve:Object = 12;
var byArgs:Function = function (...args):TextFormat { return new TextFormat(args[0]); };
trace(typeof byArgs(twelve).font, byArgs(twelve).font);
f.bold = "yes";
f.font = undefined;
trace(f.bold, typeof f.bold, f.font);
var stops:Array = [40];
f.tabStops = stops;
stops.push(80);
trace(f.tabStops === stops, f.tabStops);
var five:* = 5;
try {
    Object(f).tabStops = five;
} catch (e:Error) {
    trace(e, f.tabStops);
}
f.tabStops = null;
trace(f.tabStops);

// Records of numbers.
var m:TextLineMetrics = new TextLineMetrics(1, 2, 3, 4, 5, 6);
trace(m.ascent, m.descent, m.height, m.leading, m.width, m.x);
var csm:CSMSettings = new CSMSettings(7, 8, 9);
csm.fontSize = 12;
trace(csm.fontSize, csm.insideCutoff, csm.outsideCutoff);

// Constants, fonts and snapshots of a movie with no fonts.
trace(TextFieldAutoSize.CENTER, TextFieldType.INPUT, FontStyle.BOLD_ITALIC, AntiAliasType.ADVANCED,
      TextFormatAlign.JUSTIFY);
trace(Font.enumerateFonts().length, Font.enumerateFonts(true).length, new Font().fontName,
      new Font().hasGlyphs("a"));
try {
    Font.registerFont(TextFormat);
} catch (e:Error) {
    trace(e);
}
var snapshot:TextSnapshot = new TextSnapshot();
trace(snapshot.charCount, snapshot.findText(0, "a", false), snapshot.getText(0, 3), snapshot.getTextRunInfo(0, 1).length);
