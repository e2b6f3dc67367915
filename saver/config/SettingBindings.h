/*
 * Ties page fields to settings-record fields through member pointers, so one list of bindings
 * copies values from the record to a page and back again. Each binding fills either its pair of
 * int32_t pointers or its pair of string pointers and leaves the other pair null. Both copy loops
 * pick the pair by testing the number pointer alone.
 */
#pragma once

#include "saver/settings/SettingsRecord.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace qor {

// Which working field of a page carries which setting, written once for both directions of the
// sheet's copies.
template<typename Page>
class CSettingBindings {
public:
    struct Binding {
        Binding(int32_t Page::* field, int32_t CSettingsRecord::* setting)
            : number(field)
            , numberSetting(setting)
        {
        }
        Binding(std::string Page::* field, std::string CSettingsRecord::* setting)
            : text(field)
            , textSetting(setting)
        {
        }

        // Non-null only in a binding made by the number constructor; both loops test this pointer
        // to choose which pair to copy.
        int32_t Page::* number = nullptr;
        int32_t CSettingsRecord::* numberSetting = nullptr;
        std::string Page::* text = nullptr;
        std::string CSettingsRecord::* textSetting = nullptr;
    };

    // Bindings are kept in the given order and both copies walk them in that order, so when a
    // setting is bound twice, ToSettings leaves it holding the later page field's value.
    CSettingBindings(std::initializer_list<Binding> bindings)
        : m_bindings(bindings)
    {
    }

    void ToPage(Page& page, const CSettingsRecord& settings) const
    {
        for (const Binding& b : m_bindings) {
            if (b.number)
                page.*b.number = settings.*b.numberSetting;
            else
                page.*b.text = settings.*b.textSetting;
        }
    }

    void ToSettings(const Page& page, CSettingsRecord& settings) const
    {
        for (const Binding& b : m_bindings) {
            if (b.number)
                settings.*b.numberSetting = page.*b.number;
            else
                settings.*b.textSetting = page.*b.text;
        }
    }

private:
    std::vector<Binding> m_bindings;
};

} // namespace qor
