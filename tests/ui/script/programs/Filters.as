package {
import flash.display.Shape;
import flash.display.Sprite;
import flash.filters.BevelFilter;
import flash.filters.BitmapFilter;
import flash.filters.BitmapFilterQuality;
import flash.filters.BitmapFilterType;
import flash.filters.BlurFilter;
import flash.filters.ColorMatrixFilter;
import flash.filters.ConvolutionFilter;
import flash.filters.DisplacementMapFilter;
import flash.filters.DisplacementMapFilterMode;
import flash.filters.DropShadowFilter;
import flash.filters.GlowFilter;
import flash.filters.GradientBevelFilter;
import flash.filters.GradientGlowFilter;
import flash.filters.ShaderFilter;

// Filter objects as scripts see them: defaults, units and clamps read back through the
// properties, clones, the colour matrix's twenty positions, the filter classes the renderer cannot
// draw, and DisplayObject.filters copying what it is given. Played as the movie's document class;
// the members that only warn are left to the C++ tests, so nothing is written to the error stream.
public class Filters extends Sprite {
    public function Filters() {
        var blur:BlurFilter = new BlurFilter();
        trace("blur", blur.blurX, blur.blurY, blur.quality);
        blur = new BlurFilter(10, 2.5, 65539);
        trace("blur", blur.blurX, blur.blurY, blur.quality);
        var qualities:Array = [];
        for each (var q:int in [-1, 0, 3, 15, 16, 20]) {
            blur.quality = q;
            qualities.push(blur.quality);
        }
        trace("quality", qualities.join(","));

        var glow:GlowFilter = new GlowFilter();
        trace("glow", glow.color.toString(16), glow.alpha, glow.blurX, glow.blurY, glow.strength, glow.quality,
              glow.inner, glow.knockout);
        var alphas:Array = [];
        for each (var a:Number in [0.5, 1.5, -0.5, NaN, 1, 0]) {
            glow.alpha = a;
            alphas.push(Math.round(glow.alpha * 255));
        }
        trace("alpha bytes", alphas.join(","));
        glow.alpha = 0.5;
        glow.color = 0xAB123456;
        trace("colour", glow.color.toString(16), Math.round(glow.alpha * 255));

        var shadow:DropShadowFilter = new DropShadowFilter(4, 45, 0, 1, 4, 4, 1, 1, true, true);
        trace("shadow", shadow.inner, shadow.knockout, shadow.hideObject, Math.round(shadow.angle * 1000) / 1000);
        shadow.angle = 90;
        shadow.distance = 2.5;
        shadow.hideObject = true;
        shadow.inner = false;
        var copy:DropShadowFilter = shadow.clone() as DropShadowFilter;
        trace("clone", copy != shadow, copy.hideObject, copy.inner, copy.knockout, copy.distance,
              Math.round(copy.angle * 1000) / 1000, copy.strength, copy.quality);

        var bevel:BevelFilter = new BevelFilter();
        var types:Array = [bevel.type];
        for each (var t:String in ["outer", "INNER", "inner", "none"]) {
            bevel.type = t;
            types.push(bevel.type);
        }
        trace("bevel", types.join(","), bevel.highlightColor.toString(16), bevel.shadowAlpha);

        var matrix:ColorMatrixFilter = new ColorMatrixFilter();
        trace("identity", matrix.matrix.join(","));
        var values:Array = [];
        for (var p:int = 0; p < 20; ++p) values.push(p + 1);
        values[4] = 255;
        matrix.matrix = values;
        trace("set", matrix.matrix.join(","));
        matrix.matrix = [2, 0, 0, 0, 0];
        trace("first row", matrix.matrix.join(","));
        trace("clone", (matrix.clone() as ColorMatrixFilter).matrix.join(","));
        var notArray:* = "1,2";
        trace("from text", new ColorMatrixFilter(notArray).matrix.join(","), new ColorMatrixFilter(null).matrix[0]);
        try {
            var loose:Object = matrix;
            loose.matrix = "1,2,3";
        } catch (e:TypeError) {
            trace("text matrix", e.errorID);
        }

        trace("enums", BitmapFilterQuality.LOW, BitmapFilterQuality.MEDIUM, BitmapFilterQuality.HIGH,
              BitmapFilterType.INNER, BitmapFilterType.OUTER, BitmapFilterType.FULL, DisplacementMapFilterMode.WRAP,
              DisplacementMapFilterMode.CLAMP);

        var unimplemented:Array = [new ConvolutionFilter(), new DisplacementMapFilter(), new GradientBevelFilter(),
                                   new GradientGlowFilter(), new ShaderFilter()];
        for each (var u:Object in unimplemented) trace("unimplemented", u is BitmapFilter);

        // The display object keeps copies: changing a filter object afterwards changes nothing there.
        var shape:Shape = new Shape();
        addChild(shape);
        var given:GlowFilter = new GlowFilter(0x00FF00, 0.5, 8, 8);
        shape.filters = [given, new BitmapFilter(), "text", null, new ConvolutionFilter(), matrix];
        given.blurX = 30;
        var kept:Array = shape.filters;
        trace("kept", kept.length, kept[0] is GlowFilter, kept[0] != given, kept[0].blurX, kept[0].color.toString(16),
              kept[1] is ColorMatrixFilter, kept[1].matrix[0]);
        kept[0].blurX = 1;
        trace("again", shape.filters[0].blurX);
        shape.filters = null;
        trace("cleared", shape.filters.length);
    }
}
}
