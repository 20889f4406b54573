package flash.net {
public final class SharedObjectFlushStatus {
    public static const FLUSHED:String;
    public static const PENDING:String;
}
}
