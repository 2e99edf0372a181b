/*
 * Checks the two ways loading PDFium can fail, each with its own exception type: no candidate
 * library can be opened, or one opens but lacks a needed function.
 */
#include "engine/native/Pdfium_p.h"
#include "platform/core/Errors.h"

#include <gtest/gtest.h>

using namespace quorin;
using namespace quorin::pdfengine::native;

TEST(PdfiumTest, NamesAMissingLibrary)
{
    try {
        (void)LoadPdfium({QStringLiteral("/nonexistent/libpdfium.so"), QStringLiteral("libpdfium-missing.so")});
        ADD_FAILURE() << "loaded";
    } catch (const core::FileNotFoundException &error) {
        // Only the first candidate contains this text, so the message must name that one and not
        // just the last tried.
        EXPECT_TRUE(error.Message().contains(QStringLiteral("libpdfium.so"))) << error.Message().toStdString();
    }
}

TEST(PdfiumTest, NamesTheFirstMissingFunction)
{
    // zlib loads fine but is not PDFium.
    try {
        (void)LoadPdfium({QStringLiteral("libz.so.1")});
        ADD_FAILURE() << "loaded";
    } catch (const core::NotSupportedException &error) {
        EXPECT_TRUE(error.Message().contains(QStringLiteral("FPDF_InitLibrary"))) << error.Message().toStdString();
    }
}
