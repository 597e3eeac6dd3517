#include "wavegen/JsonFields.h"

#include <cmath>

namespace wavegen {

namespace detail {

bool SignedIn(const nlohmann::json& value, int64_t min, int64_t max, int64_t& out) {
    int64_t v = 0;
    if (value.is_number_unsigned()) {
        const uint64_t u = value.get<uint64_t>();
        if (max < 0 || u > static_cast<uint64_t>(max)) {
            return false;
        }
        v = static_cast<int64_t>(u);
    } else if (value.is_number_integer()) {
        v = value.get<int64_t>();
    } else {
        return false;
    }
    if (v < min || v > max) {
        return false;
    }
    out = v;
    return true;
}

bool UnsignedIn(const nlohmann::json& value, uint64_t min, uint64_t max, uint64_t& out) {
    uint64_t v = 0;
    if (value.is_number_unsigned()) {
        v = value.get<uint64_t>();
    } else if (value.is_number_integer()) {
        const int64_t s = value.get<int64_t>();
        if (s < 0) {
            return false;
        }
        v = static_cast<uint64_t>(s);
    } else {
        return false;
    }
    if (v < min || v > max) {
        return false;
    }
    out = v;
    return true;
}

std::string FitError(const char* key, const std::string& min, const std::string& max) {
    return std::string("\"") + key + "\" must be an integer that fits its field, from " + min + " to " + max;
}

std::string RangeError(const char* key, const std::string& min, const std::string& max) {
    return std::string("\"") + key + "\" must be an integer from " + min + " to " + max;
}

} // namespace detail

namespace {

std::string Quoted(const char* key) {
    return std::string("\"") + key + "\"";
}

} // namespace

bool BoolField(const nlohmann::json& object, const char* key, bool& out, std::string& error) {
    const auto it = object.find(key);
    if (it == object.end()) {
        return true;
    }
    if (!it->is_boolean()) {
        error = Quoted(key) + " must be true or false";
        return false;
    }
    out = it->get<bool>();
    return true;
}

bool NumberField(const nlohmann::json& object, const char* key, double& out, std::string& error) {
    const auto it = object.find(key);
    if (it == object.end()) {
        return true;
    }
    if (!it->is_number() || !std::isfinite(it->get<double>())) {
        error = Quoted(key) + " must be a number";
        return false;
    }
    out = it->get<double>();
    return true;
}

bool FloatField(const nlohmann::json& object, const char* key, float& out, std::string& error) {
    const auto it = object.find(key);
    if (it == object.end()) {
        return true;
    }
    const double largest = static_cast<double>(std::numeric_limits<float>::max());
    if (!it->is_number() || !std::isfinite(it->get<double>()) || std::fabs(it->get<double>()) > largest) {
        error = Quoted(key) + " must be a number that fits a 32-bit float";
        return false;
    }
    out = static_cast<float>(it->get<double>());
    return true;
}

bool TextField(const nlohmann::json& object, const char* key, size_t maxBytes, std::string& out,
               std::string& error) {
    const auto it = object.find(key);
    if (it == object.end()) {
        return true;
    }
    if (!it->is_string()) {
        error = Quoted(key) + " must be a string";
        return false;
    }
    const std::string& text = it->get_ref<const std::string&>();
    if (text.size() > maxBytes) {
        error = Quoted(key) + " holds at most " + std::to_string(maxBytes) + " bytes";
        return false;
    }
    out = text;
    return true;
}

bool ByteArrayField(const nlohmann::json& object, const char* key, std::string& out, std::string& error) {
    const auto it = object.find(key);
    if (it == object.end()) {
        return true;
    }
    std::string bytes;
    bool valid = it->is_array();
    if (valid) {
        bytes.reserve(it->size());
        for (const nlohmann::json& value : *it) {
            uint8_t byte = 0;
            if (!detail::IntegerIn<uint8_t>(value, 0, 255, byte)) {
                valid = false;
                break;
            }
            bytes += static_cast<char>(byte);
        }
    }
    if (!valid) {
        error = Quoted(key) + " must be an array of integers from 0 to 255";
        return false;
    }
    out = std::move(bytes);
    return true;
}

bool CodesField(const nlohmann::json& object, const char* key, std::vector<int16_t>& out,
                std::string& error) {
    const auto it = object.find(key);
    if (it == object.end()) {
        return true;
    }
    if (!it->is_array()) {
        error = Quoted(key) + " must be an array of integers";
        return false;
    }
    std::vector<int16_t> codes;
    codes.reserve(it->size());
    for (const nlohmann::json& value : *it) {
        int16_t code = 0;
        if (!detail::IntegerIn<int16_t>(value, -32768, 32767, code)) {
            error = Quoted(key) + " must hold integers from -32768 to 32767";
            return false;
        }
        codes.push_back(code);
    }
    out = std::move(codes);
    return true;
}

bool ArrayField(const nlohmann::json& object, const char* key, const nlohmann::json*& out, std::string& error,
                size_t maxItems) {
    out = nullptr;
    const auto it = object.find(key);
    if (it == object.end()) {
        return true;
    }
    if (!it->is_array() || it->size() > maxItems) {
        error = maxItems == std::numeric_limits<size_t>::max()
                    ? Quoted(key) + " must be an array"
                    : Quoted(key) + " must be an array of at most " + std::to_string(maxItems) + " entries";
        return false;
    }
    out = &*it;
    return true;
}

bool ObjectField(const nlohmann::json& object, const char* key, const nlohmann::json*& out,
                 std::string& error) {
    out = nullptr;
    const auto it = object.find(key);
    if (it == object.end()) {
        return true;
    }
    if (!it->is_object()) {
        error = Quoted(key) + " must be a JSON object";
        return false;
    }
    out = &*it;
    return true;
}

} // namespace wavegen
