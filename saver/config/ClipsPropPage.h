#pragma once

#include "saver/config/PropertyPage.h"
#include "saver/resources/dialogs/ControlIds.h"
#include "saver/displaylist/ClipList.h"

namespace qor {

// The display list with its entries, playlist files, and the cycle and refresh timings.
class CClipsPropPage final : public CPropertyPage {
public:
    static constexpr int kDialogId = IDD_DISPLAY_LIST;
    static constexpr int kList = IDC_CLIP_LIST;

    explicit CClipsPropPage(CConfigContext& context);

    void OnInitDialog() override;
    void DoDataExchange(CDataExchange& dx) override;
    void OnCommand(int id, platform::Notify code) override;
    void RefreshFromSettings() override;

    // Stores the rows as the ClipList text of the settings record.
    void BuildText() { m_list.BuildText(); }
    const CClipList& List() const { return m_list; }


private:
    void FillList();
    void ShowRows();
    void UpdateControls();
    void AddOrEdit(bool edit);
    void AfterListChange(bool changed);
    void Save();
    void Load();
    void Show(const std::vector<struct UserMessage>& messages);

    CClipList m_list;
};

} // namespace qor
