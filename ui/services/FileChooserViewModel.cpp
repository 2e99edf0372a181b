/*
 * Keeps the chooser's folder, listing, selection, name box and type filter in step, and turns them
 * into absolute paths when the user accepts. Changing the folder, the filter or the hidden-files
 * switch ends in List, which refills the rows and drops the selection that referred to the old
 * ones. Picking rows goes through SetSelection, which also fills or empties the name box.
 * Accepting reads that box first and falls back on the selection or the shown folder where the
 * mode allows it. Text that cannot be used becomes a message, which the next change of the name
 * box or a successful move to a folder clears.
 */
#include "ui/services/FileChooserViewModel.h"

#include "platform/localization/Localizer.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>

namespace quorin::ui::services {

namespace {

using localization::Localizer;

QString Text(const char *key)
{
    return Localizer::Current().Get(QString::fromLatin1(key));
}

QString Told(const char *key, const QString &value)
{
    return Localizer::Current().Format(QString::fromLatin1(key), {value});
}

// Size and date become text here, when the folder is listed, so a changed format culture shows
// only after the next listing.
FileChooserEntry EntryOf(const QFileInfo &info)
{
    const QLocale culture = Localizer::Current().FormatCulture();
    return {.Name = info.fileName(),
            .Path = info.absoluteFilePath(),
            .IsFolder = info.isDir(),
            .SizeText = info.isDir() ? QString() : culture.formattedDataSize(info.size()),
            .ModifiedText = culture.toString(info.lastModified(), QLocale::ShortFormat)};
}

// No patterns means every name passes. QDir::match ignores case, so "REPORT.PDF" passes "*.pdf".
bool Matches(const QString &name, const QStringList &patterns)
{
    return patterns.isEmpty() || QDir::match(patterns, name);
}

} // namespace

// Saving() reads m_request, so m_request must stay declared before m_nameText in the class.
FileChooserViewModel::FileChooserViewModel(FileChooserRequest request, QObject *parent)
    : QObject(parent)
    , m_request(std::move(request))
    , m_entries(new ValueListModel<FileChooserEntry>(this))
    , m_nameText(Saving() ? m_request.SuggestedName : QString())
{
    const QFileInfo start(m_request.StartFolder);
    // A relative StartFolder is not resolved against the working directory; it gives the home
    // folder, as a missing one does.
    m_folder = start.isAbsolute() && start.isDir() ? QDir::cleanPath(start.absoluteFilePath()) : QDir::homePath();
    List();
}

bool FileChooserViewModel::Multiple() const
{
    return m_request.Mode == FileChooserRequest::Kind::OpenFiles && m_request.AllowMultiple;
}

bool FileChooserViewModel::CanGoUp() const
{
    return !QDir(m_folder).isRoot();
}

QVariantList FileChooserViewModel::Places() const
{
    // The home folder comes first so that it keeps its own label when later places answer the same
    // path and are skipped as seen.
    const QList<std::pair<const char *, QStandardPaths::StandardLocation>> kinds{
        {"chooser.home", QStandardPaths::HomeLocation},
        {"chooser.desktop", QStandardPaths::DesktopLocation},
        {"chooser.documents", QStandardPaths::DocumentsLocation},
        {"chooser.downloads", QStandardPaths::DownloadLocation},
    };
    QVariantList places;
    QStringList seen;
    for (const auto &[key, location] : kinds) {
        const QString path = QStandardPaths::writableLocation(location);
        // Without their own folders, the desktop's standard places all answer the home folder.
        if (path.isEmpty() || seen.contains(path) || !QFileInfo(path).isDir()) {
            continue;
        }
        seen.append(path);
        places.append(QVariantMap{{QStringLiteral("label"), Text(key)}, {QStringLiteral("path"), path}});
    }
    // The root is added without the checks above, so the list is not empty even when no standard
    // place exists.
    places.append(QVariantMap{{QStringLiteral("label"), Text("chooser.root")}, {QStringLiteral("path"), QDir::rootPath()}});
    return places;
}

// One name per filter in the same order, so a position in this list is also a valid filter index.
// A filter "PDF" with "*.pdf" reads "PDF (*.pdf)"; without a name only "(*.pdf)" is left.
QStringList FileChooserViewModel::FilterNames() const
{
    QStringList names;
    for (const FileFilter &filter : m_request.Filters) {
        const QString patterns = QStringLiteral("(%1)").arg(filter.Patterns.join(QLatin1Char(' ')));
        names.append(filter.Name.isEmpty() ? patterns : filter.Name + QLatin1Char(' ') + patterns);
    }
    return names;
}

void FileChooserViewModel::SetFilterIndex(int index)
{
    // Without filters the last test refuses every index, so m_filterIndex stays 0 and
    // CurrentPatterns has to check for the empty list itself.
    if (m_filterIndex == index || index < 0 || index >= static_cast<int>(m_request.Filters.size())) {
        return;
    }
    m_filterIndex = index;
    Q_EMIT FilterIndexChanged();
    if (Saving()) {
        // The proposed name follows the chosen type: "report" becomes "report.pdf" when the new
        // patterns are "*.pdf".
        SetNameText(WithExtension(m_nameText, CurrentPatterns()));
    }
    List();
}

void FileChooserViewModel::SetShowHidden(bool show)
{
    if (m_showHidden == show) {
        return;
    }
    m_showHidden = show;
    Q_EMIT ShowHiddenChanged();
    List();
}

void FileChooserViewModel::SetNameText(const QString &text)
{
    // Setting the same text again emits nothing, which stops a two-way binding from looping, and
    // it leaves the current message standing.
    if (m_nameText == text) {
        return;
    }
    m_nameText = text;
    Q_EMIT NameTextChanged();
    SetMessage(QString());
}

QVariantList FileChooserViewModel::SelectedRows() const
{
    QVariantList rows;
    for (const int row : m_selection) {
        rows.append(row);
    }
    return rows;
}

void FileChooserViewModel::goTo(const QString &folder)
{
    // Resolved against the folder still shown, so a relative text such as "../x" starts from
    // there.
    const QString path = Resolve(folder, m_folder);
    const QFileInfo info(path);
    if (!info.isDir()) {
        SetMessage(Told("chooser.noFolder", path));
        return;
    }
    // On Unix a folder needs the execute permission to be entered, besides the read permission to
    // be listed.
    if (!info.isReadable() || !info.isExecutable()) {
        SetMessage(Told("chooser.unreadable", path));
        return;
    }
    // Set only after the checks, so a failed move keeps the old folder and its rows. FolderChanged
    // goes out before List, so its listeners still find the previous rows.
    m_folder = path;
    Q_EMIT FolderChanged();
    SetMessage(QString());
    List();
}

void FileChooserViewModel::goUp()
{
    if (CanGoUp()) {
        // "/home/docs" gives "/home". The stored folder has no trailing slash; with one, path()
        // would answer the folder itself.
        goTo(QFileInfo(m_folder).path());
    }
}

void FileChooserViewModel::select(int row, int modifiers)
{
    if (row < 0 || row >= m_entries->Count()) {
        return;
    }
    QList<int> rows{row};
    // The anchor stays where it is, so repeated Shift clicks stretch from the same row: with
    // anchor 2, row 5 selects 2 to 5 and row 1 then selects 1 to 2. Without an anchor the click is
    // handled by the branches below.
    if (Multiple() && (modifiers & Qt::ShiftModifier) && m_anchor >= 0) {
        rows.clear();
        for (int r = std::min(m_anchor, row); r <= std::max(m_anchor, row); ++r) {
            rows.append(r);
        }
    } else if (Multiple() && (modifiers & Qt::ControlModifier)) {
        // Ctrl toggles: with rows 1 and 4 selected, a click on 4 leaves 1, and a click on 6 gives
        // 1, 4, 6.
        rows = m_selection;
        if (!rows.removeOne(row)) {
            rows.append(row);
        }
        m_anchor = row;
    } else {
        m_anchor = row;
    }
    SetSelection(rows);
}

void FileChooserViewModel::activate(int row)
{
    if (row < 0 || row >= m_entries->Count()) {
        return;
    }
    const FileChooserEntry entry = m_entries->At(row);
    if (entry.IsFolder) {
        goTo(entry.Path);
        return;
    }
    // Must come before accept(), which reads the name box that SetSelection fills with this file's
    // name.
    SetSelection({row});
    accept();
}

void FileChooserViewModel::accept()
{
    const QString typed = m_nameText.trimmed();
    switch (m_request.Mode) {
    case FileChooserRequest::Kind::OpenFiles:
        AcceptOpen(typed);
        return;
    case FileChooserRequest::Kind::SaveFile:
        AcceptSave(typed);
        return;
    case FileChooserRequest::Kind::OpenFolder:
        AcceptFolder(typed);
        return;
    }
}

void FileChooserViewModel::cancel()
{
    Q_EMIT Cancelled();
}

void FileChooserViewModel::refresh()
{
    List();
}

// Typed text wins over the selection. With an empty box, selected files are reported and folders
// among them ignored; a single folder alone is opened, while several folders or no selection do
// nothing.
void FileChooserViewModel::AcceptOpen(const QString &typed)
{
    if (typed.isEmpty()) {
        const QStringList files = SelectedPaths(false);
        if (!files.isEmpty()) {
            Q_EMIT Chosen(files);
        } else if (const QStringList folders = SelectedPaths(true); folders.size() == 1) {
            goTo(folders.first());
        }
        return;
    }
    const QString path = Resolve(typed, m_folder);
    const QFileInfo info(path);
    if (info.isDir()) {
        SetNameText(QString());
        // Comes after SetNameText, which clears the message; the other way round it would wipe
        // what goTo reports about an unreadable folder.
        goTo(path);
    } else if (info.isFile()) {
        Q_EMIT Chosen({path});
    } else {
        SetMessage(Told("chooser.notFound", path));
    }
}

void FileChooserViewModel::AcceptSave(const QString &typed)
{
    if (typed.isEmpty()) {
        SetMessage(Text("chooser.typeName"));
        return;
    }
    const QString path = Resolve(typed, m_folder);
    if (QFileInfo(path).isDir()) {
        // A typed folder opens, and the name box goes back to the proposed name to save under.
        SetNameText(m_request.SuggestedName);
        goTo(path);
        return;
    }
    // Only the last part of the path may be new: "sub/a.pdf" is refused when "sub" does not exist,
    // since no folder is created here.
    const QString parent = QFileInfo(path).path();
    if (!QFileInfo(parent).isDir()) {
        SetMessage(Told("chooser.noFolder", parent));
        return;
    }
    // The extension is added before reporting, so whoever checks for an existing file sees the
    // final name.
    Q_EMIT Chosen({WithExtension(path, CurrentPatterns())});
}

void FileChooserViewModel::AcceptFolder(const QString &typed)
{
    if (typed.isEmpty()) {
        const QStringList folders = SelectedPaths(true);
        // With nothing typed or selected, the shown folder itself is the answer.
        Q_EMIT Chosen({folders.isEmpty() ? m_folder : folders.first()});
        return;
    }
    const QString path = Resolve(typed, m_folder);
    if (QFileInfo(path).isDir()) {
        Q_EMIT Chosen({path});
    } else {
        SetMessage(Told("chooser.noFolder", path));
    }
}

// In "/data/in", "../x.pdf" gives "/data/x.pdf", and an absolute text ignores folder. "~name" is
// not expanded but taken as a relative name.
QString FileChooserViewModel::Resolve(const QString &typed, const QString &folder)
{
    const QString text = typed.trimmed();
    if (text.isEmpty()) {
        return QString();
    }
    if (text == QLatin1String("~")) {
        return QDir::homePath();
    }
    if (text.startsWith(QLatin1String("~/"))) {
        // mid(1) drops the tilde and keeps the slash that joins the rest to the home folder.
        return QDir::cleanPath(QDir::homePath() + text.mid(1));
    }
    return QDir::cleanPath(QDir(folder).absoluteFilePath(text));
}

// With "*.jpg" and "*.png", "photo" becomes "photo.jpg" and "photo.PNG" stays, as the match
// ignores case. Patterns such as "*.*" or "*.[ch]" add nothing, because a wildcard cannot be part
// of a real extension.
QString FileChooserViewModel::WithExtension(const QString &path, const QStringList &patterns)
{
    static const QRegularExpression wildcard(QStringLiteral("[*?\\[]"));
    QStringList extensions;
    for (const QString &pattern : patterns) {
        // Only plain "*.ext" patterns name an extension to add.
        if (pattern.startsWith(QLatin1String("*.")) && !pattern.mid(2).contains(wildcard)) {
            extensions.append(pattern.mid(1));
        }
    }
    const QString name = QFileInfo(path).fileName();
    if (extensions.isEmpty() || name.isEmpty() || QDir::match(patterns, name)) {
        return path;
    }
    return path + extensions.first();
}

void FileChooserViewModel::SetMessage(const QString &message)
{
    if (m_message == message) {
        return;
    }
    m_message = message;
    Q_EMIT MessageChanged();
}

void FileChooserViewModel::SetSelection(QList<int> rows)
{
    if (m_selection != rows) {
        m_selection = std::move(rows);
        Q_EMIT SelectionChanged();
    }
    // Done even when the rows did not change, so clicking the selected file again restores its
    // name after the box was edited.
    const QStringList files = SelectedPaths(false);
    // One picked file names itself in the box; several are taken from the selection, as folders are.
    if (files.size() == 1 && m_selection.size() == 1) {
        SetNameText(QFileInfo(files.first()).fileName());
    } else if (m_selection.size() > 1 && !Saving()) {
        SetNameText(QString());
    }
}

void FileChooserViewModel::List()
{
    // Entries the user cannot read are left out of the listing.
    QDir::Filters filters = QDir::Dirs | QDir::NoDotAndDotDot | QDir::Readable;
    if (!ChoosingFolder()) {
        filters |= QDir::Files;
    }
    if (m_showHidden) {
        filters |= QDir::Hidden;
    }
    const QStringList patterns = CurrentPatterns();
    std::vector<FileChooserEntry> entries;
    const QFileInfoList found = QDir(m_folder).entryInfoList(filters, QDir::DirsFirst | QDir::Name | QDir::IgnoreCase | QDir::LocaleAware);
    for (const QFileInfo &info : found) {
        // Patterns are applied here rather than given to QDir, which would hide folders whose
        // names do not match and so block the way to files inside them.
        if (info.isDir() || Matches(info.fileName(), patterns)) {
            entries.push_back(EntryOf(info));
        }
    }
    m_entries->Reset(entries);
    // Row numbers of the old listing mean nothing in the new one. Clearing the selection leaves
    // the name box alone, so a typed save name survives a change of folder.
    m_anchor = -1;
    SetSelection({});
}

QStringList FileChooserViewModel::CurrentPatterns() const
{
    if (m_request.Filters.empty()) {
        return {};
    }
    // SetFilterIndex refuses indexes out of range, so this one is valid whenever there are
    // filters.
    return m_request.Filters.at(static_cast<size_t>(m_filterIndex)).Patterns;
}

// Paths come in the order the rows were picked. The rows must belong to the current listing, which
// List ensures by clearing the selection after each refill.
QStringList FileChooserViewModel::SelectedPaths(bool folders) const
{
    QStringList paths;
    for (const int row : m_selection) {
        const FileChooserEntry entry = m_entries->At(row);
        if (entry.IsFolder == folders) {
            paths.append(entry.Path);
        }
    }
    return paths;
}

} // namespace quorin::ui::services
