// scopeline._core: the compiled part of the Python module. It drives the same workspace session, document
// builders and writers as scopeline-cli, so a script gets the numbers, documents and pixels the tool prints.
// The pure-Python package (scopeline/__init__.py) wraps these functions in File, Frame and Channel objects
// and turns failures into exceptions; this file only reports them.

#include "FileCore.h"

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace py = pybind11;

namespace {

using CorePointer = std::shared_ptr<FileCore>;

// A failure of a call: raised as ValueError (a bad argument) or RuntimeError (the file refused), with the
// reason the tool would print.
[[noreturn]] void Raise(const CoreFailure& failure) {
    if (failure.kind == CoreFailure::Kind::Argument) {
        throw py::value_error(failure.reason);
    }
    if (failure.kind == CoreFailure::Kind::System) {
        PyErr_SetString(PyExc_OSError, failure.reason.c_str());
        throw py::error_already_set();
    }
    // The file refuses the request (a frame of screen images has no samples to measure).
    throw py::value_error(failure.reason);
}

// An int16 array over memory the file's core owns (the document's codes: in replay storage the mapping of
// the file itself). The array holds the core, so the memory outlives a closed File for as long as the array
// lives; it is read-only, since the mapping is.
py::array CodesArray(const CorePointer& core, const int16_t* codes, size_t count) {
    if (codes == nullptr || count == 0) {
        return py::array_t<int16_t>(0);
    }
    auto* holder = new CorePointer(core);
    py::capsule base(holder, [](void* pointer) { delete static_cast<CorePointer*>(pointer); });
    py::array_t<int16_t> array({static_cast<py::ssize_t>(count)}, {static_cast<py::ssize_t>(sizeof(int16_t))},
                               codes, base);
    py::detail::array_proxy(array.ptr())->flags &= ~py::detail::npy_api::NPY_ARRAY_WRITEABLE_;
    return std::move(array);
}

// An array taking over a vector of any element type without copying it.
template <typename T> py::array OwnedArray(std::vector<T>&& values) {
    auto* owned = new std::vector<T>(std::move(values));
    py::capsule base(owned, [](void* pointer) { delete static_cast<std::vector<T>*>(pointer); });
    return py::array_t<T>({static_cast<py::ssize_t>(owned->size())}, {static_cast<py::ssize_t>(sizeof(T))},
                          owned->data(), base);
}

// A float64 array of `count` values that `fill` writes without the GIL, straight into numpy's memory.
template <typename Fill> py::array FilledArray(size_t count, const Fill& fill) {
    py::array_t<double> array(static_cast<py::ssize_t>(count));
    double* values = array.mutable_data();
    {
        py::gil_scoped_release release;
        fill(values);
    }
    return std::move(array);
}

// The picture as rows of RGB bytes, (height, width, 3).
py::array RgbArray(const gdi::Bitmap& picture) {
    const py::ssize_t height = picture.Height();
    const py::ssize_t width = picture.Width();
    py::array_t<uint8_t> array({height, width, py::ssize_t(3)});
    uint8_t* out = array.mutable_data();
    {
        py::gil_scoped_release release;
        for (py::ssize_t y = 0; y < height; ++y) {
            const uint32_t* row = picture.Row(static_cast<int32_t>(y));
            for (py::ssize_t x = 0; x < width; ++x) {
                const uint32_t word = row[x]; // 0xFFRRGGBB
                *out++ = static_cast<uint8_t>(word >> 16);
                *out++ = static_cast<uint8_t>(word >> 8);
                *out++ = static_cast<uint8_t>(word);
            }
        }
    }
    return std::move(array);
}

template <typename T> T Unwrap(CoreResult<T>&& result) {
    if (!result) {
        Raise(result.failure);
    }
    return std::move(result.value);
}

py::object OptionalFloat(const std::optional<double>& value) {
    return value ? py::object(py::float_(*value)) : py::object(py::none());
}

py::dict SettingsDict(const ChannelSettings& s) {
    py::dict d;
    d["name"] = s.name;
    d["index"] = s.index;
    d["count"] = s.count;
    d["sample_period"] = OptionalFloat(s.samplePeriod);
    d["volts_per_code"] = OptionalFloat(s.voltsPerCode);
    d["volts_per_div"] = s.voltsPerDiv;
    d["time_per_div"] = s.timePerDiv;
    d["probe"] = s.probe;
    d["zero_code"] = s.zeroCode;
    d["inverted"] = s.inverted;
    return d;
}

std::optional<std::string> GateText(const py::object& between) {
    if (between.is_none()) {
        return std::nullopt;
    }
    if (py::isinstance<py::str>(between)) {
        return between.cast<std::string>();
    }
    const py::sequence pair = between.cast<py::sequence>();
    if (pair.size() != 2) {
        throw py::value_error("between takes two times in seconds, (start, end)");
    }
    // The exact decimal of each double: the tool's own parser then reads the same numbers back.
    return py::str("{!r},{!r}").format(pair[0].cast<double>(), pair[1].cast<double>()).cast<std::string>();
}

} // namespace

