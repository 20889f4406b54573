package {
    import flash.display.Sprite;
    import flash.events.Event;
    import vantorium.tvok.controls.Label;
    import vantorium.tvok.controls.MovieBase;
    import vantorium.tvok.controls.Theme;

    // The statistics text and the viewer's message over the 3D view; Show, Hide and Toggle fade
    // them with the HUD. The message (a file that could not be opened) stands on a panel in the
    // middle, its lines broken to the panel's width.
    public class message extends MovieBase {
        public var StatisticsLabel:Label = new Label("", 12);
        public var MessageLabel:Label = new Label("", 14, true);
        private var panel:Sprite = new Sprite();
        private var laidOutText:String = "";
        private var shown:Boolean = true;

        public function message() {
            content.addChild(panel);
            place(StatisticsLabel, "StatisticsLabel");
            MessageLabel.wordWrap = true;
            MessageLabel.setSize(560, 40);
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
            // The host sets the message's text: the panel follows its size.
            if (MessageLabel.text != laidOutText) relayout();
            const target:Number = shown ? 1 : 0;
            content.alpha += (target - content.alpha) * 0.3;
            if (Math.abs(target - content.alpha) < 0.02) content.alpha = target;
        }

        override protected function layout(width:Number, height:Number):void {
            StatisticsLabel.x = 12;
            StatisticsLabel.y = 48;
            laidOutText = MessageLabel.text;
            MessageLabel.x = Math.round((width - MessageLabel.width) / 2);
            MessageLabel.y = Math.round((height - MessageLabel.height) / 2);
            panel.graphics.clear();
            if (!laidOutText.length) return;
            panel.graphics.beginFill(Theme.PANEL, 0.9);
            panel.graphics.drawRoundRect(MessageLabel.x - 16, MessageLabel.y - 12, MessageLabel.width + 32,
                                         MessageLabel.height + 24, 8, 8);
            panel.graphics.endFill();
        }
    }
}
