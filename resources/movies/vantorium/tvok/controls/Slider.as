package vantorium.tvok.controls {
    import flash.events.MouseEvent;

    // A horizontal slider between minimum and maximum; with snapping the value keeps to steps of
    // snapInterval. Dragging reports each new value as a Number.
    public class Slider extends Control {
        public var snapping:Boolean;
        public var snapInterval:Number = 0;
        private var minimumValue:Number = 0;
        private var maximumValue:Number = 100;
        private var current:Number = 0;
        private var dragging:Boolean;

        public function Slider(callback:String = null, w:Number = 200) {
            super(callback);
            buttonMode = true;
            addEventListener(MouseEvent.MOUSE_DOWN, onDown);
            setSize(w, Theme.ROW);
        }

        public function get minimum():Number {
            return minimumValue;
        }

        public function set minimum(v:Number):void {
            minimumValue = v;
            draw();
        }

        public function get maximum():Number {
            return maximumValue;
        }

        public function set maximum(v:Number):void {
            maximumValue = v;
            draw();
        }

        public function get value():Number {
            return current;
        }

        public function set value(v:Number):void {
            // The host's value is shown as it is, except while the user drags.
            if (dragging) return;
            current = v;
            draw();
        }

        private function onDown(e:MouseEvent):void {
            if (!enabled) return;
            dragging = true;
            stage.addEventListener(MouseEvent.MOUSE_MOVE, onMove);
            stage.addEventListener(MouseEvent.MOUSE_UP, onUp);
            track();
        }

        private function onMove(e:MouseEvent):void {
            track();
        }

        private function onUp(e:MouseEvent):void {
            dragging = false;
            stage.removeEventListener(MouseEvent.MOUSE_MOVE, onMove);
            stage.removeEventListener(MouseEvent.MOUSE_UP, onUp);
        }

        private function track():void {
            const span:Number = maximumValue - minimumValue;
            var v:Number = minimumValue + Math.max(0, Math.min(1, (mouseX - 6) / (widthValue - 12))) * span;
            if (snapping && snapInterval > 0) v = minimumValue + Math.round((v - minimumValue) / snapInterval) * snapInterval;
            if (v == current) return;
            current = v;
            draw();
            notifyValue(v);
        }

        override protected function draw():void {
            const span:Number = maximumValue - minimumValue;
            const at:Number = span > 0 ? Math.max(0, Math.min(1, (current - minimumValue) / span)) : 0;
            const mid:Number = heightValue / 2;
            graphics.clear();
            graphics.beginFill(0, 0);
            graphics.drawRect(0, 0, widthValue, heightValue);
            graphics.endFill();
            // The track in the line colour: the face colour hardly stands out on a bar's panel.
            graphics.beginFill(Theme.LINE);
            graphics.drawRoundRect(6, mid - 2, widthValue - 12, 4, 4, 4);
            graphics.endFill();
            graphics.beginFill(Theme.ACCENT);
            graphics.drawRoundRect(6, mid - 2, (widthValue - 12) * at, 4, 4, 4);
            graphics.endFill();
            graphics.lineStyle(1, Theme.LINE);
            graphics.beginFill(Theme.TEXT);
            graphics.drawCircle(6 + (widthValue - 12) * at, mid, 6);
            graphics.endFill();
        }
    }
}
