package helpers.nested.deep {
internal class Hidden extends Maker {}
}
