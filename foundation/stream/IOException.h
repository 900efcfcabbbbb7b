#pragma once

#include <stdexcept>
#include <string>

namespace tarn {

// The one exception of the stream, image and socket layers. Callers catch it around one
// whole operation (one file load, one exchange), log a line and abandon that operation.
class IOException : public std::runtime_error {
public:
    explicit IOException(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace tarn
