#pragma once

#include "app/CreatePdf/CreateImageItem.h"
#include "engine/creation/PdfCreateRequest.h"
#include "ui/ObjectListModel.h"
#include "ui/services/FileFilter.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <vector>

namespace quorin::ui {
class AsyncRelayCommand;
class RelayCommand;
} // namespace quorin::ui
namespace quorin::ui::services {
class IDialogService;
}

namespace lumivelle::creation {

// The create-PDF dialog's model: blank pages, one page per picture, or typed or loaded text (plain or
// Markdown), each kind with its own inputs kept side by side. Create turns the chosen kind's inputs into
// one creation request and a name and asks to be closed; the dialog does no PDF work. Pictures get a
// small preview decoded on the thread pool; a preview that arrives after its picture was removed, or
// after the dialog was released, is dropped. UI thread only.
class CreatePdfViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the reader")
    Q_PROPERTY(int kindIndex READ KindIndex WRITE SetKindIndex NOTIFY KindIndexChanged)
    Q_PROPERTY(bool isBlank READ IsBlank NOTIFY KindIndexChanged)
    Q_PROPERTY(bool isImages READ IsImages NOTIFY KindIndexChanged)
    Q_PROPERTY(bool isText READ IsText NOTIFY KindIndexChanged)
    Q_PROPERTY(QString kindTitle READ KindTitle NOTIFY KindIndexChanged)
    Q_PROPERTY(QStringList paperNames READ PaperNames CONSTANT)
    Q_PROPERTY(int paperIndex READ PaperIndex WRITE SetPaperIndex NOTIFY PaperIndexChanged)
    Q_PROPERTY(bool landscape READ Landscape WRITE SetLandscape NOTIFY LandscapeChanged)
    Q_PROPERTY(QVariant pageCount READ PageCountValue WRITE SetPageCountValue NOTIFY PageCountChanged)
    Q_PROPERTY(quorin::ui::ObjectListModelBase *images READ ImagesModel CONSTANT)
    Q_PROPERTY(lumivelle::creation::CreateImageItem *selectedImage READ SelectedImage WRITE SetSelectedImage NOTIFY
            SelectedImageChanged)
    Q_PROPERTY(int selectedIndex READ SelectedIndex WRITE SetSelectedIndex NOTIFY SelectedImageChanged)
    Q_PROPERTY(bool hasImages READ HasImages NOTIFY HasImagesChanged)
    Q_PROPERTY(int imagePageIndex READ ImagePageIndex WRITE SetImagePageIndex NOTIFY ImagePageIndexChanged)
    Q_PROPERTY(bool usesPaper READ UsesPaper NOTIFY ImagePageIndexChanged)
    Q_PROPERTY(QVariant imageMargin READ ImageMarginValue WRITE SetImageMarginValue NOTIFY ImageMarginChanged)
    Q_PROPERTY(QString text READ Text WRITE SetText NOTIFY TextChanged)
    Q_PROPERTY(bool markdown READ Markdown WRITE SetMarkdown NOTIFY MarkdownChanged)
    Q_PROPERTY(QVariant fontSize READ FontSizeValue WRITE SetFontSizeValue NOTIFY FontSizeChanged)
    Q_PROPERTY(QVariant textMargin READ TextMarginValue WRITE SetTextMarginValue NOTIFY TextMarginChanged)
    Q_PROPERTY(int textPaperIndex READ TextPaperIndex WRITE SetTextPaperIndex NOTIFY TextPaperIndexChanged)
    Q_PROPERTY(QString documentTitle READ DocumentTitle WRITE SetDocumentTitle NOTIFY DocumentTitleChanged)
    Q_PROPERTY(QString problem READ Problem NOTIFY ProblemChanged)
    Q_PROPERTY(bool hasProblem READ HasProblem NOTIFY ProblemChanged)
    Q_PROPERTY(quorin::ui::AsyncRelayCommand *addImagesCommand READ AddImagesCommand CONSTANT)
    Q_PROPERTY(quorin::ui::RelayCommand *removeImageCommand READ RemoveImageCommand CONSTANT)
    Q_PROPERTY(quorin::ui::RelayCommand *moveImageUpCommand READ MoveImageUpCommand CONSTANT)
    Q_PROPERTY(quorin::ui::RelayCommand *moveImageDownCommand READ MoveImageDownCommand CONSTANT)
    Q_PROPERTY(quorin::ui::AsyncRelayCommand *openTextFileCommand READ OpenTextFileCommand CONSTANT)
    Q_PROPERTY(quorin::ui::RelayCommand *createCommand READ CreateCommand CONSTANT)
    Q_PROPERTY(quorin::ui::RelayCommand *cancelCommand READ CancelCommand CONSTANT)
    Q_MOC_INCLUDE("ui/AsyncRelayCommand.h")
    Q_MOC_INCLUDE("ui/RelayCommand.h")

public:
    static constexpr double PointsPerMm = 72.0 / 25.4;
    // Text files above this size are refused before they are read.
    static constexpr qint64 MaxTextFileBytes = 20 * 1024 * 1024;
    static constexpr int ThumbnailWidth = 96;

