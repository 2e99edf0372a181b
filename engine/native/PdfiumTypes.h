#pragma once

// Our own declarations of the PDFium C types the engine uses, written for LP64 Linux (unsigned long
// is 64 bits). They mirror the layout of PDFium's public headers, which are not part of this tree.
// Only the PDFium wrapper includes this file.

#include <cstddef>
#include <cstdint>

namespace quorin::pdfengine::native {

// Opaque handles: PDFium hands out pointers to objects whose layout we never see.
struct FpdfDocumentObject;
struct FpdfPageObject;
struct FpdfPageObjectObject;
struct FpdfTextPageObject;
struct FpdfBitmapObject;
struct FpdfSearchObject;
struct FpdfFontObject;
struct FpdfAnnotationObject;
struct FpdfLinkObject;
struct FpdfActionObject;
struct FpdfDestObject;
struct FpdfBookmarkObject;
struct FpdfSignatureObject;
struct FpdfAttachmentObject;
struct FpdfFormObject;
struct FpdfXObjectObject;

using FPDF_DOCUMENT = FpdfDocumentObject *;
using FPDF_PAGE = FpdfPageObject *;
using FPDF_PAGEOBJECT = FpdfPageObjectObject *;
using FPDF_TEXTPAGE = FpdfTextPageObject *;
using FPDF_BITMAP = FpdfBitmapObject *;
using FPDF_SCHHANDLE = FpdfSearchObject *;
using FPDF_FONT = FpdfFontObject *;
using FPDF_ANNOTATION = FpdfAnnotationObject *;
using FPDF_LINK = FpdfLinkObject *;
using FPDF_ACTION = FpdfActionObject *;
using FPDF_DEST = FpdfDestObject *;
using FPDF_BOOKMARK = FpdfBookmarkObject *;
using FPDF_SIGNATURE = FpdfSignatureObject *;
using FPDF_ATTACHMENT = FpdfAttachmentObject *;
using FPDF_FORMHANDLE = FpdfFormObject *;
using FPDF_XOBJECT = FpdfXObjectObject *;

using FPDF_BOOL = int;
using FPDF_DWORD = unsigned long;
using FPDF_WCHAR = unsigned short;
using FPDF_BYTESTRING = const char *;
using FPDF_WIDESTRING = const unsigned short *;

extern "C" {

struct FPDF_FILEACCESS {
    unsigned long m_FileLen;
    int (*m_GetBlock)(void *param, unsigned long position, unsigned char *pBuf, unsigned long size);
    void *m_Param;
};

struct FPDF_FILEWRITE {
    int version;
    int (*WriteBlock)(FPDF_FILEWRITE *pThis, const void *pData, unsigned long size);
};

struct FS_SIZEF {
    float width;
    float height;
};

struct FS_RECTF {
    float left;
    float top;
    float right;
    float bottom;
};

struct FS_POINTF {
    float x;
    float y;
};

struct FS_MATRIX {
    float a;
    float b;
    float c;
    float d;
    float e;
    float f;
};

struct FS_QUADPOINTSF {
    float x1;
    float y1;
    float x2;
    float y2;
    float x3;
    float y3;
    float x4;
    float y4;
};

struct FPDF_IMAGEOBJ_METADATA {
    unsigned int width;
    unsigned int height;
    float horizontal_dpi;
    float vertical_dpi;
    unsigned int bits_per_pixel;
    int colorspace;
    int marked_content_id;
};

// PDFium's form-fill information block. We supply no callbacks, so only the version is declared; the
// block is allocated larger than any published layout of the structure (see FormFillInfoBytes) and
// zero-filled, so whatever field PDFium looks at reads as "no callback".
struct FPDF_FORMFILLINFO {
    int version;
};

} // extern "C"

static_assert(sizeof(FPDF_FILEACCESS) == 24, "FPDF_FILEACCESS must match PDFium's LP64 layout");
static_assert(sizeof(FPDF_FILEWRITE) == 16, "FPDF_FILEWRITE must match PDFium's LP64 layout");
static_assert(sizeof(FPDF_IMAGEOBJ_METADATA) == 28, "FPDF_IMAGEOBJ_METADATA must match PDFium's layout");

} // namespace quorin::pdfengine::native
