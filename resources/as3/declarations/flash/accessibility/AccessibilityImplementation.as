package flash.accessibility {
import flash.geom.Rectangle;

public class AccessibilityImplementation {
    public native function AccessibilityImplementation();
    public var errno:uint;
    public var stub:Boolean;
    public native function accDoDefaultAction(childID:uint):void;
    public native function accLocation(childID:uint):*;
    public native function accSelect(operation:uint, childID:uint):void;
    public native function get_accDefaultAction(childID:uint):String;
    public native function get_accFocus():uint;
    public native function get_accName(childID:uint):String;
    public native function get_accRole(childID:uint):uint;
    public native function get_accSelection():Array;
    public native function get_accState(childID:uint):uint;
    public native function get_accValue(childID:uint):String;
    public native function getChildIDArray():Array;
    public native function isLabeledBy(labelBounds:Rectangle):Boolean;
}
}
