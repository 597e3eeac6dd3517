#pragma once

// Reading the fields of JSON descriptions, shared by the format readers. Each reader takes one key of an
// object: a missing key leaves the destination as it is; a value of the wrong type or one that does not fit
// its field gives false and an error naming the key, and leaves the destination as it is too.

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace wavegen {

namespace detail {

// The value of a JSON integer when it lies in [min, max]; false for anything else (fractions, text, booleans
// and integers outside the range included).
bool SignedIn(const nlohmann::json& value, int64_t min, int64_t max, int64_t& out);
bool UnsignedIn(const nlohmann::json& value, uint64_t min, uint64_t max, uint64_t& out);

template <typename T> bool IntegerIn(const nlohmann::json& value, T min, T max, T& out) {
    static_assert(std::is_integral<T>::value && !std::is_same<T, bool>::value, "integer fields only");
    if constexpr (std::is_signed<T>::value) {
        int64_t v = 0;
        if (!SignedIn(value, min, max, v)) {
            return false;
        }
        out = static_cast<T>(v);
    } else {
        uint64_t v = 0;
        if (!UnsignedIn(value, min, max, v)) {
            return false;
        }
        out = static_cast<T>(v);
    }
    return true;
}

std::string FitError(const char* key, const std::string& min, const std::string& max);
std::string RangeError(const char* key, const std::string& min, const std::string& max);

template <typename T> std::string Text(T value) {
    return std::to_string(
        static_cast<std::conditional_t<std::is_signed<T>::value, int64_t, uint64_t>>(value));
}

} // namespace detail

// An integer that must fit the destination's type, e.g. 0..255 for a uint8_t.
template <typename T>
bool IntField(const nlohmann::json& object, const char* key, T& out, std::string& error) {
    const auto it = object.find(key);
    if (it == object.end()) {
        return true;
    }
    constexpr T kMin = std::numeric_limits<T>::min();
    constexpr T kMax = std::numeric_limits<T>::max();
    if (!detail::IntegerIn(*it, kMin, kMax, out)) {
        error = detail::FitError(key, detail::Text(kMin), detail::Text(kMax));
        return false;
    }
    return true;
}

// The same for a field that is only set when the key is given.
template <typename T>
bool OptionalIntField(const nlohmann::json& object, const char* key, std::optional<T>& out,
                      std::string& error) {
    if (!object.contains(key)) {
        return true;
    }
    T value{};
    if (!IntField(object, key, value, error)) {
        return false;
    }
    out = value;
    return true;
}

// An integer from `min` to `max`, for counts narrower than their type (a repeat count, a picture's rows).
template <typename T>
bool IntFieldIn(const nlohmann::json& object, const char* key, T min, T max, T& out, std::string& error) {
    const auto it = object.find(key);
    if (it == object.end()) {
        return true;
    }
    if (!detail::IntegerIn(*it, min, max, out)) {
        error = detail::RangeError(key, detail::Text(min), detail::Text(max));
        return false;
    }
    return true;
}

// true or false.
bool BoolField(const nlohmann::json& object, const char* key, bool& out, std::string& error);

// Any number, integer or not.
bool NumberField(const nlohmann::json& object, const char* key, double& out, std::string& error);

// A number within the range of a 32-bit float (stored rounded to the nearest float).
bool FloatField(const nlohmann::json& object, const char* key, float& out, std::string& error);

// A text of at most `maxBytes` bytes, for fixed-size text fields (a longer one would be cut).
bool TextField(const nlohmann::json& object, const char* key, size_t maxBytes, std::string& out,
               std::string& error);

// An array of byte values (0..255), as raw bytes.
bool ByteArrayField(const nlohmann::json& object, const char* key, std::string& out, std::string& error);

// An array of 16-bit sample codes (-32768..32767).
bool CodesField(const nlohmann::json& object, const char* key, std::vector<int16_t>& out, std::string& error);

// An array of at most `maxItems` entries; `out` points at it, or is null when the key is missing.
bool ArrayField(const nlohmann::json& object, const char* key, const nlohmann::json*& out, std::string& error,
                size_t maxItems = std::numeric_limits<size_t>::max());

// An object; `out` points at it, or is null when the key is missing.
bool ObjectField(const nlohmann::json& object, const char* key, const nlohmann::json*& out,
                 std::string& error);

} // namespace wavegen
