#pragma once

#include "app/HandSignatures/HandSignature.h"
#include "ui/services/FileFilter.h"

#include <QColor>
#include <QImage>
#include <QObject>
#include <QPointF>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

namespace quorin::ui {
class AsyncRelayCommand;
class RelayCommand;
} // namespace quorin::ui
namespace quorin::ui::services {
class IDialogService;
}

namespace lumivelle::signing {

// The hand-signature editor: the user draws on a 520 × 180 pad, types a name or chooses a picture, picks
// the ink and whether to save the signature, then uses it or cancels. The outcome is Result (none after a
// cancel) and Remember, read once the window has closed. It writes nothing to disk. UI thread only.
class SignatureViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the reader")
    Q_PROPERTY(double padWidth READ PadWidth CONSTANT)
    Q_PROPERTY(double padHeight READ PadHeight CONSTANT)
    Q_PROPERTY(int modeIndex READ ModeIndex WRITE SetModeIndex NOTIFY ModeIndexChanged)
    Q_PROPERTY(bool isDraw READ IsDraw NOTIFY ModeIndexChanged)
    Q_PROPERTY(bool isType READ IsType NOTIFY ModeIndexChanged)
    Q_PROPERTY(bool isImage READ IsImage NOTIFY ModeIndexChanged)
    Q_PROPERTY(QString ink READ InkPath NOTIFY InkChanged)
    Q_PROPERTY(bool hasInk READ HasInk NOTIFY InkChanged)
    Q_PROPERTY(QString typedName READ TypedName WRITE SetTypedName NOTIFY TypedNameChanged)
    Q_PROPERTY(QString picture READ PictureUrl NOTIFY PictureChanged)
    Q_PROPERTY(bool hasPicture READ HasPicture NOTIFY PictureChanged)
    Q_PROPERTY(int colorIndex READ ColorIndex WRITE SetColorIndex NOTIFY ColorIndexChanged)
    Q_PROPERTY(QColor inkBrush READ InkBrush NOTIFY ColorIndexChanged)
    Q_PROPERTY(bool remember READ Remember WRITE SetRemember NOTIFY RememberChanged)
    Q_PROPERTY(QString scriptFont READ ScriptFont CONSTANT)
    Q_PROPERTY(quorin::ui::RelayCommand *clearCommand READ ClearCommand CONSTANT)
    Q_PROPERTY(quorin::ui::AsyncRelayCommand *choosePictureCommand READ ChoosePictureCommand CONSTANT)
    Q_PROPERTY(quorin::ui::RelayCommand *useCommand READ UseCommand CONSTANT)
    Q_PROPERTY(quorin::ui::RelayCommand *cancelCommand READ CancelCommand CONSTANT)
    Q_MOC_INCLUDE("ui/AsyncRelayCommand.h")
    Q_MOC_INCLUDE("ui/RelayCommand.h")

public:
    // Larger picture files are ignored.
    static constexpr qint64 MaxPictureBytes = 10 * 1024 * 1024;
    // A chosen picture is shown and kept this wide.
    static constexpr int PictureWidth = 480;

    // The dialog service opens the picture picker; it must outlive the model.
    explicit SignatureViewModel(quorin::ui::services::IDialogService &dialogs, QObject *parent = nullptr);

    [[nodiscard]] static std::vector<quorin::ui::services::FileFilter> ImageFilter();
    [[nodiscard]] static QString ScriptFont() { return HandSignature::ScriptFont(); }

    [[nodiscard]] static double PadWidth() { return HandSignature::PadWidth; }
    [[nodiscard]] static double PadHeight() { return HandSignature::PadHeight; }
    // 0 draw, 1 type, 2 picture; switching keeps what each mode holds.
    [[nodiscard]] int ModeIndex() const { return m_modeIndex; }
    void SetModeIndex(int value);
    [[nodiscard]] bool IsDraw() const { return m_modeIndex == 0; }
    [[nodiscard]] bool IsType() const { return m_modeIndex == 1; }
    [[nodiscard]] bool IsImage() const { return m_modeIndex == 2; }
    [[nodiscard]] const std::vector<std::vector<QPointF>> &Strokes() const { return m_strokes; }
    // The drawing as the pad shows it, as SVG path data: a click leaves a short dot.
    [[nodiscard]] QString InkPath() const { return m_inkPath; }
    // Some stroke holds at least two points.
    [[nodiscard]] bool HasInk() const;
    [[nodiscard]] const QString &TypedName() const { return m_typedName; }
    void SetTypedName(const QString &value);
    [[nodiscard]] const std::optional<QImage> &Picture() const { return m_picture; }
    [[nodiscard]] bool HasPicture() const { return m_picture.has_value(); }
    [[nodiscard]] QString PictureUrl() const;
    // 0 blue, 1 black.
    [[nodiscard]] int ColorIndex() const { return m_colorIndex; }
    void SetColorIndex(int value);
    [[nodiscard]] quint32 InkColor() const;
    [[nodiscard]] QColor InkBrush() const { return QColor::fromRgba(InkColor()); }
    [[nodiscard]] bool Remember() const { return m_remember; }
    void SetRemember(bool value);
    [[nodiscard]] const std::optional<HandSignature> &Result() const { return m_result; }

    // The pad's pointer handlers, with points relative to the pad. A stroke starts where the pointer went
    // down; later points are clamped to the pad, so a drag that leaves it runs along its edge.
    Q_INVOKABLE void beginStroke(QPointF point);
    Q_INVOKABLE void extendStroke(QPointF point);
    Q_INVOKABLE void endStroke();

    // Reads and shows the picture at path; a file over MaxPictureBytes is ignored and one that is not a
    // picture clears the current one. A file that cannot be read fails the task and keeps the picture.
    [[nodiscard]] QCoro::Task<> LoadPictureAsync(QString path);

    [[nodiscard]] quorin::ui::RelayCommand *ClearCommand() const { return m_clearCommand; }
    [[nodiscard]] quorin::ui::AsyncRelayCommand *ChoosePictureCommand() const { return m_choosePictureCommand; }
    [[nodiscard]] quorin::ui::RelayCommand *UseCommand() const { return m_useCommand; }
    [[nodiscard]] quorin::ui::RelayCommand *CancelCommand() const { return m_cancelCommand; }

Q_SIGNALS:
    void ModeIndexChanged();
    void InkChanged();
    void TypedNameChanged();
    void PictureChanged();
    void ColorIndexChanged();
    void RememberChanged();
    // Use or Cancel ended the dialog: the window closes itself. Lower case, as QML handles it.
    void closeRequested();

private:
    void Redraw();
    void Clear();
    [[nodiscard]] QCoro::Task<> ChoosePictureAsync();
    void SetPicture(std::optional<QImage> picture, std::optional<QByteArray> data);
    [[nodiscard]] bool CanUse() const;
    void Use();

    quorin::ui::services::IDialogService &m_dialogs;
    int m_modeIndex = 0;
    std::vector<std::vector<QPointF>> m_strokes;
    QString m_inkPath;
    QString m_typedName;
    std::optional<QImage> m_picture;
    std::optional<QByteArray> m_pictureData;
    int m_colorIndex = 0;
    bool m_remember = true;
    std::optional<HandSignature> m_result;
    quorin::ui::RelayCommand *m_clearCommand;
    quorin::ui::AsyncRelayCommand *m_choosePictureCommand;
    quorin::ui::RelayCommand *m_useCommand;
    quorin::ui::RelayCommand *m_cancelCommand;
};

} // namespace lumivelle::signing
