package vantorium.tvok.data {
    // The items of a list: made from one Array, which it keeps.
    public class DataProvider {
        private var items:Array;

        public function DataProvider(source:Array = null) {
            items = source ? source : [];
        }

        public function get length():int {
            return items.length;
        }

        public function getItemAt(index:int):Object {
            return index >= 0 && index < items.length ? items[index] : null;
        }

        public function toArray():Array {
            return items.concat();
        }
    }
}
