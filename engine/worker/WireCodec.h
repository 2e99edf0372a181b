#pragma once

#include "engine/worker/WireFormat.h"
#include "platform/core/Errors.h"

#include <QString>

#include <algorithm>
#include <concepts>
#include <limits>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

// The worker's binary messages, made from their descriptions. A message (or a record inside one) says
// once which fields it carries and in what order:
//
//     struct TextRequest {
//         qint32 Document = 0;
//         qint32 Page = 0;
//         static void Fields(auto &self, auto &visit) { visit(self.Document, self.Page); }
//     };
//
// and Write, Read and ReadInto below are made from that list, so the writer and the reader of a message
// cannot differ. Records of the engine that are not ours to change get their list from a specialisation
// of Layout. Lists travel as an int32 count and their items and must be given their bound
// (View<Bounded<Max>>(list)); a list without one does not compile, so that no peer can announce a count that costs
// memory. Reading grows every list with the items that really arrive.
namespace quorin::pdfengine::worker::Wire {

// Lists of records may nest this deep (counted from the message), the outline's deepest bookmarks.
inline constexpr int MaxNesting = 32;

// What a message reads from: the reader and the sentence a malformed message is refused with.
struct In {
    WireReader &Reader;
    QString Invalid;
    int Depth = 0;

    [[noreturn]] void Refuse() const { throw core::InvalidDataException(Invalid); }
    [[nodiscard]] int Count(int maximum) const { return Reader.ReadCount(maximum, Invalid); }
};

// How one kind of value is written and read; the plain values are below, records after them.
template<typename T>
struct Codec;

// The field list of T: T::Fields by default, a specialisation for the engine's records.
template<typename T>
struct Layout {
    template<typename Self, typename Visit>
    requires requires(Self &self, Visit &visit) { T::Fields(self, visit); }
    static void Fields(Self &self, Visit &visit) { T::Fields(self, visit); }
};

namespace detail {

// Accepts any field list, to ask whether a type has one.
struct AnyVisit {
    template<typename... Fields>
    void operator()(Fields &&...) const
    { }
};

struct WriteVisit {
    WireWriter &Writer;
    template<typename... Fields>
    void operator()(const Fields &...fields) const
    {
        (Codec<std::remove_cvref_t<Fields>>::Write(Writer, fields), ...);
    }
};

struct ReadVisit {
    In &From;
    template<typename... Fields>
    void operator()(Fields &&...fields) const
    {
        (Codec<std::remove_cvref_t<Fields>>::Read(From, fields), ...);
    }
};

} // namespace detail

template<typename T>
concept Record = requires(T &value, detail::AnyVisit &visit)
{
    Layout<T>::Fields(value, visit);
};

// A record that can also tell whether what was read makes sense as a whole (bool Valid() const).
template<typename T>
concept SelfChecking = requires(const T &value)
{
    {
        value.Valid()
        } -> std::convertible_to<bool>;
};

template<Record T>
struct Codec<T> {
    static void Write(WireWriter &writer, const T &value)
    {
        detail::WriteVisit visit {writer};
        Layout<T>::Fields(value, visit);
    }
    static void Read(In &in, T &value)
    {
        detail::ReadVisit visit {in};
        Layout<T>::Fields(value, visit);
        if constexpr (SelfChecking<T>) {
            if (!value.Valid()) {
                in.Refuse();
            }
        }
    }
};

// --- Plain values: little-endian numbers, strings, byte blocks.

template<typename T, void (WireWriter::*Put)(T), T (WireReader::*Get)()>
struct ScalarCodec {
    static void Write(WireWriter &writer, T value) { (writer.*Put)(value); }
    static void Read(In &in, T &value) { value = (in.Reader.*Get)(); }
};

template<>
struct Codec<bool> : ScalarCodec<bool, &WireWriter::WriteBool, &WireReader::ReadBool> { };
template<>
struct Codec<quint8> : ScalarCodec<quint8, &WireWriter::WriteByte, &WireReader::ReadByte> { };
template<>
struct Codec<qint32> : ScalarCodec<qint32, &WireWriter::WriteInt32, &WireReader::ReadInt32> { };
template<>
struct Codec<quint32> : ScalarCodec<quint32, &WireWriter::WriteUInt32, &WireReader::ReadUInt32> { };
template<>
struct Codec<qint64> : ScalarCodec<qint64, &WireWriter::WriteInt64, &WireReader::ReadInt64> { };
template<>
struct Codec<float> : ScalarCodec<float, &WireWriter::WriteFloat32, &WireReader::ReadFloat32> { };
template<>
struct Codec<double> : ScalarCodec<double, &WireWriter::WriteFloat64, &WireReader::ReadFloat64> { };

template<>
struct Codec<QString> {
    static void Write(WireWriter &writer, const QString &value) { writer.WriteString(value); }
    static void Read(In &in, QString &value) { value = in.Reader.ReadString(); }
};

// An int32 length and the bytes; a block of 2 GiB or more cannot be written (PdfException TooLarge).
template<>
struct Codec<QByteArray> {
    static void Write(WireWriter &writer, const QByteArray &value) { writer.WriteBlock(value); }
    static void Read(In &in, QByteArray &value)
    {
        value = in.Reader.ReadBlock(std::numeric_limits<qint32>::max(), in.Invalid);
    }
};

// A flag, then the value only when there is one.
template<typename T>
struct Codec<std::optional<T>> {
    static void Write(WireWriter &writer, const std::optional<T> &value)
    {
        writer.WriteBool(value.has_value());
        if (value) {
            Codec<T>::Write(writer, *value);
        }
    }
    static void Read(In &in, std::optional<T> &value)
    {
        value.reset();
        if (in.Reader.ReadBool()) {
            Codec<T>::Read(in, value.emplace());
        }
    }
};

// One of the alternatives: its kind byte (its position, from 1), then its fields. Kinds<V>::Unknown
// names a kind byte outside the list.
template<typename V>
struct Kinds {
    static QString Unknown(int kind) { return QStringLiteral("Unknown kind %1 in a worker message.").arg(kind); }
};

template<typename... Ts>
struct Codec<std::variant<Ts...>> {
    using Variant = std::variant<Ts...>;

