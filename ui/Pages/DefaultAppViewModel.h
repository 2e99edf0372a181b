#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

namespace quorin::ui {
class AsyncRelayCommand;
class RelayCommand;
} // namespace quorin::ui
namespace quorin::ui::hosting {
class QuorinContext;
}

namespace quorin::ui::pages {

// The offer to make this application the desktop's default for the product's own file type, and whether
// it already is. One per application context, shared by the settings page, the start page and the
// reader. The desktop side is the context's file associations; without them the offer stays hidden. A
// "Not now" is remembered across runs. UI thread only.
class DefaultAppViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the application context")
    Q_PROPERTY(bool isAvailable READ IsAvailable CONSTANT)
    Q_PROPERTY(bool isDefault READ IsDefault NOTIFY IsDefaultChanged)
    Q_PROPERTY(bool isNotDefault READ IsNotDefault NOTIFY IsDefaultChanged)
    Q_PROPERTY(bool promptDismissed READ PromptDismissed NOTIFY PromptDismissedChanged)
    Q_PROPERTY(bool showPrompt READ ShowPrompt NOTIFY ShowPromptChanged)
    Q_PROPERTY(QString fileType READ FileType CONSTANT)
    Q_PROPERTY(QString title READ Title NOTIFY TextsChanged)
    Q_PROPERTY(QString description READ Description NOTIFY TextsChanged)
    Q_PROPERTY(QString statusText READ StatusText NOTIFY StatusTextChanged)
    Q_PROPERTY(quorin::ui::AsyncRelayCommand *makeDefaultCommand READ MakeDefaultCommand CONSTANT)
    Q_PROPERTY(quorin::ui::RelayCommand *dismissCommand READ DismissCommand CONSTANT)
    Q_MOC_INCLUDE("ui/AsyncRelayCommand.h")
    Q_MOC_INCLUDE("ui/RelayCommand.h")

public:
    // Reads the stored dismissal (unreadable state counts as none) and asks the desktop once.
    explicit DefaultAppViewModel(hosting::QuorinContext &context, QObject *parent = nullptr);

    // The desktop answers default-app questions and the product declares a file type.
    [[nodiscard]] bool IsAvailable() const;
    [[nodiscard]] bool IsDefault() const { return m_isDefault; }
    [[nodiscard]] bool IsNotDefault() const { return IsAvailable() && !m_isDefault; }
    [[nodiscard]] bool PromptDismissed() const { return m_promptDismissed; }
    [[nodiscard]] bool ShowPrompt() const { return IsAvailable() && !m_isDefault && !m_promptDismissed; }
    // The extension with its dot, or empty when the product declares none.
    [[nodiscard]] QString FileType() const;
    [[nodiscard]] QString Title() const;
    [[nodiscard]] QString Description() const;
    [[nodiscard]] QString StatusText() const;

    [[nodiscard]] AsyncRelayCommand *MakeDefaultCommand() const { return m_makeDefaultCommand; }
    [[nodiscard]] RelayCommand *DismissCommand() const { return m_dismissCommand; }

    // Asks the desktop again; a choice made in the desktop's settings shows up here.
    void Refresh();
    // The same on the thread pool, for callers that must not wait for the desktop's tool (a shell script
    // that starts several programs); the answer arrives later.
    void RefreshInBackground();
    // After a document the user opened: offers the change once per run, as a notice with two actions.
    void SuggestAfterOpening();
    // Asks the desktop to make this application the default (on the thread pool: the desktop's tool may take
    // a moment); when it refuses, opens the desktop's default-application settings so the user can; an
    // Error notice when neither works.
    [[nodiscard]] QCoro::Task<> MakeDefaultAsync();
    // Remembers "Not now" for this and every later run.
    void Dismiss();

Q_SIGNALS:
    void IsDefaultChanged();
    void PromptDismissedChanged();
    void ShowPromptChanged();
    void StatusTextChanged();
    void TextsChanged();

private:
    [[nodiscard]] QCoro::Task<> RefreshAsync();
    void SetIsDefault(bool value);
    void SetPromptDismissed(bool value);

    hosting::QuorinContext &m_context;
    bool m_suggested = false;
    bool m_isDefault = false;
    bool m_promptDismissed = false;
    AsyncRelayCommand *m_makeDefaultCommand;
    RelayCommand *m_dismissCommand;
};

} // namespace quorin::ui::pages
