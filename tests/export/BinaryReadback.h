/*
 * Reads exported HDF5 files and .npy files back into a shape and a flat value list, so the export
 * tests can compare them with the codes they wrote. H5File holds one read-only file id for its
 * whole lifetime. It answers existence checks, whole-dataset reads converted to T through
 * NativeType<T>, and number or variable-length string attributes. ReadNpy loads a whole .npy file
 * into memory and refuses any file whose version, alignment, dtype, order or byte count does not
 * match. Both return an Array<T> whose values are in C order, so Row can cut a 2-D result into
 * rows of its second dimension.
 */
#pragma once

// Reads back what the HDF5 and NumPy exports wrote, with HDF5's C API and a plain .npy parser, for the export
// tests.

#include <hdf5.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace readback {

// An array as read: its shape and its elements in C order.
template <typename T> struct Array {
    // One entry per dimension; for arrays built here the product of the entries equals
    // values.size().
    std::vector<uint64_t> shape;
    std::vector<T> values;

    // Row `r` of a 2-dimensional array.
    std::vector<T> Row(size_t r) const {
        // shape.at(1) throws std::out_of_range for arrays of fewer than two dimensions. In C
        // order, row r spans elements r × width up to (r + 1) × width; with width 3, row 1 is
        // elements 3, 4 and 5.
        const size_t width = size_t(shape.at(1));
        return std::vector<T>(values.begin() + long(r * width), values.begin() + long((r + 1) * width));
    }
};

// Declared but not defined: the four specialisations below are the element types Read can take,
// and any other T fails at link time.
template <typename T> hid_t NativeType();
template <> inline hid_t NativeType<int16_t>() {
    return H5T_NATIVE_INT16;
}
template <> inline hid_t NativeType<int32_t>() {
    return H5T_NATIVE_INT32;
}
template <> inline hid_t NativeType<uint32_t>() {
    return H5T_NATIVE_UINT32;
}
template <> inline hid_t NativeType<double>() {
    return H5T_NATIVE_DOUBLE;
}

// An HDF5 file opened for reading.
class H5File {
public:
    explicit H5File(const std::string& path) {
        // Turns off HDF5's automatic printing of error stacks on the default stack. A missing file
        // or object then shows up through Ok(), Has() and the empty optionals instead of console
        // output. The setting outlives this object.
        H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
        // On failure H5Fopen returns a negative id, which Ok() reports and the destructor skips.
        m_id = H5Fopen(path.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT);
    }
    ~H5File() {
        if (m_id >= 0) {
            H5Fclose(m_id);
        }
    }
    // Copying is deleted so the id is closed exactly once.
    H5File(const H5File&) = delete;
    H5File& operator=(const H5File&) = delete;

    bool Ok() const { return m_id >= 0; }
    // H5Lexists gives a negative value on error and zero when the link is absent, so only a
    // positive result counts as present.
    bool Has(const std::string& path) const { return H5Lexists(m_id, path.c_str(), H5P_DEFAULT) > 0; }

    // Reads a whole dataset converted to T; none when `path` names no link.
    template <typename T> std::optional<Array<T>> Read(const std::string& path) const {
        if (!Has(path)) {
            return std::nullopt;
        }
        const hid_t dataset = H5Dopen2(m_id, path.c_str(), H5P_DEFAULT);
        const hid_t space = H5Dget_space(dataset);
        Array<T> array;
        // The rank comes from the dataspace. A scalar dataset has rank 0, which gives an empty
        // shape and a count of 1.
        array.shape.resize(size_t(H5Sget_simple_extent_ndims(space)));
        std::vector<hsize_t> dims(array.shape.size());
        H5Sget_simple_extent_dims(space, dims.data(), nullptr);
        size_t count = 1;
        for (size_t i = 0; i < dims.size(); ++i) {
            array.shape[i] = dims[i];
            // The element count is the product of the dimensions, e.g. dims {2, 3} give 6 values.
            count *= size_t(dims[i]);
        }
        array.values.resize(count);
        // A dataset with a zero-length dimension has nothing to read, and values.data() may then
        // be null.
        if (count > 0) {
            // The memory type is T's native type, so HDF5 converts whatever integer or float type
            // the file stores into T.
            H5Dread(dataset, NativeType<T>(), H5S_ALL, H5S_ALL, H5P_DEFAULT, array.values.data());
        }
        H5Sclose(space);
        H5Dclose(dataset);
        return array;
    }

