#pragma once

#include "engine/PdfRect.h"
#include "engine/marks/PdfMark.h"
#include "engine/writing/PdfFieldSpec.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <variant>
#include <vector>

// The changes the application asks the engine to make to a document's pages, as immutable records.
// Lengths are points; colours 0xAARRGGBB (where a record says RGB only, the alpha byte is ignored).
// Page indexes are zero-based into the document after its page plan was applied.

namespace quorin::pdfengine {

enum class StampPosition : qint32 { TopLeft = 0, TopCenter = 1, TopRight = 2, Center = 3, BottomLeft = 4, BottomCenter = 5, BottomRight = 6 };
enum class PdfFontFamily : qint32 { Sans = 0, Serif = 1, Mono = 2 };
enum class PdfContentAction : qint32 { Delete = 0, SetText = 1, ReplaceImage = 2, Move = 3, AddLink = 4, DeleteLink = 5 };

// Margins measured inward from each edge of the visible box in display space; with Auto, the content
// is found and Padding points are kept around it.
struct PdfCropEdit {
    std::vector<int> Pages;
    double Left = 0;
    double Top = 0;
    double Right = 0;
    double Bottom = 0;
    bool Auto = false;
    double Padding = 0;
    friend bool operator==(const PdfCropEdit &, const PdfCropEdit &) = default;
};

// The new page size in display orientation.
struct PdfResizeEdit {
    std::vector<int> Pages;
    double Width = 0;
    double Height = 0;
    friend bool operator==(const PdfResizeEdit &, const PdfResizeEdit &) = default;
};

// Template tokens: "{n}", "{total}", "{file}", "{date}". Rotation in degrees counter-clockwise.
struct PdfTextStampEdit {
    std::vector<int> Pages;
    QString Template;
    StampPosition Position = StampPosition::TopLeft;
    double FontSize = 0;
    quint32 Color = 0;
    double Opacity = 1;
    double Margin = 0;
    double Rotation = 0;
    int StartNumber = 1;
    QString FileName;
    QString Date;
    friend bool operator==(const PdfTextStampEdit &, const PdfTextStampEdit &) = default;
};

// Text placed X, Y points from the left and top edges of the visible page (display space).
struct PdfAddTextEdit {
    static constexpr double LineHeight = 1.2;
    static constexpr double Ascent = 0.93;

    int Page = 0;
    QString Text; // lines separated by line feeds
    double X = 0;
    double Y = 0;
    double FontSize = 0;
    quint32 Color = 0;
    PdfFontFamily Font = PdfFontFamily::Sans;
    bool Bold = false;
    bool Italic = false;

    // The standard-14 font for Font, Bold and Italic; an unknown family is Helvetica.
    [[nodiscard]] QString FontName() const;
    friend bool operator==(const PdfAddTextEdit &, const PdfAddTextEdit &) = default;
};

// A mark to write. The mark is shared, not copied: two edits are equal when they carry the same mark.
struct PdfMarkEdit {
    std::shared_ptr<const PdfMark> Mark;
    friend bool operator==(const PdfMarkEdit &, const PdfMarkEdit &) = default;
};

struct PdfMarkDeleteEdit {
    int Page = 0;
    QString Id;
    friend bool operator==(const PdfMarkDeleteEdit &, const PdfMarkDeleteEdit &) = default;
};

// The new rectangle of a mark, in the coordinates of the mark.
struct PdfMarkPlaceEdit {
    int Page = 0;
    QString Id;
    double Left = 0;
    double Bottom = 0;
    double Right = 0;
    double Top = 0;
    friend bool operator==(const PdfMarkPlaceEdit &, const PdfMarkPlaceEdit &) = default;
};

// Which value applies depends on the field's type.
struct PdfFieldValueEdit {
    int Page = 0;
    int AnnotIndex = 0;
    std::optional<QString> Text;
    std::optional<bool> Checked;
    std::optional<int> OptionIndex;
    friend bool operator==(const PdfFieldValueEdit &, const PdfFieldValueEdit &) = default;
};

struct PdfFlattenEdit {
    std::vector<int> Pages;
    friend bool operator==(const PdfFlattenEdit &, const PdfFlattenEdit &) = default;
};

// A one-page PDF of invisible recognised text laid over the page.
struct PdfTextLayerEdit {
    static constexpr qsizetype MaxLayerBytes = 16 * 1024 * 1024;

