package {
import flash.display.Sprite;
import flash.geom.Point;
import flash.system.ApplicationDomain;
import flash.system.Capabilities;
import flash.system.Domain;
import flash.system.IME;
import flash.system.IMEConversionMode;
import flash.system.LoaderContext;
import flash.system.Security;
import flash.system.SecurityPanel;
import flash.system.System;

// The player's fixed capabilities, System's switches and requests, IME, the security constants,
// and application domains: lookups with "." and "::", child domains, and Domain.load of a file of
// another version beside the movie and of paths it refuses. Played as the movie's document class;
// the members that only warn are left to the C++ tests, so nothing is written to the error stream.
public class SystemDomains extends Sprite {
    public function SystemDomains() {
        trace("capabilities", Capabilities.version, Capabilities.os, Capabilities.playerType,
              Capabilities.manufacturer, Capabilities.hasIME, Capabilities.isDebugger);
        trace("memory", System.totalMemory > 0);

        trace("escape", escape("\u00e9\u20ac"), unescape("%u00e9") == "\u00e9");
        System.useCodePage = true;
        trace("code page", escape("\u00e9"), unescape("%C3%A9") == "\u00e9", System.useCodePage);
        System.useCodePage = false;

        IME.enabled = true;
        IME.conversionMode = IMEConversionMode.KOREAN;
        trace("ime", IME.enabled, IME.conversionMode == "", IMEConversionMode.KOREAN);
        trace("security", Security.LOCAL_TRUSTED, SecurityPanel.SETTINGS_MANAGER);
        System.gc();
        System.exit(3);
        trace("after exit");

        var current:ApplicationDomain = ApplicationDomain.currentDomain;
        // The domain of the running code, which holds the movie's own classes.
        trace("current", current != ApplicationDomain.currentDomain, current.hasDefinition("SystemDomains"),
              current.getDefinition("SystemDomains") == SystemDomains);
        trace("lookup", current.getDefinition("flash.geom.Point") == Point,
              current.getDefinition("flash.geom::Point") == Point, current.getDefinition("flash.geom.Nowhere"),
              current.hasDefinition("flash.geom.Point"), current.hasDefinition("flash.geom.Nowhere"));
        var child:ApplicationDomain = new ApplicationDomain();
        trace("child", child.getDefinition("SystemDomains") == SystemDomains, child.parentDomain != null,
              child.parentDomain.getDefinition("SystemDomains") == SystemDomains);
        try {
            var bad:* = "domain";
            new ApplicationDomain(bad);
        } catch (e:TypeError) {
            trace("not a domain", e.errorID);
        }

        var context:LoaderContext = new LoaderContext(true, child);
        trace("context", context.checkPolicyFile, context.applicationDomain != child,
              context.applicationDomain.getDefinition("SystemDomains") == SystemDomains, context.securityDomain);

        var domain:Domain = new Domain(Domain.currentDomain);
        trace("other version", domain.load("OtherVersion.abc"), domain.getClass("flash.geom::Point") == Point);
        for each (var path:String in ["Missing.abc", "../programs/OtherVersion.abc", "/etc/hostname",
                                      "file:OtherVersion.abc", "http://localhost/OtherVersion.abc"]) {
            try {
                domain.load(path);
                trace("loaded", path);
            } catch (e:Error) {
                trace("refused", path, e.errorID);
            }
        }
    }
}
}
