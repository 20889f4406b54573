package flash.system {
public final class ApplicationDomain {
}
}