    // The dialog service is asked for the picture and text-file pickers.
    explicit CreatePdfViewModel(quorin::ui::services::IDialogService &dialogs, QObject *parent = nullptr);
    ~CreatePdfViewModel() override;

    [[nodiscard]] int KindIndex() const { return m_kindIndex; }
    void SetKindIndex(int value);
    [[nodiscard]] bool IsBlank() const { return m_kindIndex == 0; }
    [[nodiscard]] bool IsImages() const { return m_kindIndex == 1; }
    [[nodiscard]] bool IsText() const { return m_kindIndex == 2; }
    [[nodiscard]] QString KindTitle() const;
    [[nodiscard]] static QStringList PaperNames();
    [[nodiscard]] int PaperIndex() const { return m_paperIndex; }
    void SetPaperIndex(int value);
    [[nodiscard]] bool Landscape() const { return m_landscape; }
    void SetLandscape(bool value);
    [[nodiscard]] std::optional<double> PageCount() const { return m_pageCount; }
    void SetPageCount(std::optional<double> value);

    [[nodiscard]] const quorin::ui::ObjectListModel<CreateImageItem> &Images() const { return *m_images; }
    [[nodiscard]] quorin::ui::ObjectListModelBase *ImagesModel() const { return m_images; }
    [[nodiscard]] CreateImageItem *SelectedImage() const { return m_selectedImage; }
    void SetSelectedImage(CreateImageItem *value);
    [[nodiscard]] int SelectedIndex() const;
    void SetSelectedIndex(int value);
    [[nodiscard]] bool HasImages() const { return m_images->Count() > 0; }
    [[nodiscard]] int ImagePageIndex() const { return m_imagePageIndex; }
    void SetImagePageIndex(int value);
    [[nodiscard]] bool UsesPaper() const { return m_imagePageIndex > 0; }
    [[nodiscard]] std::optional<double> ImageMargin() const { return m_imageMargin; }
    void SetImageMargin(std::optional<double> value);

    [[nodiscard]] const QString &Text() const { return m_text; }
    void SetText(const QString &value);
    [[nodiscard]] bool Markdown() const { return m_markdown; }
    void SetMarkdown(bool value);
    [[nodiscard]] std::optional<double> FontSize() const { return m_fontSize; }
    void SetFontSize(std::optional<double> value);
    [[nodiscard]] std::optional<double> TextMargin() const { return m_textMargin; }
    void SetTextMargin(std::optional<double> value);
    [[nodiscard]] int TextPaperIndex() const { return m_textPaperIndex; }
    void SetTextPaperIndex(int value);
    [[nodiscard]] const QString &DocumentTitle() const { return m_documentTitle; }
    void SetDocumentTitle(const QString &value);
    [[nodiscard]] const QString &Problem() const { return m_problem; }
    void SetProblem(const QString &value);
    [[nodiscard]] bool HasProblem() const { return !m_problem.isEmpty(); }

    // The outcome, read after the window has closed: the request, or none after a cancel, and the name.
    [[nodiscard]] const std::optional<quorin::pdfengine::creation::PdfCreateRequest> &Result() const
    {
        return m_result;
    }
    [[nodiscard]] const QString &ResultName() const { return m_resultName; }

    // The pickers' filters, as the pickers show them.
    [[nodiscard]] static std::vector<quorin::ui::services::FileFilter> ImageFilter();
    [[nodiscard]] static std::vector<quorin::ui::services::FileFilter> TextFilter();

