package flash.system {
public final class ApplicationDomain {
    public native function ApplicationDomain(parentDomain:ApplicationDomain = null);
    public static native function get currentDomain():ApplicationDomain;
    public native function get parentDomain():ApplicationDomain;
    public native function getDefinition(name:String):Object;
    public native function hasDefinition(name:String):Boolean;
}
}
