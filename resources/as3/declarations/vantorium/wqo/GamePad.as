package vantorium.wqo {
public final class GamePad {
    public static const PAD_NONE:uint;
    public static const PAD_BACK:uint;
    public static const PAD_START:uint;
    public static const PAD_A:uint;
    public static const PAD_B:uint;
    public static const PAD_X:uint;
    public static const PAD_Y:uint;
    public static const PAD_R1:uint;
    public static const PAD_L1:uint;
    public static const PAD_R2:uint;
    public static const PAD_L2:uint;
    public static const PAD_UP:uint;
    public static const PAD_DOWN:uint;
    public static const PAD_RIGHT:uint;
    public static const PAD_LEFT:uint;
    public static const PAD_PLUS:uint;
    public static const PAD_MINUS:uint;
    public static const PAD_1:uint;
    public static const PAD_2:uint;
    public static const PAD_H:uint;
    public static const PAD_C:uint;
    public static const PAD_Z:uint;
    public static const PAD_O:uint;
    public static const PAD_T:uint;
    public static const PAD_S:uint;
    public static const PAD_SELECT:uint;
    public static const PAD_HOME:uint;
    public static const PAD_RT:uint;
    public static const PAD_LT:uint;
    public static native function supportsAnalogEvents():Boolean;
}
}
