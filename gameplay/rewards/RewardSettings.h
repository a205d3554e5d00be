#pragma once

#include "settings/GameSettings.h"

#include <memory>

namespace ZBGameplay {

// A gameplay section of the settings document held now, kept alive with its
// document: the document is replaced as a whole, never edited, so the section
// stays as it was for as long as the view lives. Empty when there is no
// settings access, no document, or the document lacks the section.
template <class Section>
class SettingsSectionView {
public:
    SettingsSectionView() = default;
    SettingsSectionView(std::shared_ptr<const ZBGameSettings::GameSettings> document,
                        const Section* section)
        : m_document(std::move(document)), m_section(section) {}

    explicit operator bool() const { return m_section != nullptr; }
    const Section* operator->() const { return m_section; }
    const Section& operator*() const { return *m_section; }

private:
    std::shared_ptr<const ZBGameSettings::GameSettings> m_document;
    const Section* m_section = nullptr;
};

struct RewardSettings {
    using Document = ZBGameSettings::GameSettings;

    static std::shared_ptr<const Document> GetDocument();
    static SettingsSectionView<Document::CosmeticSettings> Cosmetics();
    static SettingsSectionView<Document::ProgressRewardSettings> ProgressReward();
    static SettingsSectionView<Document::PrizeBoxSettings> PrizeBox();
};

}  // namespace ZBGameplay