    static void Write(WireWriter &writer, const Variant &value)
    {
        writer.WriteByte(static_cast<quint8>(value.index() + 1));
        std::visit(
            [&writer](
                const auto &alternative) { Codec<std::decay_t<decltype(alternative)>>::Write(writer, alternative); },
            value);
    }
    static void Read(In &in, Variant &value)
    {
        const quint8 kind = in.Reader.ReadByte();
        if (kind == 0 || kind > sizeof...(Ts)) {
            throw core::InvalidDataException(Kinds<Variant>::Unknown(kind));
        }
        ReadKind(in, value, kind - 1, std::index_sequence_for<Ts...> {});
    }

private:
    template<size_t... I>
    static void ReadKind(In &in, Variant &value, size_t index, std::index_sequence<I...>)
    {
        ((index == I ? Codec<std::variant_alternative_t<I, Variant>>::Read(in, value.template emplace<I>()) : void()),
            ...);
    }
};

// --- Fields with a wire form of their own: View<Form>(field) in a Fields list, where Form is one of the
// forms below (or a form of a reader's own, with its Codec<As<Form, T>>).

template<typename Form, typename T>
struct As {
    T &Value;
};

template<typename Form, typename T>
[[nodiscard]] As<Form, T> View(T &field)
{
    return {field};
}

// A list of at most Max items, each travelling as Item says (its own codec by default). Writing more
// is refused before anything is sent (ArgumentException), since the peer would refuse it and end.
template<int Max, typename Item = void>
struct Bounded;

template<typename T, int Max, typename ItemCodec>
struct Codec<As<Bounded<Max, ItemCodec>, T>> {
    using List = std::remove_const_t<T>;
    using Item = std::conditional_t<std::is_void_v<ItemCodec>, Codec<typename List::value_type>, ItemCodec>;

