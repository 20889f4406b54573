package vantorium.tvok.controls {
    import flash.text.TextField;

    // A line (or lines) of text.
    public class Label extends Control {
        private var field:TextField;

        public function Label(text:String = "", size:Number = 12, bold:Boolean = false) {
            field = Theme.makeText(size, Theme.TEXT, bold);
            field.text = text;
            addChild(field);
        }

        public function get text():String {
            return field.text;
        }

        public function set text(value:String):void {
            field.text = value ? value : "";
        }

        public function set wordWrap(on:Boolean):void {
            field.wordWrap = field.multiline = on;
        }

        override protected function draw():void {
            if (field.wordWrap) field.width = widthValue;
        }
    }
}
