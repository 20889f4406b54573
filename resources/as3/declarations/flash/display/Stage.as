package flash.display {
public class Stage extends DisplayObjectContainer {
    public static native function get supportsOrientationChange():Boolean;
    public native function get align():String;
    public native function set align(value:String):void;
    public native function get autoOrients():Boolean;
    public native function get deviceOrientation():String;
    public native function get displayState():String;
    public native function set displayState(value:String):void;
    public native function get focus():InteractiveObject;
    public native function set focus(newFocus:InteractiveObject):void;
    public native function get frameRate():Number;
    public native function set frameRate(value:Number):void;
    public native function get fullScreenHeight():uint;
    public native function get fullScreenSourceRect():Object;
    public native function set fullScreenSourceRect(value:Object):void;
    public native function get fullScreenWidth():uint;
    override public native function get height():Number;
    override public native function set height(value:Number):void;
    public native function get orientation():String;
    public native function get quality():String;
    public native function set quality(value:String):void;
    public native function get scaleMode():String;
    public native function set scaleMode(value:String):void;
    public native function get showDefaultContextMenu():Boolean;
    public native function set showDefaultContextMenu(value:Boolean):void;
    public native function get stageFocusRect():Boolean;
    public native function set stageFocusRect(on:Boolean):void;
    public native function get stageHeight():int;
    public native function set stageHeight(value:int):void;
    public native function get stageWidth():int;
    public native function set stageWidth(value:int):void;
    override public native function get tabChildren():Boolean;
    override public native function set tabChildren(value:Boolean):void;
    override public native function get textSnapshot():Object;
    override public native function get width():Number;
    override public native function set width(value:Number):void;
    override public native function addEventListener(type:String, listener:Function, useCapture:Boolean = false, priority:int = 0, useWeakReference:Boolean = false):void;
    public native function assignFocus(objectToFocus:InteractiveObject, direction:String):void;
    public native function invalidate():void;
    public native function isFocusInaccessible():Boolean;
    override public native function removeEventListener(type:String, listener:Function, useCapture:Boolean = false):void;
    public native function setOrientation(newOrientation:String):void;
}
}
