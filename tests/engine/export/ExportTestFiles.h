#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

class QTemporaryDir;

namespace vellix::testing {

// One piece of Helvetica text at its own place on a Letter page (PDF string syntax, escapes allowed).
struct PlacedText {
    const char *Text;
    double X;
    double Y;
    int Size;
};

// A document of Letter pages of placed text; infoTitle, when not empty, is the document title.
[[nodiscard]] QByteArray PlacedTextPdf(
    const std::vector<std::vector<PlacedText>> &pages, const QByteArray &infoTitle = {});

// The sample of the export tests: page 1 with a title, a paragraph and a three-row table, page 2
// without text, page 3 with a smaller heading and a paragraph. Its title is "Sales & Co".
[[nodiscard]] QByteArray SampleReportPdf();

// Reads one entry of a zip file through python3's zipfile; fails the test when python does.
[[nodiscard]] QByteArray ZipEntry(const QString &zipPath, const QString &entry);
// The entry names of a zip file in their stored order, each with " stored" or " deflated".
[[nodiscard]] QStringList ZipListing(const QString &zipPath);

// Tests the archive with unzip, extracts it below dir and checks every XML part with xmllint; returns
// the folder of the extracted parts.
[[nodiscard]] QString CheckPackage(const QTemporaryDir &dir, const QString &zipPath);

// Runs a python3 program with arguments and returns its standard output; fails the test when it fails.
[[nodiscard]] QString RunPython(const QString &program, const QStringList &arguments);


} // namespace vellix::testing
