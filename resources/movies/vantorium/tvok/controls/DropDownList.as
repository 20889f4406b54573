package vantorium.tvok.controls {
    import flash.display.Sprite;
    import flash.events.MouseEvent;
    import flash.text.TextField;
    import vantorium.tvok.data.DataProvider;

    // A closed row showing the selected item; a press opens up to menuRowCount rows (scrolled by
    // the wheel), and choosing a row reports its position as an int. The host gives the items as a
    // DataProvider, then calls invalidateData, invalidateSize and validateNow.
    public class DropDownList extends Control {
        public var menuRowCount:int = 5;
        private var provider:DataProvider = new DataProvider();
        private var selectedValue:int = -1;
        private var field:TextField;
        private var menu:Sprite = new Sprite();
        private var firstRow:int;
        private var dirty:Boolean = true;
        // Opens upwards, for lists at the bottom of the screen.
        public var opensUp:Boolean;
        private static var openList:DropDownList;

        public function DropDownList(callback:String = null, w:Number = 160) {
            super(callback);
            buttonMode = true;
            field = Theme.makeText(12);
            addChild(field);
            menu.visible = false;
            addChild(menu);
            addEventListener(MouseEvent.CLICK, onClick);
            menu.addEventListener(MouseEvent.MOUSE_WHEEL, onWheel);
            setSize(w, Theme.ROW);
        }

        public function get dataProvider():DataProvider {
            return provider;
        }

        public function set dataProvider(value:DataProvider):void {
            provider = value ? value : new DataProvider();
            dirty = true;
        }

        public function get selectedIndex():int {
            return selectedValue;
        }

        public function set selectedIndex(index:int):void {
            selectedValue = index >= 0 && index < provider.length ? index : -1;
            dirty = true;
            validateNow();
        }

        public function get selectedItem():Object {
            return provider.getItemAt(selectedValue);
        }

        public function invalidateData():void {
            dirty = true;
        }

        public function invalidateSize():void {
            dirty = true;
        }

        public function validateNow():void {
            if (!dirty) return;
            dirty = false;
            if (selectedValue >= provider.length) selectedValue = -1;
            draw();
        }

        public function get isOpen():Boolean {
            return menu.visible;
        }

        public function close():void {
            menu.visible = false;
        }

        private function onClick(e:MouseEvent):void {
            if (!enabled) return;
            if (menu.visible) {
                const local:Number = menu.mouseY;
                const row:int = firstRow + int(local / Theme.ROW);
                menu.visible = false;
                if (local >= 0 && row >= 0 && row < provider.length && e.target != this) {
                    selectedValue = row;
                    draw();
                    notifyValue(row);
                }
                return;
            }
            if (provider.length == 0) return;
            firstRow = Math.max(0, Math.min(selectedValue, provider.length - rows()));
            // One list open at a time: opening this one closes the other.
            if (openList && openList != this) openList.close();
            openList = this;
            menu.visible = true;
            drawMenu();
        }

        private function onWheel(e:MouseEvent):void {
            firstRow = Math.max(0, Math.min(firstRow - (e.delta > 0 ? 1 : -1), provider.length - rows()));
            drawMenu();
        }

        private function rows():int {
            return Math.max(1, Math.min(menuRowCount, provider.length));
        }

        override protected function draw():void {
            graphics.clear();
            graphics.lineStyle(1, Theme.LINE);
            graphics.beginFill(Theme.FACE);
            graphics.drawRoundRect(0, 0, widthValue, heightValue, 6, 6);
            graphics.endFill();
            // The arrow.
            graphics.lineStyle();
            graphics.beginFill(Theme.TEXT);
            graphics.moveTo(widthValue - 16, heightValue / 2 - 3);
            graphics.lineTo(widthValue - 6, heightValue / 2 - 3);
            graphics.lineTo(widthValue - 11, heightValue / 2 + 3);
            graphics.endFill();
            const item:Object = provider.getItemAt(selectedValue);
            field.text = item != null ? String(item) : "";
            field.x = 6;
            field.y = Math.round((heightValue - field.height) / 2);
            if (menu.visible) drawMenu();
        }

        private function drawMenu():void {
            while (menu.numChildren) menu.removeChildAt(0);
            const n:int = rows();
            menu.y = opensUp ? -n * Theme.ROW : heightValue;
            menu.graphics.clear();
            menu.graphics.lineStyle(1, Theme.LINE);
            menu.graphics.beginFill(Theme.PANEL);
            menu.graphics.drawRect(0, 0, widthValue, n * Theme.ROW);
            menu.graphics.endFill();
            for (var i:int = 0; i < n; ++i) {
                var row:int = firstRow + i;
                if (row == selectedValue) {
                    menu.graphics.lineStyle();
                    menu.graphics.beginFill(Theme.FACE_DOWN);
                    menu.graphics.drawRect(1, i * Theme.ROW + 1, widthValue - 2, Theme.ROW - 2);
                    menu.graphics.endFill();
                }
                var text:TextField = Theme.makeText(12);
                text.text = String(provider.getItemAt(row));
                text.x = 6;
                text.y = i * Theme.ROW + Math.round((Theme.ROW - text.height) / 2);
                menu.addChild(text);
            }
        }
    }
}
