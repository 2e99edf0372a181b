/*
 * Supplies the shared behaviour of pages: localised texts resolved on each read and default
 * answers to the window's requests. A language change is turned into the page's own signals,
 * followed by a hook for subclasses.
 */
#include "ui/shell/PageViewModel.h"

#include "platform/localization/Localizer.h"

namespace quorin::ui::shell {

PageViewModel::PageViewModel(QString id, QString titleKey, QString iconResourceKey, QObject *parent)
    : QObject(parent)
    , m_id(std::move(id))
    , m_titleKey(std::move(titleKey))
    , m_iconResourceKey(std::move(iconResourceKey))
{
    connect(&localization::Localizer::Current(), &localization::Localizer::TextsChanged, this,
            &PageViewModel::LanguageChanged);
}

QString PageViewModel::Title() const
{
    return localization::Localizer::Current().Get(m_titleKey);
}

QString PageViewModel::Description() const
{
    return m_descriptionKey ? localization::Localizer::Current().Get(*m_descriptionKey) : QString();
}

// By default a page takes no dropped files; pages that do override this.
QCoro::Task<bool> PageViewModel::HandleFilesDroppedAsync(QStringList)
{
    co_return false;
}

// By default nothing holds the window open.
QCoro::Task<bool> PageViewModel::CanCloseAsync()
{
    co_return true;
}

void PageViewModel::LanguageChanged()
{
    Q_EMIT TitleChanged();
    Q_EMIT DescriptionChanged();
    // Runs last, so an override acts after bound views have been told to re-read the texts.
    OnLanguageChanged();
}

} // namespace quorin::ui::shell
