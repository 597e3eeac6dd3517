/*
 * Writes a planned export as a folder of .npy files plus metadata.json, through an AtomicFolder
 * that is opened, filled one file at a time with BeginFile and Write, and committed only once
 * every write has succeeded. NpyWriter::Write writes frames.npy first. It then writes each sample
 * channel as a 2-D array of codes or float32 volts, padded to the channel's width, with a
 * _lengths.npy of real row counts and, in replay, an _envelope.npy. Each image channel's traced
 * times and volts follow, and metadata.json comes last, naming every file. Each writer returns
 * false at the first failed write, and the caller reports the folder's recorded operation and
 * error.
 */
#include "export/NpyExport.h"

#include "export/ExportPlan.h"
#include "platform/AtomicFolder.h"
#include "platform/StringPrintf.h"
#include "platform/UserMessages.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstring>
#include <exception>
#include <limits>
#include <string>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;

// The header of a format 1.0 file: the magic, the header's length and the dictionary, padded with spaces
// and a newline so that the data starts at a multiple of 64 bytes (what numpy itself writes).
std::string NpyHeader(const char* descr, const std::vector<uint64_t>& shape) {
    std::string dims;
    // Each dimension is followed by ", ", which is trimmed below into numpy's tuple syntax.
    for (uint64_t d : shape) {
        dims += StringPrintf("%llu, ", static_cast<unsigned long long>(d));
    }
    if (shape.size() > 1) {
        dims.erase(dims.size() - 2); // "(2, 3)"; a single dimension keeps its "," as in "(3,)"
    } else {
        dims.pop_back();
    }
    std::string dictionary =
        StringPrintf("{'descr': '%s', 'fortran_order': False, 'shape': (%s), }", descr, dims.c_str());
    // The 10 is the magic (6 bytes), the version (2) and the 2-byte length, and the 1 is the
    // newline. A 70-byte dictionary gives 81, which is padded by 47 spaces to a 128-byte header.
    const size_t unpadded = 10 + dictionary.size() + 1;
    dictionary.append((64 - unpadded % 64) % 64, ' ');
    dictionary.push_back('\n');
    std::string header("\x93NUMPY\x01\x00", 8);
    // The dictionary's length goes in little-endian over 16 bits, the only room format 1.0 gives
    // it.
    header.push_back(char(dictionary.size() & 0xFF));
    header.push_back(char(dictionary.size() >> 8));
    return header + dictionary;
}

// A file name from a channel's name: one path component, whatever the name holds.
std::string SafeName(std::string name) {
    // Slashes become underscores so the name stays one component inside the folder, and ".", ".."
    // or an empty name get a leading "_": ".." gives "_.." and "" gives "_".
    std::replace(name.begin(), name.end(), '/', '_');
    return name == "." || name == ".." || name.empty() ? "_" + name : name;
}

// The volts of every code of a channel, made once per scale: a lookup instead of a conversion per sample.
class VoltTable {
public:
    const float* For(const SampleColumn& column) {
        const WDChannelSetting& setting = column.Setting();
        // The 65536-entry table is rebuilt only when voltsPerCode or zeroCode differ from the last
        // build, so consecutive frames sharing a scale reuse it.
        if (!m_made || setting.voltsPerCode != m_voltsPerCode || setting.zeroCode != m_zeroCode) {
            m_values.resize(size_t(1) << 16);
            for (size_t slot = 0; slot < m_values.size(); ++slot) {
                // Slot s holds the volts of code s - 32768, computed by the column's own ValueOf,
                // so a lookup gives what the column converts that code to, as a float.
                m_values[slot] = float(column.ValueOf(int16_t(int32_t(slot) - 32768)));
            }
            m_made = true;
            m_voltsPerCode = setting.voltsPerCode;
            m_zeroCode = setting.zeroCode;
        }
        // The pointer sits at the middle, so a signed int16 code indexes it directly:
        // table[-32768] is slot 0.
        return m_values.data() + 32768;
    }

private:
    // False until the first build, so the first call builds even when the column's scale equals
    // these defaults.
    bool m_made = false;
    double m_voltsPerCode = 0.0;
    uint16_t m_zeroCode = 0;
    std::vector<float> m_values;
};

class NpyWriter {
public:
    NpyWriter(const BinaryExportPlan& plan, const CsvExportRequest& request, AtomicFolder& folder)
        : m_plan(plan), m_request(request), m_folder(folder) {}

