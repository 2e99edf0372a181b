/*
 * Holds one macro list of PDFium's C functions and expands it into a struct of function pointers.
 * The list takes another macro, X, and applies it to every entry; the struct below uses it to
 * declare members, and LoadPdfium uses it again to fill them, so an added entry reaches both
 * places by itself. The entry's name serves as the member's name and as the symbol looked up in
 * the library, so it must match the export exactly. A C symbol carries no types, so a wrong result
 * or parameter type here goes unnoticed by the lookup and makes the call itself undefined.
 */
#pragma once

// The PDFium functions the engine calls, each declared once with the types of PDFium's public C
// interface: name, result type, parameter list. Pdfium.cpp resolves every one of them by name when the
// library is loaded, so a library that lacks one is refused at once with the function's name rather
// than failing later in the middle of an operation. Only the PDFium wrapper includes this file.

#include "engine/native/PdfiumTypes.h"

// clang-format off
#define QUORIN_PDFIUM_FUNCTIONS(X) \
    /* library */ \
    X(FPDF_InitLibrary, void, ()) \
    X(FPDF_GetLastError, unsigned long, ()) \
    /* documents */ \
    X(FPDF_LoadCustomDocument, FPDF_DOCUMENT, (FPDF_FILEACCESS *access, FPDF_BYTESTRING password)) \
    X(FPDF_LoadMemDocument64, FPDF_DOCUMENT, (const void *data, std::size_t size, FPDF_BYTESTRING password)) \
    X(FPDF_CreateNewDocument, FPDF_DOCUMENT, ()) \
    X(FPDF_CloseDocument, void, (FPDF_DOCUMENT document)) \
    X(FPDF_GetPageCount, int, (FPDF_DOCUMENT document)) \
    X(FPDF_SaveAsCopy, FPDF_BOOL, (FPDF_DOCUMENT document, FPDF_FILEWRITE *write, FPDF_DWORD flags)) \
    /* document facts */ \
    X(FPDF_GetFileVersion, FPDF_BOOL, (FPDF_DOCUMENT document, int *version)) \
    X(FPDF_GetDocPermissions, unsigned long, (FPDF_DOCUMENT document)) \
    X(FPDF_GetSecurityHandlerRevision, int, (FPDF_DOCUMENT document)) \
    X(FPDF_GetMetaText, unsigned long, (FPDF_DOCUMENT document, FPDF_BYTESTRING tag, void *buffer, unsigned long length)) \
    X(FPDF_GetFormType, int, (FPDF_DOCUMENT document)) \
    X(FPDFCatalog_IsTagged, FPDF_BOOL, (FPDF_DOCUMENT document)) \
    X(FPDFDoc_GetJavaScriptActionCount, int, (FPDF_DOCUMENT document)) \
    X(FPDF_CopyViewerPreferences, FPDF_BOOL, (FPDF_DOCUMENT destination, FPDF_DOCUMENT source)) \
    X(FPDF_GetPageSizeByIndexF, FPDF_BOOL, (FPDF_DOCUMENT document, int pageIndex, FS_SIZEF *size)) \
    /* pages */ \
    X(FPDF_LoadPage, FPDF_PAGE, (FPDF_DOCUMENT document, int pageIndex)) \
    X(FPDF_ClosePage, void, (FPDF_PAGE page)) \
    X(FPDF_GetPageWidthF, float, (FPDF_PAGE page)) \
    X(FPDF_GetPageHeightF, float, (FPDF_PAGE page)) \
    X(FPDFPage_New, FPDF_PAGE, (FPDF_DOCUMENT document, int pageIndex, double width, double height)) \
    X(FPDFPage_Delete, void, (FPDF_DOCUMENT document, int pageIndex)) \
    X(FPDF_MovePages, FPDF_BOOL, (FPDF_DOCUMENT document, const int *pageIndices, unsigned long count, int destinationIndex)) \
    X(FPDF_ImportPages, FPDF_BOOL, (FPDF_DOCUMENT destination, FPDF_DOCUMENT source, FPDF_BYTESTRING pageRange, int index)) \
    X(FPDF_ImportPagesByIndex, FPDF_BOOL, (FPDF_DOCUMENT destination, FPDF_DOCUMENT source, const int *pageIndices, unsigned long count, int index)) \
    X(FPDFPage_GetRotation, int, (FPDF_PAGE page)) \
    X(FPDFPage_SetRotation, void, (FPDF_PAGE page, int rotation)) \
    X(FPDFPage_GetMediaBox, FPDF_BOOL, (FPDF_PAGE page, float *left, float *bottom, float *right, float *top)) \
    X(FPDFPage_GetCropBox, FPDF_BOOL, (FPDF_PAGE page, float *left, float *bottom, float *right, float *top)) \
    X(FPDF_GetPageBoundingBox, FPDF_BOOL, (FPDF_PAGE page, FS_RECTF *rect)) \
    X(FPDFPage_SetMediaBox, void, (FPDF_PAGE page, float left, float bottom, float right, float top)) \
    X(FPDFPage_SetCropBox, void, (FPDF_PAGE page, float left, float bottom, float right, float top)) \
    X(FPDFPage_TransFormWithClip, FPDF_BOOL, (FPDF_PAGE page, const FS_MATRIX *matrix, const FS_RECTF *clip)) \
    X(FPDFPage_GenerateContent, FPDF_BOOL, (FPDF_PAGE page)) \
    X(FPDFPage_Flatten, int, (FPDF_PAGE page, int usage)) \
    X(FPDF_NewXObjectFromPage, FPDF_XOBJECT, (FPDF_DOCUMENT destination, FPDF_DOCUMENT source, int sourcePageIndex)) \
    X(FPDF_NewFormObjectFromXObject, FPDF_PAGEOBJECT, (FPDF_XOBJECT xobject)) \
    X(FPDF_CloseXObject, void, (FPDF_XOBJECT xobject)) \
    /* bitmaps and rendering */ \
    X(FPDFBitmap_CreateEx, FPDF_BITMAP, (int width, int height, int format, void *firstScan, int stride)) \
    X(FPDFBitmap_FillRect, FPDF_BOOL, (FPDF_BITMAP bitmap, int left, int top, int width, int height, FPDF_DWORD color)) \
    X(FPDFBitmap_Destroy, void, (FPDF_BITMAP bitmap)) \
    X(FPDFBitmap_GetFormat, int, (FPDF_BITMAP bitmap)) \
    X(FPDFBitmap_GetBuffer, void *, (FPDF_BITMAP bitmap)) \
    X(FPDFBitmap_GetWidth, int, (FPDF_BITMAP bitmap)) \
    X(FPDFBitmap_GetHeight, int, (FPDF_BITMAP bitmap)) \
    X(FPDFBitmap_GetStride, int, (FPDF_BITMAP bitmap)) \
    X(FPDF_RenderPageBitmap, void, (FPDF_BITMAP bitmap, FPDF_PAGE page, int startX, int startY, int sizeX, int sizeY, int rotation, int flags)) \
    /* text */ \
    X(FPDFText_LoadPage, FPDF_TEXTPAGE, (FPDF_PAGE page)) \
    X(FPDFText_ClosePage, void, (FPDF_TEXTPAGE textPage)) \
    X(FPDFText_CountChars, int, (FPDF_TEXTPAGE textPage)) \
    X(FPDFText_GetText, int, (FPDF_TEXTPAGE textPage, int startIndex, int count, unsigned short *result)) \
    X(FPDFText_GetUnicode, unsigned int, (FPDF_TEXTPAGE textPage, int index)) \
    X(FPDFText_GetCharBox, FPDF_BOOL, (FPDF_TEXTPAGE textPage, int index, double *left, double *right, double *bottom, double *top)) \
    X(FPDFText_GetLooseCharBox, FPDF_BOOL, (FPDF_TEXTPAGE textPage, int index, FS_RECTF *rect)) \
    X(FPDFText_GetFontSize, double, (FPDF_TEXTPAGE textPage, int index)) \
    X(FPDFText_FindStart, FPDF_SCHHANDLE, (FPDF_TEXTPAGE textPage, FPDF_WIDESTRING query, unsigned long flags, int startIndex)) \
    X(FPDFText_FindNext, FPDF_BOOL, (FPDF_SCHHANDLE search)) \
    X(FPDFText_GetSchResultIndex, int, (FPDF_SCHHANDLE search)) \
    X(FPDFText_GetSchCount, int, (FPDF_SCHHANDLE search)) \
    X(FPDFText_FindClose, void, (FPDF_SCHHANDLE search)) \
    /* page objects */ \
    X(FPDFPage_CountObjects, int, (FPDF_PAGE page)) \
    X(FPDFPage_GetObject, FPDF_PAGEOBJECT, (FPDF_PAGE page, int index)) \
    X(FPDFPageObj_GetType, int, (FPDF_PAGEOBJECT object)) \
    X(FPDFPageObj_GetBounds, FPDF_BOOL, (FPDF_PAGEOBJECT object, float *left, float *bottom, float *right, float *top)) \
    X(FPDFPageObj_GetMatrix, FPDF_BOOL, (FPDF_PAGEOBJECT object, FS_MATRIX *matrix)) \
    X(FPDFPageObj_Transform, void, (FPDF_PAGEOBJECT object, double a, double b, double c, double d, double e, double f)) \
    X(FPDFPage_InsertObject, void, (FPDF_PAGE page, FPDF_PAGEOBJECT object)) \
    X(FPDFPage_RemoveObject, FPDF_BOOL, (FPDF_PAGE page, FPDF_PAGEOBJECT object)) \
    X(FPDFPageObj_Destroy, void, (FPDF_PAGEOBJECT object)) \
    X(FPDFPageObj_CreateNewRect, FPDF_PAGEOBJECT, (float x, float y, float width, float height)) \
    X(FPDFPageObj_CreateNewPath, FPDF_PAGEOBJECT, (float x, float y)) \
    X(FPDFPath_MoveTo, FPDF_BOOL, (FPDF_PAGEOBJECT path, float x, float y)) \
    X(FPDFPath_LineTo, FPDF_BOOL, (FPDF_PAGEOBJECT path, float x, float y)) \
    X(FPDFPath_Close, FPDF_BOOL, (FPDF_PAGEOBJECT path)) \
    X(FPDFPath_SetDrawMode, FPDF_BOOL, (FPDF_PAGEOBJECT path, int fillMode, FPDF_BOOL stroke)) \
    X(FPDFPageObj_SetFillColor, FPDF_BOOL, (FPDF_PAGEOBJECT object, unsigned int r, unsigned int g, unsigned int b, unsigned int a)) \
    X(FPDFPageObj_GetFillColor, FPDF_BOOL, (FPDF_PAGEOBJECT object, unsigned int *r, unsigned int *g, unsigned int *b, unsigned int *a)) \
    X(FPDFPageObj_SetStrokeColor, FPDF_BOOL, (FPDF_PAGEOBJECT object, unsigned int r, unsigned int g, unsigned int b, unsigned int a)) \
    X(FPDFPageObj_SetStrokeWidth, FPDF_BOOL, (FPDF_PAGEOBJECT object, float width)) \
    X(FPDFPageObj_SetLineJoin, FPDF_BOOL, (FPDF_PAGEOBJECT object, int lineJoin)) \
    X(FPDFPageObj_SetLineCap, FPDF_BOOL, (FPDF_PAGEOBJECT object, int lineCap)) \
    /* text objects and fonts */ \
    X(FPDFPageObj_NewTextObj, FPDF_PAGEOBJECT, (FPDF_DOCUMENT document, FPDF_BYTESTRING font, float fontSize)) \
    X(FPDFPageObj_CreateTextObj, FPDF_PAGEOBJECT, (FPDF_DOCUMENT document, FPDF_FONT font, float fontSize)) \
    X(FPDFText_SetText, FPDF_BOOL, (FPDF_PAGEOBJECT textObject, FPDF_WIDESTRING text)) \
    X(FPDFText_SetCharcodes, FPDF_BOOL, (FPDF_PAGEOBJECT textObject, const std::uint32_t *charcodes, std::size_t count)) \
    X(FPDFText_LoadFont, FPDF_FONT, (FPDF_DOCUMENT document, const std::uint8_t *data, std::uint32_t size, int fontType, FPDF_BOOL cid)) \
    X(FPDFText_LoadStandardFont, FPDF_FONT, (FPDF_DOCUMENT document, FPDF_BYTESTRING font)) \
    X(FPDFFont_Close, void, (FPDF_FONT font)) \
    X(FPDFTextObj_GetText, unsigned long, (FPDF_PAGEOBJECT textObject, FPDF_TEXTPAGE textPage, FPDF_WCHAR *buffer, unsigned long length)) \
    X(FPDFTextObj_GetFont, FPDF_FONT, (FPDF_PAGEOBJECT textObject)) \
    X(FPDFTextObj_GetFontSize, FPDF_BOOL, (FPDF_PAGEOBJECT textObject, float *size)) \
    X(FPDFFont_GetBaseFontName, std::size_t, (FPDF_FONT font, char *buffer, std::size_t length)) \
    X(FPDFFont_GetIsEmbedded, int, (FPDF_FONT font)) \
    X(FPDFFont_GetFlags, int, (FPDF_FONT font)) \
    /* image objects */ \
    X(FPDFPageObj_NewImageObj, FPDF_PAGEOBJECT, (FPDF_DOCUMENT document)) \
    X(FPDFImageObj_SetBitmap, FPDF_BOOL, (FPDF_PAGE *pages, int count, FPDF_PAGEOBJECT image, FPDF_BITMAP bitmap)) \
    X(FPDFImageObj_SetMatrix, FPDF_BOOL, (FPDF_PAGEOBJECT image, double a, double b, double c, double d, double e, double f)) \
    X(FPDFImageObj_LoadJpegFileInline, FPDF_BOOL, (FPDF_PAGE *pages, int count, FPDF_PAGEOBJECT image, FPDF_FILEACCESS *access)) \
    X(FPDFImageObj_GetBitmap, FPDF_BITMAP, (FPDF_PAGEOBJECT image)) \
    X(FPDFImageObj_GetRenderedBitmap, FPDF_BITMAP, (FPDF_DOCUMENT document, FPDF_PAGE page, FPDF_PAGEOBJECT image)) \
    X(FPDFImageObj_GetImagePixelSize, FPDF_BOOL, (FPDF_PAGEOBJECT image, unsigned int *width, unsigned int *height)) \
    X(FPDFImageObj_GetImageMetadata, FPDF_BOOL, (FPDF_PAGEOBJECT image, FPDF_PAGE page, FPDF_IMAGEOBJ_METADATA *metadata)) \
    X(FPDFImageObj_GetImageFilterCount, int, (FPDF_PAGEOBJECT image)) \
    X(FPDFImageObj_GetImageFilter, unsigned long, (FPDF_PAGEOBJECT image, int index, void *buffer, unsigned long length)) \
    X(FPDFImageObj_GetImageDataRaw, unsigned long, (FPDF_PAGEOBJECT image, void *buffer, unsigned long length)) \
    /* annotations */ \
    X(FPDFPage_GetAnnotCount, int, (FPDF_PAGE page)) \
    X(FPDFPage_GetAnnot, FPDF_ANNOTATION, (FPDF_PAGE page, int index)) \
    X(FPDFPage_CreateAnnot, FPDF_ANNOTATION, (FPDF_PAGE page, int subtype)) \
    X(FPDFPage_CloseAnnot, void, (FPDF_ANNOTATION annotation)) \
    X(FPDFPage_RemoveAnnot, FPDF_BOOL, (FPDF_PAGE page, int index)) \
    X(FPDFPage_GetAnnotIndex, int, (FPDF_PAGE page, FPDF_ANNOTATION annotation)) \
    X(FPDFAnnot_GetSubtype, int, (FPDF_ANNOTATION annotation)) \
    X(FPDFAnnot_GetRect, FPDF_BOOL, (FPDF_ANNOTATION annotation, FS_RECTF *rect)) \
    X(FPDFAnnot_SetRect, FPDF_BOOL, (FPDF_ANNOTATION annotation, const FS_RECTF *rect)) \
    X(FPDFAnnot_SetColor, FPDF_BOOL, (FPDF_ANNOTATION annotation, int colorType, unsigned int r, unsigned int g, unsigned int b, unsigned int a)) \
    X(FPDFAnnot_GetColor, FPDF_BOOL, (FPDF_ANNOTATION annotation, int colorType, unsigned int *r, unsigned int *g, unsigned int *b, unsigned int *a)) \
    X(FPDFAnnot_SetBorder, FPDF_BOOL, (FPDF_ANNOTATION annotation, float horizontalRadius, float verticalRadius, float borderWidth)) \
    X(FPDFAnnot_GetBorder, FPDF_BOOL, (FPDF_ANNOTATION annotation, float *horizontalRadius, float *verticalRadius, float *borderWidth)) \
    X(FPDFAnnot_SetFlags, FPDF_BOOL, (FPDF_ANNOTATION annotation, int flags)) \
    X(FPDFAnnot_GetFlags, int, (FPDF_ANNOTATION annotation)) \
    X(FPDFAnnot_HasKey, FPDF_BOOL, (FPDF_ANNOTATION annotation, FPDF_BYTESTRING key)) \
    X(FPDFAnnot_SetAP, FPDF_BOOL, (FPDF_ANNOTATION annotation, int appearanceMode, FPDF_WIDESTRING value)) \
    X(FPDFAnnot_GetStringValue, unsigned long, (FPDF_ANNOTATION annotation, FPDF_BYTESTRING key, FPDF_WCHAR *buffer, unsigned long length)) \
    X(FPDFAnnot_SetStringValue, FPDF_BOOL, (FPDF_ANNOTATION annotation, FPDF_BYTESTRING key, FPDF_WIDESTRING value)) \
    X(FPDFAnnot_GetLinkedAnnot, FPDF_ANNOTATION, (FPDF_ANNOTATION annotation, FPDF_BYTESTRING key)) \
    X(FPDFAnnot_AppendAttachmentPoints, FPDF_BOOL, (FPDF_ANNOTATION annotation, const FS_QUADPOINTSF *quadPoints)) \
    X(FPDFAnnot_CountAttachmentPoints, std::size_t, (FPDF_ANNOTATION annotation)) \
    X(FPDFAnnot_GetAttachmentPoints, FPDF_BOOL, (FPDF_ANNOTATION annotation, std::size_t quadIndex, FS_QUADPOINTSF *quadPoints)) \
    X(FPDFAnnot_AddInkStroke, int, (FPDF_ANNOTATION annotation, const FS_POINTF *points, std::size_t count)) \
    X(FPDFAnnot_GetInkListCount, unsigned long, (FPDF_ANNOTATION annotation)) \
    X(FPDFAnnot_GetInkListPath, unsigned long, (FPDF_ANNOTATION annotation, unsigned long pathIndex, FS_POINTF *buffer, unsigned long length)) \
    X(FPDFAnnot_AppendObject, FPDF_BOOL, (FPDF_ANNOTATION annotation, FPDF_PAGEOBJECT object)) \
    /* links and actions */ \
    X(FPDFAnnot_GetLink, FPDF_LINK, (FPDF_ANNOTATION annotation)) \
    X(FPDFLink_GetAction, FPDF_ACTION, (FPDF_LINK link)) \
    X(FPDFLink_GetDest, FPDF_DEST, (FPDF_DOCUMENT document, FPDF_LINK link)) \
    X(FPDFAction_GetType, unsigned long, (FPDF_ACTION action)) \
    X(FPDFAction_GetDest, FPDF_DEST, (FPDF_DOCUMENT document, FPDF_ACTION action)) \
    X(FPDFAction_GetURIPath, unsigned long, (FPDF_DOCUMENT document, FPDF_ACTION action, void *buffer, unsigned long length)) \
    X(FPDFDest_GetDestPageIndex, int, (FPDF_DOCUMENT document, FPDF_DEST destination)) \
    X(FPDFAnnot_SetURI, FPDF_BOOL, (FPDF_ANNOTATION annotation, const char *uri)) \
    /* bookmarks */ \
    X(FPDFBookmark_GetFirstChild, FPDF_BOOKMARK, (FPDF_DOCUMENT document, FPDF_BOOKMARK bookmark)) \
    X(FPDFBookmark_GetNextSibling, FPDF_BOOKMARK, (FPDF_DOCUMENT document, FPDF_BOOKMARK bookmark)) \
    X(FPDFBookmark_GetTitle, unsigned long, (FPDF_BOOKMARK bookmark, void *buffer, unsigned long length)) \
    X(FPDFBookmark_GetDest, FPDF_DEST, (FPDF_DOCUMENT document, FPDF_BOOKMARK bookmark)) \
    X(FPDFBookmark_GetAction, FPDF_ACTION, (FPDF_BOOKMARK bookmark)) \
    /* forms */ \
    X(FPDFDOC_InitFormFillEnvironment, FPDF_FORMHANDLE, (FPDF_DOCUMENT document, FPDF_FORMFILLINFO *info)) \
    X(FPDFDOC_ExitFormFillEnvironment, void, (FPDF_FORMHANDLE form)) \
    X(FORM_OnAfterLoadPage, void, (FPDF_PAGE page, FPDF_FORMHANDLE form)) \
    X(FORM_OnBeforeClosePage, void, (FPDF_PAGE page, FPDF_FORMHANDLE form)) \
    X(FPDF_FFLDraw, void, (FPDF_FORMHANDLE form, FPDF_BITMAP bitmap, FPDF_PAGE page, int startX, int startY, int sizeX, int sizeY, int rotation, int flags)) \
    X(FPDF_SetFormFieldHighlightColor, void, (FPDF_FORMHANDLE form, int fieldType, unsigned long color)) \
    X(FPDF_SetFormFieldHighlightAlpha, void, (FPDF_FORMHANDLE form, unsigned char alpha)) \
    X(FORM_SetFocusedAnnot, FPDF_BOOL, (FPDF_FORMHANDLE form, FPDF_ANNOTATION annotation)) \
    X(FORM_ForceToKillFocus, FPDF_BOOL, (FPDF_FORMHANDLE form)) \
    X(FORM_SelectAllText, FPDF_BOOL, (FPDF_FORMHANDLE form, FPDF_PAGE page)) \
    X(FORM_ReplaceSelection, void, (FPDF_FORMHANDLE form, FPDF_PAGE page, FPDF_WIDESTRING text)) \
    X(FORM_OnChar, FPDF_BOOL, (FPDF_FORMHANDLE form, FPDF_PAGE page, int character, int modifier)) \
    X(FORM_SetIndexSelected, FPDF_BOOL, (FPDF_FORMHANDLE form, FPDF_PAGE page, int index, FPDF_BOOL selected)) \
    X(FORM_OnMouseMove, FPDF_BOOL, (FPDF_FORMHANDLE form, FPDF_PAGE page, int modifier, double pageX, double pageY)) \
    X(FORM_OnLButtonDown, FPDF_BOOL, (FPDF_FORMHANDLE form, FPDF_PAGE page, int modifier, double pageX, double pageY)) \
    X(FORM_OnLButtonUp, FPDF_BOOL, (FPDF_FORMHANDLE form, FPDF_PAGE page, int modifier, double pageX, double pageY)) \
    X(FPDFAnnot_GetFormFieldType, int, (FPDF_FORMHANDLE form, FPDF_ANNOTATION annotation)) \
    X(FPDFAnnot_GetFormFieldFlags, int, (FPDF_FORMHANDLE form, FPDF_ANNOTATION annotation)) \
    X(FPDFAnnot_GetFormFieldName, unsigned long, (FPDF_FORMHANDLE form, FPDF_ANNOTATION annotation, FPDF_WCHAR *buffer, unsigned long length)) \
    X(FPDFAnnot_GetFormFieldAlternateName, unsigned long, (FPDF_FORMHANDLE form, FPDF_ANNOTATION annotation, FPDF_WCHAR *buffer, unsigned long length)) \
    X(FPDFAnnot_GetFormFieldValue, unsigned long, (FPDF_FORMHANDLE form, FPDF_ANNOTATION annotation, FPDF_WCHAR *buffer, unsigned long length)) \
    X(FPDFAnnot_GetFormFieldExportValue, unsigned long, (FPDF_FORMHANDLE form, FPDF_ANNOTATION annotation, FPDF_WCHAR *buffer, unsigned long length)) \
    X(FPDFAnnot_GetOptionCount, int, (FPDF_FORMHANDLE form, FPDF_ANNOTATION annotation)) \
    X(FPDFAnnot_GetOptionLabel, unsigned long, (FPDF_FORMHANDLE form, FPDF_ANNOTATION annotation, int index, FPDF_WCHAR *buffer, unsigned long length)) \
    X(FPDFAnnot_IsOptionSelected, FPDF_BOOL, (FPDF_FORMHANDLE form, FPDF_ANNOTATION annotation, int index)) \
    X(FPDFAnnot_IsChecked, FPDF_BOOL, (FPDF_FORMHANDLE form, FPDF_ANNOTATION annotation)) \
    /* signatures */ \
    X(FPDF_GetSignatureCount, int, (FPDF_DOCUMENT document)) \
    X(FPDF_GetSignatureObject, FPDF_SIGNATURE, (FPDF_DOCUMENT document, int index)) \
    X(FPDFSignatureObj_GetContents, unsigned long, (FPDF_SIGNATURE signature, void *buffer, unsigned long length)) \
    /* attachments */ \
    X(FPDFDoc_GetAttachmentCount, int, (FPDF_DOCUMENT document)) \
    X(FPDFDoc_GetAttachment, FPDF_ATTACHMENT, (FPDF_DOCUMENT document, int index)) \
    X(FPDFAttachment_GetName, unsigned long, (FPDF_ATTACHMENT attachment, FPDF_WCHAR *buffer, unsigned long length)) \
    X(FPDFAttachment_GetFile, FPDF_BOOL, (FPDF_ATTACHMENT attachment, void *buffer, unsigned long length, unsigned long *written))
