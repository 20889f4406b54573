package {
    import flash.events.Event;
    import flash.display.Sprite;
    import vantorium.tvok.controls.Label;
    import vantorium.tvok.controls.MovieBase;
    import vantorium.tvok.controls.ProgressMeter;
    import vantorium.tvok.controls.Theme;

    // Shown alone while a scene imports: the title, the importer's progress and one tip, with a
    // spinner that keeps turning while frames are drawn from inside the import.
    public class loading extends MovieBase {
        public var TitleLabel:Label = new Label("Loading...", 20, true);
        public var ProgressLabel:Label = new Label("", 12);
        public var ProgressBar:ProgressMeter = new ProgressMeter(360);
        public var TipLabel:Label = new Label("", 12);
        private var spinner:Sprite = new Sprite();

        public function loading() {
            place(TitleLabel, "TitleLabel");
            place(ProgressLabel, "ProgressLabel");
            place(ProgressBar, "ProgressBar");
            TipLabel.wordWrap = true;
            TipLabel.setSize(420, 40);
            place(TipLabel, "TipLabel");
            spinner.graphics.lineStyle(3, Theme.ACCENT);
            spinner.graphics.moveTo(0, -12);
            spinner.graphics.curveTo(12, -12, 12, 0);
            content.addChild(spinner);
            addEventListener(Event.ENTER_FRAME, function (e:Event):void { spinner.rotation += 12; });
        }

        override protected function layout(width:Number, height:Number):void {
            const cx:Number = Math.round(width / 2);
            const cy:Number = Math.round(height / 2);
            spinner.x = cx;
            spinner.y = cy - 70;
            TitleLabel.x = cx - Math.round(TitleLabel.width / 2);
            TitleLabel.y = cy - 40;
            ProgressBar.x = cx - 180;
            ProgressBar.y = cy;
            ProgressLabel.x = cx - 180;
            ProgressLabel.y = cy + 14;
            TipLabel.x = cx - 210;
            TipLabel.y = height - 80;
        }
    }
}
