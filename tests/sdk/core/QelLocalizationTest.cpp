#include "sdk/core/QelLocalization.h"
#include "sdk/core/QelMemory.h"
#include "sdk/core/QelStringTable.h"

#include "platform/PlatformFileSystem.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// A catalog folder of its own for every test, removed with everything in it.
class QelLocalizationFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Platform::CreateTemporaryFolder(Platform::GetTemporaryFolder().c_str(), "qelloc", mFolder));
    }
    void TearDown() override
    {
        if (!mFolder.empty()) Platform::RemoveFolderTree(mFolder.c_str());
    }
    std::string PathOf(const std::string& name) const { return mFolder + "/" + name; }
    std::string Write(const std::string& name, const std::string& text) const
    {
        const std::string path = PathOf(name);
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // A one-unit XLIFF file translating "Open" (id "k1") for the language.
    std::string WriteCatalogFile(const std::string& name, const std::string& language, const std::string& target)
    {
        return Write(name, "<?xml version=\"1.0\"?>\n<xliff version=\"1.2\"><file source-language=\"en\" "
                           "target-language=\"" + language + "\"><body><trans-unit id=\"k1\"><source>Open</source>"
                           "<target>" + target + "</target></trans-unit></body></file></xliff>\n");
    }

    std::string mFolder;
};

struct XliffTableDeleter {
    void operator()(QelStringTable* t) const { QelDelete(t); }
};
using XliffTablePtr = std::unique_ptr<QelStringTable, XliffTableDeleter>;

std::string XliffTranslated(const QelStringTable* table, const char* key)
{
    const char* text = QelStringTable::Translate(table, key, nullptr);
    return text ? text : "(null)";
}

} // namespace

TEST_F(QelLocalizationFiles, ReadXliffFollowsFileUnitSourceAndTargetRules)
{
    const std::string path = Write("t.xlf", R"(<?xml version="1.0" encoding="UTF-8"?>
<xliff version="1.2" xmlns="urn:oasis:names:tc:xliff:document:1.2">
  <file source-language="en" target-language="fr" datatype="QEL"><body>
    <trans-unit id="k1"><source>Open</source><target>Ouvrir</target></trans-unit>
    <trans-unit><source>Save &amp; quit</source><target>Enregistrer &amp; quitter</target></trans-unit>
    <trans-unit id="twice"><source>x</source><target>first</target></trans-unit>
    <trans-unit id="twice"><source>x</source><target>second</target></trans-unit>
    <trans-unit id="de"><source>Close</source><target xml:lang="de">Schliessen</target></trans-unit>
    <trans-unit id="fr"><source>Close</source><target xml:lang="fr">Fermer</target></trans-unit>
    <trans-unit><source xml:lang="de">Hallo</source><target>Bonjour</target></trans-unit>
    <trans-unit><source>Print</source></trans-unit>
    <trans-unit><target>Imprimer</target></trans-unit>
    <trans-unit id="empty"><source>e</source><target/></trans-unit>
  </body></file>
  <file source-language="fr" target-language="fr"><body>
    <trans-unit id="skipped1"><source>a</source><target>b</target></trans-unit>
  </body></file>
  <file target-language="fr"><body>
    <trans-unit id="skipped2"><source>a</source><target>b</target></trans-unit>
  </body></file>
  <file source-language="en" target-language="de"><body>
    <trans-unit id="skipped3"><source>a</source><target>b</target></trans-unit>
  </body></file>
  <file source-language="en"><body>
    <trans-unit id="any"><source>a</source><target>kept</target></trans-unit>
  </body></file>
</xliff>
)");
    XliffTablePtr table(QelStringTable::CreateFromFile("fr", path.c_str()));
    ASSERT_NE(table, nullptr);
    const QelStringTable* t = table.get();
    EXPECT_STREQ(QelStringTable::GetLanguage(t), "fr");

    // The key is the identifier: the source text of an identified unit is no key.
    EXPECT_EQ(XliffTranslated(t, "k1"), "Ouvrir");
    EXPECT_EQ(XliffTranslated(t, "Open"), "Open");
    EXPECT_EQ(XliffTranslated(t, "Save & quit"), "Enregistrer & quitter");
    EXPECT_EQ(XliffTranslated(t, "twice"), "second");
    EXPECT_FALSE(QelStringTable::Has(t, "de"));
    EXPECT_EQ(XliffTranslated(t, "fr"), "Fermer");
    EXPECT_FALSE(QelStringTable::Has(t, "Hallo"));
    // A unit without source reuses the previous unit's source ("Print").
    EXPECT_EQ(XliffTranslated(t, "Print"), "Imprimer");
    EXPECT_FALSE(QelStringTable::Has(t, "empty")); // a target without text adds nothing
    for (const char* key : {"skipped1", "skipped2", "skipped3"}) EXPECT_FALSE(QelStringTable::Has(t, key)) << key;
    EXPECT_EQ(XliffTranslated(t, "any"), "kept");
    EXPECT_EQ(QelStringTable::GetCount(t), 6);
}

