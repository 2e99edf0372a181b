/*
 * Answers what callers ask of a page edit without knowing its kind: the pages it visits, whether
 * it redacts or designs form fields, and its name for messages. Each function inspects the
 * PdfPageEdit variant, so a new alternative has to be covered by Pages and named in EditName, and
 * considered in the two predicates.
 */
#include "engine/edits/PdfPageEdit.h"

#include "platform/core/Overloaded.h"

namespace quorin::pdfengine {

namespace {

using core::Overloaded;

// Lets Pages choose by member instead of by type. An edit with both Pages and Page would satisfy
// both concepts and make the visit ambiguous, so it would need a lambda of its own.
template<typename T>
concept HasPageList = requires(const T &edit) {
    { edit.Pages } -> std::convertible_to<std::vector<int>>;
};

template<typename T>
concept HasOnePage = requires(const T &edit) {
    { edit.Page } -> std::convertible_to<int>;
};

} // namespace

// A table, because the names follow no single pattern: Times says Italic where the others say
// Oblique, and its regular face is Times-Roman.
QString PdfAddTextEdit::FontName() const
{
    static const QString families[3][4] = {
        {QStringLiteral("Helvetica"), QStringLiteral("Helvetica-Bold"), QStringLiteral("Helvetica-Oblique"),
         QStringLiteral("Helvetica-BoldOblique")},
        {QStringLiteral("Times-Roman"), QStringLiteral("Times-Bold"), QStringLiteral("Times-Italic"),
         QStringLiteral("Times-BoldItalic")},
        {QStringLiteral("Courier"), QStringLiteral("Courier-Bold"), QStringLiteral("Courier-Oblique"),
         QStringLiteral("Courier-BoldOblique")},
    };
    const int family = Font == PdfFontFamily::Serif ? 1 : Font == PdfFontFamily::Mono ? 2 : 0;
    // Bold adds 1 and italic 2, so a bold italic Serif picks families[1][3], Times-BoldItalic.
    return families[family][(Bold ? 1 : 0) + (Italic ? 2 : 0)];
}

// The lambdas for a named type win over the constrained generic ones. An empty list makes ForPages
// visit nothing, so a mark edit without a Mark never reaches the code in ApplyOne that
// dereferences it.
std::vector<int> Pages(const PdfPageEdit &edit)
{
    return std::visit(Overloaded{
                          [](const PdfMarkEdit &e) { return e.Mark ? std::vector<int>{e.Mark->Page} : std::vector<int>{}; },
                          [](const writing::PdfFieldCreateEdit &e) { return std::vector<int>{e.Spec.Page}; },
                          [](const PdfRemoveHiddenEdit &) { return std::vector<int>{}; },
                          []<HasPageList T>(const T &e) { return e.Pages; },
                          []<HasOnePage T>(const T &e) { return std::vector<int>{e.Page}; },
                      },
                      edit);
}

bool IsRedaction(const PdfPageEdit &edit)
{
    return std::holds_alternative<PdfRedactEdit>(edit) || std::holds_alternative<PdfApplyRedactionsEdit>(edit)
        || std::holds_alternative<PdfRemoveHiddenEdit>(edit);
}

// Covers only the field-design kinds, which ApplyOne rejects; filling a field or flattening is not
// counted.
bool IsFormEdit(const PdfPageEdit &edit)
{
    return std::holds_alternative<writing::PdfFieldCreateEdit>(edit)
        || std::holds_alternative<writing::PdfFieldUpdateEdit>(edit)
        || std::holds_alternative<writing::PdfFieldDeleteEdit>(edit);
}

QString EditName(const PdfPageEdit &edit)
{
    // Indexed by the variant's position, so the order must follow its alternatives; the assertion
    // below checks only the count.
    static const char *const names[] = {"PdfCropEdit",        "PdfResizeEdit",      "PdfTextStampEdit",
                                        "PdfAddTextEdit",     "PdfMarkEdit",        "PdfMarkDeleteEdit",
                                        "PdfMarkPlaceEdit",   "PdfFieldValueEdit",  "PdfFlattenEdit",
                                        "PdfFieldCreateEdit", "PdfFieldUpdateEdit", "PdfFieldDeleteEdit",
                                        "PdfTextLayerEdit",   "PdfRedactEdit",      "PdfApplyRedactionsEdit",
                                        "PdfRemoveHiddenEdit", "PdfContentEdit"};
    static_assert(std::size(names) == std::variant_size_v<PdfPageEdit>);
    return QString::fromLatin1(names[edit.index()]);
}

} // namespace quorin::pdfengine
