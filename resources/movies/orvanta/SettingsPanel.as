package orvanta {
    import flash.display.Sprite;
    import vantorium.tvok.controls.CheckBox;
    import vantorium.tvok.controls.Control;
    import vantorium.tvok.controls.DropDownList;
    import vantorium.tvok.controls.Label;
    import vantorium.tvok.controls.Slider;
    import vantorium.tvok.controls.Theme;

    // The settings panel: one row per persisted display setting, each reporting its change.
    public class SettingsPanel extends Sprite {
        public static const WIDTH:Number = 300;

        public var ShowGridCb:CheckBox = new CheckBox("Show grid", "OnShowGridCbPress");
        public var ShowAxisCb:CheckBox = new CheckBox("Show axis", "OnShowAxisCbPress");
        public var ShowStatisticsCb:CheckBox = new CheckBox("Show statistics", "OnShowStatisticsCbPress");
        public var DisplayModeList:DropDownList = new DropDownList("OnDisplayModeListChange", 150);
        public var ShadingModeList:DropDownList = new DropDownList("OnShadingModeListChange", 150);
        public var WireframeOverlayCb:CheckBox = new CheckBox("Wireframe overlay", "OnWireframeOverlayCbPress");
        public var LightsCb:CheckBox = new CheckBox("Lights", "OnLightsCbPress");
        public var ShadowsCb:CheckBox = new CheckBox("Shadows", "OnShadowsCbPress");
        public var TessellationCb:CheckBox = new CheckBox("Tessellation", "OnTessellationCbPress");
        public var TessellationModeList:DropDownList = new DropDownList("OnTessellationModeListChange", 150);
        public var TessellationFactorSlider:Slider = new Slider("OnTessellationFactorSliderChange", 150);
        public var TessellationFactor:Label = new Label("", 12);
        public var TimeModeList:DropDownList = new DropDownList("OnTimeModeListChange", 150);
        public var SnapOnFramesCb:CheckBox = new CheckBox("Snap on frames", "OnSnapOnFramesCbPress");
        public var DeformationsCb:CheckBox = new CheckBox("Deformations", "OnDeformationsCbPress");
        public var InterfaceScaleList:DropDownList = new DropDownList("OnInterfaceScaleListChange", 150);
        public var VerticalSyncCb:CheckBox = new CheckBox("Vertical sync", "OnVerticalSyncCbPress");
        public var CullingCb:CheckBox = new CheckBox("Back-face culling", "OnCullingCbPress");

        private var rows:Array = [];

        public function SettingsPanel() {
            row(null, ShowGridCb, "ShowGridCb");
            row(null, ShowAxisCb, "ShowAxisCb");
            row(null, ShowStatisticsCb, "ShowStatisticsCb");
            row("Objects", DisplayModeList, "DisplayModeList");
            row("Shading", ShadingModeList, "ShadingModeList");
            row(null, WireframeOverlayCb, "WireframeOverlayCb");
            row(null, LightsCb, "LightsCb");
            row(null, ShadowsCb, "ShadowsCb");
            row(null, TessellationCb, "TessellationCb");
            row("Tessellation", TessellationModeList, "TessellationModeList");
            row("Factor", TessellationFactorSlider, "TessellationFactorSlider");
            TessellationFactor.name = "TessellationFactor";
            addChild(TessellationFactor);
            row("Time", TimeModeList, "TimeModeList");
            row(null, SnapOnFramesCb, "SnapOnFramesCb");
            row(null, DeformationsCb, "DeformationsCb");
            row("Interface", InterfaceScaleList, "InterfaceScaleList");
            row(null, VerticalSyncCb, "VerticalSyncCb");
            row(null, CullingCb, "CullingCb");
            // Lists lower down open upwards and stay on the panel.
            for each (var list:DropDownList in [TessellationModeList, TimeModeList, InterfaceScaleList]) list.opensUp = true;
            layout();
        }

        public function get panelHeight():Number {
            return rows.length * (Theme.ROW + Theme.GAP) + Theme.GAP;
        }

        private function row(caption:String, control:Control, member:String):void {
            control.name = member;
            var label:Label = null;
            if (caption) {
                label = new Label(caption, 12);
                addChild(label);
            }
            addChild(control);
            rows.push([label, control]);
        }

        private function layout():void {
            graphics.clear();
            graphics.beginFill(Theme.PANEL, Theme.PANEL_ALPHA);
            graphics.drawRoundRect(0, 0, WIDTH, panelHeight, 8, 8);
            graphics.endFill();
            var y:Number = Theme.GAP;
            for each (var r:Array in rows) {
                var control:Control = r[1];
                if (r[0]) {
                    r[0].x = 2 * Theme.GAP;
                    r[0].y = y + 4;
                    control.x = WIDTH - control.controlWidth - 2 * Theme.GAP;
                } else {
                    control.x = 2 * Theme.GAP;
                }
                control.y = y;
                y += Theme.ROW + Theme.GAP;
            }
            // The factor's text sits between its caption and a shorter slider.
            TessellationFactorSlider.setSize(110, Theme.ROW);
            TessellationFactorSlider.x = WIDTH - 110 - 2 * Theme.GAP;
            TessellationFactor.x = TessellationFactorSlider.x - 70;
            TessellationFactor.y = TessellationFactorSlider.y + 4;
        }
    }
}
