// A section of the settings file described once, as the game file's lines are: each key beside
// the member of a struct that holds its value, so that reading and writing the section are one
// table and a new key is one line of it.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <variant>

#include "app/settingsfile.h"

namespace varnel {

template <typename Values, typename... Members>
struct SettingsField {
    const char* key;
    std::variant<Members Values::*...> member;
};

// Reads the keys of `section` in the table's order, each into its member of `values` through
// read(storedText, member), within one command of the settings file.
template <typename Values, typename... Members, std::size_t N, typename Read>
void readSettingsFields(const SettingsFile& settings, const char* section,
                        const std::array<SettingsField<Values, Members...>, N>& fields,
                        Values& values, Read read) {
    const SettingsFile::Command oneReading(settings);
    for (const auto& field : fields) {
        std::visit(
            [&](auto member) { read(settings.GetProfile(section, field.key), values.*member); },
            field.member);
    }
}

// Writes the keys of `section` in the table's order, each as write(member) gives its text,
// within one command of the settings file.
template <typename Values, typename... Members, std::size_t N, typename Write>
void writeSettingsFields(SettingsFile& settings, const char* section,
                         const std::array<SettingsField<Values, Members...>, N>& fields,
                         const Values& values, Write write) {
    const SettingsFile::Command oneReading(settings);
    for (const auto& field : fields) {
        std::visit(
            [&](auto member) {
                settings.WriteProfile(section, field.key, std::string(write(values.*member)));
            },
            field.member);
    }
}

}  // namespace varnel