    int Page = 0;
    QByteArray Layer;
    friend bool operator==(const PdfTextLayerEdit &, const PdfTextLayerEdit &) = default;
};

// Areas in page space.
struct PdfRedactEdit {
    int Page = 0;
    std::vector<PdfRect> Areas;
    quint32 Fill = 0;
    friend bool operator==(const PdfRedactEdit &, const PdfRedactEdit &) = default;
};

struct PdfApplyRedactionsEdit {
    std::vector<int> Pages;
    quint32 Fill = 0;
    friend bool operator==(const PdfApplyRedactionsEdit &, const PdfApplyRedactionsEdit &) = default;
};

// Acts on the whole file (the hidden-content sanitiser), so it names no page.
struct PdfRemoveHiddenEdit {
    friend bool operator==(const PdfRemoveHiddenEdit &, const PdfRemoveHiddenEdit &) = default;
};

// One change to a page's content objects or links; which members matter depends on Action.
struct PdfContentEdit {
    int Page = 0;
    PdfContentAction Action = PdfContentAction::Delete;
    int Index = -1;
    std::vector<double> Box;
    QString Text;
    std::optional<QByteArray> Image;
    double Dx = 0;
    double Dy = 0;
    QString Uri;
    friend bool operator==(const PdfContentEdit &, const PdfContentEdit &) = default;
};

} // namespace quorin::pdfengine

namespace quorin::pdfengine::writing {

struct PdfFieldCreateEdit {
    PdfFieldSpec Spec;
    friend bool operator==(const PdfFieldCreateEdit &, const PdfFieldCreateEdit &) = default;
};

struct PdfFieldUpdateEdit {
    int Page = 0;
    int WidgetIndex = 0;
    PdfFieldSpec Spec;
    friend bool operator==(const PdfFieldUpdateEdit &, const PdfFieldUpdateEdit &) = default;
};

struct PdfFieldDeleteEdit {
    int Page = 0;
    int WidgetIndex = 0;
    friend bool operator==(const PdfFieldDeleteEdit &, const PdfFieldDeleteEdit &) = default;
};

} // namespace quorin::pdfengine::writing

namespace quorin::pdfengine {

// Any one of the seventeen edit kinds; appliers visit it exhaustively.
using PdfPageEdit = std::variant<PdfCropEdit, PdfResizeEdit, PdfTextStampEdit, PdfAddTextEdit, PdfMarkEdit,
                                 PdfMarkDeleteEdit, PdfMarkPlaceEdit, PdfFieldValueEdit, PdfFlattenEdit,
                                 writing::PdfFieldCreateEdit, writing::PdfFieldUpdateEdit, writing::PdfFieldDeleteEdit,
                                 PdfTextLayerEdit, PdfRedactEdit, PdfApplyRedactionsEdit, PdfRemoveHiddenEdit,
                                 PdfContentEdit>;

// The pages an edit touches, in its own order (duplicates kept; appliers visit each index once). Records
// of one page give that page; the hidden-content edit gives none.
[[nodiscard]] std::vector<int> Pages(const PdfPageEdit &edit);

// Redaction kinds force a full rewrite of the saved file and drop the old revision.
[[nodiscard]] bool IsRedaction(const PdfPageEdit &edit);

// The three field-design kinds run after the others, on the engine's own writer.
[[nodiscard]] bool IsFormEdit(const PdfPageEdit &edit);

// The record's name, as in logs ("PdfCropEdit").
[[nodiscard]] QString EditName(const PdfPageEdit &edit);

} // namespace quorin::pdfengine
