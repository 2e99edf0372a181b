#pragma once

#include <mutex>

namespace quorin::pdfengine::native {

struct PdfiumFunctions;

// The one door to PDFium: the library loaded at run time, its functions, its numeric constants, the
// one-time start-up and the process-wide lock.
//
// PDFium is not safe for use from several threads at once. Every sequence of PDFium calls runs under
// Sync(), which is re-entrant so that public operations may call each other; private engine routines
// that call PDFium expect their caller to hold it. The library is never shut down: it lives until the
// process ends.
class Pdfium
{
public:
    Pdfium() = delete;

    // The process-wide re-entrant lock under which every PDFium call runs.
    [[nodiscard]] static std::recursive_mutex &Sync();

    // Loads the library and starts it once (FPDF_InitLibrary, no configuration). Throws
    // FileNotFoundException when libpdfium.so cannot be found or loaded, NotSupportedException naming
    // the function when the library lacks one we bind.
    static void EnsureInitialized();

    // The resolved functions. Loads the library on first use, with the same failures as
    // EnsureInitialized, but does not start it.
    [[nodiscard]] static const PdfiumFunctions &Functions();

    // Last-error codes of FPDF_GetLastError.
    static constexpr unsigned long ErrSuccess = 0;
    static constexpr unsigned long ErrUnknown = 1;
    static constexpr unsigned long ErrFile = 2;
    static constexpr unsigned long ErrFormat = 3;
    static constexpr unsigned long ErrPassword = 4;
    static constexpr unsigned long ErrSecurity = 5;
    static constexpr unsigned long ErrPage = 6;

    // Annotation subtypes.
    static constexpr int AnnotText = 1;
    static constexpr int AnnotLink = 2;
    static constexpr int AnnotFreeText = 3;
    static constexpr int AnnotLine = 4;
    static constexpr int AnnotSquare = 5;
    static constexpr int AnnotCircle = 6;
    static constexpr int AnnotPolygon = 7;
    static constexpr int AnnotPolyline = 8;
    static constexpr int AnnotHighlight = 9;
    static constexpr int AnnotUnderline = 10;
    static constexpr int AnnotSquiggly = 11;
    static constexpr int AnnotStrikeOut = 12;
    static constexpr int AnnotStamp = 13;
    static constexpr int AnnotCaret = 14;
    static constexpr int AnnotInk = 15;
    static constexpr int AnnotPopup = 16;
    static constexpr int AnnotFileAttachment = 17;
    static constexpr int AnnotWidget = 20;

    // Annotation colour kinds, appearance modes and flags.
    static constexpr int ColorStroke = 0;
    static constexpr int ColorInterior = 1;
    static constexpr int AppearanceNormal = 0;
    static constexpr int AnnotFlagPrint = 4;

    // Render flags.
    static constexpr int RenderAnnotations = 1;
    static constexpr int RenderLcdText = 2;
    static constexpr int RenderPrinting = 2048;

    // Bitmap formats.
    static constexpr int BitmapGray = 1;
    static constexpr int BitmapBgr = 2;
    static constexpr int BitmapBgrx = 3;
    static constexpr int BitmapBgra = 4;

    // Save flags of FPDF_SaveAsCopy.
    static constexpr unsigned long SaveIncremental = 1;
    static constexpr unsigned long SaveNoIncremental = 2;
    static constexpr unsigned long SaveRemoveSecurity = 3;

    // Page-object types.
    static constexpr int ObjectText = 1;
    static constexpr int ObjectPath = 2;
    static constexpr int ObjectImage = 3;
    static constexpr int ObjectShading = 4;
    static constexpr int ObjectForm = 5;

    // Action types.
    static constexpr unsigned long ActionGoTo = 1;

    // Form field types and flags.
    static constexpr int FieldUnknown = 0;
    static constexpr int FieldPushButton = 1;
    static constexpr int FieldCheckBox = 2;
    static constexpr int FieldRadioButton = 3;
    static constexpr int FieldComboBox = 4;
    static constexpr int FieldListBox = 5;
    static constexpr int FieldText = 6;
    static constexpr int FieldSignature = 7;
    static constexpr int FormFieldAll = 0;
    static constexpr int FieldFlagReadOnly = 1;
    static constexpr int FieldFlagRequired = 2;
    static constexpr int FieldFlagMultiline = 4096;
    static constexpr int FieldFlagPassword = 8192;
    static constexpr int FieldFlagComboEdit = 262144;
    static constexpr int FieldFlagMultiSelect = 2097152;

    // Flattening: usage flag and results.
    static constexpr int FlattenForDisplay = 0;
    static constexpr int FlattenFail = 0;
    static constexpr int FlattenSuccess = 1;
    static constexpr int FlattenNothing = 2;

    // The form-fill information block handed to PDFium: version 1, no callbacks. Its published
    // layout has grown over the years (160 bytes and more on 64-bit systems); we allocate well beyond
    // the largest one and zero it, so no field PDFium may read lies outside the block.
    static constexpr int FormFillInfoVersion = 1;
    static constexpr int FormFillInfoBytes = 1024;

    // Image colour spaces.
    static constexpr int ColorspaceDeviceGray = 1;
    static constexpr int ColorspaceDeviceRgb = 2;
    static constexpr int ColorspaceCalGray = 4;
    static constexpr int ColorspaceCalRgb = 5;
    static constexpr int ColorspaceIccBased = 7;
};

} // namespace quorin::pdfengine::native