PYBIND11_MODULE(_core, m) {
    m.doc() = "The compiled core of scopeline: the tool's loaders, measurements and writers.";

    py::class_<FileCore, CorePointer> fileCore(m, "FileCore");
    fileCore.def_property_readonly("path", &FileCore::Path)
        .def_property_readonly("replay", &FileCore::Replay)
        .def(
            "info_json",
            [](FileCore& core, bool withCodes) {
                std::string text;
                {
                    py::gil_scoped_release release;
                    text = core.InfoJson(withCodes);
                }
                return text;
            },
            py::arg("with_codes") = false)
        .def("frame_count", &FileCore::FrameCount)
        .def("channel_count",
             [](const FileCore& core, size_t frame) {
                 const size_t count = core.ChannelCount(frame);
                 return count;
             })
        .def("channel_settings", [](const FileCore& core, size_t frame,
                                    size_t channel) { return SettingsDict(core.Settings(frame, channel)); })
        .def("codes",
             [](const CorePointer& core, size_t frame, size_t channel) {
                 const WDChannel& ch = core->Channel(frame, channel);
                 return CodesArray(core, ch.Samples(), ch.Samples() == nullptr ? 0 : ch.SampleCount());
             })
        .def("volts",
             [](const FileCore& core, size_t frame, size_t channel) {
                 return FilledArray(core.Rows(frame, channel),
                                    [&](double* values) { core.FillVolts(frame, channel, values); });
             })
        .def("times",
             [](const FileCore& core, size_t frame, size_t channel) {
                 return FilledArray(core.Rows(frame, channel),
                                    [&](double* times) { core.FillTimes(frame, channel, times); });
             })
        .def(
            "measure_json",
            [](FileCore& core, int32_t frame, int32_t channel, const py::object& between) {
                const std::optional<std::string> gate = GateText(between);
                CoreResult<std::string> result;
                {
                    py::gil_scoped_release release;
                    result = core.MeasureJson(frame, channel, gate);
                }
                if (!result) {
                    Raise(result.failure);
                }
                return result.value;
            },
            py::arg("frame"), py::arg("channel"), py::arg("between") = py::none())
        .def(
            "frame_rows_json",
            [](FileCore& core, int32_t frame, int32_t channel, const py::object& between, uint32_t jobs,
               bool statistics) {
                const std::optional<std::string> gate = GateText(between);
                CoreResult<std::string> result;
                {
                    py::gil_scoped_release release;
                    result = core.EveryFrameJson(frame, channel, gate, jobs, statistics);
                }
                if (!result) {
                    Raise(result.failure);
                }
                return result.value;
            },
            py::arg("frame"), py::arg("channel"), py::arg("between"), py::arg("jobs"), py::arg("statistics"));

    fileCore.def(
        "spectrum",
        [](const FileCore& file, int32_t frame, int32_t position, const std::string& window, bool full) {
            CoreResult<SpectrumArrays> result;
            {
                py::gil_scoped_release release;
                result = file.Spectrum(frame, position, window, full);
            }
            SpectrumArrays arrays = Unwrap(std::move(result));
            return py::make_tuple(OwnedArray(std::move(arrays.hertz)), OwnedArray(std::move(arrays.volts)));
        },
        py::arg("frame"), py::arg("position"), py::arg("window"), py::arg("full"));
    fileCore.def(
        "filter",
        [](const FileCore& file, int32_t frame, const std::string& text) {
            CoreResult<std::vector<FilteredChannel>> result;
            {
                py::gil_scoped_release release;
                result = file.Filter(frame, text);
            }
            py::list channels;
            for (FilteredChannel& channel : Unwrap(std::move(result))) {
                py::dict d = SettingsDict(channel.settings);
                d["codes"] = OwnedArray(std::move(channel.codes));
                d["volts"] = OwnedArray(std::move(channel.volts));
                d["times"] = OwnedArray(std::move(channel.times));
                channels.append(d);
            }
            return channels;
        },
        py::arg("frame"), py::arg("text"));
    fileCore.def(
        "render",
        [](const FileCore& file, const std::string& view, int32_t frame, int32_t channel,
           const std::string& size, const std::string& window, const std::string& filter,
           const std::string& zoom, const std::string& cursors, const std::string& trend) {
            RenderOptions options;
            options.view = view;
            options.common.frame = frame;
            options.common.channel = channel;
            options.size = size;
            options.window = window;
            options.filter = filter;
            options.zoom = zoom;
            options.cursors = cursors;
            options.trend = trend;
            CoreResult<gdi::Bitmap> result;
            {
                py::gil_scoped_release release;
                result = file.Render(options);
            }
            return RgbArray(Unwrap(std::move(result)));
        },
        py::arg("view"), py::arg("frame"), py::arg("channel"), py::arg("size"), py::arg("window"),
        py::arg("filter"), py::arg("zoom"), py::arg("cursors"), py::arg("trend"));
    fileCore.def(
        "export_csv",
        [](const FileCore& file, const std::string& target, int32_t frame, const std::string& channels,
           bool time, bool timeZeroMiddle, bool allFrames) {
            ExportOptions options;
            options.output = target;
            options.common.frame = frame;
            options.channels = channels;
            options.time = time;
            options.timeZeroMiddle = timeZeroMiddle;
            options.allFrames = allFrames;
            CoreResult<std::vector<std::string>> result;
            {
                py::gil_scoped_release release;
                result = file.ExportCsv(options);
            }
            // The names as the system gives them (bytes): a name need not be UTF-8.
            py::list written;
            for (const std::string& path : Unwrap(std::move(result))) {
                written.append(py::bytes(path));
            }
            return written;
        },
        py::arg("target"), py::arg("frame"), py::arg("channels"), py::arg("time"),
        py::arg("time_zero_middle"), py::arg("all_frames"));

    m.def(
        "load",
        [](const std::string& path, bool replay) -> py::tuple {
            CoreLoad load;
            {
                py::gil_scoped_release release;
                load = LoadFileCore(path, replay);
            }
            if (load.core == nullptr) {
                return py::make_tuple(py::none(), load.code, load.reason);
            }
            return py::make_tuple(CorePointer(std::move(load.core)), 0, std::string());
        },
        py::arg("path"), py::arg("replay") = false,
        "Loads a waveform file: (core, 0, '') or (None, the load result, the tool's reason).");
}
