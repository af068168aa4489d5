#pragma once

#include <stdexcept>

namespace kestrova {

// Why ExifTool could not be run or did not answer: the description that the error row shows
// after "Failed to extract metadata: ".
class ExifToolError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace kestrova
