package {
    import vantorium.tvok.controls.Button;
    import vantorium.tvok.controls.Label;
    import vantorium.tvok.controls.MovieBase;
    import vantorium.tvok.controls.Theme;

    // The main menu Escape opens: the web pages, the about screen, and the way back.
    public class menu extends MovieBase {
        private var title:Label = new Label("Orvanta", 28, true);
        public var WebsiteBtn:Button = new Button("Website", "OnWebsiteBtnPress", 220);
        public var SamplesBtn:Button = new Button("Sample scenes", "OnSamplesBtnPress", 220);
        public var HelpBtn:Button = new Button("Help forum", "OnHelpBtnPress", 220);
        public var PrivacyBtn:Button = new Button("Privacy", "OnPrivacyBtnPress", 220);
        public var AboutBtn:Button = new Button("About", "OnAboutBtnPress", 220);
        public var BackBtn:Button = new Button("Back", "OnBackBtnPress", 220);
        private var buttons:Array = [WebsiteBtn, SamplesBtn, HelpBtn, PrivacyBtn, AboutBtn, BackBtn];

        public function menu() {
            content.addChild(title);
            for each (var b:Button in buttons) content.addChild(b);
            for each (var member:String in ["WebsiteBtn", "SamplesBtn", "HelpBtn", "PrivacyBtn", "AboutBtn", "BackBtn"])
                Button(this[member]).name = member;
        }

        override protected function layout(width:Number, height:Number):void {
            graphics.clear();
            graphics.beginFill(Theme.PANEL, Theme.PANEL_ALPHA);
            graphics.drawRect(0, 0, screenWidth, screenHeight);
            graphics.endFill();
            const cx:Number = Math.round(width / 2);
            var y:Number = Math.round(height / 2 - (buttons.length * (Theme.ROW + Theme.GAP) + 60) / 2);
            title.x = cx - Math.round(title.width / 2);
            title.y = y;
            y += 60;
            for each (var b:Button in buttons) {
                b.x = cx - 110;
                b.y = y;
                y += Theme.ROW + Theme.GAP;
            }
        }
    }
}
