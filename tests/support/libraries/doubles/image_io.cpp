// Stands in for the camera maker's component: each "<sound>" in a photo is one sound, and the second cannot be read.
// The position text is the 32 bytes after "<gps>", or zeros.

#include "libraries/waypoints/photos/image_io.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#define EXPORTED __attribute__((visibility("default")))

EXPORTED int ReadImageGPS(const char* path, char* text, int size) {
    std::ifstream file(path, std::ios::binary);
    const std::string bytes(std::istreambuf_iterator<char>(file), {});
    const auto at = bytes.find("<gps>");
    const std::string found = at == std::string::npos ? std::string() : bytes.substr(at + 5, 32);
    std::memset(text, 0, size);
    std::memcpy(text, found.data(), std::min<std::size_t>(found.size(), size));
    return 1;
}

EXPORTED int ParseAudioSegments(const char* path) {
    std::ifstream file(path, std::ios::binary);
    const std::string bytes(std::istreambuf_iterator<char>(file), {});
    int count = 0;
    for (auto at = bytes.find("<sound>"); at != std::string::npos; at = bytes.find("<sound>", at + 1)) ++count;
    return count;
}

EXPORTED int GetAudioSegmentSize(int index) {
    return index + 1;
}

EXPORTED int ReadAudioSegment(int index, void* buffer, int size) {
    std::memset(buffer, 'a' + index, size);
    return index != 1;
}
