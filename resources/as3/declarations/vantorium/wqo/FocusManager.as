package vantorium.wqo {
import flash.display.DisplayObjectContainer;
import flash.display.InteractiveObject;
import flash.display.Sprite;

public final class FocusManager {
    public static native function get alwaysEnableArrowKeys():Boolean;
    public static native function set alwaysEnableArrowKeys(enable:Boolean):void;
    public static native function get disableFocusKeys():Boolean;
    public static native function set disableFocusKeys(disable:Boolean):void;
    public static native function get numFocusGroups():uint;
    public static native function setControllerFocusGroup(controllerIdx:uint, focusGroupIdx:uint):Boolean;
    public static native function getControllerFocusGroup(controllerIdx:uint):uint;
    public static native function getControllerMaskByFocusGroup(focusGroupIdx:uint):uint;
    public static native function setFocusGroupMask(obj:InteractiveObject, mask:uint):void;
    public static native function getFocusGroupMask(obj:InteractiveObject):uint;
    public static native function setFocus(obj:InteractiveObject, controllerIdx:uint = 0):void;
    public static native function getFocus(controllerIdx:uint = 0):InteractiveObject;
    public static native function setModalClip(mc:Sprite, controllerIdx:uint = 0):void;
    public static native function getModalClip(controllerIdx:uint = 0):Sprite;
    public static native function moveFocus(keyToSimulate:String, startFromMovie:InteractiveObject = null, includeFocusEnabledChars:Boolean = false, controllerIdx:uint = 0):InteractiveObject;
    public static native function findFocus(keyToSimulate:String, parentMovie:DisplayObjectContainer = null, loop:Boolean = false, startFromMovie:InteractiveObject = null, includeFocusEnabledChars:Boolean = false, controllerIdx:uint = 0):InteractiveObject;
}
}
