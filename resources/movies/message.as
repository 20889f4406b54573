package {
    import flash.events.Event;
    import vantorium.tvok.controls.Label;
    import vantorium.tvok.controls.MovieBase;

    // The statistics and message text over the 3D view; Show, Hide and Toggle fade it with the HUD.
    public class message extends MovieBase {
        public var StatisticsLabel:Label = new Label("", 12);
        public var MessageLabel:Label = new Label("", 14, true);
        private var shown:Boolean = true;

        public function message() {
            place(StatisticsLabel, "StatisticsLabel");
            place(MessageLabel, "MessageLabel");
            addEventListener(Event.ENTER_FRAME, fade);
        }

        public function Show():void {
            shown = true;
        }

        public function Hide():void {
            shown = false;
        }

        public function Toggle():void {
            shown = !shown;
        }

        private function fade(e:Event):void {
            const target:Number = shown ? 1 : 0;
            content.alpha += (target - content.alpha) * 0.3;
            if (Math.abs(target - content.alpha) < 0.02) content.alpha = target;
        }

        override protected function layout(width:Number, height:Number):void {
            StatisticsLabel.x = 12;
            StatisticsLabel.y = 48;
            MessageLabel.x = Math.round((width - MessageLabel.width) / 2);
            MessageLabel.y = Math.round(height / 2);
        }
    }
}
