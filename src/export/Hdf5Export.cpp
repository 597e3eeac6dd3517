#include "export/Hdf5Export.h"

#include "export/ExportPlan.h"
#include "platform/AtomicFile.h"
#include "platform/UserMessages.h"

#include <hdf5.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

// About 1 MiB per chunk: large enough that a long record is written and read in few pieces, small enough
// that a reader of a stretch reads little more than it asked for.
constexpr size_t kChunkBytes = size_t(1) << 20;
constexpr int kDeflateLevel = 4;

// The chunk of a dataset of `dims` (2 or 3 dimensions): one row's stretch (the middle dimension one at a
// time), several rows of short records.
std::vector<hsize_t> ChunkShape(const std::vector<hsize_t>& dims, size_t elementSize) {
    std::vector<hsize_t> chunk(dims.size(), 1);
    chunk.back() = std::min<hsize_t>(dims.back(), std::max<size_t>(1, kChunkBytes / elementSize));
    chunk.front() =
        std::min<hsize_t>(dims.front(), std::max<hsize_t>(1, kChunkBytes / elementSize / chunk.back()));
    return chunk;
}

// At most the bytes a dataset's data takes in the file (whole chunks, edge chunks included), with the chunk
// index's entries. Compressed chunks take an unknown part of that: only their index entries are counted, so
// that a disk the compressed file fits on is never refused for its raw size.
uint64_t DatasetBytes(const std::vector<hsize_t>& dims, size_t elementSize, bool compressed) {
    uint64_t elements = 1;
    for (hsize_t d : dims) {
        elements *= d;
    }
    if (dims.size() < 2 || elements == 0) {
        return elements * elementSize;
    }
    constexpr uint64_t kIndexBytesPerChunk = 128; // a v1 B-tree's key and address, nodes half full
    const std::vector<hsize_t> chunk = ChunkShape(dims, elementSize);
    uint64_t chunks = 1;
    uint64_t chunkElements = 1;
    for (size_t i = 0; i < dims.size(); ++i) {
        chunks *= (dims[i] + chunk[i] - 1) / chunk[i];
        chunkElements *= chunk[i];
    }
    return chunks * ((compressed ? 0 : chunkElements * elementSize) + kIndexBytesPerChunk);
}

// An upper bound of the file an export writes (of its uncompressed part): its datasets, and room for the
// metadata (object headers, attributes, the index nodes) that HDF5 allocates in blocks of a few KiB.
uint64_t FileBytesBound(const BinaryExportPlan& plan, bool compressed) {
    constexpr uint64_t kFileMetadataBytes = 64 * 1024;
    constexpr uint64_t kChannelMetadataBytes = 16 * 1024;
    const auto data = [compressed](const std::vector<hsize_t>& dims, size_t elementSize) {
        return DatasetBytes(dims, elementSize, compressed);
    };
    uint64_t bytes = kFileMetadataBytes + data({plan.frameNumbers.size()}, sizeof(int32_t));
    for (const PlannedSampleChannel& channel : plan.sampleChannels) {
        const hsize_t frames = channel.frames.size();
        bytes += kChannelMetadataBytes + data({frames, channel.width}, sizeof(int16_t)) +
                 data({frames}, sizeof(uint32_t));
        if (!channel.UniformScales()) {
            bytes += 6 * data({frames}, sizeof(double));
        }
        if (plan.replay) {
            bytes += data({frames, 2, channel.width}, sizeof(int16_t));
        }
    }
    for (const PlannedImageChannel& channel : plan.imageChannels) {
        const hsize_t frames = channel.frames.size();
        bytes += kChannelMetadataBytes + 2 * data({frames, channel.width}, sizeof(double)) +
                 data({frames}, sizeof(uint32_t));
    }
    return bytes;
}