TEST(QelStringTable, TranslateFallsBackToDefaultThenKey)
{
    XliffTablePtr table(QelStringTable::Create("fr"));
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(QelStringTable::AddEntry(table.get(), "k", "src", "tgt"));
    const QelStringTable* t = table.get();
    EXPECT_STREQ(QelStringTable::Translate(t, "k", "dflt"), "tgt");
    EXPECT_STREQ(QelStringTable::Translate(t, "missing", "dflt"), "dflt");
    EXPECT_STREQ(QelStringTable::Translate(t, "missing", nullptr), "missing");
    EXPECT_STREQ(QelStringTable::Translate(t, "", "dflt"), "dflt");
    EXPECT_STREQ(QelStringTable::Translate(t, "", nullptr), "");
    EXPECT_FALSE(QelStringTable::Has(t, ""));
    EXPECT_FALSE(QelStringTable::Has(t, nullptr));
    // A null table translates nothing and reads and writes nothing.
    EXPECT_STREQ(QelStringTable::Translate(nullptr, "k", nullptr), "k");
    EXPECT_EQ(QelStringTable::GetCount(nullptr), 0);
    EXPECT_FALSE(QelStringTable::AddEntry(nullptr, "k", "s", "t"));
    EXPECT_FALSE(QelStringTable::ReadXliff(nullptr, "x.xlf"));
    EXPECT_FALSE(QelStringTable::WriteXliff(nullptr, "x.xlf"));
}

TEST(QelStringTable, EntriesAreKeptInByteOrder)
{
    XliffTablePtr table(QelStringTable::Create("de"));
    QelStringTable* t = table.get();
    EXPECT_FALSE(QelStringTable::AddEntry(t, "k", "s", nullptr));
    EXPECT_TRUE(QelStringTable::AddEntry(t, "", "", "lost")); // neither identifier nor source
    EXPECT_TRUE(QelStringTable::AddEntry(t, nullptr, nullptr, "lost"));
    EXPECT_EQ(QelStringTable::GetCount(t), 0);

    EXPECT_TRUE(QelStringTable::AddEntry(t, "b", "", "1"));
    EXPECT_TRUE(QelStringTable::AddEntry(t, nullptr, "\xc3\xa9t\xc3\xa9", "2")); // bytes >= 0x80 sort last
    EXPECT_TRUE(QelStringTable::AddEntry(t, "B", "Bsrc", "3"));
    EXPECT_TRUE(QelStringTable::AddEntry(t, "a", nullptr, "4"));
    EXPECT_TRUE(QelStringTable::AddEntry(t, "b", "bsrc", "5")); // replaces the first
    ASSERT_EQ(QelStringTable::GetCount(t), 4);

    struct Expected {
        const char* key;
        const char* source;
        const char* target;
    };
    constexpr Expected kOrder[] = {{"B", "Bsrc", "3"}, {"a", "", "4"}, {"b", "bsrc", "5"}, {"\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9", "2"}};
    // Backwards as well as forwards: the walk must not depend on the order of the calls.
    for (int pass = 0; pass < 2; ++pass) {
        for (int k = 0; k < 4; ++k) {
            const int i = pass == 0 ? k : 3 - k;
            const char *id = nullptr, *source = nullptr, *target = nullptr;
            ASSERT_TRUE(QelStringTable::GetEntry(t, i, &id, &source, &target));
            EXPECT_STREQ(id, kOrder[i].key);
            EXPECT_STREQ(source, kOrder[i].source);
            EXPECT_STREQ(target, kOrder[i].target);
        }
    }
    const char* id = nullptr;
    EXPECT_TRUE(QelStringTable::GetEntry(t, 2, &id, nullptr, nullptr));
    EXPECT_STREQ(id, "b");
    EXPECT_FALSE(QelStringTable::GetEntry(t, 4, &id, nullptr, nullptr));
    EXPECT_FALSE(QelStringTable::GetEntry(t, -1, &id, nullptr, nullptr));
}

