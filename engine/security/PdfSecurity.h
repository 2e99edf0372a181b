#pragma once

#include "engine/native/Qpdf.h"

#include <QStringList>

namespace quorin::pdfengine::PdfSecurity {

// Runs a qpdf job (arguments as on qpdf's command line, "qpdf" first) and accepts it when it succeeded,
// with or without warnings. Any other outcome is a PdfException: a wrong password is PasswordRequired
// with "The password is not correct.", any other message naming a password is PasswordRequired with
// qpdf's own text, everything else Unknown with qpdf's text (or "The document could not be written."
// when qpdf said nothing). qpdf is linked into the program, so it is always there.
void Run(const QStringList &arguments);

// Judges the outcome of a job that already ran, as Run does.
void Check(const native::QpdfResult &result);

} // namespace quorin::pdfengine::PdfSecurity
