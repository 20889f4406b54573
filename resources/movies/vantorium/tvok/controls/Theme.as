package vantorium.tvok.controls {
    import flash.text.TextField;
    import flash.text.TextFieldAutoSize;
    import flash.text.TextFormat;

    // The look every control shares: colours, sizes and the embedded font (spliced into each movie
    // as "DejaVu Sans").
    public class Theme {
        public static const FONT:String = "DejaVu Sans";
        public static const PANEL:uint = 0x202428;
        public static const PANEL_ALPHA:Number = 0.85;
        public static const FACE:uint = 0x3A4048;
        public static const FACE_OVER:uint = 0x4A525C;
        public static const FACE_DOWN:uint = 0x2A6FB0;
        public static const LINE:uint = 0x6A737E;
        public static const TEXT:uint = 0xE8ECF0;
        public static const ACCENT:uint = 0x3C8FDE;
        public static const ROW:Number = 24;
        public static const GAP:Number = 6;

        // A text field in the embedded font; selectable only when asked.
        public static function makeText(size:Number = 12, color:uint = 0xE8ECF0, bold:Boolean = false):TextField {
            var field:TextField = new TextField();
            field.embedFonts = true;
            field.selectable = false;
            field.mouseEnabled = false;
            field.autoSize = TextFieldAutoSize.LEFT;
            field.defaultTextFormat = new TextFormat(FONT, size, color, bold);
            return field;
        }
    }
}