TEST_F(QelLocalizationFiles, WriteThenReadGivesTheSameEntries)
{
    XliffTablePtr table(QelStringTable::Create("fr"));
    QelStringTable* t = table.get();
    ASSERT_TRUE(QelStringTable::AddEntry(t, "k1", "Open", "Ouvrir"));
    ASSERT_TRUE(QelStringTable::AddEntry(t, nullptr, "A <b> & \"c\"", "Un <b> & \"c\""));
    ASSERT_TRUE(QelStringTable::AddEntry(t, "noSource", nullptr, "Sans"));
    const std::string path = PathOf("QEL-fr.xlf");
    ASSERT_TRUE(QelStringTable::WriteXliff(t, path.c_str()));

    XliffTablePtr back(QelStringTable::CreateFromFile("fr", path.c_str()));
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(QelStringTable::GetCount(back.get()), QelStringTable::GetCount(t));
    for (int i = 0; i < QelStringTable::GetCount(t); ++i) {
        const char *id1, *src1, *tgt1, *id2, *src2, *tgt2;
        ASSERT_TRUE(QelStringTable::GetEntry(t, i, &id1, &src1, &tgt1));
        ASSERT_TRUE(QelStringTable::GetEntry(back.get(), i, &id2, &src2, &tgt2));
        EXPECT_STREQ(id1, id2);
        EXPECT_STREQ(tgt1, tgt2);
    }
    EXPECT_EQ(XliffTranslated(back.get(), "A <b> & \"c\""), "Un <b> & \"c\"");

    // Another language's table reads none of it; an unwritable path fails.
    XliffTablePtr other(QelStringTable::CreateFromFile("de", path.c_str()));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(QelStringTable::GetCount(other.get()), 0);
    EXPECT_FALSE(QelStringTable::WriteXliff(t, PathOf("no/such/dir/x.xlf").c_str()));
    EXPECT_FALSE(QelStringTable::WriteXliff(t, ""));
}

TEST_F(QelLocalizationFiles, HostileOrBrokenFilesAreRefused)
{
    EXPECT_EQ(QelStringTable::CreateFromFile("fr", PathOf("missing.xlf").c_str()), nullptr);
    EXPECT_EQ(QelStringTable::CreateFromFile("fr", Write("broken.xlf", "<xliff><file").c_str()), nullptr);
    EXPECT_EQ(QelStringTable::CreateFromFile("fr", Write("binary.xlf", std::string("\0\xff\x01<", 4)).c_str()), nullptr);
    EXPECT_EQ(QelStringTable::CreateFromFile("fr", mFolder.c_str()), nullptr); // a folder

    // An external entity in a target stays an unexpanded reference and adds nothing.
    const std::string secret = Write("secret.txt", "TOPSECRET");
    const std::string hostile = Write(
        "hostile.xlf", "<?xml version=\"1.0\"?>\n<!DOCTYPE xliff [<!ENTITY x SYSTEM \"file://" + secret +
                           "\">]>\n<xliff><file source-language=\"en\"><body>"
                           "<trans-unit id=\"k\"><source>s</source><target>&x;</target></trans-unit>"
                           "<trans-unit id=\"ok\"><source>s</source><target>fine</target></trans-unit>"
                           "</body></file></xliff>\n");
    XliffTablePtr table(QelStringTable::CreateFromFile("fr", hostile.c_str()));
    ASSERT_NE(table, nullptr);
    EXPECT_FALSE(QelStringTable::Has(table.get(), "k"));
    EXPECT_EQ(XliffTranslated(table.get(), "ok"), "fine");

    // Well-formed XML that is no XLIFF reads as an empty table.
    XliffTablePtr empty(QelStringTable::CreateFromFile("fr", Write("other.xml", "<root><target>x</target></root>").c_str()));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(QelStringTable::GetCount(empty.get()), 0);
}

