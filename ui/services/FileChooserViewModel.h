#pragma once

#include "ui/ValueListModel.h"
#include "ui/services/FileChooserEntry.h"
#include "ui/services/FileChooserRequest.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace quorin::ui::services {

// The state of the application's own file chooser: the shown folder and its listing, the typed name or
// path, the selection and the type filter. Accepting resolves what the user typed or picked into
// absolute paths and reports them through Chosen; a text that names a folder opens it instead; anything
// that cannot be used is told in Message and the chooser stays open. The caller decides whether a
// chosen save target may be replaced. UI thread only.
class FileChooserViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString title READ Title CONSTANT)
    Q_PROPERTY(QString acceptLabel READ AcceptLabel CONSTANT)
    Q_PROPERTY(bool saving READ Saving CONSTANT)
    Q_PROPERTY(bool choosingFolder READ ChoosingFolder CONSTANT)
    Q_PROPERTY(bool multiple READ Multiple CONSTANT)
    Q_PROPERTY(QString folder READ Folder NOTIFY FolderChanged)
    Q_PROPERTY(bool canGoUp READ CanGoUp NOTIFY FolderChanged)
    Q_PROPERTY(quorin::ui::ValueListModelBase *entries READ Entries CONSTANT)
    Q_PROPERTY(QVariantList places READ Places CONSTANT)
    Q_PROPERTY(QStringList filterNames READ FilterNames CONSTANT)
    Q_PROPERTY(int filterIndex READ FilterIndex WRITE SetFilterIndex NOTIFY FilterIndexChanged)
    Q_PROPERTY(bool showHidden READ ShowHidden WRITE SetShowHidden NOTIFY ShowHiddenChanged)
    Q_PROPERTY(QString nameText READ NameText WRITE SetNameText NOTIFY NameTextChanged)
    Q_PROPERTY(QVariantList selectedRows READ SelectedRows NOTIFY SelectionChanged)
    Q_PROPERTY(QString message READ Message NOTIFY MessageChanged)

public:
    // The request's StartFolder is shown first when it exists, else the home folder.
    explicit FileChooserViewModel(FileChooserRequest request, QObject *parent = nullptr);

    [[nodiscard]] QString Title() const { return m_request.Title; }
    [[nodiscard]] QString AcceptLabel() const { return m_request.AcceptLabel; }
    [[nodiscard]] bool Saving() const { return m_request.Mode == FileChooserRequest::Kind::SaveFile; }
    [[nodiscard]] bool ChoosingFolder() const { return m_request.Mode == FileChooserRequest::Kind::OpenFolder; }
    [[nodiscard]] bool Multiple() const;
    [[nodiscard]] QString Folder() const { return m_folder; }
    [[nodiscard]] bool CanGoUp() const;
    [[nodiscard]] ValueListModel<FileChooserEntry> *Entries() const { return m_entries; }
    [[nodiscard]] QVariantList Places() const;
    [[nodiscard]] QStringList FilterNames() const;
    [[nodiscard]] int FilterIndex() const { return m_filterIndex; }
    void SetFilterIndex(int index);
    [[nodiscard]] bool ShowHidden() const { return m_showHidden; }
    void SetShowHidden(bool show);
    [[nodiscard]] QString NameText() const { return m_nameText; }
    void SetNameText(const QString &text);
    [[nodiscard]] QVariantList SelectedRows() const;
    [[nodiscard]] QString Message() const { return m_message; }

    // Shows folder (absolute, or typed as the name box takes it); a folder that cannot be read is told.
    Q_INVOKABLE void goTo(const QString &folder);
    Q_INVOKABLE void goUp();
    // A click on a row: alone, adding to the selection (Ctrl) or up to it (Shift) where several may be
    // picked. A picked file's name goes into the name box.
    Q_INVOKABLE void select(int row, int modifiers);
    // A double click or Enter on a row: a folder opens, a file is chosen.
    Q_INVOKABLE void activate(int row);
    // The accept button or Enter in the name box.
    Q_INVOKABLE void accept();
    Q_INVOKABLE void cancel();
    // Lists the shown folder again (after a change on disk, or a changed filter).
    Q_INVOKABLE void refresh();

    // The absolute path that typed names: "~" and "~/…" are in the home folder, a relative text is in
    // folder. Empty for an empty text.
    [[nodiscard]] static QString Resolve(const QString &typed, const QString &folder);
    // path with the first extension of patterns ("*.pdf" gives ".pdf") added when its name carries none
    // of them; unchanged when the patterns name no extension.
    [[nodiscard]] static QString WithExtension(const QString &path, const QStringList &patterns);

Q_SIGNALS:
    void FolderChanged();
    void FilterIndexChanged();
    void ShowHiddenChanged();
    void NameTextChanged();
    void SelectionChanged();
    void MessageChanged();
    // The absolute paths the user settled on; the chooser stays open until its owner closes it.
    void Chosen(const QStringList &paths);
    void Cancelled();

private:
    void SetMessage(const QString &message);
    void SetSelection(QList<int> rows);
    void List();
    void AcceptOpen(const QString &typed);
    void AcceptSave(const QString &typed);
    void AcceptFolder(const QString &typed);
    [[nodiscard]] QStringList CurrentPatterns() const;
    [[nodiscard]] QStringList SelectedPaths(bool folders) const;

    FileChooserRequest m_request;
    ValueListModel<FileChooserEntry> *m_entries;
    QString m_folder;
    QString m_nameText;
    QString m_message;
    QList<int> m_selection; // rows, in the order they were picked
    int m_anchor = -1; // where a Shift range starts
    int m_filterIndex = 0;
    bool m_showHidden = false;
};

} // namespace quorin::ui::services
