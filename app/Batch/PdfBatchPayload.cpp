/*
 * Translates the two batch enumerations to and from names through arrays indexed by the
 * enumerator's number, and answers which steps a payload runs and which protect choices it
 * carries. One template pair, NameOf and ValueOf, serves both enumerations.
 */
#include "app/Batch/PdfBatchPayload.h"

#include <array>

namespace lumivelle::batch {

namespace {

// A name's position is the number it is cast from and to, so the order must follow the
// enumerators: ExportImages stands at index 3.
constexpr std::array actionNames {"Compress", "Protect", "RemovePassword", "ExportImages", "PageNumbers",
    "Watermark", "RotateRight", "RotateLeft", "Flatten", "Ocr"};
constexpr std::array existingNames {"Skip", "Rename", "Replace"};

template<typename Names>
QString NameOf(const Names &names, qint32 value)
{
    // A number without a name comes back as digits, 42 as "42", instead of reading outside the
    // array.
    if (value < 0 || value >= static_cast<qint32>(names.size())) {
        return QString::number(value);
    }
    return QString::fromLatin1(names[static_cast<std::size_t>(value)]);
}

template<typename Names>
std::optional<qint32> ValueOf(const Names &names, const QString &name)
{
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (name == QLatin1String(names[i])) {
            return static_cast<qint32>(i);
        }
    }
    return std::nullopt;
}

} // namespace

QString PdfBatchActionName(PdfBatchAction action)
{
    return NameOf(actionNames, static_cast<qint32>(action));
}

std::optional<PdfBatchAction> PdfBatchActionFromName(const QString &name)
{
    const std::optional<qint32> value = ValueOf(actionNames, name);
    return value ? std::optional(static_cast<PdfBatchAction>(*value)) : std::nullopt;
}

QString PdfBatchExistingName(PdfBatchExisting existing)
{
    return NameOf(existingNames, static_cast<qint32>(existing));
}

std::optional<PdfBatchExisting> PdfBatchExistingFromName(const QString &name)
{
    const std::optional<qint32> value = ValueOf(existingNames, name);
    return value ? std::optional(static_cast<PdfBatchExisting>(*value)) : std::nullopt;
}

std::vector<PdfBatchPayload> PdfBatchPayload::Plan() const
{
    // An empty list counts like an absent one. The steps are returned as copies, so changing them
    // leaves the payload alone.
    if (Steps && !Steps->empty()) {
        return *Steps;
    }
    return {*this};
}

tooldialogs::ProtectSettings PdfBatchPayload::ProtectChoices() const
{
    // Flags not set below keep the defaults of ProtectSettings.
    tooldialogs::ProtectSettings settings;
    settings.PrintIndex = PrintIndex;
    settings.AllowCopy = AllowCopy;
    settings.AllowEdit = AllowEdit;
    return settings;
}

bool PdfBatchPayload::IsFinal(PdfBatchAction action)
{
    return action == PdfBatchAction::Protect || action == PdfBatchAction::ExportImages;
}

} // namespace lumivelle::batch