// An HDF5 identifier closed with its kind's close function when it goes.
class Handle {
public:
    using Close = herr_t (*)(hid_t);
    Handle(hid_t id, Close close) : m_id(id), m_close(close) {}
    ~Handle() {
        if (m_id >= 0) {
            m_close(m_id);
        }
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    Handle(Handle&& other) noexcept : m_id(other.m_id), m_close(other.m_close) { other.m_id = -1; }

    hid_t Id() const { return m_id; }
    bool Valid() const { return m_id >= 0; }
    // Closes now: false when closing failed.
    bool CloseNow() {
        const hid_t id = m_id;
        m_id = -1;
        return id < 0 || m_close(id) >= 0;
    }

private:
    hid_t m_id;
    Close m_close;
};

// What went wrong in HDF5, read from this thread's error stack before anything clears it: the system's
// errno when the file driver reports one ("errno = 28"), otherwise the innermost description.
struct Hdf5Failure {
    int error = 0;
    std::string description;
};

herr_t ReadErrorEntry(unsigned /*n*/, const H5E_error2_t* entry, void* data) {
    auto* failure = static_cast<Hdf5Failure*>(data);
    if (entry->desc != nullptr) {
        const char* text = std::strstr(entry->desc, "errno = ");
        int error = 0;
        if (failure->error == 0 && text != nullptr && std::sscanf(text, "errno = %d", &error) == 1 &&
            error > 0) {
            failure->error = error;
        }
        failure->description = entry->desc;
    }
    return 0;
}

Hdf5Failure CurrentFailure() {
    Hdf5Failure failure;
    H5Ewalk2(H5E_DEFAULT, H5E_WALK_DOWNWARD, ReadErrorEntry, &failure);
    H5Eclear2(H5E_DEFAULT);
    return failure;
}

// Writes one export's file; the first failure is kept, and every later step does nothing.
class Hdf5Writer {
public:
    // Writes into the file `target` holds open.
    Hdf5Writer(const BinaryExportPlan& plan, const CsvExportRequest& request, AtomicFile& target)
        : m_plan(plan), m_request(request), m_target(target) {}

    bool Write();
    const Hdf5Failure& Failure() const { return m_failure; }

private:
    // Keeps the failure of the call that returned `status` (negative: failed).
    bool Check(int64_t status) {
        if (status < 0 && !m_failed) {
            Fail(CurrentFailure());
        }
        return !m_failed;
    }
    // Writes what a dataset still caches (compressed or padded chunks, a contiguous dataset's buffered bytes)
    // and closes it. The flush comes first, so that its failure abandons the file (Fail) before the close.
    bool Finish(Handle& dataset) {
        Check(H5Dflush(dataset.Id()));
        return Check(dataset.CloseNow() ? 0 : -1) && !m_failed;
    }
    // Every close that follows a failure writes again what HDF5 still caches (a dataset's dirty chunks, the
    // file's metadata), and a close that fails leaves its object half released in HDF5, which closes it
    // again when the library shuts down at the program's exit and crashes there. So on the first failure
    // the file is abandoned: the bytes written are dropped (their space freed on a full disk) and HDF5's
    // descriptor is pointed at an anonymous memory file, where its remaining writes succeed and vanish when
    // it lets go.
    void Fail(Hdf5Failure failure) {
        m_failed = true;
        m_failure = std::move(failure);
        m_target.Truncate();
        void* handle = nullptr;
        if (m_file >= 0 && H5Fget_vfd_handle(m_file, H5P_DEFAULT, &handle) >= 0 && handle != nullptr) {
            const int sink = ::memfd_create("scopeline-abandoned-export", MFD_CLOEXEC);
            if (sink >= 0) {
                ::dup2(sink, *static_cast<int*>(handle));
                ::close(sink);
            }
        }
        H5Eclear2(H5E_DEFAULT);
    }

    bool WriteRoot(hid_t file);
    bool WriteSampleChannel(hid_t file, const PlannedSampleChannel& channel);
    bool WriteImageChannel(hid_t file, const PlannedImageChannel& channel);
    bool WriteLengths(hid_t group, const std::vector<uint32_t>& lengths);
    // A channel's scales and first sample: attributes when every frame shares them, else datasets of one
    // value per frame.
    bool ScaleAttributes(hid_t group, const ChannelAttributes& attributes);
    bool ScaleDatasets(hid_t group, const PlannedSampleChannel& channel);

