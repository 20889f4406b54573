package flash.events {
public final class EventPhase {
    public static const AT_TARGET:uint;
    public static const BUBBLING_PHASE:uint;
    public static const CAPTURING_PHASE:uint;
}
}
