// Option tables: the default option trees and the per-format option groups are data. Each row is
// one group or option: the key path of its parent group (null for a root group), its key, label,
// data type, default, flags and enumeration items. AddOptionRows adds the rows in order; a row
// whose parent group cannot be found is left out, so a block below a missing group adds nothing.
// Internal to the IO settings code.
#pragma once

#include "sdk/core/QelTime.h"
#include "sdk/io/QelIOSettings.h"
#include "sdk/object/QelDataType.h"

#include <cstdint>

namespace QelOptionTable {

// Flags of a row: the three adding switches, then the display flags set on the new property.
inline constexpr int Hidden = kQelIOOptionHidden;
inline constexpr int NotSaved = kQelIOOptionNotSaved;
inline constexpr int Disabled = kQelIOOptionDisabled;
inline constexpr int BoolGroup = kQelIOOptionBoolGroup;
inline constexpr int UIX = kQelIOOptionUIX;
inline constexpr int UIP = kQelIOOptionUIP;
inline constexpr int Root = kQelIOOptionRoot;
inline constexpr int Flag200000 = kQelIOOption200000;

enum class DefaultKind : uint8_t { None, Bool, Int, Number, Text, Time };

struct DefaultValue {
    DefaultKind kind = DefaultKind::None;
    bool boolean = false;
    int integer = 0;
    double number = 0.0;
    const char* text = nullptr;
    int64_t ticks = 0;
};

constexpr DefaultValue None() { return {}; }
constexpr DefaultValue Bool(bool value) { return {DefaultKind::Bool, value, 0, 0.0, nullptr, 0}; }
constexpr DefaultValue Int(int value) { return {DefaultKind::Int, false, value, 0.0, nullptr, 0}; }
constexpr DefaultValue Number(double value) { return {DefaultKind::Number, false, 0, value, nullptr, 0}; }
constexpr DefaultValue Text(const char* value) { return {DefaultKind::Text, false, 0, 0.0, value, 0}; }
constexpr DefaultValue Time(int64_t ticks) { return {DefaultKind::Time, false, 0, 0.0, nullptr, ticks}; }

// Item lists are null-terminated; the two below are filled at run time.
inline constexpr const char* kLanguageItems[] = {"ENU", "DEU", "FRA", "JPN", "KOR", "CHS", nullptr};
// The labels of the nine predefined system units.
inline constexpr const char* kUnitItems[] = {nullptr};

struct OptionRow {
    const char* parent; // key path of the parent group; null: below the settings' root
    const char* key;
    const char* label;
    bool group;
    QelStandardDataType type;
    DefaultValue value;
    int flags;
    const char* const* items;
    bool limited;
    double minimum;
    double maximum;
};

constexpr OptionRow Group(const char* parent, const char* key, const char* label, int flags = 0)
{
    return {parent, key, label, true, kQelDataTypeZString, None(), flags, nullptr, false, 0.0, 0.0};
}

constexpr OptionRow Option(const char* parent, const char* key, const char* label, QelStandardDataType type,
                           DefaultValue value, int flags = 0, const char* const* items = nullptr)
{
    return {parent, key, label, false, type, value, flags, items, false, 0.0, 0.0};
}

// A "Number" option with a lower and an upper limit.
constexpr OptionRow Limited(const char* parent, const char* key, const char* label, DefaultValue value,
                            double minimum, double maximum, int flags = 0)
{
    return {parent, key, label, false, kQelDataTypeNumber, value, flags, nullptr, true, minimum, maximum};
}

// Adds one row; the new or existing property, invalid when the row was left out.
QelProperty AddOptionRow(QelIOSettings& settings, const OptionRow& row);

template <size_t N> void AddOptionRows(QelIOSettings& settings, const OptionRow (&rows)[N])
{
    for (const OptionRow& row : rows) AddOptionRow(settings, row);
}

} // namespace QelOptionTable
