/*
 * Builds a small modal dialog from an embedded QML layout and turns its ending into the result of
 * a coroutine. CreateDialog passes the request's fields to the layout as initial properties; the
 * layout's buttons, keys and close handler then call finish on the sink, whose Finished signal
 * resumes ShowCodeDialogAsync. The sink must exist before the window, as the layout requires it as
 * a property, and afterwards belongs to the window. The outcome numbers in the layout, 0 to 3,
 * must keep the order of CodeDialogOutcome.
 */
#include "ui/services/CodeDialog.h"

#include "ui/services/DialogWindow.h"

#include <QQmlComponent>
#include <QQuickWindow>

#include <QCoro/QCoroSignal>

#include <memory>

namespace quorin::ui::services {

namespace {

// The dialog's layout. Outcome numbers follow CodeDialogOutcome. The text box does not take line
// breaks, so Enter inside it confirms; Escape anywhere cancels.
constexpr const char *dialogLayout = R"QML(
import QtQuick
import QtQuick.Controls.Basic as B
import QtQuick.Window
import Quorin.Themes

AppWindow {
    id: root

    required property QtObject sink
    required property string message
    required property string confirmText
    required property string cancelText
    required property string secondaryText
    required property int inputKind
    required property string initialText
    required property bool rightToLeft

    function finish(outcome: int): void {
        root.sink.finish(outcome, input.text)
        root.close()
    }

    objectName: "CodeDialog"
    flags: Qt.Dialog | Qt.WindowTitleHint | Qt.WindowCloseButtonHint
    modality: Qt.ApplicationModal
    width: body.implicitWidth
    height: body.implicitHeight
    minimumWidth: width
    maximumWidth: width
    minimumHeight: height
    maximumHeight: height
    LayoutMirroring.enabled: rightToLeft
    LayoutMirroring.childrenInherit: true

    onClosing: root.sink.finish(3, input.text)

    FocusScope {
        id: scope

        anchors.fill: parent
        focus: true
        Keys.onEscapePressed: root.finish(2)
        Keys.onReturnPressed: root.finish(0)
        Keys.onEnterPressed: root.finish(0)

        Column {
            id: body

            readonly property int margin: 24

            width: Math.min(560, Math.max(messageText.implicitWidth, input.visible ? input.implicitWidth : 0, buttons.implicitWidth) + 2 * margin)
            padding: margin
            spacing: 16

            TextBlock {
                id: messageText

                objectName: "DialogMessage"
                width: Math.min(implicitWidth, 500)
                text: root.message
                wrapMode: Text.Wrap
            }
            B.TextField {
                id: input

                objectName: "DialogInput"
                visible: root.inputKind !== 0
                focus: visible
                implicitWidth: 320
                width: body.width - 2 * body.margin
                text: root.inputKind === 2 ? "" : root.initialText
                echoMode: root.inputKind === 2 ? TextInput.Password : TextInput.Normal
                passwordCharacter: "\u25CF"
                Accessible.name: root.inputKind === 2 ? root.title : ""
                font.family: Theme.tokens["Quorin.UiFont"]
                color: Theme.tokens["Quorin.TextPrimaryBrush"]
                background: Rectangle {
                    radius: Theme.tokens["Quorin.RadiusSmall"]
                    color: Theme.tokens["Quorin.ControlBrush"]
                    border.width: input.activeFocus ? 2 : 1
                    border.color: Theme.tokens[input.activeFocus ? "Quorin.AccentBrush" : "Quorin.ControlBorderBrush"]
                }
                onAccepted: root.finish(0)
                // A pre-filled answer is selected, so typing replaces it instead of adding to it.
                Component.onCompleted: selectAll()
            }
            Row {
                id: buttons

                anchors.right: parent.right
                anchors.rightMargin: body.margin
                spacing: 8

                Button {
                    objectName: "DialogConfirm"
                    classes: "accent"
                    text: root.confirmText
                    width: Math.max(88, implicitWidth)
                    onClicked: root.finish(0)
                }
                Button {
                    objectName: "DialogSecondary"
                    visible: root.secondaryText !== ""
                    text: root.secondaryText
                    width: Math.max(88, implicitWidth)
                    onClicked: root.finish(1)
                }
                Button {
                    objectName: "DialogCancel"
                    text: root.cancelText
                    width: Math.max(88, implicitWidth)
                    onClicked: root.finish(2)
                }
            }
        }
    }
}
)QML";

// The map's keys must match the layout's property names. An absent SecondaryText becomes an empty
// string, which hides the middle button, and Input arrives as a number: 0 hides the text box, 2
// masks it and leaves InitialText out.
DialogWindow::Owned CreateDialog(QQuickWindow *owner, const CodeDialogRequest &request, CodeDialogOutcomeSink *sink)
{
    QQmlComponent component(&DialogWindow::EngineOf(owner));
    // The layout comes from the string; the URL only names it in messages and serves as the base
    // for relative references.
    component.setData(dialogLayout, QUrl(QStringLiteral("qrc:/Quorin/Services/CodeDialog.qml")));
    return DialogWindow::Create(component,
        {{QStringLiteral("sink"), QVariant::fromValue<QObject *>(sink)},
         {QStringLiteral("title"), request.Title},
         {QStringLiteral("message"), request.Message},
         {QStringLiteral("confirmText"), request.ConfirmText},
         {QStringLiteral("cancelText"), request.CancelText},
         {QStringLiteral("secondaryText"), request.SecondaryText.value_or(QString())},
         {QStringLiteral("inputKind"), static_cast<int>(request.Input)},
         {QStringLiteral("initialText"), request.InitialText}},
        *owner);
}

} // namespace

void CodeDialogOutcomeSink::finish(int outcome, const QString &text)
{
    // A button or key reports first and then closes the window, whose onClosing reports again with
    // 3. For Escape that is finish(2) followed by finish(3); the flag drops the second, so the
    // result stays Cancelled. When the window is closed in another way, 3 is the first report and
    // stands.
    if (m_finished) {
        return;
    }
    // Set before the signal, so that a receiver which closes the window and so re-enters finish is
    // ignored.
    m_finished = true;
    Q_EMIT Finished(outcome, text);
}

// request is taken by value so that the coroutine keeps its own copy across the wait; owner is
// used only before it.
QCoro::Task<CodeDialogResult> ShowCodeDialogAsync(QQuickWindow *owner, CodeDialogRequest request)
{
    // The sink and the window go together, later: the dialog reports from inside its own QML handlers,
    // which must not see either destroyed under them.
    auto sink = std::make_unique<CodeDialogOutcomeSink>();
    // Until the window exists the unique_ptr still owns the sink and deletes it if creation
    // throws.
    const auto window = CreateDialog(owner, request, sink.get());
    CodeDialogOutcomeSink *outcomes = sink.release();
    // From here the window deletes the sink as its child, so the sink lives as long as the window
    // that calls it.
    outcomes->setParent(window.get());
    DialogWindow::ShowOver(*window, *owner);
    const auto [outcome, text] = co_await qCoro(outcomes, &CodeDialogOutcomeSink::Finished);
    // The layout sends only 0 to 3, so the cast yields a named outcome. Text is filled on
    // cancelling too, so callers must look at Outcome first.
    co_return CodeDialogResult{static_cast<CodeDialogOutcome>(outcome), text};
}

} // namespace quorin::ui::services
