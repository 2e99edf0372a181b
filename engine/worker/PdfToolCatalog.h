#pragma once

#include "engine/worker/PdfToolArgs.h"
#include "engine/worker/PdfToolJson.h"

#include <concepts>

// The worker's named tools, each declared once: its name on the wire, whether it needs a document, the
// record of its arguments and the record of its result (both travel as PdfToolJson). The worker serves
// each with its engine call (PdfTools); the application runs one by its declaration
// (IRemotePdfDocument::RunToolAsync<PdfToolCatalog::Links>(args)), so the name, the arguments and the
// result a caller uses are the ones the worker serves. Adding a tool is a declaration here plus its
// engine call in PdfTools.
namespace quorin::pdfengine::worker::PdfToolCatalog {

template<typename ArgsRecord, typename ResultRecord>
struct Signature {
    using Args = ArgsRecord;
    using Result = ResultRecord;
};

// The structure check of a file.
struct Check : Signature<PdfFileArgs, PdfStructureCheck> {
    static constexpr const char *Name = "check";
    static constexpr bool NeedsDocument = false;
};
// A rebuilt copy of a damaged file at the output path.
struct Repair : Signature<PdfFileArgs, PdfToolDone> {
    static constexpr const char *Name = "repair";
    static constexpr bool NeedsDocument = false;
};
struct Links : Signature<PdfPageArgs, std::vector<PdfLinkInfo>> {
    static constexpr const char *Name = "links";
    static constexpr bool NeedsDocument = true;
};
struct Layout : Signature<PdfPageArgs, PdfPageLayout> {
    static constexpr const char *Name = "layout";
    static constexpr bool NeedsDocument = true;
};
// How the text object at Index of a page can be retyped with Text; the answer's Text names the mode.
struct TextEditMode : Signature<PdfPageArgs, PdfPageArgs> {
    static constexpr const char *Name = "text-edit-mode";
    static constexpr bool NeedsDocument = true;
};
struct ContentObjects : Signature<PdfPageArgs, std::vector<PdfContentObject>> {
    static constexpr const char *Name = "content-objects";
    static constexpr bool NeedsDocument = true;
};
struct Export : Signature<conversion::PdfExportRequest, conversion::PdfExportResult> {
    static constexpr const char *Name = "export";
    static constexpr bool NeedsDocument = true;
};
struct Compare : Signature<conversion::PdfCompareRequest, conversion::PdfComparison> {
    static constexpr const char *Name = "compare";
    static constexpr bool NeedsDocument = true;
};
// The document's report; a non-empty Input names the file whose size it gives.
struct Inspect : Signature<PdfFileArgs, PdfInspection> {
    static constexpr const char *Name = "inspect";
    static constexpr bool NeedsDocument = true;
};
struct ExtractImages : Signature<PdfFolderArgs, QStringList> {
    static constexpr const char *Name = "extract-images";
    static constexpr bool NeedsDocument = true;
};
struct ExtractAttachments : Signature<PdfFolderArgs, QStringList> {
    static constexpr const char *Name = "extract-attachments";
    static constexpr bool NeedsDocument = true;
};
// A page of the document beside the same page of the compressed file at Input.
struct QualityPreview : Signature<PdfFileArgs, PdfQualityPreview> {
    static constexpr const char *Name = "quality-preview";
    static constexpr bool NeedsDocument = true;
};

template<typename T>
concept Tool = requires {
    { T::Name } -> std::convertible_to<const char *>;
    { T::NeedsDocument } -> std::convertible_to<bool>;
} && PdfToolJson::Travels<typename T::Args> && PdfToolJson::Travels<typename T::Result>;

} // namespace quorin::pdfengine::worker::PdfToolCatalog
