package vantorium.tvok.controls {
    import flash.display.Sprite;
    import flash.display.StageAlign;
    import flash.display.StageScaleMode;

    // The document class every UI movie derives from: the root functions the viewer calls. The
    // stage is not scaled; the movie lays itself out in layout(width, height) in its own units, its
    // content scaled by the interface scale.
    public class MovieBase extends Sprite {
        protected var content:Sprite = new Sprite();
        protected var screenWidth:int = 1024;
        protected var screenHeight:int = 768;
        protected var scale:Number = 1;
        protected var dpi:Number = 72;
        protected var initializeValue:int;

        public function MovieBase() {
            if (stage) {
                stage.scaleMode = StageScaleMode.NO_SCALE;
                stage.align = StageAlign.TOP_LEFT;
            }
            addChild(content);
        }

        public function Initialize(value:int):void {
            initializeValue = value;
        }

        public function Resize(width:int, height:int):void {
            screenWidth = width;
            screenHeight = height;
            relayout();
        }

        public function SetDPI(value:Number):void {
            dpi = value;
        }

        public function SetScale(value:Number):void {
            scale = value > 0 ? value : 1;
            relayout();
        }

        protected function relayout():void {
            content.scaleX = content.scaleY = scale;
            layout(screenWidth / scale, screenHeight / scale);
        }

        protected function layout(width:Number, height:Number):void {
        }

        // Names the control as its member path expects and puts it in the content.
        protected function place(control:Sprite, name:String):Sprite {
            control.name = name;
            content.addChild(control);
            return control;
        }
    }
}
