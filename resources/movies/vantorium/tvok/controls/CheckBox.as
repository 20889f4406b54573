package vantorium.tvok.controls {
    import flash.events.MouseEvent;
    import flash.text.TextField;

    // A box with a label; a press flips "selected" and reports it as a Boolean.
    public class CheckBox extends Control {
        private var field:TextField;
        private var selectedValue:Boolean;

        public function CheckBox(label:String, callback:String = null) {
            super(callback);
            buttonMode = true;
            field = Theme.makeText(12);
            field.text = label;
            field.x = Theme.ROW;
            addChild(field);
            addEventListener(MouseEvent.CLICK, onClick);
            setSize(Theme.ROW + field.width, Theme.ROW);
        }

        public function get selected():Boolean {
            return selectedValue;
        }

        public function set selected(on:Boolean):void {
            selectedValue = on;
            draw();
        }

        private function onClick(e:MouseEvent):void {
            if (!enabled) return;
            selected = !selected;
            notifyValue(selectedValue);
        }

        override protected function draw():void {
            const box:Number = heightValue - 8;
            graphics.clear();
            // The whole row takes the press, label included.
            graphics.beginFill(0, 0);
            graphics.drawRect(0, 0, widthValue, heightValue);
            graphics.endFill();
            graphics.lineStyle(1, Theme.LINE);
            graphics.beginFill(Theme.FACE);
            graphics.drawRect(2, 4, box, box);
            graphics.endFill();
            if (selectedValue) {
                graphics.lineStyle(2, Theme.ACCENT);
                graphics.moveTo(5, 4 + box / 2);
                graphics.lineTo(2 + box / 2, 1 + box);
                graphics.lineTo(box - 1, 7);
            }
            field.y = Math.round((heightValue - field.height) / 2);
        }
    }
}
