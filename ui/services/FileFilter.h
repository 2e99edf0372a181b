#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace quorin::ui::services {

// One entry of a picker's type list: a shown name ("PDF") and its glob patterns ("*.pdf").
struct FileFilter {
    QString Name;
    QStringList Patterns;

    friend bool operator==(const FileFilter &, const FileFilter &) = default;
};

// The type list of the pickers that choose or name a PDF file.
[[nodiscard]] inline std::vector<FileFilter> PdfFilter()
{
    return {{QStringLiteral("PDF"), {QStringLiteral("*.pdf")}}};
}

// The result of a three-way choice; closing the dialog in any other way counts as Cancel.
enum class DialogChoice : qint32 { Primary = 0, Secondary = 1, Cancel = 2 };

} // namespace quorin::ui::services