    bool Write();

private:
    // Starts the next file in the folder and writes its header. The data written after it must
    // fill the declared shape exactly, because numpy reads the shape from the header.
    bool Begin(const std::string& name, const char* descr, const std::vector<uint64_t>& shape) {
        const std::string header = NpyHeader(descr, shape);
        return m_folder.BeginFile(name) && m_folder.Write(header.data(), header.size());
    }
    bool Zeros(size_t bytes);
    // `count` float32 NaNs: volts where there is no sample (padding, a frame without the channel).
    bool NotANumber(size_t count);
    bool WriteLengths(const std::string& name, const std::vector<uint32_t>& lengths, Json& metadata);
    bool WriteSampleChannel(const PlannedSampleChannel& channel, Json& metadata);
    bool WriteImageChannel(const PlannedImageChannel& channel, Json& metadata);

    const BinaryExportPlan& m_plan;
    const CsvExportRequest& m_request;
    AtomicFolder& m_folder;
    // Scratch buffers are reused across frames and channels. m_table lives across channels too and
    // rebuilds only when a scale changes.
    std::vector<int16_t> m_codes;
    std::vector<float> m_volts;
    std::vector<char> m_zeros;
    std::vector<float> m_nans;
    VoltTable m_table;
};

bool NpyWriter::Zeros(size_t bytes) {
    // The buffer grows to the largest request seen, capped at 1 MiB, and larger requests go out in
    // pieces of the buffer's size. Zero bytes writes nothing and returns true.
    m_zeros.resize(std::min<size_t>(std::max(bytes, m_zeros.size()), size_t(1) << 20), 0);
    while (bytes > 0) {
        const size_t n = std::min(bytes, m_zeros.size());
        if (!m_folder.Write(m_zeros.data(), n)) {
            return false;
        }
        bytes -= n;
    }
    return true;
}

bool NpyWriter::NotANumber(size_t count) {
    // Same scheme with at most 2^18 floats, which is also 1 MiB.
    m_nans.resize(std::min<size_t>(std::max(count, m_nans.size()), size_t(1) << 18),
                  std::numeric_limits<float>::quiet_NaN());
    while (count > 0) {
        const size_t n = std::min(count, m_nans.size());
        if (!m_folder.Write(m_nans.data(), n * sizeof(float))) {
            return false;
        }
        count -= n;
    }
    return true;
}

bool NpyWriter::WriteLengths(const std::string& name, const std::vector<uint32_t>& lengths, Json& metadata) {
    // The lengths file records each frame's real row count, so a reader can tell padding from
    // data.
    const std::string file = name + "_lengths.npy";
    metadata["lengths"] = file;
    return Begin(file, "<u4", {lengths.size()}) &&
           m_folder.Write(lengths.data(), lengths.size() * sizeof(uint32_t));
}

// Attributes as the HDF5 export gives them, scales the file does not give left out.
void CommonAttributes(const ChannelAttributes& attributes, const char* layout, Json& metadata) {
    metadata["layout"] = layout;
    metadata["unit"] = "V";
    metadata["probe"] = attributes.probe;
    // Written as 1 or 0 rather than a JSON boolean.
    metadata["inverted"] = attributes.inverted ? 1 : 0;
    if (attributes.voltsPerDiv) {
        metadata["volts_per_div"] = *attributes.voltsPerDiv;
    }
}

void ScaleAttributes(const ChannelAttributes& attributes, Json& metadata) {
    if (attributes.microvoltsPerCode) {
        metadata["microvolts_per_code"] = *attributes.microvoltsPerCode;
        // volts_per_code is derived from the microvolts, so 1560 µV per code gives 0.00156.
        metadata["volts_per_code"] = *attributes.microvoltsPerCode / 1e6;
    }
    if (attributes.samplePeriodPs) {
        // Periods arrive in picoseconds, so 64000000 ps gives a sample_period of 6.4e-05 s.
        metadata["sample_period"] = *attributes.samplePeriodPs / 1e12;
        metadata["sample_period_ps"] = *attributes.samplePeriodPs;
    }
    metadata["zero_code"] = attributes.zeroCode;
    metadata["first_sample"] = attributes.firstSample;
}

