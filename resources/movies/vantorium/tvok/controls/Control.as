package vantorium.tvok.controls {
    import flash.display.Sprite;
    import flash.external.ExternalInterface;

    // The base of the controls: a size, an enabled state and the name of the viewer callback a
    // change or press is reported under.
    public class Control extends Sprite {
        public var callbackName:String;
        protected var widthValue:Number = 80;
        protected var heightValue:Number = Theme.ROW;
        private var enabledValue:Boolean = true;

        public function Control(callback:String = null) {
            callbackName = callback;
        }

        public function get enabled():Boolean {
            return enabledValue;
        }

        public function set enabled(on:Boolean):void {
            enabledValue = on;
            mouseEnabled = mouseChildren = on;
            alpha = on ? 1 : 0.4;
        }

        public function setSize(w:Number, h:Number):void {
            widthValue = w;
            heightValue = h;
            draw();
        }

        public function get controlWidth():Number {
            return widthValue;
        }

        public function get controlHeight():Number {
            return heightValue;
        }

        protected function draw():void {
        }

        // Reports to the viewer: the callback's name alone, or with one value.
        protected function notify():void {
            if (callbackName && ExternalInterface.available) ExternalInterface.call(callbackName);
        }

        protected function notifyValue(value:*):void {
            if (callbackName && ExternalInterface.available) ExternalInterface.call(callbackName, value);
        }
    }
}
