package {
import flash.display.Loader;
import flash.display.LoaderInfo;
import flash.display.Sprite;
import flash.events.Event;
import flash.system.ApplicationDomain;
import flash.system.LoaderContext;
import flash.utils.ByteArray;
import flash.utils.getQualifiedClassName;

// The application domain a LoaderInfo names: the movie's own for its root, and for a Loader the
// one its load puts the loaded code in, read as a new object each time. Code loaded into a child
// domain stays out of its parent's. The loaded movie is held here as bytes, compiled from
//     public class Kid extends Sprite { public function Kid() { trace("kid", new KidHelper().v); } }
//     class KidHelper { public var v:int = 7; }
public class LoaderDomain extends Sprite {
    private static const KID:String =
        "4357530c3903000078da5d51db6ed340109df525dba6d7a855040f952cf38688d7094f899294aaa6502a016a5f7841f2" +
        "d6de34db3ab6b5dee6f2c407f01ffc06bfd06fe089bf2863271095d14ade9939e7ccecf11cac5f00bb3f009e11081acf" +
        "01e0db414a00fac7f349e24c852a64960edcb6e7bbcef1b0de57f1a877199c39d84d8b1e660377ac75de636c369b79b3" +
        "d75ea66e58bbdbed32bfc33a9d16225ac522d57cde4a8b17eeb0ee60542a81282225738dfa2bb538fa2796dfaba4928a" +
        "2326123111a92e58db6bbb2b282fd6d8b4f0789c5d0b2fca260c1bace3b73bab49d5b438ea8d3235e17ac8f33c91112f" +
        "67b279ab1867d1dd8c4f456b94f062dc676be09a8c823d14ce65229493f28918b827398fc6c2b9cc163c11ce5570e1ae" +
        "8df2bdae87d39deb7b99c498ba6cf564f6df9bd14bb6327308a7c6e3e363b0ffdbecc3cfc3ef683f1e9808752362d807" +
        "0f0c0ad0302f640cb5ab5c492d76aa8dbd581679c217a64c35996e62ffbd4872a11a67b8ed6725a75c8b8f573dacd73e" +
        "5ddf8a48db5af148987732de7b3b454f03e4738d8f51db4b4151568b9d60a9bb2435ce532d90a7e5542c2bcd27fdd30c" +
        "7faf4c85b29b46d3b2379a3bb04d09a18649894d498d9a94924d4aead4daa6c62e35f6a8b16f4315049e84410c8235bb" +
        "46c0221680494c034cac1865665b406c6221e2f0c17f388790c6afb6beda1f6c185927c63ba4977a042fe6df8b45105d" +
        "abd098a11ed0d6832f20acf9e1861f6efa61dd0fb7fcd078e97f81a32ac6a46c634e8ec63692360eca254befdfe0f70f" +
        "40adce21";

    private var loaders:Array = [];
    private var bytes:ByteArray = new ByteArray();

    public function LoaderDomain() {
        var own:ApplicationDomain = loaderInfo.applicationDomain;
        trace("root", own.hasDefinition("LoaderDomain"), own.getDefinition("LoaderDomain") == LoaderDomain,
              own.hasDefinition("Kid"), own != loaderInfo.applicationDomain);
        for (var i:int = 0; i < KID.length; i += 2) bytes.writeByte(parseInt(KID.substr(i, 2), 16));
        load("child", new LoaderContext(false, new ApplicationDomain(own)));
    }

    private function load(name:String, context:LoaderContext):void {
        var l:Loader = new Loader();
        l.name = name;
        loaders.push(l);
        var info:LoaderInfo = l.contentLoaderInfo;
        trace(name, "before", info.applicationDomain.hasDefinition("LoaderDomain"), info.applicationDomain.hasDefinition("Kid"));
        for each (var type:String in ["open", "init", "complete"]) info.addEventListener(type, heard);
        l.loadBytes(bytes, context);
        addChild(l);
    }

    private function heard(e:Event):void {
        var info:LoaderInfo = LoaderInfo(e.target);
        var domain:ApplicationDomain = info.applicationDomain;
        trace(info.loader.name, e.type, domain.hasDefinition("Kid"), domain.hasDefinition("LoaderDomain"),
              domain.parentDomain != null && domain.parentDomain.hasDefinition("LoaderDomain"));
        if (e.type != "complete") return;
        var kid:Class = domain.getDefinition("Kid") as Class;
        trace(info.loader.name, "content", getQualifiedClassName(info.content), info.content is kid,
              info.content == info.loader.content, domain.getDefinition("NoSuchClass"));
        if (info.loader.name == "child") load("same", null);
    }
}
}
