#pragma once

#include "platform/Bitmap.h"

#include <string>

// The folder named by SCOPELINE_TEST_PNG_DIR, made (with its parents) when it does not exist yet; empty when
// the variable is unset or empty. A folder that cannot be made is reported as a test failure (non-fatal).
std::string TestPictureFolder();

// Saves a test's picture as <name>.png in the folder named by SCOPELINE_TEST_PNG_DIR; does nothing when the
// variable is unset or empty. A failure to write is reported as a test failure (non-fatal).
void SaveTestPicture(const gdi::Bitmap& bitmap, const std::string& name);
