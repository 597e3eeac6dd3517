#pragma once

// The raw contents of resources/strings.tsv, generated into the build at configure time.
extern const char* const kStringTableTsv;
