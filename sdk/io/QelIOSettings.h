// QelIOSettings: the option tree of an import or an export. Options are properties of the object's
// own property tree: groups (group flag, no value) and typed options below the root, addressed by
// names joined with "|" ("Import|AdvOptGrp|FileFormat|Qel|Current_Take_Name"); names match exactly,
// one component per level. A new object builds the default Import and Export trees and lets every
// registered format add its options. Each object builds its own tree, so two settings objects never
// share labels, items or values.
// A missing option is never an error: getters answer the caller's default, setters change nothing.
// Every option made by the adding operations carries a label record (six labels, one per interface
// language ENU, DEU, FRA, JPN, KOR, CHS) in its user-data pointer; the settings own the records, also
// those of options a caller destroys.
// No lock: the settings belong to the thread that imports or exports.
#pragma once

#include "sdk/core/QelArray.h"
#include "sdk/core/QelString.h"
#include "sdk/core/QelTime.h"
#include "sdk/io/QelImportBudget.h"
#include "sdk/object/QelObject.h"

#include <cstddef>

class QelDataType;
class QelIOSettings;

// The motion-capture formats' state kept between calls, one record per direction.
struct QelMotionBaseSettings {
    int mTimeMode = 0;                   // a QelTimeMode, 0 for none
    QelObject* mAsfScene = nullptr;      // the ASF scene handed from an ASF to an AMC reader or writer
    int mDirection = 0;                  // 0 import, 1 export
    QelIOSettings* mSettings = nullptr;  // the owner
};

// The option flags the trees use (property flag bits).
inline constexpr int kQelIOOptionGroup = 0x10000;
inline constexpr int kQelIOOptionBoolGroup = 0x20000;
inline constexpr int kQelIOOptionUIX = 0x40000;
inline constexpr int kQelIOOptionRoot = 0x80000;
inline constexpr int kQelIOOptionUIP = 0x100000;
inline constexpr int kQelIOOption200000 = 0x200000;
inline constexpr int kQelIOOptionHidden = 0x400000;
inline constexpr int kQelIOOptionNotSaved = 0x40;
inline constexpr int kQelIOOptionDisabled = 0x8000;

inline constexpr int kQelIOLanguageCount = 6;

class QelIOSettings : public QelObject {
public:
    static QelClassId ClassId;