// clang-format on

namespace quorin::pdfengine::native {

// The resolved entry points, one member per function above, named exactly like the C function.
struct PdfiumFunctions {
// Turns one entry into one member: FPDF_ClosePage becomes void(*FPDF_ClosePage) (FPDF_PAGE page) =
// nullptr. The parameter list arrives with its own parentheses, which keep its commas from
// splitting it into several macro arguments and also complete the pointer's type. A pointer result
// works the same way, as in void *(*FPDFBitmap_GetBuffer) (FPDF_BITMAP bitmap). A struct that is
// merely default-built holds null pointers and must not be called through; LoadPdfium returns its
// struct after going through the whole list.
#define QUORIN_PDFIUM_POINTER(name, result, parameters) result(*name) parameters = nullptr;
    // The list puts nothing between its entries, so the semicolon that ends each member has to
    // come from the macro above. Members follow the order of the list, and callers reach them by
    // name, so entries can be regrouped without changing any call. The types named in the entries
    // are first needed here, where the list is expanded, and not where it is defined; an unknown
    // type in an entry therefore shows up as an error at this line.
    QUORIN_PDFIUM_FUNCTIONS(QUORIN_PDFIUM_POINTER)
#undef QUORIN_PDFIUM_POINTER
};

} // namespace quorin::pdfengine::native
