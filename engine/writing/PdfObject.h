#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringView>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace quorin::pdfengine::writing {

class PdfObject;

// Objects are shared freely between dictionaries, arrays, the reader's cache and callers. A null pointer
// means "absent"; the PDF null object is PdfNull::Instance().
using PdfObjectPtr = std::shared_ptr<PdfObject>;

// One PDF object that can write itself in PDF syntax. The kinds keep what the parser read as it read it
// (number text, string bytes, key order), so an object read and written again comes out the same.
class PdfObject
{
public:
    virtual ~PdfObject() = default;

    // Appends the object's PDF form to out.
    virtual void Write(QByteArray &out) const = 0;
    // The written bytes read back one byte per character.
    [[nodiscard]] QString ToString() const;

protected:
    PdfObject() = default;
    PdfObject(const PdfObject &) = default;
    PdfObject &operator=(const PdfObject &) = default;

    // Writes text one byte per character; a character above U+00FF becomes "?". All syntax goes through it.
    static void Ascii(QByteArray &out, QStringView text);
};

// The kind test used everywhere: the object as T, or null when it is another kind (or absent).
template <typename T>
[[nodiscard]] std::shared_ptr<T> As(const PdfObjectPtr &object)
{
    return std::dynamic_pointer_cast<T>(object);
}

class PdfNull final : public PdfObject
{
public:
    [[nodiscard]] static const std::shared_ptr<PdfNull> &Instance();
    void Write(QByteArray &out) const override;
};

class PdfBool final : public PdfObject
{
public:
    explicit PdfBool(bool value)
        : m_value(value)
    {
    }
    [[nodiscard]] bool Value() const { return m_value; }
    void Write(QByteArray &out) const override;

private:
    bool m_value;
};

// A number as written in the file. Bare words the parser does not know (obj, endstream) also land here,
// so Text is kept verbatim and the values are computed from it.
class PdfNumber final : public PdfObject
{
public:
    explicit PdfNumber(QString text)
        : m_text(std::move(text))
    {
    }
    // Integers within 1e-9 are written without a point; other values with at most four decimals.
    explicit PdfNumber(double value);
    // An integer written exactly, for offsets and counts beyond the precision of a double.
    [[nodiscard]] static std::shared_ptr<PdfNumber> Of(qint64 value);

    [[nodiscard]] const QString &Text() const { return m_text; }
    // The text as a floating-point number, 0 when it does not parse.
    [[nodiscard]] double Value() const;
    // Value rounded half to even and saturated to 64 bits (not-a-number gives 0).
    [[nodiscard]] qint64 Integer() const;
    void Write(QByteArray &out) const override;

private:
    QString m_text;
};

// A name without its slash. Equality is by value, ordinal.
class PdfName final : public PdfObject
{
public:
    explicit PdfName(QString value)
        : m_value(std::move(value))
    {
    }
    [[nodiscard]] const QString &Value() const { return m_value; }
    void Write(QByteArray &out) const override;

    [[nodiscard]] friend bool operator==(const PdfName &a, const PdfName &b) { return a.m_value == b.m_value; }

private:
    QString m_value;
};

class PdfString final : public PdfObject
{
public:
    PdfString(QByteArray bytes, bool hex)
        : m_bytes(std::move(bytes))
        , m_hex(hex)
    {
    }
    // A text string: plain ASCII when every character is printable, else UTF-16BE with its byte-order
    // mark in hexadecimal form. PDFDocEncoding is never written.
    [[nodiscard]] static std::shared_ptr<PdfString> Text(const QString &text);

    [[nodiscard]] const QByteArray &Bytes() const { return m_bytes; }
    [[nodiscard]] bool Hex() const { return m_hex; }
    // The text of the bytes: UTF-16BE or UTF-8 by their byte-order mark, else one character per byte.
    [[nodiscard]] QString Decode() const;
    void Write(QByteArray &out) const override;

private:
    QByteArray m_bytes;
    bool m_hex;
};

class PdfArray final : public PdfObject
{
public:
    PdfArray() = default;
    explicit PdfArray(std::vector<PdfObjectPtr> items)
        : m_items(std::move(items))
    {
    }
    [[nodiscard]] std::vector<PdfObjectPtr> &Items() { return m_items; }
    [[nodiscard]] const std::vector<PdfObjectPtr> &Items() const { return m_items; }
    void Write(QByteArray &out) const override;

private:
    std::vector<PdfObjectPtr> m_items;
};

// A dictionary keeps its keys in the order they were first inserted, which is the order it is written in.
// Past a handful of keys it also keeps an index from key to position, so that a dictionary of many keys
// (a hostile trailer can hold hundreds of thousands) is built and read in linear time.
class PdfDictionary final : public PdfObject
{
public:
    using Entry = std::pair<QString, PdfObjectPtr>;

    [[nodiscard]] const std::vector<Entry> &Entries() const { return m_entries; }
    // The value under key, or null when the key is absent.
    [[nodiscard]] PdfObjectPtr Get(QStringView key) const;
    // An existing key keeps its position and takes the value; a new key is appended; a null value removes
    // the key. Returns the dictionary for chaining.
    PdfDictionary &Set(const QString &key, PdfObjectPtr value);
    [[nodiscard]] bool Has(QStringView key) const;
    // The value's name when it is a direct name, else nothing.
    [[nodiscard]] std::optional<QString> NameOf(QStringView key) const;
    // A shallow copy: same keys and order, same value objects. Change a parsed dictionary only through one.
    [[nodiscard]] std::shared_ptr<PdfDictionary> Copy() const;
    void Write(QByteArray &out) const override;

private:
    // The position of key in m_entries, or -1.
    [[nodiscard]] qsizetype Find(QStringView key) const;
    void Reindex();

    std::vector<Entry> m_entries;
    // Key to position in m_entries; empty while the dictionary is small enough to search directly.
    QHash<QString, qsizetype> m_index;
};

// Callers compare references by Number: there is deliberately no value equality.
class PdfReference final : public PdfObject
{
public:
    PdfReference(qint32 number, qint32 generation)
        : m_number(number)
        , m_generation(generation)
    {
    }
    [[nodiscard]] qint32 Number() const { return m_number; }
    [[nodiscard]] qint32 Generation() const { return m_generation; }
    void Write(QByteArray &out) const override;

private:
    qint32 m_number;
    qint32 m_generation;
};

// A stream with its bytes as stored (still encoded by its filters). Writing puts the true length of Data
// into "Length", keeping that key's position, without changing Dictionary itself.
class PdfStream final : public PdfObject
{
public:
    PdfStream(std::shared_ptr<PdfDictionary> dictionary, QByteArray data);
    [[nodiscard]] const std::shared_ptr<PdfDictionary> &Dictionary() const { return m_dictionary; }
    [[nodiscard]] const QByteArray &Data() const { return m_data; }
    void Write(QByteArray &out) const override;

private:
    std::shared_ptr<PdfDictionary> m_dictionary;
    QByteArray m_data;
};

// PDF syntax written verbatim, for bytes a caller must control exactly (a signature placeholder).
class PdfRaw final : public PdfObject
{
public:
    explicit PdfRaw(QString text)
        : m_text(std::move(text))
    {
    }
    [[nodiscard]] const QString &Text() const { return m_text; }
    void Write(QByteArray &out) const override;

private:
    QString m_text;
};

} // namespace quorin::pdfengine::writing
