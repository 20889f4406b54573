package {
import flash.display.Sprite;
import vantorium.wqo.DisplayObjectEx;
import vantorium.wqo.Extensions;
import vantorium.wqo.InteractiveObjectEx;

public class DisplayExtensions extends Sprite {
    public function DisplayExtensions() {
        var s:Sprite = new Sprite();
        addChild(s);
        trace("renderer", DisplayObjectEx.getRendererString(s), DisplayObjectEx.getRendererFloat(s),
              DisplayObjectEx.isBatchingDisabled(s));
        DisplayObjectEx.setRendererString(s, "glow");
        trace("renderer", DisplayObjectEx.getRendererString(s), DisplayObjectEx.getRendererFloat(s));
        DisplayObjectEx.setRendererFloat(s, 1.25);
        DisplayObjectEx.disableBatching(s, true);
        trace("renderer", DisplayObjectEx.getRendererString(s), DisplayObjectEx.getRendererFloat(s),
              DisplayObjectEx.isBatchingDisabled(s));
        // A null object changes nothing and reads as empty.
        DisplayObjectEx.setRendererString(null, "lost");
        trace("null", DisplayObjectEx.getRendererString(null), DisplayObjectEx.getRendererFloat(null),
              DisplayObjectEx.isBatchingDisabled(null), InteractiveObjectEx.getHitTestDisable(null),
              InteractiveObjectEx.getTopmostLevel(null));
        // Other objects share nothing of it.
        trace("other", DisplayObjectEx.getRendererString(this), DisplayObjectEx.isBatchingDisabled(this));

        // Edge AA modes: unknown modes are inherit.
        trace("edge", Extensions.getEdgeAAMode(s));
        for each (var mode:uint in [Extensions.EDGEAA_ON, Extensions.EDGEAA_OFF, Extensions.EDGEAA_DISABLE, 7,
                                    Extensions.EDGEAA_INHERIT]) {
            Extensions.setEdgeAAMode(s, mode);
            trace("edge", mode, Extensions.getEdgeAAMode(s), Extensions.getEdgeAAMode(this));
        }

        InteractiveObjectEx.setHitTestDisable(s, true);
        trace("hit test", InteractiveObjectEx.getHitTestDisable(s), InteractiveObjectEx.getHitTestDisable(this));
        InteractiveObjectEx.setHitTestDisable(s, false);
        trace("hit test", InteractiveObjectEx.getHitTestDisable(s));
        InteractiveObjectEx.setTopmostLevel(s, true);
        InteractiveObjectEx.setTopmostLevel(s, true);
        trace("top-most", InteractiveObjectEx.getTopmostLevel(s), InteractiveObjectEx.getTopmostLevel(this));
        InteractiveObjectEx.setTopmostLevel(s, false);
        trace("top-most", InteractiveObjectEx.getTopmostLevel(s), s.parent == this);
        var loose:Object = DisplayObjectEx;
        try {
            loose.getRendererString({});
        } catch (e:TypeError) {
            trace("not a display object", e.errorID);
        }
    }
}
}
