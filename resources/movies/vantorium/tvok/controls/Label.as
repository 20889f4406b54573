package vantorium.tvok.controls {
    import flash.text.TextField;

    // A line (or lines) of text.
    public class Label extends Control {
        private var field:TextField;
        private var source:String = "";
        private var wrapping:Boolean;

        public function Label(text:String = "", size:Number = 12, bold:Boolean = false) {
            field = Theme.makeText(size, Theme.TEXT, bold);
            this.text = text;
            addChild(field);
        }

        public function get text():String {
            return source;
        }

        public function set text(value:String):void {
            source = value ? value : "";
            fill();
        }

        // Wrapped text breaks between words at the label's width (setSize). The breaks are made
        // here, word by word against the auto-sized field, so the field is never given a width:
        // a width set on it would stretch its glyphs rather than move its right margin.
        public function set wordWrap(on:Boolean):void {
            wrapping = field.multiline = on;
            fill();
        }

        override protected function draw():void {
            fill();
        }

        private function fill():void {
            if (!wrapping) {
                field.text = source;
                return;
            }
            var lines:Array = [];
            for each (var paragraph:String in source.split("\n")) {
                var line:String = "";
                for each (var word:String in paragraph.split(" ")) {
                    const longer:String = line.length ? line + " " + word : word;
                    field.text = longer;
                    if (line.length && field.width > widthValue) {
                        lines.push(line);
                        line = word;
                    } else {
                        line = longer;
                    }
                }
                lines.push(line);
            }
            field.text = lines.join("\n");
        }
    }
}
