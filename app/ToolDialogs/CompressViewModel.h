#pragma once

#include "engine/security/PdfQualityPreview.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <stop_token>

namespace quorin::ui {
class AsyncRelayCommand;
class RelayCommand;
} // namespace quorin::ui

namespace lumivelle::tooldialogs {

// A trial compression's file (a temporary PDF) and its size in bytes.
struct CompressResult {
    QString Path;
    qint64 Size = 0;
};

// The compress dialog: tries a level on the open document and shows the real size and a before/after
// picture before a smaller copy is saved. The reader hands in the work: compress writes a new temporary
// file (failing with PdfException, its own temporary file deleted) and preview compares the document
// with such a file. The kept result file belongs to this model until the reader places it; Release
// deletes it, and a trial that finishes after Release or after the model is gone deletes its own file.
// UI thread only.
class CompressViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the reader")
    Q_PROPERTY(QString originalText READ OriginalText CONSTANT)
    Q_PROPERTY(int levelIndex READ LevelIndex WRITE SetLevelIndex NOTIFY LevelIndexChanged)
    Q_PROPERTY(bool removeMetadata READ RemoveMetadata WRITE SetRemoveMetadata NOTIFY RemoveMetadataChanged)
    Q_PROPERTY(
        QVariant targetMegabytes READ TargetMegabytesValue WRITE SetTargetMegabytesValue NOTIFY TargetMegabytesChanged)
    Q_PROPERTY(bool isWorking READ IsWorking NOTIFY IsWorkingChanged)
    Q_PROPERTY(bool hasResult READ HasResult NOTIFY ResultChanged)
    Q_PROPERTY(QString resultText READ ResultText NOTIFY ResultChanged)
    Q_PROPERTY(QString problem READ Problem NOTIFY ProblemChanged)
    Q_PROPERTY(bool hasProblem READ HasProblem NOTIFY ProblemChanged)
    Q_PROPERTY(QString previewBefore READ PreviewBefore NOTIFY PreviewChanged)
    Q_PROPERTY(QString previewAfter READ PreviewAfter NOTIFY PreviewChanged)
    Q_PROPERTY(bool hasPreview READ HasPreview NOTIFY PreviewChanged)
    Q_PROPERTY(bool noPictures READ NoPictures NOTIFY PreviewChanged)
    Q_PROPERTY(QString previewCaption READ PreviewCaption NOTIFY PreviewChanged)
    Q_PROPERTY(quorin::ui::AsyncRelayCommand *tryCommand READ TryCommand CONSTANT)
    Q_PROPERTY(quorin::ui::RelayCommand *saveCommand READ SaveCommand CONSTANT)
    Q_PROPERTY(quorin::ui::RelayCommand *cancelCommand READ CancelCommand CONSTANT)
    Q_MOC_INCLUDE("ui/AsyncRelayCommand.h")
    Q_MOC_INCLUDE("ui/RelayCommand.h")

public:
    using CompressFunction
        = std::function<QCoro::Task<CompressResult>(int level, bool removeMetadata, std::stop_token stop)>;
    using PreviewFunction
        = std::function<QCoro::Task<quorin::pdfengine::PdfQualityPreview>(QString path, std::stop_token stop)>;

    static constexpr int LevelCount = 4; // Lossless, Balanced, Strong, Smallest
    static constexpr qint64 Megabyte = 1024 * 1024;

    // preview may be empty: then no comparison is shown.
    CompressViewModel(QString name, qint64 originalSize, CompressFunction compress, PreviewFunction preview = {},
        QObject *parent = nullptr);
    ~CompressViewModel() override;

    // The byte-size text of the application: whole kilobytes below one megabyte, else megabytes with one
    // decimal, in the current culture.
    [[nodiscard]] static QString Size(qint64 bytes);

