// QelStringTable: the translation table of one language, read from and written to an XLIFF 1.2
// file. Entries are (key, source, target) in byte-wise key order; the key is the identifier when
// there is one, else the source text. Every text lives once in the table's pool and the entries
// point into it, so the texts handed out stay valid as long as the table.
// The operations are functions on the table handle and accept a null handle (neutral result).
// A table belongs to one thread at a time; QelLocalization owns the tables it loads.
#pragma once

class QelStringTable
{
public:
    // New tables from QelMalloc (release with QelDelete); null when allocation or reading fails.
    static QelStringTable* Create(const char* language);
    static QelStringTable* CreateFromFile(const char* language, const char* path);

    ~QelStringTable();
    QelStringTable(const QelStringTable&) = delete;
    QelStringTable& operator=(const QelStringTable&) = delete;

    // The language code the table was made for ("en", "fr"); empty for null.
    static const char* GetLanguage(const QelStringTable* table);

    // The target of a non-empty key that has an entry; else the default when it is not null,
    // else the key itself.
    static const char* Translate(const QelStringTable* table, const char* key, const char* defaultText);
    static bool Has(const QelStringTable* table, const char* key);

    // False for a null target or when a text cannot be kept. An entry without identifier and
    // source is not added (true). A later entry of the same key replaces the earlier one's texts.
    static bool AddEntry(QelStringTable* table, const char* identifier, const char* source, const char* target);
    static int GetCount(const QelStringTable* table);
    // The index-th entry in key order into the outs that are not null; the identifier out
    // receives the key. False for an index out of range.
    static bool GetEntry(const QelStringTable* table, int index, const char** identifier, const char** source,
                         const char** target);

    // Adds the entries of an XLIFF file whose source language is "en" and whose target language
    // is missing, empty or this table's. False when the file is missing or not XML.
    static bool ReadXliff(QelStringTable* table, const char* path);
    // Writes every entry as an XLIFF 1.2 file (UTF-8, indented). False when it cannot be saved.
    static bool WriteXliff(const QelStringTable* table, const char* path);

private:
    struct Record;
    template <typename T, typename... Args> friend T* QelNew(Args&&... args);
    explicit QelStringTable(const char* language);

    Record* mRecord = nullptr;
};
