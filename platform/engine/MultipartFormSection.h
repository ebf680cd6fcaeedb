#pragma once
// One section of a multipart/form-data body: a name, the data bytes, a file name and
// a content type, each of which may be empty.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct MultipartFormSection {
    std::string sectionName;
    std::vector<uint8_t> sectionData;
    std::string fileName;
    std::string contentType;
};

}  // namespace engine
