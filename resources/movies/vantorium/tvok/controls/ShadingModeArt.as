package vantorium.tvok.controls {
    import flash.display.MovieClip;

    // The HUD's shading-mode button: a timeline of four frames labelled "wireframe", "faceted",
    // "shaded" and "textured", which scripts cannot make; scripts/build-movies splices it into
    // hud.swf bound to this class.
    public class ShadingModeArt extends MovieClip {
        public function ShadingModeArt() {
            buttonMode = true;
            // A clear square under the art takes the pointer over its whole face.
            graphics.beginFill(0, 0);
            graphics.drawRect(0, 0, 24, 24);
            graphics.endFill();
        }
    }
}
