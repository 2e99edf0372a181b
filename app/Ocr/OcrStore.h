#pragma once

#include "app/Ocr/OcrSettings.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace quorin::core {
class ILogger;
}

namespace lumivelle {

// Reads and writes ocr.json in one folder (data/pdf/ocr) and names the folder of the language files the
// user added. It caches nothing: every Load reads the file again.
class OcrStore
{
public:
    static constexpr const char *FileName = "ocr.json";
    static constexpr const char *ModelFolderName = "tessdata";

    // Touches no file. The logger hears where an unreadable file was moved.
    OcrStore(QString folder, std::shared_ptr<quorin::core::ILogger> logger);

    [[nodiscard]] QString ModelFolder() const;

    // The saved settings; the defaults when the file is missing, unreadable or not exactly in the
    // format (a file that is wrong is left as it is, and the next save replaces it).
    [[nodiscard]] OcrSettings Load() const;
    // Writes the settings as one compact line, atomically: on failure the task fails and the old file
    // stays as it was. A file there that cannot be read or parsed is first moved aside to
    // "ocr.json.unreadable-<time>", so that what the user had is never lost; when it cannot be moved,
    // nothing is written and the task fails with IOException.
    [[nodiscard]] QCoro::Task<> SaveAsync(OcrSettings settings) const;

    // The settings as the file holds them, and back; Parse throws nlohmann::json's exceptions or
    // FormatException for anything that is not exactly the format.
    [[nodiscard]] static QString Serialize(const OcrSettings &settings);
    [[nodiscard]] static OcrSettings Parse(const QByteArray &utf8);

    // The Tesseract program: the saved path when it still leads to one, else whatever the search finds.
    [[nodiscard]] static std::optional<QString> Locate(const OcrSettings &settings);

private:
    [[nodiscard]] QString FilePath() const;
    // Moves the file aside when it exists and does not read as settings.
    void SetAsideUnreadable() const;

    QString m_folder;
    std::shared_ptr<quorin::core::ILogger> m_logger;
};

} // namespace lumivelle
