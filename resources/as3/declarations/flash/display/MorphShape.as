package flash.display {
public final class MorphShape extends DisplayObject {
}
}
