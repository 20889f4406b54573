// QelNameStrategy: the base of the strategies that make object names storable in a file format
// (encoding, before a write) and give the objects their names back after a read (decoding), with
// the string-level encodings they share: the "_ncl1_" clash suffix, the "_ncl2_" case-clash
// suffix and the "QELASC" / "QELCHR" character escapes.
// Every encoding here is undone by its decoder, including for names that already hold text a
// decoder would act on: such text is escaped first (EscapeMarkerText), and the decoders unescape
// last. A strategy serves one file on one thread; its names in use grow while a scene is encoded.
#pragma once

#include "sdk/io/QelNameRecord.h"

class QelClassId;
class QelObject;
class QelObjectName;
class QelScene;
class QelString;

class QelNameStrategy {
public:
    static constexpr int kDefaultSeparator = ':';

    QelNameStrategy();
    explicit QelNameStrategy(int separator);
    virtual ~QelNameStrategy();
    QelNameStrategy(const QelNameStrategy&) = delete;
    QelNameStrategy& operator=(const QelNameStrategy&) = delete;

    // True when any object's name changed.
    virtual bool DecodeScene(QelScene* scene) = 0;
    virtual bool EncodeScene(QelScene* scene) = 0;
    // One name record; true when its name changed. allowReserved switches off a strategy's
    // renaming of reserved names.
    virtual bool DecodeName(QelObjectName& name) = 0;
    virtual bool EncodeName(QelObjectName& name, bool allowReserved) = 0;
    // Forgets every name in use.
    virtual void Clear();

    int GetSeparator() const { return mSeparator; }
    const QelNameRecordTable& GetNamesInUse() const { return mNamesInUse; }

    // Appends "_ncl1_" and the count in decimal; always true.
    static bool AppendClashSuffix(QelString& name, int count);
    // Cuts the name at its first "_ncl1_", else before a final "(digits)" group (which may only be
    // followed by a case-clash suffix); a "_ncl2_" suffix after the cut is kept. False, name
    // unchanged, when there is neither.
    static bool RemoveClashSuffix(QelString& name);
    // A name equal to existing but for letter case becomes existing + "_ncl2_" + the case masks;
    // false, name unchanged, for names of other lengths or that differ otherwise.
    static bool EncodeCaseClash(QelString& name, QelString existing);
    // Undoes EncodeCaseClash; false when the name has no "_ncl2_".
    static bool DecodeCaseClash(QelString& name);
    // Escapes every byte (asciiForm, "QELASC" + three decimal digits) or UTF-16 unit ("QELCHR" +
    // five hexadecimal digits) that may not stand in the name; true when the name changed.
    static bool EncodeInvalidCharacters(QelString& name, bool firstMustBeLetter, QelString allowed, bool asciiForm);
    // Undoes either escape form (the "QELASC" form alone when the name holds it); true when the
    // name held a marker.
    static bool DecodeInvalidCharacters(QelString& name);

    // Makes an original name safe to carry clash suffixes: text that the decoders would read as a
    // suffix or an escape ("_ncl1_", "_ncl2_" in any letter case, a trailing "_ncl1" / "_ncl2",
    // "QELASC", "QELCHR") gets its first character escaped, and with parenthesisGroups a name that
    // RemoveClashSuffix would cut at a "(digits)" group gets "_ncl1_0". True when the name changed.
    // Names without such text are left as they are.
    static bool EscapeMarkerText(QelString& name, bool parenthesisGroups);
    // Escapes the first character of every occurrence of text (exact case), for the marks a
    // strategy of its own adds; DecodeInvalidCharacters undoes it. True when the name changed.
    static bool EscapeText(QelString& name, const char* text);

    // The classes whose objects carry the names a file stores, in walking order: node, node
    // attribute, pose, global settings, surface material, texture, video, deformer, sub-deformer,
    // constraint. Objects of a class are the scene's source objects of that class or a subclass.
    static constexpr int kNamedClassCount = 10;
    static const QelClassId& GetNamedClass(int classIndex);
    static int GetNamedObjectCount(const QelScene* scene, int classIndex);
    static QelObject* GetNamedObject(const QelScene* scene, int classIndex, int index);
    // Renames every object of one named class, by index with the count read again after every
    // object: a record is made from the object's name and name space, rename(context, record) runs,
    // and the object takes the record's name space and name. Node attributes that are blend-shape
    // targets are passed over when skipShapes is set. True when any rename answered true.
    using RenameProc = bool (*)(void* context, QelObjectName& record);
    static bool RenameNamedObjects(QelScene* scene, int classIndex, bool skipShapes, RenameProc rename, void* context);

protected:
    // The clash renaming rule: an exact match among the names in use raises its clash count and
    // the name becomes the match's name + "_ncl1_" + count; the record takes the name, and the
    // name space before the last separator when the name holds one; the name goes into the names
    // in use. True when the rule renamed it.
    bool RenameOnClash(QelObjectName& record, QelString& name);
    // The decoding that every native strategy shares: clash suffix, case-clash suffix, escapes.
    static bool DecodeSuffixes(QelObjectName& record);
    // Runs DecodeName over every named object (name space, then name, set from the record).
    bool DecodeNamedObjects(QelScene* scene);
    // Runs EncodeName (not allowing reserved names) over every named object (name, then name space,
    // set from the record); node attributes that are blend-shape targets are passed over when
    // skipShapes is set.
    bool EncodeNamedObjects(QelScene* scene, bool skipShapes);

    int mSeparator;
    QelNameRecordTable mNamesInUse;
};