TEST_F(QelLocalizationFiles, ScanMatchesNameWithoutCaseAndExtensionExactly)
{
    WriteCatalogFile("QELLOG-fr.xlf", "fr", "Ouvrir");
    WriteCatalogFile("qellog-DE.xlf", "DE", "Oeffnen");
    WriteCatalogFile("QELLOG-es.txt", "es", "Abrir");
    WriteCatalogFile("QELLOG-it.XLF", "it", "Aprire");
    WriteCatalogFile("QELLOGX-pt.xlf", "pt", "Abrir"); // another catalog's file
    WriteCatalogFile("QELLOG.xlf", "", "x");
    WriteCatalogFile("QELLOG-.xlf", "", "x");
    ASSERT_TRUE(Platform::CreateFolder(PathOf("QELLOG-nl.xlf").c_str()));

    QelLocalization catalog;
    catalog.SetFolder(mFolder.c_str());
    catalog.SetName("QELLOG");
    ASSERT_EQ(catalog.GetLanguageCount(), 2);
    EXPECT_EQ(catalog.GetLanguage(0), "DE");
    EXPECT_EQ(catalog.GetLanguage(1), "fr");
    EXPECT_TRUE(catalog.GetLanguage(2).IsEmpty());
    EXPECT_TRUE(catalog.GetLanguage(-1).IsEmpty());
    EXPECT_EQ(catalog.GetCurrentTable(), nullptr); // no "en" file

    // The file the scan found is loaded whatever case the code is asked in.
    QelStringTable* de = catalog.GetTable("de");
    ASSERT_NE(de, nullptr);
    EXPECT_STREQ(QelStringTable::GetLanguage(de), "DE");
    EXPECT_EQ(XliffTranslated(de, "k1"), "Oeffnen");
    EXPECT_EQ(catalog.GetTable("DE"), de);
}

TEST_F(QelLocalizationFiles, CurrentTableStartsAtEnglishAndFollowsSetLanguage)
{
    WriteCatalogFile("Lib-en.xlf", "en", "Open!");
    WriteCatalogFile("Lib-fr.xlf", "fr", "Ouvrir");
    QelLocalization catalog;
    catalog.SetFolder(mFolder.c_str());
    catalog.SetName("Lib");
    catalog.SetName(nullptr); // ignored
    catalog.SetFolder("");    // ignored
    EXPECT_EQ(catalog.GetName(), "Lib");
    EXPECT_EQ(catalog.GetFolder(), mFolder.c_str());

    QelStringTable* en = catalog.GetCurrentTable();
    ASSERT_NE(en, nullptr);
    EXPECT_STREQ(QelStringTable::GetLanguage(en), "en");

    ASSERT_TRUE(catalog.SetLanguage("fr"));
    QelStringTable* fr = catalog.GetCurrentTable();
    ASSERT_NE(fr, nullptr);
    EXPECT_EQ(XliffTranslated(fr, "k1"), "Ouvrir");
    // Same language in another case: nothing is reloaded, even with the file gone.
    ASSERT_TRUE(Platform::RemoveFile(PathOf("Lib-fr.xlf").c_str()));
    EXPECT_TRUE(catalog.SetLanguage("FR"));
    EXPECT_EQ(catalog.GetCurrentTable(), fr);

    EXPECT_FALSE(catalog.SetLanguage("ja"));
    EXPECT_FALSE(catalog.SetLanguage(""));
    EXPECT_FALSE(catalog.SetLanguage(nullptr));
    EXPECT_EQ(catalog.GetCurrentTable(), fr);
    EXPECT_EQ(catalog.GetTable("ja"), nullptr);
    EXPECT_EQ(catalog.GetLanguageCount(), 2);
}

