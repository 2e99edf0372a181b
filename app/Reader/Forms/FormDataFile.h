#pragma once

#include "app/Reader/Forms/FormDataValues.h"

#include <QByteArray>
#include <QString>

#include <QCoro/QCoroTask>

namespace lumivelle::reader::FormDataFile {

// Larger form-data files are refused before they are read.
constexpr qint64 MaxBytes = 20 * 1024 * 1024;

// Reads a form-data file: JSON when its text starts with "{" (or "[") after any white space, else XFDF (or any
// XML whose "fields" elements hold "field" elements). IOException "The file is too large." above MaxBytes;
// FormatException for malformed JSON or XML, a JSON document that is not one object or that names a field
// twice, and XML that declares a document type (so no entity, external or internal, is ever expanded).
// The file is read on the thread pool.
[[nodiscard]] QCoro::Task<FormDataValues> ReadAsync(QString path);
// The same over bytes already read.
[[nodiscard]] FormDataValues Parse(const QByteArray &bytes);

// One object, indented by two spaces, members in the order of values, every value a string.
[[nodiscard]] QByteArray ToJson(const FormDataValues &values);
// An XFDF document: its fields, then the file name of the document they came from.
[[nodiscard]] QByteArray ToXfdf(const FormDataValues &values, const QString &documentFileName);

} // namespace lumivelle::reader::FormDataFile