    // An attribute of the object at `path` ("/" for the root), read as a double; none when absent.
    std::optional<double> Number(const std::string& path, const std::string& name) const {
        // A negative result (error) is treated like absence.
        if (H5Aexists_by_name(m_id, path.c_str(), name.c_str(), H5P_DEFAULT) <= 0) {
            return std::nullopt;
        }
        const hid_t attribute = H5Aopen_by_name(m_id, path.c_str(), name.c_str(), H5P_DEFAULT, H5P_DEFAULT);
        double value = 0.0;
        // Reading with the native double memory type lets HDF5 convert an integer or float
        // attribute to double.
        H5Aread(attribute, H5T_NATIVE_DOUBLE, &value);
        H5Aclose(attribute);
        return value;
    }

    // A variable-length string attribute; none when absent.
    std::optional<std::string> Text(const std::string& path, const std::string& name) const {
        if (H5Aexists_by_name(m_id, path.c_str(), name.c_str(), H5P_DEFAULT) <= 0) {
            return std::nullopt;
        }
        const hid_t attribute = H5Aopen_by_name(m_id, path.c_str(), name.c_str(), H5P_DEFAULT, H5P_DEFAULT);
        const hid_t type = H5Aget_type(attribute);
        char* text = nullptr;
        std::optional<std::string> value;
        // Only variable-length strings are read; a fixed-length string attribute gives none. HDF5
        // allocates the text, which is copied and then released with H5free_memory.
        if (H5Tis_variable_str(type) > 0 && H5Aread(attribute, type, &text) >= 0 && text != nullptr) {
            value = std::string(text);
            H5free_memory(text);
        }
        // The type and the attribute are closed whether or not the read succeeded.
        H5Tclose(type);
        H5Aclose(attribute);
        return value;
    }

private:
    // -1 until H5Fopen succeeds.
    hid_t m_id = -1;
};

// A .npy file's array: the header's dtype must be `descr` ('<i2', '<f4', …); none when the file is not a
// format 1.0 file of that type with 64-byte aligned data.
template <typename T> std::optional<Array<T>> ReadNpy(const std::string& path, const std::string& descr) {
    // A missing file reads as no bytes and fails the length check below.
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The first eight bytes must be the format's magic and version 1.0. Later versions use a
    // four-byte header length, which this parser does not read.
    if (bytes.size() < 10 || bytes.compare(0, 8, std::string("\x93NUMPY\x01\x00", 8)) != 0) {
        return std::nullopt;
    }
    // A two-byte little-endian header length: bytes 0x76, 0x00 give 118, so the data starts at 10
    // + 118 = 128.
    const size_t headerLength = size_t(uint8_t(bytes[8])) | size_t(uint8_t(bytes[9])) << 8;
    const size_t start = 10 + headerLength;
    // The data must start on a multiple of 64, and the padded header must end with a newline just
    // before it.
    if (start % 64 != 0 || bytes.size() < start || bytes[start - 1] != '\n') {
        return std::nullopt;
    }
    const std::string header = bytes.substr(10, headerLength);
    // The dtype must match `descr` exactly as quoted, and only C-ordered arrays are accepted.
    if (header.find("'descr': '" + descr + "'") == std::string::npos ||
        header.find("'fortran_order': False") == std::string::npos) {
        return std::nullopt;
    }
    Array<T> array;
    size_t at = header.find("'shape': (");
    if (at == std::string::npos) {
        return std::nullopt;
    }
    // Steps past "'shape': (", which is 10 characters long.
    at += 10;
    size_t count = 1;
    // Reads each dimension with stoull and skips the separators: "(700,)" gives {700}, "(2, 350)"
    // gives {2, 350}, and "()" gives no dimension and a count of 1.
    while (at < header.size() && header[at] != ')') {
        size_t used = 0;
        const uint64_t dim = std::stoull(header.substr(at), &used);
        array.shape.push_back(dim);
        count *= size_t(dim);
        at += used;
        while (at < header.size() && (header[at] == ',' || header[at] == ' ')) {
            ++at;
        }
    }
    // The data must be exactly count × sizeof(T) bytes; a short file or trailing bytes give none.
    if (bytes.size() - start != count * sizeof(T)) {
        return std::nullopt;
    }
    array.values.resize(count);
    if (count > 0) {
        // The bytes are copied as they stand into the values.
        std::memcpy(array.values.data(), bytes.data() + start, count * sizeof(T));
    }
    return array;
}

} // namespace readback