// Frames that give a channel different scales: a list of one value per frame (null where a frame gives
// none, or lacks the channel).
void ScaleLists(const PlannedSampleChannel& channel, Json& metadata) {
    const char* names[] = {"microvolts_per_code", "volts_per_code", "sample_period",
                           "sample_period_ps",    "zero_code",      "first_sample"};
    for (const char* name : names) {
        // Each key starts as an empty array, so a channel without frames still gets arrays rather
        // than missing keys.
        metadata[name] = Json::array();
    }
    for (const SampleColumn& column : channel.frames) {
        const ChannelAttributes attributes = SampleAttributes(column);
        // A default-constructed Json is null, and it is pushed where a frame gives no such scale.
        const Json none;
        metadata["microvolts_per_code"].push_back(
            attributes.microvoltsPerCode ? Json(*attributes.microvoltsPerCode) : none);
        metadata["volts_per_code"].push_back(
            attributes.microvoltsPerCode ? Json(*attributes.microvoltsPerCode / 1e6) : none);
        metadata["sample_period"].push_back(
            attributes.samplePeriodPs ? Json(*attributes.samplePeriodPs / 1e12) : none);
        metadata["sample_period_ps"].push_back(attributes.samplePeriodPs ? Json(*attributes.samplePeriodPs)
                                                                         : none);
        // zeroCode and firstSample always hold a value here, so these two lists never contain
        // null.
        metadata["zero_code"].push_back(attributes.zeroCode);
        metadata["first_sample"].push_back(attributes.firstSample);
    }
}

bool NpyWriter::WriteSampleChannel(const PlannedSampleChannel& channel, Json& metadata) {
    const std::string name = SafeName(channel.name);
    // The attributes come from the first frame. They are written once when every frame agrees,
    // otherwise as per-frame lists.
    const ChannelAttributes attributes = SampleAttributes(channel.First());
    CommonAttributes(attributes, m_plan.replay ? "envelope" : "samples", metadata);
    if (channel.UniformScales()) {
        ScaleAttributes(attributes, metadata);
    } else {
        ScaleLists(channel, metadata);
    }
    metadata["file"] = name + ".npy";
    metadata["values"] = m_request.volts ? "volts" : "codes";
    const size_t width = channel.width;
    // elementSize sizes the zero padding in codes mode. Volts mode pads with NaN floats instead.
    const size_t elementSize = m_request.volts ? sizeof(float) : sizeof(int16_t);
    if (!Begin(name + ".npy", m_request.volts ? "<f4" : "<i2", {channel.frames.size(), width})) {
        return false;
    }
    std::vector<uint32_t> lengths(channel.frames.size());
    for (size_t f = 0; f < channel.frames.size(); ++f) {
        const SampleColumn& column = channel.frames[f];
        lengths[f] = column.WrittenRows();
        const bool written =
            ForEachCodeBlock(column, m_codes, [&](uint32_t, const int16_t* codes, uint32_t n) {
                if (!m_request.volts) {
                    return m_folder.Write(codes, n * sizeof(int16_t)); // straight from the loaded codes
                }
                // Looked up for every block, but rebuilt only when this column's scale differs
                // from the table's.
                const float* table = m_table.For(column);
                for (uint32_t offset = 0; offset < n;) {
                    // Converting in pieces of at most kExportBlockRows keeps m_volts bounded
                    // however large a code block is.
                    const uint32_t block = std::min(n - offset, kExportBlockRows);
                    m_volts.resize(block);
                    for (uint32_t i = 0; i < block; ++i) {
                        m_volts[i] = table[codes[offset + i]];
                    }
                    if (!m_folder.Write(m_volts.data(), block * sizeof(float))) {
                        return false;
                    }
                    offset += block;
                }
                return true;
            });
        // Past a frame's rows: codes 0, and volts NaN, for there are none to compute.
        const size_t padding = width - lengths[f];
        // Padding fills each row up to width, so every row has the width elements the header's
        // shape declares.
        if (!written || !(m_request.volts ? NotANumber(padding) : Zeros(padding * elementSize))) {
            return false;
        }
    }
    if (!WriteLengths(name, lengths, metadata)) {
        return false;
    }
    // Only replay exports carry the envelope halves.
    if (!m_plan.replay) {
        return true;
    }
    // The file's own two envelope halves of every written row, beside the merged codes.
    metadata["envelope"] = name + "_envelope.npy";
    if (!Begin(name + "_envelope.npy", "<i2", {channel.frames.size(), 2, width})) {
        return false;
    }
    for (const SampleColumn& column : channel.frames) {
        // A frame without the channel writes no codes, only width zeros for each half.
        const uint32_t n = column.Present() ? column.WrittenRows() : 0;
        for (uint32_t half = 0; half < 2; ++half) {
            // Codes holds two halves of CodeCount()/2 codes each, and the written rows start at
            // FirstRow within each half.
            if (n > 0 && !m_folder.Write(column.Codes() + half * (column.CodeCount() / 2) + column.FirstRow(),
                                         n * sizeof(int16_t))) {
                return false;
            }
            if (!Zeros((width - n) * sizeof(int16_t))) {
                return false;
            }
        }
    }
    return true;
}

