package vantorium.wqo {
public final class SystemEx {
    public static const REPORT_SHORT_FILENAMES:uint;
    public static const REPORT_NO_CIRCULAR_REFERENCES:uint;
    public static const REPORT_SUPPRESS_OVERALL_STATS:uint;
    public static const REPORT_ONLY_ANON_OBJ_ADDRESSES:uint;
    public static native function get actionVerbose():Boolean;
    public static native function set actionVerbose(value:Boolean):void;
    public static native function setBackgroundAlpha(alpha:Number):void;
    public static native function getStackTrace():String;
    public static native function getCodeFileName():String;
    public static native function getCodeFileNames():Array;
    public static native function describeType(value:*):String;
    public static native function printObjectsReport(runGarbageCollector:Boolean = false, reportFlags:uint = 0, swfFilter:String = ""):void;
}
}
