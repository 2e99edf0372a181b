#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace quorin::pdfengine {

// A font used on the inspected pages; Pages counts the scanned pages it occurs on.
struct PdfFontInfo {
    QString Name;
    bool Embedded = false;
    int Pages = 0;

    [[nodiscard]] bool operator==(const PdfFontInfo &other) const = default;
};

struct PdfAttachmentInfo {
    QString Name;
    qint64 Size = 0; // bytes

    [[nodiscard]] bool operator==(const PdfAttachmentInfo &other) const = default;
};

enum class PdfCheckStatus : std::int32_t {
    Pass = 0,
    Warning = 1,
    Fail = 2,
};

// One accessibility check. Id is a stable key ("tagged", "language", ...) that the user interface
// turns into a sentence; Detail is what the check found (a count, a language, font names).
struct PdfCheck {
    QString Id;
    PdfCheckStatus Status = PdfCheckStatus::Pass;
    QString Detail;

    [[nodiscard]] bool operator==(const PdfCheck &other) const = default;
};

// What an inspection of a whole document found. Sizes and text statistics cover every page; fonts,
// pictures, links and annotations cover the first ScannedPages pages.
struct PdfInspection {
    qint64 FileSize = 0;
    QString Version;
    int Pages = 0;
    QStringList PageSizes; // "612 × 792 pt (3)", most frequent first
    qint64 Words = 0;
    qint64 Characters = 0;
    std::vector<int> PagesWithoutText; // one-based
    int Images = 0;
    int Annotations = 0;
    int Links = 0;
    int FormFields = 0;
    int Bookmarks = 0;
    int Signatures = 0;
    bool Encrypted = false;
    bool Tagged = false;
    QString Language;
    QString Title;
    QString Author;
    QString Producer;
    QString PdfAClaim; // "2B"; empty when the document claims none
    int JavaScripts = 0;
    std::vector<PdfFontInfo> Fonts;
    std::vector<PdfAttachmentInfo> Attachments;
    std::vector<PdfCheck> Accessibility;
    int ScannedPages = 0;

    [[nodiscard]] bool operator==(const PdfInspection &other) const = default;
};

} // namespace quorin::pdfengine
