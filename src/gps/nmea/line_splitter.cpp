#include "gps/nmea/line_splitter.h"

#include <utility>

namespace {

/// The standard allows 82 characters, but makers' own sentences are longer.
constexpr std::size_t MaxSentenceLength = 512;

/// Up to the line end or the start of the next sentence.
std::string_view RestOfSentence(std::string_view bytes) {
    bytes = bytes.substr(0, MaxSentenceLength + 1);
    for (const char end : {'$', '\r', '\n'}) bytes = bytes.substr(0, bytes.find(end));
    return bytes;
}

bool EndsInChecksum(std::string_view line) {
    return line.size() > 3 && line[line.size() - 3] == '*';
}

}  // namespace

void TNmeaLineSplitter::Feed(std::string_view bytes, const std::function<void(std::string_view)>& take) {
    while (!bytes.empty()) {
        const bool isNew = line_.empty();
        if (isNew && bytes[0] != '$' && bytes[0] != '!') {
            bytes.remove_prefix(1);
            continue;
        }
        const std::size_t start = isNew ? 1 : 0;
        const std::string_view piece = bytes.substr(0, start + RestOfSentence(bytes.substr(start)).size());
        bytes.remove_prefix(piece.size());
        if (line_.size() + piece.size() > MaxSentenceLength) {
            line_.clear();
        } else if (bytes.empty()) {
            line_ += piece;
        } else {
            // Moved out first, since `take` may handle events and so come here again.
            const std::string joined = isNew ? std::string() : std::exchange(line_, {}).append(piece);
            const std::string_view sentence = isNew ? piece : joined;
            if (bytes[0] != '$' || EndsInChecksum(sentence)) take(sentence);
        }
    }
}
