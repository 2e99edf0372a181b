#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

#include <pugixml.hpp>

struct zip;

namespace quorin::pdfengine::conversion {

// An Office file opened as a zip archive for reading, closed by the destructor. Parts come back as XML
// documents whose element and attribute names carry the reader's own namespace prefixes (w, a, s, r,
// p, rel) whatever prefixes the file used, so that XPath expressions can name them; names in other
// namespaces get the prefix "_" and match none of them.
class OfficePackage
{
public:
    // PdfException(InvalidFormat) "<name> is not a valid Office file (...)." when the file is no zip
    // archive; the platform's file errors when it cannot be opened.
    explicit OfficePackage(const QString &path);
    OfficePackage(const OfficePackage &) = delete;
    OfficePackage &operator=(const OfficePackage &) = delete;
    ~OfficePackage();

    // The part named exactly entry, parsed; null when the archive has no such entry. Fails with
    // PdfException TooLarge above the part limit (declared or counted while inflating) and InvalidFormat
    // "The file is damaged (<entry>: <reason>)." for XML that is malformed or holds a DTD.
    [[nodiscard]] std::unique_ptr<pugi::xml_document> Load(const QString &entry) const;

private:
    [[nodiscard]] QByteArray ReadEntry(qint64 index, const QString &entry) const;

    struct Closer {
        void operator()(zip *archive) const noexcept;
    };
    std::unique_ptr<zip, Closer> m_archive;
    QString m_name;
};

} // namespace quorin::pdfengine::conversion