    Handle CreateDataset(hid_t group, const char* name, hid_t fileType, const std::vector<hsize_t>& dims,
                         size_t elementSize, bool padded);
    // Writes `count` elements at [frame, (middle,) offset …] of a 2- or 3-dimensional dataset.
    bool WriteRow(hid_t dataset, hid_t memoryType, const std::vector<hsize_t>& start, hsize_t count,
                  const void* data);

    bool StringAttribute(hid_t object, const char* name, const std::string& value);
    bool NumberAttribute(hid_t object, const char* name, hid_t fileType, hid_t memoryType, const void* value);
    bool DoubleAttribute(hid_t object, const char* name, double value) {
        return NumberAttribute(object, name, H5T_IEEE_F64LE, H5T_NATIVE_DOUBLE, &value);
    }
    bool CommonAttributes(hid_t group, const ChannelAttributes& attributes, const char* layout);

    const BinaryExportPlan& m_plan;
    const CsvExportRequest& m_request;
    AtomicFile& m_target;
    hid_t m_file = -1; // the file being written, once created
    bool m_failed = false;
    Hdf5Failure m_failure;
    std::vector<int16_t> m_buffer;
};

bool Hdf5Writer::Write() {
    Handle access(H5Pcreate(H5P_FILE_ACCESS), H5Pclose);
    if (!Check(access.Id())) {
        return false;
    }
    // The file is new and reached through a descriptor's path: nothing else can hold it, and some file
    // systems refuse the lock HDF5 would take. Closing the file closes whatever of it is still open.
    H5Pset_file_locking(access.Id(), false, true);
    if (!Check(H5Pset_fclose_degree(access.Id(), H5F_CLOSE_STRONG))) {
        return false;
    }
    // The space is reserved before HDF5 opens the file, so that a disk too full for the export (or a
    // file-size limit below it) is reported before HDF5 holds anything that its close would have to write;
    // and again once HDF5 has created the file, which empties it, reservation included.
    // Compressed data takes an unknown part of its raw size: the disk is asked for the rest, the file-size
    // limit checked against the whole.
    const uint64_t bound = FileBytesBound(m_plan, m_request.compress);
    const uint64_t largest = FileBytesBound(m_plan, false);
    if (!m_target.Reserve(bound, largest)) {
        m_failed = true;
        m_failure.error = m_target.Error();
        return false;
    }
    const hid_t file = H5Fcreate(m_target.DataPath().c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, access.Id());
    if (!Check(file)) {
        return false;
    }
    m_file = file;
    if (!m_target.Reserve(bound, largest)) {
        Hdf5Failure failure;
        failure.error = m_target.Error();
        Fail(failure);
    }
    bool written = !m_failed && WriteRoot(file);
    for (const PlannedSampleChannel& channel : m_plan.sampleChannels) {
        written = written && WriteSampleChannel(file, channel);
    }
    for (const PlannedImageChannel& channel : m_plan.imageChannels) {
        written = written && WriteImageChannel(file, channel);
    }
    // Flushing writes what HDF5 still holds (metadata, cached chunks): its failure is the file's. It comes
    // before the close so that a failure finds the close still to come, with room to write (see Fail).
    Check(H5Fflush(file, H5F_SCOPE_LOCAL));
    if (H5Fclose(file) < 0) {
        Check(-1); // nothing more may be asked of HDF5 for this file
    }
    m_file = -1;
    return !m_failed;
}

bool Hdf5Writer::StringAttribute(hid_t object, const char* name, const std::string& value) {
    Handle type(H5Tcopy(H5T_C_S1), H5Tclose);
    if (!Check(type.Id()) || !Check(H5Tset_size(type.Id(), H5T_VARIABLE)) ||
        !Check(H5Tset_cset(type.Id(), H5T_CSET_UTF8))) {
        return false;
    }
    Handle space(H5Screate(H5S_SCALAR), H5Sclose);
    Handle attribute(H5Acreate2(object, name, type.Id(), space.Id(), H5P_DEFAULT, H5P_DEFAULT), H5Aclose);
    const char* text = value.c_str();
    return Check(space.Id()) && Check(attribute.Id()) && Check(H5Awrite(attribute.Id(), type.Id(), &text));
}

bool Hdf5Writer::NumberAttribute(hid_t object, const char* name, hid_t fileType, hid_t memoryType,
                                 const void* value) {
    Handle space(H5Screate(H5S_SCALAR), H5Sclose);
    Handle attribute(H5Acreate2(object, name, fileType, space.Id(), H5P_DEFAULT, H5P_DEFAULT), H5Aclose);
    return Check(space.Id()) && Check(attribute.Id()) && Check(H5Awrite(attribute.Id(), memoryType, value));
}

bool Hdf5Writer::WriteRoot(hid_t file) {
    if (!StringAttribute(file, "source_file", m_plan.sourceFile) ||
        !StringAttribute(file, "model", m_plan.model) ||
        !StringAttribute(file, "file_type", m_plan.fileType) ||
        !StringAttribute(file, "scopeline_version", ScopelineVersion()) ||
        !StringAttribute(file, "export_time", ExportTimeText())) {
        return false;
    }
    if (m_plan.range && (!DoubleAttribute(file, "range_start", m_plan.range->start) ||
                         !DoubleAttribute(file, "range_end", m_plan.range->end))) {
        return false;
    }
    const hsize_t count = m_plan.frameNumbers.size();
    Handle frames = CreateDataset(file, "frames", H5T_STD_I32LE, {count}, sizeof(int32_t), false);
    return frames.Valid() &&
           (count == 0 || Check(H5Dwrite(frames.Id(), H5T_NATIVE_INT32, H5S_ALL, H5S_ALL, H5P_DEFAULT,
                                         m_plan.frameNumbers.data()))) &&
           Finish(frames);
}

Handle Hdf5Writer::CreateDataset(hid_t group, const char* name, hid_t fileType,
                                 const std::vector<hsize_t>& dims, size_t elementSize, bool padded) {
    Handle space(H5Screate_simple(int(dims.size()), dims.data(), nullptr), H5Sclose);
    Handle create(H5Pcreate(H5P_DATASET_CREATE), H5Pclose);
    Handle access(H5Pcreate(H5P_DATASET_ACCESS), H5Pclose);
    if (!Check(space.Id()) || !Check(create.Id()) || !Check(access.Id())) {
        return Handle(-1, H5Dclose);
    }
    const bool empty = std::any_of(dims.begin(), dims.end(), [](hsize_t d) { return d == 0; });
    if (dims.size() >= 2 && !empty) {
        const std::vector<hsize_t> chunk = ChunkShape(dims, elementSize);
        if (!Check(H5Pset_chunk(create.Id(), int(chunk.size()), chunk.data()))) {
            return Handle(-1, H5Dclose);
        }
        hsize_t chunkElements = 1;
        for (hsize_t c : chunk) {
            chunkElements *= c;
        }
        const size_t chunkBytes = size_t(chunkElements) * elementSize;
        if (m_request.compress) {
            if (!Check(H5Pset_deflate(create.Id(), kDeflateLevel)) ||
                !Check(H5Pset_chunk_cache(access.Id(), 521, std::max<size_t>(4 * kChunkBytes, 2 * chunkBytes),
                                          1.0))) {
                return Handle(-1, H5Dclose);
            }
        } else if (padded) {
            // Padded rows read as 0: chunks go through the cache, which fills what no row writes.
            if (!Check(H5Pset_chunk_cache(access.Id(), 521, std::max<size_t>(4 * kChunkBytes, 2 * chunkBytes),
                                          1.0))) {
                return Handle(-1, H5Dclose);
            }
        } else {
            // Every element is written: chunks go from the caller's buffer straight to the file, no fill and
            // no copy through the cache.
            if (!Check(H5Pset_fill_time(create.Id(), H5D_FILL_TIME_NEVER)) ||
                !Check(H5Pset_chunk_cache(access.Id(), 0, 0, 1.0))) {
                return Handle(-1, H5Dclose);
            }
        }
    }
    Handle dataset(H5Dcreate2(group, name, fileType, space.Id(), H5P_DEFAULT, create.Id(), access.Id()),
                   H5Dclose);
    Check(dataset.Id());
    return dataset;
}

bool Hdf5Writer::WriteRow(hid_t dataset, hid_t memoryType, const std::vector<hsize_t>& start, hsize_t count,
                          const void* data) {
    if (count == 0) {
        return true;
    }
    Handle fileSpace(H5Dget_space(dataset), H5Sclose);
    if (!Check(fileSpace.Id())) {
        return false;
    }
    std::vector<hsize_t> counts(start.size(), 1);
    counts.back() = count;
    Handle memorySpace(H5Screate_simple(1, &count, nullptr), H5Sclose);
    return Check(memorySpace.Id()) &&
           Check(H5Sselect_hyperslab(fileSpace.Id(), H5S_SELECT_SET, start.data(), nullptr, counts.data(),
                                     nullptr)) &&
           Check(H5Dwrite(dataset, memoryType, memorySpace.Id(), fileSpace.Id(), H5P_DEFAULT, data));
}

bool Hdf5Writer::CommonAttributes(hid_t group, const ChannelAttributes& attributes, const char* layout) {
    if (!StringAttribute(group, "layout", layout) || !StringAttribute(group, "unit", "V") ||
        !StringAttribute(group, "probe", attributes.probe)) {
        return false;
    }
    const uint8_t inverted = attributes.inverted ? 1 : 0;
    if (!NumberAttribute(group, "inverted", H5T_STD_U8LE, H5T_NATIVE_UINT8, &inverted)) {
        return false;
    }
    if (attributes.voltsPerDiv && !DoubleAttribute(group, "volts_per_div", *attributes.voltsPerDiv)) {
        return false;
    }
    return true;
}

bool Hdf5Writer::ScaleAttributes(hid_t group, const ChannelAttributes& attributes) {
    if (attributes.microvoltsPerCode &&
        (!DoubleAttribute(group, "microvolts_per_code", *attributes.microvoltsPerCode) ||
         !DoubleAttribute(group, "volts_per_code", *attributes.microvoltsPerCode / 1e6))) {
        return false;
    }
    if (attributes.samplePeriodPs &&
        (!DoubleAttribute(group, "sample_period", *attributes.samplePeriodPs / 1e12) ||
         !DoubleAttribute(group, "sample_period_ps", *attributes.samplePeriodPs))) {
        return false;
    }
    const int64_t firstSample = attributes.firstSample;
    return NumberAttribute(group, "zero_code", H5T_STD_I16LE, H5T_NATIVE_INT16, &attributes.zeroCode) &&
           NumberAttribute(group, "first_sample", H5T_STD_I64LE, H5T_NATIVE_INT64, &firstSample);
}

bool Hdf5Writer::ScaleDatasets(hid_t group, const PlannedSampleChannel& channel) {
    // One value per frame; a scale a frame does not give (or a frame without the channel) is NaN.
    const size_t count = channel.frames.size();
    const double none = std::numeric_limits<double>::quiet_NaN();
    std::vector<double> microvolts(count, none), volts(count, none), seconds(count, none),
        picoseconds(count, none);
    std::vector<int16_t> zeroCodes(count, 0);
    std::vector<int64_t> firstSamples(count, 0);
    for (size_t f = 0; f < count; ++f) {
        const ChannelAttributes attributes = SampleAttributes(channel.frames[f]);
        if (attributes.microvoltsPerCode) {
            microvolts[f] = *attributes.microvoltsPerCode;
            volts[f] = *attributes.microvoltsPerCode / 1e6;
        }
        if (attributes.samplePeriodPs) {
            picoseconds[f] = *attributes.samplePeriodPs;
            seconds[f] = *attributes.samplePeriodPs / 1e12;
        }
        zeroCodes[f] = attributes.zeroCode;
        firstSamples[f] = attributes.firstSample;
    }
    struct Column {
        const char* name;
        hid_t fileType;
        hid_t memoryType;
        size_t size;
        const void* data;
    };
    const Column columns[] = {
        {"microvolts_per_code", H5T_IEEE_F64LE, H5T_NATIVE_DOUBLE, sizeof(double), microvolts.data()},
        {"volts_per_code", H5T_IEEE_F64LE, H5T_NATIVE_DOUBLE, sizeof(double), volts.data()},
        {"sample_period", H5T_IEEE_F64LE, H5T_NATIVE_DOUBLE, sizeof(double), seconds.data()},
        {"sample_period_ps", H5T_IEEE_F64LE, H5T_NATIVE_DOUBLE, sizeof(double), picoseconds.data()},
        {"zero_code", H5T_STD_I16LE, H5T_NATIVE_INT16, sizeof(int16_t), zeroCodes.data()},
        {"first_sample", H5T_STD_I64LE, H5T_NATIVE_INT64, sizeof(int64_t), firstSamples.data()},
    };
    for (const Column& column : columns) {
        Handle dataset =
            CreateDataset(group, column.name, column.fileType, {hsize_t(count)}, column.size, false);
        if (!dataset.Valid() ||
            !Check(H5Dwrite(dataset.Id(), column.memoryType, H5S_ALL, H5S_ALL, H5P_DEFAULT, column.data)) ||
            !Finish(dataset)) {
            return false;
        }
    }
    return true;
}

bool Hdf5Writer::WriteLengths(hid_t group, const std::vector<uint32_t>& lengths) {
    const hsize_t count = lengths.size();
    Handle dataset = CreateDataset(group, "lengths", H5T_STD_U32LE, {count}, sizeof(uint32_t), false);
    return dataset.Valid() &&
           (count == 0 || Check(H5Dwrite(dataset.Id(), H5T_NATIVE_UINT32, H5S_ALL, H5S_ALL, H5P_DEFAULT,
                                         lengths.data()))) &&
           Finish(dataset);
}

bool Hdf5Writer::WriteSampleChannel(hid_t file, const PlannedSampleChannel& channel) {
    Handle group(H5Gcreate2(file, channel.name.c_str(), H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT), H5Gclose);
    if (!Check(group.Id())) {
        return false;
    }
    const ChannelAttributes attributes = SampleAttributes(channel.First());
    if (!CommonAttributes(group.Id(), attributes, m_plan.replay ? "envelope" : "samples") ||
        !(channel.UniformScales() ? ScaleAttributes(group.Id(), attributes)
                                  : ScaleDatasets(group.Id(), channel))) {
        return false;
    }
    const hsize_t frames = channel.frames.size();
    const bool padded = !channel.Full();
    Handle codes =
        CreateDataset(group.Id(), "codes", H5T_STD_I16LE, {frames, channel.width}, sizeof(int16_t), padded);
    if (!codes.Valid()) {
        return false;
    }
    std::vector<uint32_t> lengths(channel.frames.size());
    for (size_t f = 0; f < channel.frames.size(); ++f) {
        const SampleColumn& column = channel.frames[f];
        lengths[f] = column.WrittenRows();
        const bool written =
            ForEachCodeBlock(column, m_buffer, [&](uint32_t offset, const int16_t* data, uint32_t n) {
                return WriteRow(codes.Id(), H5T_NATIVE_INT16, {hsize_t(f), offset}, n, data);
            });
        if (!written) {
            return false;
        }
    }
    if (!Finish(codes) || !WriteLengths(group.Id(), lengths)) {
        return false;
    }
    if (!m_plan.replay) {
        return true;
    }
    // The file's own two envelope halves of every written row, beside the merged codes.
    Handle envelope = CreateDataset(group.Id(), "envelope", H5T_STD_I16LE, {frames, 2, channel.width},
                                    sizeof(int16_t), padded);
    if (!envelope.Valid()) {
        return false;
    }
    for (size_t f = 0; f < channel.frames.size(); ++f) {
        const SampleColumn& column = channel.frames[f];
        if (!column.Present() || column.WrittenRows() == 0) {
            continue;
        }
        const int16_t* halves[2] = {column.Codes() + column.FirstRow(),
                                    column.Codes() + column.CodeCount() / 2 + column.FirstRow()};
        for (hsize_t half = 0; half < 2; ++half) {
            if (!WriteRow(envelope.Id(), H5T_NATIVE_INT16, {hsize_t(f), half, 0}, column.WrittenRows(),
                          halves[half])) {
                return false;
            }
        }
    }
    return Finish(envelope);
}

bool Hdf5Writer::WriteImageChannel(hid_t file, const PlannedImageChannel& channel) {
    Handle group(H5Gcreate2(file, channel.name.c_str(), H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT), H5Gclose);
    if (!Check(group.Id()) ||
        !CommonAttributes(group.Id(), ImageAttributes(channel.setting), "screen image trace")) {
        return false;
    }
    const hsize_t frames = channel.frames.size();
    const hsize_t width = channel.width;
    std::vector<uint32_t> lengths(channel.frames.size());
    std::vector<double> values;
    for (const bool times : {true, false}) {
        if (times && !channel.hasTime) {
            continue; // a time per pixel the file does not give is not written as a number
        }
        Handle dataset = CreateDataset(group.Id(), times ? "time_us" : "volts", H5T_IEEE_F64LE,
                                       {frames, width}, sizeof(double), true);
        if (!dataset.Valid()) {
            return false;
        }
        for (size_t f = 0; f < channel.frames.size(); ++f) {
            const std::vector<TracedPoint>& points = channel.frames[f];
            lengths[f] = uint32_t(points.size());
            values.resize(points.size());
            std::transform(points.begin(), points.end(), values.begin(),
                           [&](const TracedPoint& point) { return times ? point.time : point.value; });
            if (!WriteRow(dataset.Id(), H5T_NATIVE_DOUBLE, {hsize_t(f), 0}, values.size(), values.data())) {
                return false;
            }
        }
        if (!Finish(dataset)) {
            return false;
        }
    }
    return WriteLengths(group.Id(), lengths);
}

} // namespace

