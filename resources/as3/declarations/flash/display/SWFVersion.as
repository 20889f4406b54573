package flash.display {
public final class SWFVersion {
    public static const FLASH1:uint;
    public static const FLASH2:uint;
    public static const FLASH3:uint;
    public static const FLASH4:uint;
    public static const FLASH5:uint;
    public static const FLASH6:uint;
    public static const FLASH7:uint;
    public static const FLASH8:uint;
    public static const FLASH9:uint;
}
}