TEST_F(QelLocalizationFiles, LanguagesAddedAfterTheScanLoadOnRequestAndResetRescans)
{
    WriteCatalogFile("C-en.xlf", "en", "Open");
    QelLocalization catalog;
    catalog.SetFolder(mFolder.c_str());
    catalog.SetName("C");
    EXPECT_EQ(catalog.GetLanguageCount(), 1);

    WriteCatalogFile("C-sv.xlf", "sv", "Oppna");
    WriteCatalogFile("C-fi.xlf", "fi", "Avaa");
    EXPECT_EQ(catalog.GetLanguageCount(), 1); // scanned once
    QelStringTable* sv = catalog.GetTable("sv");
    ASSERT_NE(sv, nullptr);
    EXPECT_EQ(catalog.GetLanguageCount(), 2);
    EXPECT_EQ(catalog.GetTable("sv"), sv);

    // A code is one part of a file name: "C-x/../en.xlf" would normalise to this file.
    WriteCatalogFile("en.xlf", "en", "Open");
    EXPECT_EQ(catalog.GetTable("x/../en"), nullptr);
    EXPECT_EQ(catalog.GetTable("x\\..\\en"), nullptr);

    catalog.Reset();
    EXPECT_EQ(catalog.GetLanguageCount(), 3);
    EXPECT_EQ(catalog.GetLanguage(0), "en");
    EXPECT_EQ(catalog.GetLanguage(1), "fi");
    ASSERT_NE(catalog.GetCurrentTable(), nullptr);
    EXPECT_STREQ(QelStringTable::GetLanguage(catalog.GetCurrentTable()), "en");
}

TEST(QelLocalization, FilePathJoinsFolderNameLanguageAndExtension)
{
    QelLocalization catalog;
    catalog.SetName("QELLOG");
    EXPECT_EQ(catalog.GetFilePath("fr"), "QELLOG-fr.xlf");
    catalog.SetFolder("/data/./lang/");
    EXPECT_EQ(catalog.GetFilePath("fr"), "/data/lang/QELLOG-fr.xlf");
    catalog.SetFolder("C:\\Program Files\\Qel");
    EXPECT_EQ(catalog.GetFilePath("de"), "C:/Program Files/Qel/QELLOG-de.xlf");

    // Without a name nothing is scanned, and no table is current.
    QelLocalization unnamed;
    EXPECT_EQ(unnamed.GetLanguageCount(), 0);
    EXPECT_EQ(unnamed.GetCurrentTable(), nullptr);
}

TEST_F(QelLocalizationFiles, ThreadsShareOneCatalog)
{
    WriteCatalogFile("T-en.xlf", "en", "Open");
    WriteCatalogFile("T-fr.xlf", "fr", "Ouvrir");
    WriteCatalogFile("T-de.xlf", "de", "Oeffnen");
    QelLocalization catalog;
    catalog.SetFolder(mFolder.c_str());
    catalog.SetName("T");

    constexpr int kThreads = 4;
    std::vector<QelStringTable*> seen(kThreads * 2, nullptr);
    std::vector<std::thread> threads;
    for (int n = 0; n < kThreads; ++n) {
        threads.emplace_back([&, n] {
            for (int i = 0; i < 50; ++i) {
                catalog.SetLanguage(i % 2 ? "fr" : "de");
                catalog.GetLanguageCount();
            }
            seen[n * 2] = catalog.GetTable("fr");
            seen[n * 2 + 1] = catalog.GetTable("de");
        });
    }
    for (std::thread& t : threads) t.join();
    // Each language was loaded exactly once, whoever asked first.
    for (int n = 0; n < kThreads; ++n) {
        EXPECT_EQ(seen[n * 2], seen[0]);
        EXPECT_EQ(seen[n * 2 + 1], seen[1]);
    }
    EXPECT_NE(seen[0], nullptr);
    EXPECT_EQ(catalog.GetLanguageCount(), 3);
}
