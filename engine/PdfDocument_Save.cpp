#include "engine/PdfDocument.h"

#include "engine/PdfDocument_p.h"
#include "engine/PdfException.h"
#include "engine/forms/FieldAppearances.h"
#include "engine/native/Pdfium.h"
#include "engine/native/PdfiumFunctions.h"
#include "engine/native/PdfiumIncrementalRepair.h"
#include "engine/writing/PdfFile.h"
#include "engine/writing/PdfPictureLayers.h"
#include "engine/writing/PdfRedactedText.h"
#include "engine/writing/PdfXfa.h"
#include "platform/core/Errors.h"

#include <QBuffer>
#include <QIODevice>

#include <climits>

// Saving, apart from opening and reading: what a save does after PDFium has written (pictures' layers back,
// typed form values set with their fonts, redacted text removed outside the pages) brings the typesetter and
// our writer, which the programs that only show pages do not link.
namespace quorin::pdfengine {

using native::Pdfium;

namespace {

// The state a save's write callback finds right after PDFium's record.
struct WriteState {
    QIODevice &Output;
    std::optional<QString> Error; // the first failure of the device
};

struct WriteRecord {
    native::FPDF_FILEWRITE Base; // first, so PDFium's pointer to it is a pointer to the whole record
    WriteState *State;
};

const QString &SaveFailedMessage()
{
    static const QString message = QStringLiteral("The document could not be saved.");
    return message;
}

QString DeviceError(const QIODevice &output)
{
    const QString reason = output.errorString();
    return reason.isEmpty() || reason == QStringLiteral("Unknown error") ? SaveFailedMessage() : reason;
}

// Writes bytes to the device; the failure's sentence, or none. A device may also throw.
std::optional<QString> WriteTo(QIODevice &output, const char *data, qint64 size) noexcept
{
    try {
        if (output.write(data, size) != size) {
            return DeviceError(output);
        }
        return std::nullopt;
    } catch (const std::exception &error) {
        return core::ExceptionMessage(error);
    } catch (...) {
        return SaveFailedMessage();
    }
}

// Called by PDFium inside FPDF_SaveAsCopy. Nothing may be thrown through PDFium's frames: a failing
// device is recorded and reported as a 0.
int WriteBlock(native::FPDF_FILEWRITE *self, const void *data, unsigned long size)
{
    WriteState &state = *reinterpret_cast<WriteRecord *>(self)->State;
    std::optional<QString> failure = size > static_cast<unsigned long>(INT_MAX)
        ? std::optional<QString>(SaveFailedMessage())
        : WriteTo(state.Output, static_cast<const char *>(data), static_cast<qint64>(size));
    if (!failure) {
        return 1;
    }
    if (!state.Error) {
        state.Error = std::move(failure);
    }
    return 0;
}

unsigned long SaveFlags(bool removeSecurity, bool incremental)
{
    if (removeSecurity) {
        return Pdfium::SaveRemoveSecurity;
    }
    return incremental ? Pdfium::SaveIncremental : Pdfium::SaveNoIncremental;
}

using PictureLayerMap = QHash<qint32, writing::PdfPictureLayers::PagePictures>;

QByteArray WithPictureLayers(
    const QByteArray &saved, const PictureLayerMap &layers, const std::optional<QString> &password)
{
    try {
        return writing::PdfPictureLayers::Restore(saved, layers, password);
    } catch (const core::Exception &) {
        return saved; // our reader cannot follow PDFium's output: the pictures stay as PDFium wrote them
    }
}

// A filled form's bytes without XFA (its datasets hold the old values), and with appearances of the typed
// values that carry their fonts. A file our reader cannot follow stays as PDFium wrote it: its fields still
// hold the values.
QByteArray WithFilledForm(
    const QByteArray &saved, const std::vector<std::pair<int, int>> &typed, const std::optional<QString> &password)
{
    try {
        std::vector<forms::FieldAppearances::Widget> widgets;
        for (const auto &[page, index] : typed) {
            widgets.push_back({page, index});
        }
        return forms::FieldAppearances::Typeset(writing::PdfXfa::Remove(saved, password), widgets, password);
    } catch (const core::Exception &) {
        return saved;
    }
}

// The bytes with the redacted texts replaced outside the pages too. A file our reader cannot follow stays
// as PDFium wrote it; the check after a redaction then names what is left.
QByteArray WithoutRedactedText(
    const QByteArray &saved, const QSet<QString> &texts, const std::optional<QString> &password)
{
    try {
        return writing::PdfRedactedText::Remove(saved, texts, password);
    } catch (const core::Exception &) {
        return saved;
    }
}

// The layers of the pictures in the file the document was read from; nothing for a document made in memory.
PictureLayerMap PictureLayersOf(PdfDocument::Impl &impl)
{
    const writing::PdfFile *file = impl.OwnFile();
    try {
        return file ? writing::PdfPictureLayers::Collect(*file) : PictureLayerMap();
    } catch (const core::Exception &) {
        return {}; // our reader cannot follow the file: the save goes on as PDFium writes it
    }
}

} // namespace

void PdfDocument::Save(QIODevice &output, bool removeSecurity, bool incremental) const
{
    const PictureLayerMap layers = [this] {
        const std::scoped_lock lock(Pdfium::Sync()); // the shared reader is used by one thread at a time
        return m_impl->PicturesRepainted ? PictureLayersOf(*m_impl) : PictureLayerMap();
    }();
    // An incremental update is staged in memory so that PDFium's cross-reference stream can be
    // completed before the bytes reach the caller's device; so are bytes whose pictures get their layers
    // back, and those of a filled form that may lose its XFA.
    const bool repairUpdate = incremental && !removeSecurity;
    const bool filled = m_impl->FieldsFilled;
    const bool redacted = !m_impl->RedactedTexts.isEmpty();
    const bool stage = repairUpdate || !layers.isEmpty() || filled || redacted;
    QBuffer staged;
    if (stage) {
        staged.open(QIODevice::WriteOnly);
    }
    WriteState state {stage ? static_cast<QIODevice &>(staged) : output, std::nullopt};
    WriteRecord record {native::FPDF_FILEWRITE {1, &WriteBlock}, &state};
    native::FPDF_BOOL saved = 0;
    {
        const std::scoped_lock lock(Pdfium::Sync());
        saved = Pdfium::Functions().FPDF_SaveAsCopy(
            m_impl->Handle(), &record.Base, SaveFlags(removeSecurity, incremental));
    }
    if (state.Error) {
        throw PdfException(PdfError::WriteFailed, *state.Error);
    }
    if (saved == 0) {
        throw PdfException(PdfError::WriteFailed, SaveFailedMessage());
    }
    if (stage) {
        QByteArray bytes = repairUpdate ? native::RepairIncrementalXrefStream(staged.data()) : staged.data();
        const std::optional<QString> password = removeSecurity ? std::nullopt : m_impl->Password;
        bytes = WithPictureLayers(bytes, layers, password);
        bytes = filled ? WithFilledForm(bytes, m_impl->TypedWidgets, password) : bytes;
        bytes = redacted ? WithoutRedactedText(bytes, m_impl->RedactedTexts, password) : bytes;
        if (const std::optional<QString> failure = WriteTo(output, bytes.constData(), bytes.size())) {
            throw PdfException(PdfError::WriteFailed, *failure);
        }
    }
}

} // namespace quorin::pdfengine
