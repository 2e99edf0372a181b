#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <ostream>
#include <vector>

class QTemporaryDir;

namespace vellix::testing {

// A PDF assembled from numbered objects ("<< /Type /Catalog ... >>" is object 1, and so on) with a
// correct cross-reference table, so that every checker reads it without repair.
[[nodiscard]] QByteArray BuildPdf(const std::vector<QByteArray> &objects, const QByteArray &trailerExtra = {});

// One page of Helvetica text: each line at 72 pt from the left, starting 72 pt below the top, 20 pt
// apart. Escapes the PDF string characters.
struct TextPage {
    TextPage() = default;
    TextPage(QStringList lines)
        : Lines(std::move(lines))
    {
    }

    QStringList Lines;
    int Rotate = 0;
    double Width = 612;
    double Height = 792;
    QByteArray PageExtra; // more entries of the page dictionary ("/CropBox [...]")
};

// A document of text pages; extraObjects follow the page objects and catalogExtra is added to the
// catalog, so a test can add an outline or a form. Object numbers: 1 catalog, 2 pages, 3 font, then
// one page and one content stream per page (page i is object 4 + 2i).
[[nodiscard]] QByteArray TextPdf(const std::vector<TextPage> &pages, const QByteArray &catalogExtra = {},
                                 const std::vector<QByteArray> &extraObjects = {}, const QByteArray &trailerExtra = {});

// Writes bytes to dir/name and returns the path.
[[nodiscard]] QString WriteTestFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes);

// A real PDF that a Debian package ships under /usr/share/doc (made by other producers), copied or
// gunzipped into dir. relative is the path below /usr/share/doc, without ".gz". Fails the test when
// it is missing: scripts/setup installs these packages.
[[nodiscard]] QString RealPdf(const QTemporaryDir &dir, const QString &relative);

// Runs qpdf and fails the test unless it succeeds (exit code 0, or 3 for warnings when allowed).
QString RunQpdf(const QStringList &arguments, bool allowWarnings = false);

} // namespace vellix::testing

// Readable failure messages for Qt strings.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}
