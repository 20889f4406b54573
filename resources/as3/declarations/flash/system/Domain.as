package flash.system {
public final class Domain {
}
}
