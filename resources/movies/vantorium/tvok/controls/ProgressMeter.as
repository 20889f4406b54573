package vantorium.tvok.controls {
    // A bar filled to value percent.
    public class ProgressMeter extends Control {
        private var current:Number = 0;

        public function ProgressMeter(w:Number = 300) {
            setSize(w, 8);
        }

        public function get value():Number {
            return current;
        }

        public function set value(v:Number):void {
            current = Math.max(0, Math.min(100, v));
            draw();
        }

        override protected function draw():void {
            graphics.clear();
            graphics.beginFill(Theme.FACE);
            graphics.drawRoundRect(0, 0, widthValue, heightValue, heightValue, heightValue);
            graphics.endFill();
            graphics.beginFill(Theme.ACCENT);
            graphics.drawRoundRect(0, 0, widthValue * current / 100, heightValue, heightValue, heightValue);
            graphics.endFill();
        }
    }
}
