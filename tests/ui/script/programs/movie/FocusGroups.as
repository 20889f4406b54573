package {
import flash.display.InteractiveObject;
import flash.display.Sprite;
import vantorium.wqo.Extensions;
import vantorium.wqo.FocusManager;

public class FocusGroups extends Sprite {
    private function item(parent:Sprite, label:String, index:int):Sprite {
        var s:Sprite = new Sprite();
        s.name = label;
        s.tabEnabled = true;
        s.tabIndex = index;
        parent.addChild(s);
        return s;
    }
    private static function nameOf(o:InteractiveObject):String {
        return o ? o.name : "null";
    }

    public function FocusGroups() {
        var a:Sprite = item(this, "a", 1);
        var panel:Sprite = item(this, "panel", 2);
        var b:Sprite = item(panel, "b", 3);
        var c:Sprite = item(panel, "c", 4);

        // Before the switch: the gated members answer empty values and change nothing.
        trace("groups", FocusManager.numFocusGroups, FocusManager.setControllerFocusGroup(1, 3),
              FocusManager.numFocusGroups, FocusManager.getControllerMaskByFocusGroup(0));
        FocusManager.setFocus(a);
        trace("off", nameOf(FocusManager.getFocus()), nameOf(FocusManager.moveFocus("tab")),
              nameOf(FocusManager.findFocus("tab")), nameOf(FocusManager.getFocus()),
              FocusManager.getFocusGroupMask(a), FocusManager.disableFocusKeys);
        FocusManager.setModalClip(panel);
        trace("off modal", FocusManager.getModalClip());

        Extensions.enabled = true;
        // Controllers and groups.
        trace("set", FocusManager.setControllerFocusGroup(1, 3), FocusManager.numFocusGroups,
              FocusManager.getControllerFocusGroup(1), FocusManager.getControllerMaskByFocusGroup(3),
              FocusManager.getControllerMaskByFocusGroup(0).toString(16));
        trace("refused", FocusManager.setControllerFocusGroup(16, 0), FocusManager.setControllerFocusGroup(0, 16),
              FocusManager.getControllerFocusGroup(16), FocusManager.numFocusGroups);

        // Tab order by tab index, wrapping; a look-up moves nothing.
        trace("find", nameOf(FocusManager.findFocus("tab")), nameOf(FocusManager.findFocus("shifttab")),
              nameOf(FocusManager.getFocus()));
        trace("move", nameOf(FocusManager.moveFocus("tab")), nameOf(FocusManager.moveFocus("tab")),
              nameOf(FocusManager.getFocus()));
        trace("move from", nameOf(FocusManager.moveFocus("shifttab", c)), nameOf(FocusManager.getFocus()));
        trace("invalid", nameOf(FocusManager.moveFocus("Tab")), nameOf(FocusManager.findFocus("Tab")),
              nameOf(FocusManager.getFocus()));

        // A modal clip bounds the navigation of its group.
        FocusManager.setModalClip(panel);
        trace("modal", nameOf(FocusManager.getModalClip()), nameOf(FocusManager.getModalClip(1)));
        FocusManager.setFocus(b);
        trace("modal tab", nameOf(FocusManager.moveFocus("tab")), nameOf(FocusManager.moveFocus("tab")));
        trace("scope", nameOf(FocusManager.findFocus("tab", this, false, c)),
              nameOf(FocusManager.findFocus("shifttab", null, true, b)));
        FocusManager.setModalClip(null);
        trace("modal cleared", nameOf(FocusManager.getModalClip()), nameOf(FocusManager.findFocus("tab", null, false, c)));

        // Group masks: an object outside a group is passed over by that group's controllers.
        trace("masks", FocusManager.getFocusGroupMask(a).toString(16), FocusManager.getFocusGroupMask(b).toString(16));
        FocusManager.setFocusGroupMask(panel, 0x8);
        trace("masks", FocusManager.getFocusGroupMask(panel), FocusManager.getFocusGroupMask(b),
              FocusManager.getFocusGroupMask(c), FocusManager.getFocusGroupMask(a).toString(16));
        trace("group 0", nameOf(FocusManager.findFocus("tab", null, false, a)),
              "group 3", nameOf(FocusManager.findFocus("tab", null, false, b, false, 1)));
        FocusManager.setFocus(b, 1);
        trace("controller 1", nameOf(FocusManager.getFocus(1)), nameOf(FocusManager.getFocus(0)));

        // The switches read back what was set.
        FocusManager.disableFocusKeys = true;
        FocusManager.alwaysEnableArrowKeys = true;
        trace("switches", FocusManager.disableFocusKeys, FocusManager.alwaysEnableArrowKeys);
        FocusManager.disableFocusKeys = false;
        trace("switches", FocusManager.disableFocusKeys, FocusManager.alwaysEnableArrowKeys);
        FocusManager.setFocus(null);
        trace("cleared", nameOf(FocusManager.getFocus()));
    }
}
}
