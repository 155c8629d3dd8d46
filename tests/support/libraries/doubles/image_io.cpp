// Stands in for the camera maker's component: each "<sound>" in a photo is one sound, and the second cannot be read.

#include "libraries/waypoints/photos/image_io.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#define EXPORTED __attribute__((visibility("default")))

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
