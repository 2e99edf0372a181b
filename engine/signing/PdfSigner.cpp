/*
 * Signs a PDF by appending an update whose signature dictionary holds fixed-width placeholders,
 * then overwriting those in place. The order is essential: the byte range is part of the signed
 * bytes, so it is patched before the CMS is made, and the CMS goes last into the gap that the
 * range leaves out. Both Sign overloads end in the one that gets its CMS from a callback. Once the
 * update is written the buffer must keep its length, or the offsets in it would no longer fit.
 */
#include "engine/signing/PdfSigner.h"

#include "engine/PdfException.h"
#include "engine/signing/Asn1_p.h"
#include "engine/signing/PdfSigner_p.h"
#include "engine/signing/X509Certificate.h"
#include "engine/writing/PdfFile.h"
#include "engine/writing/PdfUpdate.h"

#include <algorithm>
#include <cmath>

namespace quorin::pdfengine::signing {
namespace {

using namespace writing;

constexpr int maxGeneratedNames = 10000;
// Two hex digits per byte: 32768 bytes of CMS need 65536 digits, without the angle brackets.
constexpr qsizetype hexDigits = qsizetype(PdfSigner::ContentsCapacity) * 2;

std::shared_ptr<PdfName> Name(const char *value)
{
    return std::make_shared<PdfName>(QString::fromLatin1(value));
}

std::shared_ptr<PdfArray> Numbers(std::initializer_list<double> values)
{
    std::vector<PdfObjectPtr> items;
    for (const double value : values) {
        items.push_back(std::make_shared<PdfNumber>(value));
    }
    return std::make_shared<PdfArray>(std::move(items));
}

// A wanted name that is empty or taken is replaced without an error by the first free generated
// one: if "Signature1" is wanted but taken, the result is "Signature2". The search gives up after
// maxGeneratedNames.
QString ChooseFieldName(const QSet<QString> &taken, const QString &wanted)
{
    if (!wanted.isEmpty() && !taken.contains(wanted)) {
        return wanted;
    }
    for (int i = 1; i <= maxGeneratedNames; ++i) {
        QString name = QStringLiteral("Signature") + QString::number(i);
        if (!taken.contains(name)) {
            return name;
        }
    }
    throw core::InvalidOperationException(QStringLiteral("The document has no free name for another signature."));
}

std::shared_ptr<PdfDictionary> SignatureDictionary(const PdfSignRequest &request, const X509Certificate &certificate)
{
    auto signature = std::make_shared<PdfDictionary>();
    // ByteRange and Contents are raw text at their full final width, because PatchByteRange finds
    // them by their literal characters and later steps overwrite them without moving anything.
    signature->Set(QStringLiteral("Type"), Name("Sig"))
        .Set(QStringLiteral("Filter"), Name("Adobe.PPKLite"))
        .Set(QStringLiteral("SubFilter"), Name("adbe.pkcs7.detached"))
        .Set(
            QStringLiteral("ByteRange"), std::make_shared<PdfRaw>(QString::fromLatin1(PdfSigner::ByteRangePlaceholder)))
        .Set(QStringLiteral("Contents"),
            std::make_shared<PdfRaw>(QLatin1Char('<') + QString(hexDigits, QLatin1Char('0')) + QLatin1Char('>')))
        .Set(QStringLiteral("M"), PdfString::Text(PdfSigner::PdfDate(QDateTime::currentDateTime())))
        .Set(QStringLiteral("Name"), PdfString::Text(certificate.DisplayName()));
    const std::pair<const char *, const QString *> notes[]
        = {{"Reason", &request.Reason}, {"Location", &request.Location}, {"ContactInfo", &request.ContactInfo}};
    for (const auto &[key, text] : notes) {
        if (!text->isEmpty()) {
            signature->Set(QString::fromLatin1(key), PdfString::Text(*text));
        }
    }
    return signature;
}

// The form has no content, so it paints nothing. Clamping at zero keeps a reversed rectangle from
// giving a negative box size.
std::shared_ptr<PdfStream> Appearance(const PdfRect &box)
{
    auto dictionary = std::make_shared<PdfDictionary>();
    dictionary->Set(QStringLiteral("Type"), Name("XObject"))
        .Set(QStringLiteral("Subtype"), Name("Form"))
        .Set(QStringLiteral("BBox"), Numbers({0, 0, std::max(0.0, box.Width()), std::max(0.0, box.Height())}));
    return std::make_shared<PdfStream>(std::move(dictionary), QByteArray());
}

// Field and widget share one dictionary: FT, T and V describe the field, the rest the annotation.
// That is why Sign can pass the same reference to both AddAnnotation and AddFields.
std::shared_ptr<PdfDictionary> Widget(const QString &fieldName, const std::shared_ptr<PdfReference> &signature,
    const std::shared_ptr<PdfReference> &page, const PdfRect &box, const std::shared_ptr<PdfReference> &appearance)
{
    // The sum of the annotation flags Print (4) and Locked (128).
    constexpr int printAndLocked = 132;
    auto states = std::make_shared<PdfDictionary>();
    states->Set(QStringLiteral("N"), appearance);
    auto widget = std::make_shared<PdfDictionary>();
    widget->Set(QStringLiteral("Type"), Name("Annot"))
        .Set(QStringLiteral("Subtype"), Name("Widget"))
        .Set(QStringLiteral("FT"), Name("Sig"))
        .Set(QStringLiteral("T"), PdfString::Text(fieldName))
        .Set(QStringLiteral("V"), signature)
        .Set(QStringLiteral("P"), page)
        .Set(QStringLiteral("F"), PdfNumber::Of(printAndLocked))
        .Set(QStringLiteral("Rect"), Numbers({box.Left, box.Bottom, box.Right, box.Top}))
        .Set(QStringLiteral("AP"), states);
    return widget;
}

PdfException NotPrepared()
{
    return PdfException(PdfError::Unknown, QStringLiteral("The signature could not be prepared."));
}

// Writes the real byte range over its placeholder and returns where the hex string starts and ends
// (from its "<" to just past its ">"). Only the appended part is searched, so an older signature's
// dictionary is never touched.
std::pair<qsizetype, qsizetype> PatchByteRange(QByteArray &out, qsizetype appendedFrom)
{
    // The run of zeros tells the unfilled placeholder from a Contents entry that already holds a
    // signature.
    const QByteArray contentsMarker = QByteArray("/Contents <") + QByteArray(32, '0');
    const QByteArray placeholder(PdfSigner::ByteRangePlaceholder);
    const qsizetype contents = out.lastIndexOf(contentsMarker);
    const qsizetype range = out.lastIndexOf(placeholder);
    // A hit before appendedFrom lies in the input and must not be changed. A marker that is not
    // found gives -1, which this test catches too.
    if (contents < appendedFrom || range < appendedFrom) {
        throw NotPrepared();
    }
    // The marker "/Contents <" has 11 characters, so adding 10 lands on the "<" itself.
    const qsizetype start = contents + 10;
    const qsizetype end = start + hexDigits + 2;
    // Finding ">" exactly here confirms that the placeholder was written at its full length.
    if (end > out.size() || out.at(end - 1) != '>') {
        throw NotPrepared();
    }
    // The two signed stretches are given as offset and length. With start 1000 and a file of 70000
    // bytes, end is 66538 and the text is "[0 1000 66538 3462]".
    const QByteArray text = QStringLiteral("[0 %1 %2 %3]").arg(start).arg(end).arg(out.size() - end).toLatin1();
    if (text.size() > placeholder.size()) {
        throw NotPrepared();
    }
    // Padding with blanks up to the placeholder's width keeps every later byte, and so start and
    // end, where it was.
    out.replace(range, placeholder.size(), text.leftJustified(placeholder.size(), ' '));
    return {start, end};
}

} // namespace

QByteArray PdfSigner::Sign(const QByteArray &pdf, const PdfSignRequest &request, const X509Certificate &certificate,
    const TimestampCallback &timestamp, const std::optional<QString> &password,
    const std::vector<X509Certificate> &chain)
{
    if (!certificate.HasPrivateKey()) {
        throw PdfException(PdfError::Unknown, QStringLiteral("The certificate has no private key, so it cannot sign."));
    }
    // The time-stamp callback is already used inside DetachedCms, so the other overload gets an
    // empty one; passing it again would add a second time-stamp.
    return Sign(
        pdf, request, certificate,
        [&](const QByteArray &content) { return DetachedCms(content, certificate, chain, timestamp); }, {}, password);
}

QByteArray PdfSigner::Sign(const QByteArray &pdf, const PdfSignRequest &request, const X509Certificate &certificate,
    const CmsMaker &makeCms, const TimestampCallback &timestamp, const std::optional<QString> &password)
{
    const PdfFile file(pdf, password);
    PdfUpdate update(file);
    const auto pages = file.PageReferences();
    // Pages count from zero. The negative test comes first because the cast would turn a negative
    // number into a huge one.
    if (request.Page < 0 || std::size_t(request.Page) >= pages.size()) {
        throw PdfException::PageNotFound(request.Page);
    }
    const auto &page = pages.at(std::size_t(request.Page));
    const QString fieldName = ChooseFieldName(update.FieldNames(), request.FieldName);
    const PdfRect box = request.Rect.value_or(PdfRect {});

    // The order follows the references: the widget needs those of the signature and the
    // appearance, and the page and form need the widget's.
    const auto signature = update.Add(SignatureDictionary(request, certificate));
    const auto appearance = update.Add(Appearance(box));
    const auto widget = update.Add(Widget(fieldName, signature, page, box, appearance));
    update.AddAnnotation(*page, widget);
    // SigFlags 3 combines the bits for "signatures exist" (1) and "append only" (2).
    update.AddFields({widget}, [](PdfDictionary &form) { form.Set(QStringLiteral("SigFlags"), PdfNumber::Of(3)); });
    QByteArray out = update.Write();

    const auto [start, end] = PatchByteRange(out, pdf.size());
    // The signed content is everything outside the hex string, whose angle brackets are left out
    // as well. It already contains the patched byte range.
    const QByteArray made = makeCms(out.left(start) + out.mid(end));
    const QByteArray cms = timestamp ? WithTimestamp(made, timestamp) : made;
    // A CMS of exactly the capacity still fits; a longer one would overwrite the closing ">" and
    // what follows it.
    if (cms.size() > ContentsCapacity) {
        throw PdfException(
            PdfError::Unknown, QStringLiteral("The signature is too large (the certificate chain is very long)."));
    }
    const QByteArray hex = cms.toHex().toUpper();
    // Writing starts just past the "<". A shorter CMS leaves the remaining zeros as padding, which
    // TrimDer takes off again when reading.
    out.replace(start + 1, hex.size(), hex);
    return out;
}

QString PdfSigner::PdfDate(const QDateTime &time)
{
    QString text = QStringLiteral("D:") + time.toString(QStringLiteral("yyyyMMddHHmmss"));
    const int offset = time.offsetFromUtc();
    if (offset == 0) {
        return text + QLatin1Char('Z');
    }
    // The sign is handled apart from the digits, so hours and minutes are both computed from the
    // absolute value: an offset of -12600 seconds is 210 minutes and gives -03'30'.
    const int minutes = std::abs(offset) / 60;
    return text + (offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        + QStringLiteral("%1'%2'")
              .arg(minutes / 60, 2, 10, QLatin1Char('0'))
              .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QByteArray PdfSigner::TrimDer(const QByteArray &contents)
{
    if (contents.isEmpty()) {
        return {};
    }
    try {
        // The element's own encoded length decides where it ends. Stripping trailing zeros instead
        // would shorten a CMS whose last byte is zero.
        asn1::Reader reader(contents);
        return reader.Read().Encoded;
    } catch (const asn1::Asn1Error &) {
        return contents;
    }
}

} // namespace quorin::pdfengine::signing