    [[nodiscard]] QCoro::Task<> AddImagesAsync();
    // Adds the pictures in order and starts decoding their previews; the first batch names the result.
    void AddImages(const QStringList &paths);
    void RemoveImage();
    // Moves the selected picture one place earlier (-1) or later (+1).
    void MoveImage(int direction);
    [[nodiscard]] QCoro::Task<> OpenTextFileAsync();
    // Loads a text or Markdown file into the text kind; a file above MaxTextFileBytes is refused with a
    // Problem and changes nothing else. A file that cannot be read throws IOException.
    [[nodiscard]] QCoro::Task<> LoadTextFileAsync(QString path);
    [[nodiscard]] bool CanCreate() const;
    void Create();
    void Cancel();
    // Called once the window has closed: frees the previews; those still being decoded are dropped.
    void Release();

    [[nodiscard]] quorin::ui::AsyncRelayCommand *AddImagesCommand() const { return m_addImagesCommand; }
    [[nodiscard]] quorin::ui::RelayCommand *RemoveImageCommand() const { return m_removeImageCommand; }
    [[nodiscard]] quorin::ui::RelayCommand *MoveImageUpCommand() const { return m_moveImageUpCommand; }
    [[nodiscard]] quorin::ui::RelayCommand *MoveImageDownCommand() const { return m_moveImageDownCommand; }
    [[nodiscard]] quorin::ui::AsyncRelayCommand *OpenTextFileCommand() const { return m_openTextFileCommand; }
    [[nodiscard]] quorin::ui::RelayCommand *CreateCommand() const { return m_createCommand; }
    [[nodiscard]] quorin::ui::RelayCommand *CancelCommand() const { return m_cancelCommand; }

Q_SIGNALS:
    void KindIndexChanged();
    void PaperIndexChanged();
    void LandscapeChanged();
    void PageCountChanged();
    void SelectedImageChanged();
    void HasImagesChanged();
    void ImagePageIndexChanged();
    void ImageMarginChanged();
    void TextChanged();
    void MarkdownChanged();
    void FontSizeChanged();
    void TextMarginChanged();
    void TextPaperIndexChanged();
    void DocumentTitleChanged();
    void ProblemChanged();
    // The window closes itself. Lower case, as QML handles it.
    void closeRequested();

private:
    [[nodiscard]] QVariant PageCountValue() const;
    void SetPageCountValue(const QVariant &value);
    [[nodiscard]] QVariant ImageMarginValue() const;
    void SetImageMarginValue(const QVariant &value);
    [[nodiscard]] QVariant FontSizeValue() const;
    void SetFontSizeValue(const QVariant &value);
    [[nodiscard]] QVariant TextMarginValue() const;
    void SetTextMarginValue(const QVariant &value);
    [[nodiscard]] QString ResultNameOr(const QString &fallback) const;
    void OnImagesChanged();
    void RaiseSelectionCommands();
    [[nodiscard]] QCoro::Task<> LoadThumbnailAsync(QPointer<CreateImageItem> item);

    quorin::ui::services::IDialogService &m_dialogs;
    quorin::ui::ObjectListModel<CreateImageItem> *m_images; // child of this model
    QPointer<CreateImageItem> m_selectedImage;
    int m_kindIndex = 0;
    int m_paperIndex = 0;
    bool m_landscape = false;
    std::optional<double> m_pageCount = 1;
    int m_imagePageIndex = 1;
    std::optional<double> m_imageMargin = 10;
    QString m_text;
    bool m_markdown = true;
    std::optional<double> m_fontSize = 11;
    std::optional<double> m_textMargin = 20;
    int m_textPaperIndex = 0;
    QString m_documentTitle;
    QString m_problem;
    QString m_suggestedName; // from the first picture batch or the last text file; never cleared
    bool m_released = false;
    std::optional<quorin::pdfengine::creation::PdfCreateRequest> m_result;
    QString m_resultName;
    quorin::ui::AsyncRelayCommand *m_addImagesCommand;
    quorin::ui::RelayCommand *m_removeImageCommand;
    quorin::ui::RelayCommand *m_moveImageUpCommand;
    quorin::ui::RelayCommand *m_moveImageDownCommand;
    quorin::ui::AsyncRelayCommand *m_openTextFileCommand;
    quorin::ui::RelayCommand *m_createCommand;
    quorin::ui::RelayCommand *m_cancelCommand;
};

} // namespace lumivelle::creation