    [[nodiscard]] const QString &Name() const { return m_name; }
    [[nodiscard]] qint64 OriginalSize() const { return m_originalSize; }
    [[nodiscard]] QString OriginalText() const { return Size(m_originalSize); }
    // Limited to the four levels. A change discards the kept result.
    [[nodiscard]] int LevelIndex() const { return m_levelIndex; }
    void SetLevelIndex(int value);
    // A change discards the kept result.
    [[nodiscard]] bool RemoveMetadata() const { return m_removeMetadata; }
    void SetRemoveMetadata(bool value);
    // The size limit in megabytes; none, 0 or less means no limit. A change keeps the result.
    [[nodiscard]] std::optional<double> TargetMegabytes() const { return m_targetMegabytes; }
    void SetTargetMegabytes(std::optional<double> value);
    [[nodiscard]] QVariant TargetMegabytesValue() const;
    void SetTargetMegabytesValue(const QVariant &value);
    [[nodiscard]] bool IsWorking() const { return m_isWorking; }
    [[nodiscard]] qint64 ResultSize() const { return m_resultSize; }
    [[nodiscard]] const std::optional<QString> &ResultPath() const { return m_resultPath; }
    [[nodiscard]] bool HasResult() const { return m_resultPath.has_value() && m_resultSize > 0; }
    // The new size, the saving and the level that made the kept result; empty without one.
    [[nodiscard]] QString ResultText() const;
    [[nodiscard]] const QString &Problem() const { return m_problem; }
    void SetProblem(const QString &value);
    [[nodiscard]] bool HasProblem() const { return !m_problem.isEmpty(); }
    // The comparison pictures as PNG data URLs, empty while there is none.
    [[nodiscard]] const QString &PreviewBefore() const { return m_previewBefore; }
    [[nodiscard]] const QString &PreviewAfter() const { return m_previewAfter; }
    [[nodiscard]] bool HasPreview() const { return !m_previewBefore.isEmpty(); }
    [[nodiscard]] bool NoPictures() const { return m_noPictures; }
    [[nodiscard]] const QString &PreviewCaption() const { return m_previewCaption; }
    // Set by Save just before the window is asked to close.
    [[nodiscard]] bool SaveRequested() const { return m_saveRequested; }

    // Deletes the kept result's file (a deletion failure is ignored) and clears the comparison.
    void Discard();
    // The dialog is over: Discard, and a trial still running deletes its result when it arrives.
    void Release();
    // Tries the chosen level, retrying stronger levels while a size limit is missed.
    [[nodiscard]] QCoro::Task<> TryAsync();

    [[nodiscard]] quorin::ui::AsyncRelayCommand *TryCommand() const { return m_tryCommand; }
    [[nodiscard]] quorin::ui::RelayCommand *SaveCommand() const { return m_saveCommand; }
    [[nodiscard]] quorin::ui::RelayCommand *CancelCommand() const { return m_cancelCommand; }

Q_SIGNALS:
    void LevelIndexChanged();
    void RemoveMetadataChanged();
    void TargetMegabytesChanged();
    void IsWorkingChanged();
    // ResultSize, HasResult or ResultText changed.
    void ResultChanged();
    void ProblemChanged();
    void PreviewChanged();
    void closeRequested();

private:
    void SetIsWorking(bool value);
    void Keep(CompressResult result, int level);
    void ClearPreview();
    [[nodiscard]] QCoro::Task<> CompareAsync(QString path);
    void ShowPreview(const quorin::pdfengine::PdfQualityPreview &preview);

    QString m_name;
    qint64 m_originalSize;
    CompressFunction m_compress;
    PreviewFunction m_preview;
    int m_levelIndex = 1;
    bool m_removeMetadata = false;
    std::optional<double> m_targetMegabytes;
    bool m_isWorking = false;
    qint64 m_resultSize = 0;
    std::optional<QString> m_resultPath;
    int m_resultLevel = -1; // the level that made the kept result
    QString m_problem;
    QString m_previewBefore;
    QString m_previewAfter;
    bool m_noPictures = false;
    QString m_previewCaption;
    bool m_saveRequested = false;
    bool m_released = false;
    quorin::ui::AsyncRelayCommand *m_tryCommand; // child of this model
    quorin::ui::RelayCommand *m_saveCommand; // child of this model
    quorin::ui::RelayCommand *m_cancelCommand; // child of this model
};

} // namespace lumivelle::tooldialogs
