/*
 * Shows the Qt Quick Dialogs file and folder pickers from C++ and returns local paths through
 * coroutines. PickAsync does the shared work: it builds the QML layout for the owner, opens the
 * picker that fits the mode and waits for the sink to report. The public calls choose the mode and
 * reduce the picked URLs to paths. LocalPaths drops what is not a local file, so an empty result
 * can mean either a cancelled picker or a pick that has no local path.
 */
#include "ui/services/FilePicker.h"
#include "ui/services/FilePicker_p.h"

#include "platform/core/Errors.h"
#include "ui/QmlEngineSetup.h"

#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QVariantMap>

#include <QCoro/QCoroSignal>

#include <memory>

namespace quorin::ui::services {

namespace {

// Both pickers in one component: the folder picker is a type of its own in Qt Quick Dialogs.
constexpr const char *pickerLayout = R"QML(
import QtQuick
import QtQuick.Dialogs

QtObject {
    id: root

    required property var owner
    required property string title
    required property int mode // 0 open one, 1 open several, 2 save, 3 folder
    required property var nameFilters
    required property string suggestedName
    required property QtObject sink

    property FileDialog files: FileDialog {
        parentWindow: root.owner
        title: root.title
        fileMode: root.mode === 1 ? FileDialog.OpenFiles : root.mode === 2 ? FileDialog.SaveFile : FileDialog.OpenFile
        nameFilters: root.nameFilters
        onAccepted: root.sink.finish(selectedFiles)
        onRejected: root.sink.finish([])
    }
    property FolderDialog folder: FolderDialog {
        parentWindow: root.owner
        title: root.title
        onAccepted: root.sink.finish([selectedFolder])
        onRejected: root.sink.finish([])
    }

    function open(): void {
        if (root.mode === 3) {
            root.folder.open()
            return
        }
        if (root.mode === 2 && root.suggestedName !== "")
            root.files.selectedFile = root.files.currentFolder + "/" + root.suggestedName
        root.files.open()
    }
}
)QML";

struct LaterDeleter {
    void operator()(QObject *object) const { object->deleteLater(); }
};

// The numbers are passed to the QML layout as an int and compared there with literals, so both
// sides must change together.
enum class Mode { OpenOne = 0, OpenMany = 1, Save = 2, Folder = 3 };

QCoro::Task<QList<QUrl>> PickAsync(QQuickWindow *owner, QString title, Mode mode, QStringList nameFilters,
                                   QString suggestedName)
{
    // Checked before anything is built. As this is a coroutine, the exception reaches the caller
    // through the awaited task.
    QQmlEngine *engine = owner ? qmlEngine(owner) : nullptr;
    if (!engine) {
        throw core::InvalidOperationException(QStringLiteral("A picker needs an owner window built by QML."));
    }
    // Held by a unique_ptr until the picker exists, so it is freed if building fails.
    auto sink = std::make_unique<PickerSink>();
    QQmlComponent component(engine);
    component.setData(pickerLayout, QUrl(QStringLiteral("qrc:/Quorin/Services/FilePicker.qml")));
    // The layout declares these as required properties, so each must be given at creation or the
    // object is not made. The sink goes in as a bare pointer; its ownership is settled below.
    const std::unique_ptr<QObject, LaterDeleter> picker(CreateWithProperties(component,
        {{QStringLiteral("owner"), QVariant::fromValue<QObject *>(owner)},
         {QStringLiteral("title"), title},
         {QStringLiteral("mode"), static_cast<int>(mode)},
         {QStringLiteral("nameFilters"), nameFilters},
         {QStringLiteral("suggestedName"), suggestedName},
         {QStringLiteral("sink"), QVariant::fromValue<QObject *>(sink.get())}},
        qmlContext(owner)));
    if (!picker) {
        throw core::InvalidOperationException(QStringLiteral("The picker could not be built: %1").arg(component.errorString()));
    }
    // Both go later: the picker reports from inside its own handlers, which must not see it destroyed.
    PickerSink *answers = sink.release();
    // As a child of the picker, the sink lives exactly as long as the dialogs that call it.
    answers->setParent(picker.get());
    // The layout's own open() picks the folder or file dialog by mode and, when saving, first puts
    // the suggested name into the current folder.
    QMetaObject::invokeMethod(picker.get(), "open");
    // The picker stays in the coroutine frame during the wait and is handed to deleteLater once
    // the answer has been taken.
    co_return co_await qCoro(answers, &PickerSink::Finished);
}

// Looks at the first URL only: an empty list, or a first URL that is not local, gives nullopt.
std::optional<QString> FirstLocal(const QList<QUrl> &picked)
{
    const QStringList paths = FilePicker::LocalPaths(picked.mid(0, 1));
    return paths.isEmpty() ? std::nullopt : std::optional(paths.first());
}

} // namespace

// Builds the form Qt's file dialogs read, a name with its patterns in brackets: "PDF" with "*.pdf"
// gives "PDF (*.pdf)". A type without a name keeps only the brackets.
QStringList FilePicker::NameFilters(const QList<NamedPatterns> &types)
{
    QStringList filters;
    for (const auto &[name, patterns] : types) {
        const QString list = QStringLiteral("(%1)").arg(patterns.join(QLatin1Char(' ')));
        filters.append(name.isEmpty() ? list : name + QLatin1Char(' ') + list);
    }
    return filters;
}

QStringList FilePicker::LocalPaths(const QList<QUrl> &picked)
{
    QStringList paths;
    for (const QUrl &url : picked) {
        if (url.isLocalFile()) {
            paths.append(url.toLocalFile());
        }
    }
    return paths;
}

QCoro::Task<QStringList> FilePicker::OpenFilesAsync(QQuickWindow *owner, QString title, bool allowMultiple,
                                                    QStringList nameFilters)
{
    const Mode mode = allowMultiple ? Mode::OpenMany : Mode::OpenOne;
    co_return LocalPaths(co_await PickAsync(owner, title, mode, nameFilters, QString()));
}

QCoro::Task<std::optional<QString>> FilePicker::OpenFolderAsync(QQuickWindow *owner, QString title)
{
    // Neither filters nor a suggested name are given, as the layout's folder dialog uses neither.
    co_return FirstLocal(co_await PickAsync(owner, title, Mode::Folder, {}, QString()));
}

QCoro::Task<std::optional<QString>> FilePicker::SaveFileAsync(QQuickWindow *owner, QString title,
                                                              QString suggestedName, QStringList nameFilters)
{
    // The path comes back as the dialog gives it; no extension is added here.
    co_return FirstLocal(co_await PickAsync(owner, title, Mode::Save, nameFilters, suggestedName));
}

} // namespace quorin::ui::services
