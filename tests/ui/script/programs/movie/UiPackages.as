package {
public class UiPackages {}
}
import flash.accessibility.Accessibility;
import flash.accessibility.AccessibilityImplementation;
import flash.accessibility.AccessibilityProperties;
import flash.accessibility.ISearchableText;
import flash.errors.EOFError;
import flash.errors.IOError;
import flash.errors.IllegalOperationError;
import flash.errors.InvalidSWFError;
import flash.errors.MemoryError;
import flash.errors.ScriptTimeoutError;
import flash.errors.StackOverflowError;
import flash.ui.ContextMenu;
import flash.ui.ContextMenuBuiltInItems;
import flash.ui.ContextMenuClipboardItems;
import flash.ui.ContextMenuItem;
import flash.ui.KeyLocation;
import flash.ui.Keyboard;
import flash.ui.Mouse;
import flash.ui.MouseCursor;
import flash.ui.Multitouch;
import flash.ui.MultitouchInputMode;

trace("keys", Keyboard.A, Keyboard.Z, Keyboard.NUMBER_0, Keyboard.NUMPAD_9, Keyboard.F1, Keyboard.F15, Keyboard.ENTER,
      Keyboard.NUMPAD_ENTER, Keyboard.COMMAND, Keyboard.NUMPAD, Keyboard.LEFT, Keyboard.DOWN, Keyboard.DELETE,
      Keyboard.SEMICOLON, Keyboard.BACKQUOTE, Keyboard.QUOTE);
trace("names", Keyboard.KEYNAME_UPARROW, Keyboard.KEYNAME_F35, Keyboard.KEYNAME_SYSTEM, Keyboard.KEYNAME_PAGEDOWN,
      Keyboard.KEYNAME_MODESWITCH);
trace("strings", Keyboard.STRING_UPARROW.length, Keyboard.STRING_UPARROW.charCodeAt(0).toString(16),
      Keyboard.STRING_F1.charCodeAt(0).toString(16), Keyboard.STRING_F35.charCodeAt(0).toString(16),
      Keyboard.STRING_MODESWITCH.charCodeAt(0).toString(16));
trace("CharCodeStrings", Keyboard.CharCodeStrings, "accessible", Keyboard.isAccessible(), "locks", Keyboard.capsLock,
      Keyboard.numLock);
trace("locations", KeyLocation.STANDARD, KeyLocation.LEFT, KeyLocation.RIGHT, KeyLocation.NUM_PAD);

// Mouse 0's cursor by name; hide and show only warn without the host's user-event handler.
trace("cursors", MouseCursor.ARROW, MouseCursor.AUTO, MouseCursor.BUTTON, MouseCursor.HAND, MouseCursor.IBEAM);
for each (var cursor:String in [MouseCursor.IBEAM, "IBEAM", MouseCursor.AUTO, MouseCursor.BUTTON]) {
    Mouse.cursor = cursor;
    trace("cursor", cursor, Mouse.cursor);
}
Mouse.hide();
Mouse.show();

// No multitouch interface: nothing is offered and the mode stays.
trace("modes", MultitouchInputMode.GESTURE, MultitouchInputMode.NONE, MultitouchInputMode.TOUCH_POINT);
Multitouch.inputMode = MultitouchInputMode.GESTURE;
trace("touch", Multitouch.inputMode, Multitouch.maxTouchPoints, Multitouch.supportsTouchEvents,
      Multitouch.supportsGestureEvents, Multitouch.supportedGestures.length);

// Context menus show nothing: customItems is a new empty Array on each read.
var menu:ContextMenu = new ContextMenu();
trace("builtInItems", menu.builtInItems);
menu.customItems.push(new ContextMenuItem("one"));
trace("customItems", menu.customItems.length, menu.customItems == menu.customItems);
menu.builtInItems = new ContextMenuBuiltInItems();
menu.customItems = [];
menu.hideBuiltInItems();
var item:ContextMenuItem = new ContextMenuItem("Copy");
item.caption = "Paste";
trace("caption", item.caption);
item.separatorBefore = true;
item.visible = item.separatorBefore;
trace("clone", item.clone());
var builtIn:ContextMenuBuiltInItems = new ContextMenuBuiltInItems();
trace("built-in", builtIn.forwardAndBack, builtIn.loop, builtIn.play, builtIn.print, builtIn.quality, builtIn.rewind,
      builtIn.save, builtIn.zoom);
var clipboard:ContextMenuClipboardItems = new ContextMenuClipboardItems();
clipboard.paste = true;
trace("clipboard", clipboard.clear, clipboard.copy, clipboard.cut, clipboard.paste, clipboard.selectAll);

// Accessibility: the members only warn; the fields are plain.
trace("active", Accessibility.active);
Accessibility.updateProperties();
var impl:AccessibilityImplementation = new AccessibilityImplementation();
impl.errno = 7;
trace("implementation", impl.errno, impl.stub, impl.get_accName(0), impl.getChildIDArray());
impl.accDoDefaultAction(1);
impl.accSelect(1, 2);
var props:AccessibilityProperties = new AccessibilityProperties();
trace("properties", "[" + props.name + "]", props.name == "", props.silent, props.forceSimple);
props.name = "Play";
props.silent = true;
trace("properties", props.name, props.silent, props.description.length, props.shortcut.length);
class Searchable implements ISearchableText {
    public function get searchText():String { return "found"; }
}
trace("searchable", new Searchable().searchText);

// The error classes behave like Error under their own names.
var errors:Array = [new EOFError("eof"), new IOError("io", 5), new IllegalOperationError("illegal"),
                    new InvalidSWFError("swf"), new MemoryError("memory"), new ScriptTimeoutError("timeout"),
                    new StackOverflowError("overflow")];
for each (var e:Error in errors) {
    e.extra = "dynamic";
    trace(e.name, e.message, e.errorID, e is IOError, e is EOFError, e.extra);
}
