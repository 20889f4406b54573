package flash.accessibility {
public interface ISimpleTextSelection {
    function get selectionActiveIndex():int;
    function get selectionAnchorIndex():int;
}
}
