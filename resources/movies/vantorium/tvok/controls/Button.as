package vantorium.tvok.controls {
    import flash.events.MouseEvent;
    import flash.text.TextField;

    // A push button, or a toggle button whose "selected" flips on each press. A press reports the
    // callback without arguments.
    public class Button extends Control {
        public var toggle:Boolean;
        private var field:TextField;
        private var selectedValue:Boolean;
        private var over:Boolean;
        private var down:Boolean;

        public function Button(label:String, callback:String = null, w:Number = 80, isToggle:Boolean = false) {
            super(callback);
            toggle = isToggle;
            buttonMode = true;
            field = Theme.makeText(12);
            field.text = label;
            addChild(field);
            addEventListener(MouseEvent.ROLL_OVER, function (e:MouseEvent):void { over = true; draw(); });
            addEventListener(MouseEvent.ROLL_OUT, function (e:MouseEvent):void { over = down = false; draw(); });
            addEventListener(MouseEvent.MOUSE_DOWN, function (e:MouseEvent):void { down = true; draw(); });
            addEventListener(MouseEvent.MOUSE_UP, function (e:MouseEvent):void { down = false; draw(); });
            addEventListener(MouseEvent.CLICK, onClick);
            setSize(w, Theme.ROW);
        }

        public function get label():String {
            return field.text;
        }

        public function set label(value:String):void {
            field.text = value;
            draw();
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
            if (toggle) selected = !selected;
            notify();
        }

        override protected function draw():void {
            graphics.clear();
            graphics.lineStyle(1, Theme.LINE);
            graphics.beginFill(down || selectedValue ? Theme.FACE_DOWN : over ? Theme.FACE_OVER : Theme.FACE);
            graphics.drawRoundRect(0, 0, widthValue, heightValue, 6, 6);
            graphics.endFill();
            field.x = Math.round((widthValue - field.width) / 2);
            field.y = Math.round((heightValue - field.height) / 2);
        }
    }
}
