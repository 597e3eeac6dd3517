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

// A float64 array taking over a vector without copying it.
py::array DoubleArray(std::vector<double>&& values) {
    auto* owned = new std::vector<double>(std::move(values));
    py::capsule base(owned, [](void* pointer) { delete static_cast<std::vector<double>*>(pointer); });
    return py::array_t<double>({static_cast<py::ssize_t>(owned->size())},
                               {static_cast<py::ssize_t>(sizeof(double))}, owned->data(), base);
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

    py::class_<FileCore, CorePointer>(m, "FileCore")
        .def_property_readonly("path", &FileCore::Path)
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
             [](FileCore& core, size_t frame, size_t channel) {
                 std::vector<double> values;
                 {
                     py::gil_scoped_release release;
                     values = core.Volts(frame, channel);
                 }
                 return DoubleArray(std::move(values));
             })
        .def("times",
             [](FileCore& core, size_t frame, size_t channel) {
                 std::vector<double> values;
                 {
                     py::gil_scoped_release release;
                     values = core.Times(frame, channel);
                 }
                 return DoubleArray(std::move(values));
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
