#pragma once

#include <QString>

// The small argument records of the worker's named tools. An empty string stands for a value that was
// not given.
namespace quorin::pdfengine::worker {

// A file for the tools that work on a path.
struct PdfFileArgs {
    QString Input;
    QString Password; // empty: none
    QString Output;

    [[nodiscard]] bool operator==(const PdfFileArgs &other) const = default;
};

// A folder and a file-name stem for the tools that write files.
struct PdfFolderArgs {
    QString Folder;
    QString Stem;

    [[nodiscard]] bool operator==(const PdfFolderArgs &other) const = default;
};

// A page (zero-based), an object on it and a text.
struct PdfPageArgs {
    int Page = 0;
    int Index = -1;
    QString Text;

    [[nodiscard]] bool operator==(const PdfPageArgs &other) const = default;
};

// The result of a tool that answers nothing beyond having succeeded: an empty object.
struct PdfToolDone {
    [[nodiscard]] bool operator==(const PdfToolDone &other) const = default;
};

} // namespace quorin::pdfengine::worker
