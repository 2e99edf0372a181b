#pragma once

#include "app/Batch/PdfBatchAction.h"
#include "app/Batch/PdfBatchExisting.h"
#include "app/ToolDialogs/ProtectSettings.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace lumivelle::batch {

// Everything one batch job needs: its input files, where and under which names its results go, what to do
// with a result that exists, and either one action with its settings or a list of workflow steps, each of
// which is itself a payload (only its action and settings are read; steps do not nest). Passwords are
// never part of it: SecretKey names the batch's entry in PdfBatchSecrets, which lives in memory only.
//
// A value record: build it with the five job members, set the settings that differ from the defaults,
// and copy it to make a variant. The member order is the order of its JSON keys (PdfBatchJson).
struct PdfBatchPayload {
    PdfBatchPayload() = default;
    PdfBatchPayload(PdfBatchAction action, std::optional<QStringList> inputs, std::optional<QString> outputFolder,
        std::optional<QString> suffix, PdfBatchExisting existing)
        : Action(action)
        , Inputs(std::move(inputs))
        , OutputFolder(std::move(outputFolder))
        , Suffix(std::move(suffix))
        , Existing(existing)
    {
    }

    // Read from every step.
    PdfBatchAction Action = PdfBatchAction::Compress;
    // Read from the job's payload only.
    std::optional<QStringList> Inputs; // processed in this order
    std::optional<QString> OutputFolder; // receives results and temporary files; created when missing
    std::optional<QString> Suffix; // appended to each input's base name; may be empty
    PdfBatchExisting Existing = PdfBatchExisting::Skip;
    // Compress.
    qint32 Level = 1; // PdfCompression; used clamped to 0..3
    bool RemoveMetadata = false;
    // ExportImages.
    qint32 ImageFormat = 0; // PdfImageFormat; used clamped to 0..3
    double Dpi = 150; // the exporter keeps it within 36..600
    qint32 Quality = 90; // JPEG and WebP, 1..100 in the exporter
    // PageNumbers and Watermark.
    QString Text; // template with {n}, {total}, {file} and {date}
    qint32 Position = 0; // StampPosition; used clamped to 0..6
    double FontSize = 10; // points
    quint32 Color = 0x444444; // 0xRRGGBB; the top byte is not used
    double Opacity = 1.0; // 0 to 1
    double Rotation = 0; // degrees
    // Protect.
    qint32 PrintIndex = 0; // 0 full, 1 low resolution only, 2 none; used clamped to 0..2
    bool AllowCopy = true;
    bool AllowEdit = true;
    // Read from the job's payload only: the key of the batch's passwords, empty when it has none.
    QString SecretKey;
    // Ocr.
    std::optional<QStringList> Languages; // Tesseract codes; absent or empty means "eng"
    QString Tesseract; // the program or its folder; empty searches the usual places
    QString ModelFolder; // folder of language files handed to the recogniser
    qint32 OcrDpi = 300; // resolution at which pages are rendered for recognition
    // Read from the job's payload only: the workflow steps, in order.
    std::optional<std::vector<PdfBatchPayload>> Steps;

    // The steps carried out on every file: Steps when it holds any, else this payload alone.
    [[nodiscard]] std::vector<PdfBatchPayload> Plan() const;
    // The protect choices of this payload: PrintIndex, AllowCopy and AllowEdit, the flags a batch does not
    // offer allowed, and no passwords (a payload never holds any; the job adds its kept ones).
    [[nodiscard]] tooldialogs::ProtectSettings ProtectChoices() const;
    // Whether an action ends a file's processing (a password on the result, or pictures instead of a PDF),
    // so that it may only be the last step of a plan: Protect and ExportImages.
    [[nodiscard]] static bool IsFinal(PdfBatchAction action);

    friend bool operator==(const PdfBatchPayload &, const PdfBatchPayload &) = default;
};

} // namespace lumivelle::batch
