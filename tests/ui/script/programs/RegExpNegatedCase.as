package {
public class RegExpNegatedCase {}
}

// Under the i flag a negated class refuses every case of what it lists, and still takes the
// characters the case rule keeps apart from the letters (long s, the Kelvin sign).
var rows:Array = [
    [/[^a]/i, "A"], [/[^a]/i, "a"], [/[^a]/i, "b"], [/[^A-Z]/i, "q"], [/[^A-Z]/i, "5"],
    [/[^^a]/i, "^"], [/[^^a]/i, "A"], [/[^^a]/i, "b"], [/[^\u00e9]/i, "\u00c9"], [/[^x\d]/i, "X"],
    [/[^\u212a]/i, "k"], [/[^\u212a]/i, "K"], [/[^\u212a]/i, "\u212a"], [/[^k]/i, "\u212a"],
    [/[^\u017fx]/i, "s"], [/[^\u017fx]/i, "X"], [/[\u212ax]/i, "k"], [/[\u212ax]/i, "X"], [/[^a]/, "A"],
    [new RegExp("[^\\u212a]", "i"), "k"], [new RegExp("[^\\u212a]", "i"), "\u212a"]
];
for (var i:int = 0; i < rows.length; i++) trace(i, escape(rows[i][1]), rows[i][0].test(rows[i][1]));
trace("Some TEXT, 42!".replace(/[^a-z0-9]/gi, "_"), /[^\s]+/i.exec("  Ab c"), "aAbB".split(/[^a]/i).length);
