#include "engine/conversion/OfficePackage_p.h"

#include "engine/PdfException.h"
#include "engine/conversion/OfficeReader.h"
#include "platform/core/Errors.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QScopeGuard>

#include <zip.h>

#include <cstring>

namespace quorin::pdfengine::conversion {

namespace {

Q_LOGGING_CATEGORY(lcOffice, "quorin.engine.office")

constexpr qint64 readBlock = 81920;

// The namespaces the reader's XPath expressions name, by the prefix they use.
const QHash<QString, QString> &KnownNamespaces()
{
    static const QHash<QString, QString> known {
        {QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main"), QStringLiteral("w")},
        {QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/main"), QStringLiteral("a")},
        {QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main"), QStringLiteral("s")},
        {QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships"), QStringLiteral("r")},
        {QStringLiteral("http://schemas.openxmlformats.org/presentationml/2006/main"), QStringLiteral("p")},
        {QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships"), QStringLiteral("rel")},
    };
    return known;
}

PdfException TooLarge()
{
    return PdfException(PdfError::TooLarge, QStringLiteral("The file is too large to convert."));
}

// Namespace declarations in scope: prefix (empty for the default namespace) to namespace name.
using Scope = QHash<QString, QString>;

// The reader's prefix for a qualified name in scope; "_" for a namespace it does not know.
QString CanonicalName(const QString &qualified, const Scope &scope, bool isAttribute)
{
    const qsizetype colon = qualified.indexOf(QLatin1Char(':'));
    const QString prefix = colon < 0 ? QString() : qualified.left(colon);
    const QString local = qualified.mid(colon + 1);
    if (prefix == QLatin1String("xml") || (isAttribute && prefix.isEmpty())) {
        return qualified; // unprefixed attributes belong to no namespace
    }
    const QString canonical = KnownNamespaces().value(scope.value(prefix), QStringLiteral("_"));
    return canonical + QLatin1Char(':') + local;
}

bool IsNamespaceDeclaration(const QString &name)
{
    return name == QLatin1String("xmlns") || name.startsWith(QLatin1String("xmlns:"));
}

// Renames elements and attributes to the reader's prefixes and drops white-space-only text outside
// xml:space="preserve". The walk is an explicit stack: a hostile part may nest very deep.
void Canonicalise(pugi::xml_node root)
{
    struct Pending {
        pugi::xml_node Node;
        Scope InScope;
        bool Preserve;
    };
    std::vector<Pending> stack {{root, Scope {}, false}};
    while (!stack.empty()) {
        Pending current = std::move(stack.back());
        stack.pop_back();
        for (pugi::xml_node child = current.Node.first_child(); child;) {
            const pugi::xml_node next = child.next_sibling();
            if (child.type() == pugi::node_pcdata && !current.Preserve
                && QString::fromUtf8(child.value()).trimmed().isEmpty()) {
                current.Node.remove_child(child);
            } else if (child.type() == pugi::node_element) {
                Scope scope = current.InScope;
                bool preserve = current.Preserve;
                for (const pugi::xml_attribute attribute : child.attributes()) {
                    const QString name = QString::fromUtf8(attribute.name());
                    if (IsNamespaceDeclaration(name)) {
                        scope.insert(name.mid(6), QString::fromUtf8(attribute.value()));
                    } else if (name == QLatin1String("xml:space")) {
                        preserve = std::strcmp(attribute.value(), "preserve") == 0;
                    }
                }
                for (pugi::xml_attribute attribute : child.attributes()) {
                    const QString name = QString::fromUtf8(attribute.name());
                    if (!IsNamespaceDeclaration(name)) {
                        attribute.set_name(CanonicalName(name, scope, true).toUtf8().constData());
                    }
                }
                child.set_name(CanonicalName(QString::fromUtf8(child.name()), scope, false).toUtf8().constData());
                stack.push_back({child, std::move(scope), preserve});
            }
            child = next;
        }
    }
}

PdfException Damaged(const QString &entry, const QString &reason)
{
    return PdfException(PdfError::InvalidFormat, QStringLiteral("The file is damaged (%1: %2).").arg(entry, reason));
}

} // namespace

void OfficePackage::Closer::operator()(zip *archive) const noexcept
{
    ::zip_discard(archive); // opened read-only: nothing to write back
}

OfficePackage::OfficePackage(const QString &path)
    : m_name(QFileInfo(path).fileName())
{
    // Asked first: libzip also answers "no such file" for some damaged archives.
    if (!QFileInfo::exists(path)) {
        throw core::FileNotFoundException(QStringLiteral("The file %1 does not exist.").arg(path), path);
    }
    int error = 0;
    m_archive.reset(::zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error));
    if (m_archive) {
        return;
    }
    if (error == ZIP_ER_OPEN) {
        throw core::IOException(QStringLiteral("The file %1 could not be read.").arg(path));
    }
    // Read, seek and "no such entry" errors come from offsets and counts in the archive that point
    // outside the file: damage, not the disk.
    qCInfo(lcOffice) << "libzip refused" << path << "with error" << error;
    throw PdfException(PdfError::InvalidFormat,
        QStringLiteral("%1 is not a valid Office file (older .doc/.xls/.ppt files are not supported).").arg(m_name));
}

OfficePackage::~OfficePackage() = default;

QByteArray OfficePackage::ReadEntry(qint64 index, const QString &entry) const
{
    zip_stat_t stat;
    ::zip_stat_init(&stat);
    if (::zip_stat_index(m_archive.get(), static_cast<zip_uint64_t>(index), 0, &stat) == 0
        && (stat.valid & ZIP_STAT_SIZE) != 0 && stat.size > static_cast<zip_uint64_t>(OfficeReader::MaxPartBytes)) {
        throw TooLarge();
    }
    zip_file_t *file = ::zip_fopen_index(m_archive.get(), static_cast<zip_uint64_t>(index), 0);
    if (file == nullptr) {
        throw core::InvalidDataException(
            QStringLiteral("The file %1 is damaged: %2 cannot be read.").arg(m_name, entry));
    }
    const auto close = qScopeGuard([file] { ::zip_fclose(file); });
    QByteArray bytes;
    QByteArray block(readBlock, Qt::Uninitialized);
    while (true) {
        const zip_int64_t read = ::zip_fread(file, block.data(), static_cast<zip_uint64_t>(block.size()));
        if (read < 0) {
            qCInfo(lcOffice) << "inflating" << entry << "failed:" << ::zip_file_strerror(file);
            throw core::InvalidDataException(
                QStringLiteral("The file %1 is damaged: %2 cannot be read.").arg(m_name, entry));
        }
        if (read == 0) {
            return bytes;
        }
        // Counted as it is inflated: the declared size of a crafted entry can be far below its real one.
        if (bytes.size() + read > OfficeReader::MaxPartBytes) {
            throw TooLarge();
        }
        bytes.append(block.constData(), static_cast<qsizetype>(read));
    }
}

std::unique_ptr<pugi::xml_document> OfficePackage::Load(const QString &entry) const
{
    const zip_int64_t index = ::zip_name_locate(m_archive.get(), entry.toUtf8().constData(), 0);
    if (index < 0) {
        return nullptr;
    }
    const QByteArray bytes = ReadEntry(index, entry);
    auto document = std::make_unique<pugi::xml_document>();
    // Entities are never expanded by pugixml; a DTD is refused outright, so none can be declared either.
    const unsigned options = pugi::parse_default | pugi::parse_doctype | pugi::parse_ws_pcdata;
    const pugi::xml_parse_result result
        = document->load_buffer(bytes.constData(), static_cast<size_t>(bytes.size()), options);
    if (!result) {
        throw Damaged(entry, QString::fromUtf8(result.description()));
    }
    for (const pugi::xml_node node : document->children()) {
        if (node.type() == pugi::node_doctype) {
            throw Damaged(entry, QStringLiteral("a document type definition is not allowed"));
        }
    }
    Canonicalise(*document);
    return document;
}

} // namespace quorin::pdfengine::conversion
