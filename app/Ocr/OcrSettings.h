#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace lumivelle {

// The recognition choices the user made last, remembered in ocr.json. A member is absent (nullopt) only
// when the file said null; readers take an absent path as empty and absent languages as none.
struct OcrSettings {
    static constexpr int DefaultDpi = 300;

    std::optional<QString> TesseractPath = QString(); // the chosen executable; empty: none chosen
    std::optional<QStringList> Languages = QStringList(); // Tesseract model codes, in the order chosen
    int Dpi = DefaultDpi; // rendering resolution for recognition; the dialog offers 200, 300 and 400

    friend bool operator==(const OcrSettings &, const OcrSettings &) = default;
};

} // namespace lumivelle
