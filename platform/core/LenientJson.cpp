#include "platform/core/LenientJson.h"

namespace quorin::core {

namespace {

bool IsJsonSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool StartsComment(const QByteArray &json, qsizetype at)
{
    return json.at(at) == '/' && at + 1 < json.size() && (json.at(at + 1) == '/' || json.at(at + 1) == '*');
}

// From the opening quote to just past the closing one (or the end of an unterminated string).
qsizetype SkipString(const QByteArray &json, qsizetype at)
{
    for (qsizetype i = at + 1; i < json.size(); ++i) {
        if (json.at(i) == '\\') {
            ++i;
        } else if (json.at(i) == '"') {
            return i + 1;
        }
    }
    return json.size();
}

// From the "/" that starts a comment to just past it (or the end of an unterminated one).
qsizetype SkipComment(const QByteArray &json, qsizetype at)
{
    if (json.at(at + 1) == '/') {
        const qsizetype end = json.indexOf('\n', at + 2);
        return end < 0 ? json.size() : end;
    }
    const qsizetype end = json.indexOf("*/", at + 2);
    return end < 0 ? json.size() : end + 2;
}

// The first byte at or after at that is neither white space nor part of a comment; 0 at the end.
char NextToken(const QByteArray &json, qsizetype at)
{
    while (at < json.size()) {
        if (IsJsonSpace(json.at(at))) {
            ++at;
        } else if (StartsComment(json, at)) {
            at = SkipComment(json, at);
        } else {
            return json.at(at);
        }
    }
    return 0;
}

bool FollowsValue(char previous)
{
    return previous != 0 && previous != '{' && previous != '[' && previous != ',';
}

} // namespace

QByteArray BlankTrailingCommas(QByteArray json)
{
    char previous = 0; // the last token byte outside strings and comments
    qsizetype i = 0;
    while (i < json.size()) {
        const char c = json.at(i);
        if (c == '"') {
            i = SkipString(json, i);
            previous = c;
            continue;
        }
        if (IsJsonSpace(c)) {
            ++i;
            continue;
        }
        if (StartsComment(json, i)) {
            i = SkipComment(json, i);
            continue;
        }
        if (c == ',' && FollowsValue(previous)) {
            const char next = NextToken(json, i + 1);
            if (next == '}' || next == ']') {
                json[i] = ' ';
                ++i;
                continue;
            }
        }
        previous = c;
        ++i;
    }
    return json;
}

} // namespace quorin::core
