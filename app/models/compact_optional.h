#pragma once

#include <QDateTime>
#include <QString>

#include <cmath>
#include <limits>
#include <optional>
#include <type_traits>
#include <utility>

namespace kirt {

// How a value type marks "no value" inside its own bytes. Only types with a state that no value
// read from a row can take have one: a whole number read from a row may take any of its values,
// so it keeps its std::optional.
template <typename T> struct CompactAbsence;

// A null string is absent; an empty text is kept as an empty string that is not null.
template <> struct CompactAbsence<QString> {
    static QString absent() { return {}; }
    static bool isAbsent(const QString &value) { return value.isNull(); }
    static QString present(QString value)
    {
        static constexpr QChar none;
        if (value.isNull())
            return QString(&none, 0);
        return value;
    }
};

// A date-time without date and time is absent: no reader keeps one as a value.
template <> struct CompactAbsence<QDateTime> {
    static QDateTime absent() { return {}; }
    static bool isAbsent(const QDateTime &value) { return value.isNull(); }
    static QDateTime present(QDateTime value) { return value; }
};

// Not-a-number is absent: a JSON text cannot carry one.
template <> struct CompactAbsence<double> {
    static constexpr double absent() { return std::numeric_limits<double>::quiet_NaN(); }
    static bool isAbsent(double value) { return std::isnan(value); }
    static constexpr double present(double value) { return value; }
};

template <typename T> struct IsStdOptional : std::false_type {};
template <typename T> struct IsStdOptional<std::optional<T>> : std::true_type {};

template <typename T> class CompactOptional;
template <typename T> struct IsCompactOptional : std::false_type {};
template <typename T> struct IsCompactOptional<CompactOptional<T>> : std::true_type {};

template <typename U>
concept PlainValue = !IsStdOptional<std::remove_cvref_t<U>>::value
    && !IsCompactOptional<std::remove_cvref_t<U>>::value
    && !std::is_same_v<std::remove_cvref_t<U>, std::nullopt_t>;

// A std::optional that keeps "no value" in a state of the value itself instead of a flag
// beside it, so it takes the value's size. A record with dozens of optional fields, held ten
// thousand times, is a sixth smaller this way. It reads and compares like std::optional; its
// value is only read, never changed in place, so no change can turn a value into "no value".
template <typename T> class CompactOptional {
    using Absence = CompactAbsence<T>;

public:
    using value_type = T;

    CompactOptional() : _value(Absence::absent()) { }
    CompactOptional(std::nullopt_t) : CompactOptional() { }
    template <typename U = T>
        requires PlainValue<U> && std::is_constructible_v<T, U &&>
    CompactOptional(U &&value) : _value(Absence::present(T(std::forward<U>(value))))
    {
    }
    template <typename U>
        requires std::is_constructible_v<T, const U &>
    CompactOptional(const std::optional<U> &value)
        : _value(value ? Absence::present(T(*value)) : Absence::absent())
    {
    }
    template <typename U>
        requires std::is_constructible_v<T, U &&>
    CompactOptional(std::optional<U> &&value)
        : _value(value ? Absence::present(T(std::move(*value))) : Absence::absent())
    {
    }

    bool has_value() const { return !Absence::isAbsent(_value); }
    explicit operator bool() const { return has_value(); }

    const T &operator*() const { return _value; }
    const T *operator->() const { return &_value; }
    const T &value() const
    {
        if (!has_value())
            throw std::bad_optional_access();
        return _value;
    }
    template <typename U> T value_or(U &&fallback) const
    {
        return has_value() ? _value : static_cast<T>(std::forward<U>(fallback));
    }

    void reset() { _value = Absence::absent(); }
    template <typename... Args> const T &emplace(Args &&...args)
    {
        _value = Absence::present(T(std::forward<Args>(args)...));
        return _value;
    }

    operator std::optional<T>() const { return has_value() ? std::optional<T>(_value) : std::nullopt; }

    friend bool operator==(const CompactOptional &a, const CompactOptional &b)
    {
        return a.has_value() == b.has_value() && (!a.has_value() || a._value == b._value);
    }
    friend bool operator==(const CompactOptional &a, std::nullopt_t) { return !a.has_value(); }
    template <typename U> friend bool operator==(const CompactOptional &a, const std::optional<U> &b)
    {
        return a.has_value() == b.has_value() && (!a.has_value() || a._value == *b);
    }
    template <typename U>
        requires PlainValue<U>
    friend bool operator==(const CompactOptional &a, const U &b)
    {
        return a.has_value() && a._value == b;
    }

    // Ordered as std::optional: no value before every value.
    friend bool operator<(const CompactOptional &a, const CompactOptional &b)
    {
        if (!b.has_value())
            return false;
        return !a.has_value() || a._value < b._value;
    }
    friend bool operator>(const CompactOptional &a, const CompactOptional &b) { return b < a; }
    friend bool operator<=(const CompactOptional &a, const CompactOptional &b) { return !(b < a); }
    friend bool operator>=(const CompactOptional &a, const CompactOptional &b) { return !(a < b); }

private:
    T _value;
};

} // namespace kirt