bool NpyWriter::WriteImageChannel(const PlannedImageChannel& channel, Json& metadata) {
    const std::string name = SafeName(channel.name);
    // Image channels carry no per-code scale, so only the common attributes are recorded.
    CommonAttributes(ImageAttributes(channel.setting), "screen image trace", metadata);
    std::vector<uint32_t> lengths(channel.frames.size());
    std::vector<double> values;
    // Two passes over the frames write times first and then volts, each to its own file. Both
    // passes fill lengths with the same counts, and it is written once afterwards.
    for (const bool times : {true, false}) {
        if (times && !channel.hasTime) {
            continue; // a time per pixel the file does not give is not written as a number
        }
        const std::string file = name + (times ? "_time_us.npy" : "_volts.npy");
        metadata[times ? "time_us" : "volts"] = file;
        // Traces are float64 and are padded with zero bytes (0.0) past each frame's points, not
        // with NaN.
        if (!Begin(file, "<f8", {channel.frames.size(), channel.width})) {
            return false;
        }
        for (size_t f = 0; f < channel.frames.size(); ++f) {
            const std::vector<TracedPoint>& points = channel.frames[f];
            lengths[f] = uint32_t(points.size());
            values.resize(points.size());
            std::transform(points.begin(), points.end(), values.begin(),
                           [&](const TracedPoint& point) { return times ? point.time : point.value; });
            if (!m_folder.Write(values.data(), values.size() * sizeof(double)) ||
                !Zeros((channel.width - points.size()) * sizeof(double))) {
                return false;
            }
        }
    }
    return WriteLengths(name, lengths, metadata);
}

bool NpyWriter::Write() {
    Json metadata;
    // ordered_json keeps the keys in insertion order, so the file lists them as they are set here.
    metadata["source_file"] = m_plan.sourceFile;
    metadata["model"] = m_plan.model;
    metadata["file_type"] = m_plan.fileType;
    metadata["scopeline_version"] = ScopelineVersion();
    metadata["export_time"] = ExportTimeText();
    if (m_plan.range) {
        metadata["range_start"] = m_plan.range->start;
        metadata["range_end"] = m_plan.range->end;
    }
    metadata["frames"] = "frames.npy";
    // frames.npy goes first, holding one int32 frame number per exported frame.
    if (!Begin("frames.npy", "<i4", {m_plan.frameNumbers.size()}) ||
        !m_folder.Write(m_plan.frameNumbers.data(), m_plan.frameNumbers.size() * sizeof(int32_t))) {
        return false;
    }
    Json channels = Json::object();
    for (const PlannedSampleChannel& channel : m_plan.sampleChannels) {
        // Channel metadata is keyed by the raw channel name, while its files use SafeName of it,
        // and it is filled in place.
        if (!WriteSampleChannel(channel, channels[channel.name])) {
            return false;
        }
    }
    for (const PlannedImageChannel& channel : m_plan.imageChannels) {
        if (!WriteImageChannel(channel, channels[channel.name])) {
            return false;
        }
    }
    metadata["channels"] = std::move(channels);
    // Names read from files need not be UTF-8: such bytes are replaced rather than refusing the export.
    const std::string text = metadata.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
    // metadata.json is written last, after every file it names.
    return m_folder.BeginFile("metadata.json") && m_folder.Write(text.data(), text.size());
}

} // namespace

ExportResult WriteNpyExport(const BinaryExportPlan& plan, const CsvExportRequest& request,
                            UserMessages& messages) {
    if (request.volts) {
        // With volts requested, scales are checked before the folder is opened, so a channel
        // without a scale fails before any file is started.
        const ExportResult scaled = RequireVoltageScales(plan);
        if (!scaled.Ok()) {
            return scaled;
        }
    }
    ExportResult result;
    AtomicFolderOptions options;
    options.beforeNaming = request.beforeNaming;
    AtomicFolder folder(options);
    bool written = false;
    // If Open fails, written stays false and the folder's recorded operation and error are
    // reported below.
    if (folder.Open(request.path)) {
        try {
            // The && means Commit runs only after every write has succeeded.
            written = NpyWriter(plan, request, folder).Write() && folder.Commit();
        } catch (const std::exception&) {
            // Memory for the metadata: nothing else throws.
            folder.Discard();
            messages.FileError(FileOperation::Write, request.path, std::strerror(ENOMEM));
            result.failure = ExportFailure::File;
            return result;
        }
    }
    if (!written) {
        messages.FileError(folder.FailedOperation(), request.path, std::strerror(folder.Error()));
        result.failure = ExportFailure::File;
        return result;
    }
    // The result carries the path the folder was committed under.
    result.path = folder.CommittedPath();
    // The row count comes from the plan, not from what was written.
    result.rows = PlannedRows(plan);
    return result;
}
