#pragma once

#include "wavegen/GwfWriter.h"

#include <nlohmann/json_fwd.hpp>

#include <string>

namespace wavegen {

// Reads a description from JSON. Header keys as the fields ("tag", "headerSize", "frameCount", "version",
// "dataKind", "model", "hDivisions", ...), "trailer" (an array of byte values) and "frames". A frame takes
// its fields ("tag", "headerLength", "headerLengthField", "channelCount", "number", "imageSize",
// "paletteGroups", "paletteFormat", "imageOffset", "imageLength", "paletteOffset", "paletteLength"),
// "channels", and for image files "screen": {"skipRows", "grid", "traces": [{"bank", "entry", "codes" or
// "signal"}]} to draw and code its picture (with a colour table unless "palette": false), or "image" and
// "palette" as arrays of byte values. A channel takes its fields ("tag", "headerLength", "headerLengthField",
// "dataLength", "index", "probeExponent", "polarity", "zeroCode", "position", "voltsPerDiv", "timePerDiv")
// and "codes" or "signal". A frame with "repeat": N is written N times, numbered on from its "number", its
// signals advancing by "phaseStep" radians per copy. Missing keys keep the values `description` holds; frames
// are numbered from 0 in file order.
//
// Every integer must fit its field; beyond that "repeat" is 1..65535, a file holds at most 65535 frames and
// a frame 255 channels, "skipRows" is 0..65535, a trace's "bank" 0..3 and "entry" 0..63, tags hold at most 4
// bytes and "model" 20. False with a reason naming the key otherwise; `description` is then left as it was.
bool GwfFromJson(const nlohmann::json& json, GwfDescription& description, std::string& error);

// GwfFromJson followed by GwfBytes, for the command-line tool's format table.
bool GwfJsonToBytes(const nlohmann::json& json, std::string& bytes, std::string& error);

} // namespace wavegen
