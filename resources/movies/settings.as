package {
    import orvanta.SettingsPanel;
    import vantorium.tvok.controls.MovieBase;
    import vantorium.tvok.controls.Theme;

    // The settings panel over the bottom right of the 3D view, above the HUD's bottom bar.
    public class settings extends MovieBase {
        public var SettingsPanel:orvanta.SettingsPanel = new orvanta.SettingsPanel();

        public function settings() {
            place(SettingsPanel, "SettingsPanel");
        }

        override protected function layout(width:Number, height:Number):void {
            SettingsPanel.x = width - orvanta.SettingsPanel.WIDTH - Theme.GAP;
            SettingsPanel.y = Math.max(Theme.GAP, height - SettingsPanel.panelHeight - Theme.ROW - 4 * Theme.GAP);
        }
    }
}
