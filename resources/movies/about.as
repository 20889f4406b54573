package {
    import vantorium.tvok.controls.Button;
    import vantorium.tvok.controls.Label;
    import vantorium.tvok.controls.MovieBase;
    import vantorium.tvok.controls.Theme;

    // The about screen: opaque over the 3D view, closed by its button.
    public class about extends MovieBase {
        private var title:Label = new Label("Orvanta", 28, true);
        // The host writes the program's version here.
        public var VersionLabel:Label = new Label("", 12);
        private var text:Label = new Label("A viewer of 3D scene files, on the Qel scene SDK and the Vantorium UI middleware.\n" +
                                           "Text set in DejaVu Sans.", 12);
        public var CloseBtn:Button = new Button("Close", "Close", 120);

        public function about() {
            text.wordWrap = true;
            text.setSize(420, 60);
            content.addChild(title);
            content.addChild(text);
            place(VersionLabel, "VersionLabel");
            place(CloseBtn, "CloseBtn");
        }

        override protected function layout(width:Number, height:Number):void {
            graphics.clear();
            graphics.beginFill(Theme.PANEL);
            graphics.drawRect(0, 0, screenWidth, screenHeight);
            graphics.endFill();
            const cx:Number = Math.round(width / 2);
            const cy:Number = Math.round(height / 2);
            title.x = cx - Math.round(title.width / 2);
            title.y = cy - 90;
            VersionLabel.x = cx - 210;
            VersionLabel.y = cy - 56;
            text.x = cx - 210;
            text.y = cy - 30;
            CloseBtn.x = cx - 60;
            CloseBtn.y = cy + 40;
        }
    }
}
