package flash.system {
public class SecurityDomain {
    public static native function get currentDomain():SecurityDomain;
}
}
