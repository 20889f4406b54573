package helpers.nested.deep {
public class Maker {
    public static function hidden():Object { return new Hidden(); }
    public static function hiddenClass():Class { return Hidden; }
}
}
