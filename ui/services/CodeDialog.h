#pragma once

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

class QQuickWindow;

namespace quorin::ui::services {

// The one layout of the small questions the application asks (confirm, three-way choice, text and
// password prompts): a message, an optional text box and a row of buttons, shown modally over an owner
// window. Callers pass already localised texts.
struct CodeDialogRequest {
    enum class InputKind { None, Text, Password };

    QString Title;
    QString Message;
    QString ConfirmText;
    QString CancelText;
    // A third button between confirm and cancel, for three-way choices.
    std::optional<QString> SecondaryText;
    InputKind Input = InputKind::None;
    QString InitialText; // never shown in a password box
};

// How the dialog ended. Closed is the window's close box (or the system): no button was pressed, so each
// caller keeps its neutral result.
enum class CodeDialogOutcome { Confirmed, Secondary, Cancelled, Closed };

struct CodeDialogResult {
    CodeDialogOutcome Outcome = CodeDialogOutcome::Closed;
    QString Text; // the text box's text when there is one
};

// Receives the dialog's ending from QML; the dialog window reports exactly once.
class CodeDialogOutcomeSink : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    Q_INVOKABLE void finish(int outcome, const QString &text);
Q_SIGNALS:
    void Finished(int outcome, const QString &text);

private:
    bool m_finished = false;
};

// Builds a new dialog window over owner (created by a QML engine), shows it modally, centred on the
// owner and mirrored when the owner's root object says rightToLeft, and completes when it closes. The
// window is discarded afterwards. Enter confirms and Escape cancels. Throws InvalidOperationException
// when the owner has no QML engine to build the dialog with.
[[nodiscard]] QCoro::Task<CodeDialogResult> ShowCodeDialogAsync(QQuickWindow *owner, CodeDialogRequest request);

} // namespace quorin::ui::services
