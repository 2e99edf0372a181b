#include "app/Reader/Forms/FormDataFile.h"

#include "platform/core/Errors.h"
#include "platform/core/Json.h"
#include "platform/core/RunOnPool.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QXmlStreamWriter>

#include <pugixml.hpp>

#include <unordered_set>

namespace lumivelle::reader::FormDataFile {

namespace {

using quorin::core::FormatException;
using quorin::core::IOException;

const QString xfdfNamespace = QStringLiteral("http://ns.adobe.com/xfdf/");

// Deeper JSON values are refused: their text is only ever passed on, and a crafted nesting must not
// exhaust the stack when it is written out again.
constexpr int maxJsonDepth = 64;

QString DecodeText(const QByteArray &bytes)
{
    // A byte-order mark selects its encoding; without one the text is UTF-8.
    const std::optional<QStringConverter::Encoding> marked = QStringConverter::encodingForData(bytes);
    QStringDecoder decoder(marked.value_or(QStringConverter::Utf8));
    return decoder(bytes);
}

QString ValueText(const quorin::core::Json &value)
{
    if (value.is_string()) {
        return QString::fromStdString(value.get<std::string>());
    }
    if (value.is_null()) {
        return {};
    }
    return QString::fromStdString(value.dump());
}

FormDataValues ParseJson(const QString &text)
{
    using quorin::core::Json;
    std::unordered_set<std::string> names;
    // Called for every token; the members of the root object are met at depth 1.
    const Json::parser_callback_t check = [&names](int depth, Json::parse_event_t event, Json &parsed) {
        if (depth > maxJsonDepth) {
            throw FormatException(QStringLiteral("The form data file is nested too deeply."));
        }
        if (event == Json::parse_event_t::key && depth == 1) {
            const std::string name = parsed.get<std::string>();
            if (!names.insert(name).second) {
                throw FormatException(
                    QStringLiteral("The form data file names the field “%1” twice.").arg(QString::fromStdString(name)));
            }
        }
        return true;
    };
    Json document;
    try {
        document = Json::parse(text.toStdString(), check);
    } catch (const Json::exception &error) {
        throw FormatException(
            QStringLiteral("The form data file is not valid JSON: %1").arg(QString::fromUtf8(error.what())));
    }
    if (!document.is_object()) {
        throw FormatException(QStringLiteral("The form data file does not hold one JSON object."));
    }
    FormDataValues values;
    for (const auto &[name, value] : document.items()) {
        values.Set(QString::fromStdString(name), ValueText(value));
    }
    return values;
}

QString LocalName(const pugi::xml_node &node)
{
    const QString name = QString::fromUtf8(node.name());
    const qsizetype colon = name.lastIndexOf(QLatin1Char(':'));
    return colon < 0 ? name : name.mid(colon + 1);
}

// Each "field" child names a value (from its first "value" child) and may hold further fields, whose
// names continue its own after a dot.
void Walk(const pugi::xml_node &element, const QString &prefix, FormDataValues &values)
{
    for (const pugi::xml_node &field : element.children()) {
        if (field.type() != pugi::node_element || LocalName(field) != QLatin1String("field")) {
            continue;
        }
        const QString name = prefix + QString::fromUtf8(field.attribute("name").value());
        for (const pugi::xml_node &child : field.children()) {
            if (child.type() == pugi::node_element && LocalName(child) == QLatin1String("value")) {
                values.Set(name, QString::fromUtf8(child.text().get()));
                break;
            }
        }
        Walk(field, name + QLatin1Char('.'), values);
    }
}

void CollectFields(const pugi::xml_node &node, FormDataValues &values)
{
    for (const pugi::xml_node &child : node.children()) {
        if (child.type() != pugi::node_element) {
            continue;
        }
        if (LocalName(child) == QLatin1String("fields")) {
            Walk(child, QString(), values);
        }
        CollectFields(child, values);
    }
}

FormDataValues ParseXml(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    pugi::xml_document document;
    // The document type is parsed only to be refused: entities are never expanded from a form-data file.
    const pugi::xml_parse_result parsed = document.load_buffer(
        utf8.constData(), size_t(utf8.size()), pugi::parse_default | pugi::parse_doctype, pugi::encoding_utf8);
    if (!parsed) {
        throw FormatException(
            QStringLiteral("The form data file is not valid XML: %1").arg(QString::fromUtf8(parsed.description())));
    }
    for (const pugi::xml_node &node : document.children()) {
        if (node.type() == pugi::node_doctype) {
            throw FormatException(QStringLiteral("The form data file declares a document type, which is not allowed."));
        }
    }
    FormDataValues values;
    CollectFields(document, values);
    return values;
}

} // namespace

FormDataValues Parse(const QByteArray &bytes)
{
    const QString text = DecodeText(bytes);
    qsizetype start = 0;
    while (start < text.size() && text.at(start).isSpace()) {
        ++start;
    }
    // An object is the JSON form; a file that starts like other JSON is read as JSON too, so that it is
    // refused as JSON rather than as broken XML.
    if (start < text.size() && (text.at(start) == QLatin1Char('{') || text.at(start) == QLatin1Char('['))) {
        return ParseJson(text);
    }
    return ParseXml(text);
}

QCoro::Task<FormDataValues> ReadAsync(QString path)
{
    co_return co_await quorin::core::RunOnPool([path] {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            throw IOException(QStringLiteral("The file could not be read: %1").arg(file.errorString()));
        }
        if (file.size() > MaxBytes) {
            throw IOException(QStringLiteral("The file is too large."));
        }
        // A file that grows while it is read is cut at the limit and then refused as too large.
        const QByteArray bytes = file.read(MaxBytes + 1);
        if (bytes.size() > MaxBytes) {
            throw IOException(QStringLiteral("The file is too large."));
        }
        return Parse(bytes);
    });
}

QByteArray ToJson(const FormDataValues &values)
{
    quorin::core::Json document = quorin::core::Json::object();
    for (const auto &[name, value] : values.Entries()) {
        document[name.toStdString()] = value.toStdString();
    }
    return QByteArray::fromStdString(document.dump(2)) + '\n';
}

QByteArray ToXfdf(const FormDataValues &values, const QString &documentFileName)
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(2);
    xml.writeStartDocument();
    xml.writeDefaultNamespace(xfdfNamespace);
    xml.writeStartElement(xfdfNamespace, QStringLiteral("xfdf"));
    xml.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
    xml.writeStartElement(xfdfNamespace, QStringLiteral("fields"));
    for (const auto &[name, value] : values.Entries()) {
        xml.writeStartElement(xfdfNamespace, QStringLiteral("field"));
        xml.writeAttribute(QStringLiteral("name"), name);
        xml.writeTextElement(xfdfNamespace, QStringLiteral("value"), value);
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeStartElement(xfdfNamespace, QStringLiteral("f"));
    xml.writeAttribute(QStringLiteral("href"), documentFileName);
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return bytes;
}

} // namespace lumivelle::reader::FormDataFile