    static QelIOSettings* Create(QelManager* manager, const char* name);
    // Null without container or manager.
    static QelIOSettings* Create(QelObject* container, const char* name);
    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source);

    QelClassId GetClassId() const override { return ClassId; }
    // Builds the option tree; the object is a system object (kept by QelManager::ClearObjects).
    void Construct(const QelObject* source) override;
    void ConstructProperties(bool first) override;
    // Detaches every label record first.
    void Destruct(bool recursive) override;
    // Option files (QelIOSettingsXml.cpp): XML, one element per saved option, nested like the
    // options; options flagged not saved are left out with everything below them.
    // Loads values into the existing tree; false when the file is missing, cannot be parsed or has
    // no root element, true otherwise (also when nothing matched). Options are never created from a
    // file, and a file that cannot be parsed changes nothing.
    virtual bool ReadXmlFile(const char* path);
    // The whole tree; false when the file cannot be written.
    virtual bool WriteXmlFile(const char* path);
    // The branch at the option path; false when the path names no option.
    bool WriteXmlFile(const char* path, const char* optionPath);
    // The same below the user's documents folder.
    bool ReadXmlFile(const char* folder, const char* fileName);
    bool WriteXmlFile(const char* folder, const char* fileName, const char* optionPath);
    // ReadXmlFile on the bytes of an option file. Files above 1 MiB are refused.
    bool ReadXmlMemory(const void* bytes, size_t size);
    // $XDG_DOCUMENTS_DIR, else $HOME; empty when neither is set.
    static QelString GetDocumentsFolder();
    // The interface language of the user (LANG): 0 ENU, 1 DEU, 2 FRA, 3 JPN, 4 KOR, 5 CHS; 0 for
    // any other. The key path of the host's installation is not needed here.
    static int GetLanguageFromRegistry(const QelString& keyPath);

    // Finding options. "IOSRoot" names the root; a leading "IOSRoot|" is dropped.
    QelProperty GetProperty(const char* path) const;
    // Below the given property, without the "IOSRoot" rules.
    QelProperty GetProperty(const QelProperty& parent, const char* path) const;

    // Adding options. An existing child of the same name is returned, with the default and the
    // switches applied to it again. A default points at a value of the data type's base value type.
    QelProperty AddRootGroup(const char* name, const QelDataType& dataType, const char* label);
    QelProperty AddGroup(const QelProperty& parent, const char* name, const QelDataType& dataType, const char* label,
                         bool visible = true, bool savable = true, bool enabled = true);
    QelProperty AddOption(const QelProperty& parent, const char* name, const QelDataType& dataType, const char* label,
                          const void* defaultValue = nullptr, bool visible = true, bool savable = true,
                          bool enabled = true);
    QelProperty AddOptionWithLimits(const QelProperty& parent, const char* name, const QelDataType& dataType,
                                    const char* label, const void* defaultValue, const double* minimum,
                                    const double* maximum, bool visible = true, bool savable = true,
                                    bool enabled = true);

    // Typed access by path.
    bool GetBoolProp(const char* path, bool defaultValue) const;
    void SetBoolProp(const char* path, bool value);
    int GetIntProp(const char* path, int defaultValue) const;
    void SetIntProp(const char* path, int value);
    double GetDoubleProp(const char* path, double defaultValue) const;
    void SetDoubleProp(const char* path, double value);
    QelTime GetTimeProp(const char* path, QelTime defaultValue) const;
    void SetTimeProp(const char* path, QelTime value);
    QelString GetStringProp(const char* path, const QelString& defaultValue) const;
    void SetStringProp(const char* path, const QelString& value);
    // The item index.
    int GetEnumProp(const char* path, int defaultValue) const;
    void SetEnumProp(const char* path, int index);

    // Enumerations.
    // The selected item's text; the default when the option is missing or no item is selected.
    QelString GetEnumPropText(const char* path, const QelString& defaultValue) const;
    // The first item equal to the text byte for byte; -1 when none or the option is missing.
    int GetEnumIndex(const char* path, const char* text) const;
    // Selects the first item equal to the text ignoring case; nothing when none matches.
    void SetEnumProp(const char* path, const char* text);
    // Removes the first item equal to the text ignoring case; the value becomes 0 when that item
    // was selected (other indices are not adjusted).
    void RemoveEnumPropItem(const char* path, const char* text);
    // No items, value 0.
    void EmptyEnumProp(const char* path);
    static bool IsEnumItem(const QelProperty& option, const char* text);
    static int FindEnumItem(const QelProperty& option, const char* text, bool ignoreCase);

    // Flags and visibility.
    // False when the option is missing.
    bool SetFlag(const char* path, int flags, bool value);
    static void SetVisible(const QelProperty& property, bool recursive, bool visible);

    // Labels.
    // The current language's label, label 0 when that one is empty.
    QelString GetLabel(const QelProperty& property) const;
    // Label 0 and the property's own label.
    void SetLabel(const QelProperty& property, const char* text);
    static QelStringList* GetLabelRecord(const QelProperty& property);
    void DetachLabels(const QelProperty& property);
    // The property and everything below it.
    void DetachAllLabels(const QelProperty& property);
    int GetLanguageIndex() const { return mLanguageIndex; }
    void SetLanguageIndex(int index);
    // The three MergeMode descriptions; null for another index.
    static const char* GetMergeModeDescription(int index);

    // Motion-capture records and their options.
    QelMotionBaseSettings& GetImportMotionSettings() { return mImportMotion; }
    QelMotionBaseSettings& GetExportMotionSettings() { return mExportMotion; }
    // The record takes the direction and the global time mode; its "MotionFrameRate" becomes that
    // mode's rate; a held ASF scene is destroyed unless "MotionASFSceneOwned" is false.
    void ResetMotionOptions(QelMotionBaseSettings& record, int direction);
    // A mode wins over a rate; a rate picks the mode of that rate; neither gives the global mode.
    bool SetMotionFrameRate(QelMotionBaseSettings& record, int timeMode, double frameRate);
    // One frame of the record's mode, else 1 / "MotionFrameRate" seconds; a rate that is missing,
    // not above 0 or not finite gives one frame of the global mode instead.
    QelTime GetMotionFramePeriod(const QelMotionBaseSettings& record) const;
    void SetMotionAsfScene(QelMotionBaseSettings& record, QelObject* scene, bool owned);

    // The memory budget of imports made with these settings: its limit (default a quarter of the
    // machine's memory) is set here, as a run-time value, not an option saved to files.
    QelImportBudget& GetImportBudget() { return mImportBudget; }

protected:
    QelIOSettings(QelManager* manager, const char* name) : QelObject(manager, name) {}
    ~QelIOSettings() override = default;

private:
    // Root flags, the default trees and every format's options, once per object.
    void BuildOptionTree();
    // A new label record for the property, label 0 its label or its name.
    void AttachLabels(const QelProperty& property);
    QelProperty AddChild(const QelProperty& parent, const char* name, const QelDataType& dataType, const char* label,
                         int flags, bool visible, bool savable, bool enabled);
    // Option files.
    bool ReadXmlDocument(struct _xmlNode* root);
    void ReadXmlElement(struct _xmlNode* element, const QelProperty& parent);
    void WriteXmlElement(class QelXmlWriter& writer, const QelProperty& property, bool isRoot) const;
    // The "MotionFrameRate" ("MotionASFSceneOwned") option path of a direction.
    static const char* MotionOptionPath(int direction, bool frameRate);

    int mLanguageIndex = 0;
    QelMotionBaseSettings mImportMotion;
    QelMotionBaseSettings mExportMotion;
    bool mTreeBuilt = false;
    // Every label record attached and not detached yet: an option destroyed by hand takes its
    // record with it only here, freed with the settings.
    QelArray<QelStringList*> mLabelRecords;
    QelImportBudget mImportBudget;
};