    static void Write(WireWriter &writer, const As<Bounded<Max, ItemCodec>, T> &list)
    {
        if (std::cmp_greater(list.Value.size(), Max)) {
            throw core::ArgumentException(
                QStringLiteral("A worker message can carry at most %1 items in a list.").arg(Max),
                QStringLiteral("request"));
        }
        writer.WriteInt32(static_cast<qint32>(list.Value.size()));
        for (const auto &item : list.Value) {
            Item::Write(writer, item);
        }
    }
    static void Read(In &in, As<Bounded<Max, ItemCodec>, T> &list)
    {
        const int count = in.Count(Max);
        if (in.Depth > MaxNesting) {
            in.Refuse();
        }
        ++in.Depth;
        list.Value.clear();
        for (int i = 0; i < count; ++i) {
            typename List::value_type item {};
            Item::Read(in, item);
            list.Value.push_back(std::move(item));
        }
        --in.Depth;
    }
};

// A number (or enumeration) that travels as an int32 and is read as the nearest of 0 to Max.
template<int Max>
struct Clamped;

template<typename T, int Max>
struct Codec<As<Clamped<Max>, T>> {
    static void Write(WireWriter &writer, const As<Clamped<Max>, T> &field)
    {
        writer.WriteInt32(static_cast<qint32>(field.Value));
    }
    static void Read(In &in, As<Clamped<Max>, T> &field)
    {
        field.Value = static_cast<std::remove_const_t<T>>(std::clamp<qint32>(in.Reader.ReadInt32(), 0, Max));
    }
};

// An enumeration that travels as its int32 number, read as it comes (the reader of the record decides
// what an unknown number means).
struct Number;

template<typename T>
struct Codec<As<Number, T>> {
    static void Write(WireWriter &writer, const As<Number, T> &field)
    {
        writer.WriteInt32(static_cast<qint32>(field.Value));
    }
    static void Read(In &in, As<Number, T> &field)
    {
        field.Value = static_cast<std::remove_const_t<T>>(in.Reader.ReadInt32());
    }
};

// A value that may be absent, travelling as a flag and then always a value: the default one for none.
struct Flagged;

template<typename T>
struct Codec<As<Flagged, T>> {
    using Value = typename std::remove_const_t<T>::value_type;

    static void Write(WireWriter &writer, const As<Flagged, T> &field)
    {
        writer.WriteBool(field.Value.has_value());
        Codec<Value>::Write(writer, field.Value.value_or(Value {}));
    }
    static void Read(In &in, As<Flagged, T> &field)
    {
        const bool present = in.Reader.ReadBool();
        Value value {};
        Codec<Value>::Read(in, value);
        field.Value = present ? std::optional<Value>(std::move(value)) : std::nullopt;
    }
};

// A byte block of at most Max bytes; writing a longer one is refused before anything is sent.
template<int Max>
struct BoundedBlock;

template<typename T, int Max>
struct Codec<As<BoundedBlock<Max>, T>> {
    static void Write(WireWriter &writer, const As<BoundedBlock<Max>, T> &field)
    {
        if (field.Value.size() > Max) {
            throw core::ArgumentException(
                QStringLiteral("A worker message can carry at most %1 bytes in a block.").arg(Max),
                QStringLiteral("request"));
        }
        writer.WriteBlock(field.Value);
    }
    static void Read(In &in, As<BoundedBlock<Max>, T> &field) { field.Value = in.Reader.ReadBlock(Max, in.Invalid); }
};

// A text that may be absent, travelling as a string that is empty for none (a password).
struct EmptyIsNone;

template<typename T>
struct Codec<As<EmptyIsNone, T>> {
    static void Write(WireWriter &writer, const As<EmptyIsNone, T> &field)
    {
        writer.WriteString(field.Value.value_or(QString()));
    }
    static void Read(In &in, As<EmptyIsNone, T> &field)
    {
        QString text = in.Reader.ReadString();
        field.Value = text.isEmpty() ? std::nullopt : std::optional<QString>(std::move(text));
    }
};

// --- Whole messages.

template<typename T>
void Write(WireWriter &writer, const T &message)
{
    Codec<T>::Write(writer, message);
}

// The bytes of message, as one array; throws what Write throws.
template<typename T>
[[nodiscard]] QByteArray Encode(const T &message)
{
    WireWriter writer;
    Write(writer, message);
    return writer.Data();
}

// Reads into message, whose fields may carry what the reading needs (the size a reply must have).
template<typename T>
void ReadInto(WireReader &reader, T &message, const QString &invalid)
{
    In in {reader, invalid};
    Codec<T>::Read(in, message);
}

template<typename T>
[[nodiscard]] T Read(WireReader &reader, const QString &invalid)
{
    T message {};
    ReadInto(reader, message, invalid);
    return message;
}

} // namespace quorin::pdfengine::worker::Wire
