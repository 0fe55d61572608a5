#pragma once
// Putting a car's backup back over its car file.

#include <string>

// Copies the backup over the car file, then erases the backup. A backup that
// could not be copied back in full is kept.
void RestoreCarFile(const std::string& gameFolder, const std::string& carFileName);
