package flash.display {
public final class JointStyle {
    public static const BEVEL:String;
    public static const MITER:String;
    public static const ROUND:String;
}
}
