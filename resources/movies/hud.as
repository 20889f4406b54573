package {
    import flash.display.DisplayObject;
    import flash.display.Sprite;
    import flash.events.Event;
    import flash.events.MouseEvent;
    import flash.external.ExternalInterface;
    import vantorium.tvok.controls.Button;
    import vantorium.tvok.controls.CheckBox;
    import vantorium.tvok.controls.DropDownList;
    import vantorium.tvok.controls.Label;
    import vantorium.tvok.controls.MovieBase;
    import vantorium.tvok.controls.ShadingModeArt;
    import vantorium.tvok.controls.Slider;
    import vantorium.tvok.controls.Theme;

    // The control bar over the 3D view: cameras, shading, switches and takes at the top; file,
    // playback, time and settings at the bottom. Show, Hide and Toggle slide both bars away.
    public class hud extends MovieBase {
        public var CameraList:DropDownList = new DropDownList("OnCameraListChange", 170);
        public var ShadingModeBtn:ShadingModeArt = new ShadingModeArt();
        public var WireframeOverlayCb:CheckBox = new CheckBox("Wireframe", "OnWireframeOverlayCbPress");
        public var LightsCb:CheckBox = new CheckBox("Lights", "OnLightsCbPress");
        public var TessellationCb:CheckBox = new CheckBox("Tessellation", "OnTessellationCbPress");
        public var FrameAllBtn:Button = new Button("Frame all", "OnFrameAllBtnPress", 80);
        public var TakeList:DropDownList = new DropDownList("OnTakeListChange", 170);
        public var OpenBtn:Button = new Button("Open", "OnOpenBtnPress", 60);
        public var RewindBtn:Button = new Button("|<", "OnRewindBtnPress", 32);
        public var StepBackBtn:Button = new Button("<", "OnStepBackBtnPress", 32);
        public var PlayBtn:Button = new Button("Play", "OnPlayBtnPress", 56, true);
        public var StepForwardBtn:Button = new Button(">", "OnStepForwardBtnPress", 32);
        public var FastForwardBtn:Button = new Button(">|", "OnFastForwardBtnPress", 32);
        public var TimeSlider:Slider = new Slider("OnTimeSliderChange", 300);
        public var TimeLabel:Label = new Label("0", 12);
        public var TimeRemainingLabel:Label = new Label("0", 12);
        public var LoopCb:CheckBox = new CheckBox("Loop", "OnLoopCbPress");
        public var SettingsBtn:Button = new Button("Settings", "OnSettingsBtnPress", 80);
        private var top:Sprite = new Sprite();
        private var bottom:Sprite = new Sprite();
        private var shown:Boolean = true;
        private var slide:Number = 0;

        public function hud() {
            content.addChild(top);
            content.addChild(bottom);
            for each (var t:Sprite in [CameraList, ShadingModeBtn, WireframeOverlayCb, LightsCb, TessellationCb, FrameAllBtn,
                                       TakeList])
                top.addChild(t);
            for each (var b:Sprite in [OpenBtn, RewindBtn, StepBackBtn, PlayBtn, StepForwardBtn, FastForwardBtn, TimeSlider,
                                       TimeLabel, TimeRemainingLabel, LoopCb, SettingsBtn])
                bottom.addChild(b);
            for each (var member:String in ["CameraList", "ShadingModeBtn", "WireframeOverlayCb", "LightsCb", "TessellationCb",
                                          "FrameAllBtn", "TakeList", "OpenBtn", "RewindBtn", "StepBackBtn", "PlayBtn",
                                          "StepForwardBtn", "FastForwardBtn", "TimeSlider", "TimeLabel",
                                          "TimeRemainingLabel", "LoopCb", "SettingsBtn"])
                Sprite(this[member]).name = member;
            CameraList.menuRowCount = TakeList.menuRowCount = 10;
            // The press is taken where it bubbles to: the art's own frames may leave holes.
            top.addEventListener(MouseEvent.CLICK, onShadingPress);
            addEventListener(Event.ENTER_FRAME, animate);
        }

        public function Show():void {
            shown = true;
        }

        public function Hide():void {
            shown = false;
            CameraList.close();
            TakeList.close();
        }

        public function Toggle():void {
            if (shown) Hide();
            else Show();
        }

        // The next shading mode after the one the button shows.
        private function onShadingPress(e:MouseEvent):void {
            if (e.target != ShadingModeBtn && !ShadingModeBtn.contains(e.target as DisplayObject)) return;
            const next:int = ShadingModeBtn.totalFrames >= 4 ? ShadingModeBtn.currentFrame % 4 : 0;
            if (ExternalInterface.available) ExternalInterface.call("OnShadingModeListPress", next);
        }

        private function animate(e:Event):void {
            // The host sets the play button's "selected" as playback starts and stops.
            const playLabel:String = PlayBtn.selected ? "Pause" : "Play";
            if (PlayBtn.label != playLabel) PlayBtn.label = playLabel;
            const target:Number = shown ? 0 : 1;
            if (slide == target) return;
            slide += (target - slide) * 0.3;
            if (Math.abs(target - slide) < 0.01) slide = target;
            relayout();
        }

        override protected function layout(width:Number, height:Number):void {
            const bar:Number = Theme.ROW + 2 * Theme.GAP;
            graphics.clear();
            top.y = -slide * bar;
            bottom.y = height - bar + slide * bar;
            for each (var s:Sprite in [top, bottom]) {
                s.graphics.clear();
                s.graphics.beginFill(Theme.PANEL, Theme.PANEL_ALPHA);
                s.graphics.drawRect(0, 0, width, bar);
                s.graphics.endFill();
            }
            var x:Number = Theme.GAP;
            for each (var t:Sprite in [CameraList, ShadingModeBtn, WireframeOverlayCb, LightsCb, TessellationCb, FrameAllBtn]) {
                t.x = x;
                t.y = Theme.GAP;
                x += t.width + 2 * Theme.GAP;
            }
            TakeList.x = width - TakeList.controlWidth - Theme.GAP;
            TakeList.y = Theme.GAP;
            x = Theme.GAP;
            for each (var b:Sprite in [OpenBtn, RewindBtn, StepBackBtn, PlayBtn, StepForwardBtn, FastForwardBtn, TimeLabel]) {
                b.x = x;
                b.y = Theme.GAP;
                x += b.width + Theme.GAP;
            }
            const right:Number = width - SettingsBtn.controlWidth - Theme.GAP;
            SettingsBtn.x = right;
            LoopCb.x = right - LoopCb.controlWidth - 2 * Theme.GAP;
            TimeRemainingLabel.x = LoopCb.x - 60;
            TimeSlider.x = x + Theme.GAP;
            TimeSlider.setSize(Math.max(60, TimeRemainingLabel.x - TimeSlider.x - 2 * Theme.GAP), Theme.ROW);
            for each (var c:Sprite in [SettingsBtn, LoopCb, TimeRemainingLabel, TimeSlider]) c.y = Theme.GAP;
            TimeLabel.y = TimeRemainingLabel.y = Theme.GAP + 4;
        }
    }
}
