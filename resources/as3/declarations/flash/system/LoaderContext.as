package flash.system {
public class LoaderContext {
    public var allowLoadBytesCodeExecution:Boolean;
    public var applicationDomain:ApplicationDomain;
    public var checkPolicyFile:Boolean;
    public var securityDomain:SecurityDomain;
    public native function LoaderContext(checkPolicyFile:Boolean = false, applicationDomain:ApplicationDomain = null, securityDomain:SecurityDomain = null);
}
}
