#pragma once

#include "app/Ocr/OcrSettings.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace lumivelle {

// Reads and writes ocr.json in one folder (data/pdf/ocr) and names the folder of the language files the
// user added. It caches nothing: every Load reads the file again.
class OcrStore
{
public:
    static constexpr const char *FileName = "ocr.json";
    static constexpr const char *ModelFolderName = "tessdata";

    // Touches no file.
    explicit OcrStore(QString folder);

    [[nodiscard]] QString ModelFolder() const;

    // The saved settings; the defaults when the file is missing, unreadable or not exactly in the
    // format (a file that is wrong is left as it is, and the next save replaces it).
    [[nodiscard]] OcrSettings Load() const;
    // Writes the settings as one compact line, atomically: on failure the task fails and the old file
    // stays as it was.
    [[nodiscard]] QCoro::Task<> SaveAsync(OcrSettings settings) const;

    // The settings as the file holds them, and back; Parse throws nlohmann::json's exceptions or
    // FormatException for anything that is not exactly the format.
    [[nodiscard]] static QString Serialize(const OcrSettings &settings);
    [[nodiscard]] static OcrSettings Parse(const QByteArray &utf8);

    // The Tesseract program: the saved path when it still leads to one, else whatever the search finds.
    [[nodiscard]] static std::optional<QString> Locate(const OcrSettings &settings);

private:
    [[nodiscard]] QString FilePath() const;

    QString m_folder;
};

} // namespace lumivelle
