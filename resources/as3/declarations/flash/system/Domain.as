package flash.system {
public final class Domain {
    public native function Domain(parentDomain:* = null);
    public static native function get currentDomain():Domain;
    public native function get parentDomain():Domain;
    public native function getClass(name:String):Class;
    public native function load(path:String):Boolean;
}
}
