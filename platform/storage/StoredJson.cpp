#include "platform/storage/StoredJson.h"

#include "platform/core/Errors.h"

namespace quorin::storage::StoredJson {

namespace {

// Index of the first character at or after `from` that is neither white space nor inside a comment.
std::size_t NextSignificant(const std::string &text, std::size_t from)
{
    std::size_t i = from;
    while (i < text.size()) {
        const char c = text[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            ++i;
        } else if (text.compare(i, 2, "//") == 0) {
            const std::size_t end = text.find('\n', i);
            i = end == std::string::npos ? text.size() : end + 1;
        } else if (text.compare(i, 2, "/*") == 0) {
            const std::size_t end = text.find("*/", i + 2);
            i = end == std::string::npos ? text.size() : end + 2;
        } else {
            break;
        }
    }
    return i;
}

// Index just past the string literal that opens at `from`.
std::size_t SkipString(const std::string &text, std::size_t from)
{
    std::size_t i = from + 1;
    while (i < text.size() && text[i] != '"') {
        i += text[i] == '\\' ? 2 : 1;
    }
    return std::min(i + 1, text.size());
}

} // namespace

std::string RemoveTrailingCommas(const std::string &text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '"') {
            const std::size_t end = SkipString(text, i);
            out.append(text, i, end - i);
            i = end;
        } else if (text.compare(i, 2, "//") == 0 || text.compare(i, 2, "/*") == 0) {
            const std::size_t end = NextSignificant(text, i);
            out.append(text, i, end - i);
            i = end;
        } else {
            const std::size_t next = c == ',' ? NextSignificant(text, i + 1) : i;
            const bool trailing = c == ',' && next < text.size() && (text[next] == '}' || text[next] == ']');
            if (!trailing) {
                out += c;
            }
            ++i;
        }
    }
    return out;
}

core::Json Parse(const QString &text)
{
    const auto limitDepth = [](int depth, core::Json::parse_event_t event, core::Json &) {
        const bool opens
            = event == core::Json::parse_event_t::object_start || event == core::Json::parse_event_t::array_start;
        if (opens && depth >= MaxDepth) {
            throw core::FormatException(QStringLiteral("The document is nested deeper than %1 levels.").arg(MaxDepth));
        }
        return true;
    };
    return core::Json::parse(RemoveTrailingCommas(text.toStdString()), limitDepth, true, true);
}

QString Write(const core::Json &document)
{
    return QString::fromStdString(document.dump(2));
}

} // namespace quorin::storage::StoredJson
