package vantorium.wqo {
public final class IMECandidateListStyle {
    public native function IMECandidateListStyle();
    public var textColor:int;
    public var selectedTextColor:int;
    public var fontSize:int;
    public var backgroundColor:int;
    public var selectedBackgroundColor:int;
    public var indexBackgroundColor:int;
    public var selectedIndexBackgroundColor:int;
    public var readingWindowTextColor:int;
    public var readingWindowBackgroundColor:int;
    public var readingWindowFontSize:int;
}
}