ExportResult WriteHdf5Export(const BinaryExportPlan& plan, const CsvExportRequest& request,
                             UserMessages& messages) {
    ExportResult result;
    AtomicFileOptions options;
    options.beforeNaming = request.beforeNaming;
    // HDF5 resolves the path it is given to the file's real name, which an unnamed temporary file does not
    // have: the temporary file gets a hidden name (removed on failure and on interruption as always).
    options.unnamedTemporary = false;
    AtomicFile file(options);
    if (!file.Open(request.path)) {
        messages.FileError(file.FailedOperation(), request.path, std::strerror(file.Error()));
        result.failure = ExportFailure::File;
        return result;
    }
    // HDF5 prints its error stack by default; this thread's failures are read and reported instead.
    H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
    Hdf5Writer writer(plan, request, file);
    if (!writer.Write()) {
        const Hdf5Failure& failure = writer.Failure();
        messages.FileError(FileOperation::Write, request.path,
                           failure.error != 0 ? std::strerror(failure.error)
                                              : "HDF5: " + failure.description);
        file.Discard();
        result.failure = ExportFailure::File;
        return result;
    }
    if (!file.Commit()) {
        messages.FileError(file.FailedOperation(), request.path, std::strerror(file.Error()));
        result.failure = ExportFailure::File;
        return result;
    }
    result.path = file.CommittedPath();
    result.rows = PlannedRows(plan);
    return result;
}
