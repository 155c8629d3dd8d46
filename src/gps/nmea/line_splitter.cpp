#include "gps/nmea/line_splitter.h"

#include <algorithm>

namespace {

/// The standard allows 82 characters, but makers' own sentences are longer.
constexpr std::size_t MaxSentenceLength = 512;

bool EndsSentence(char c) {
    return c == '\r' || c == '\n' || c == '$';
}

bool EndsInChecksum(std::string_view line) {
    return line.size() > 3 && line[line.size() - 3] == '*';
}

}  // namespace

void TNmeaLineSplitter::Feed(std::string_view bytes, const std::function<void(std::string_view)>& take) {
    for (auto next = bytes.begin(); next != bytes.end();) {
        if (line_.empty()) {
            if (*next == '$' || *next == '!') line_ = *next;
            ++next;
            continue;
        }
        const auto end = std::find_if(next, bytes.end(), EndsSentence);
        line_.append(next, end);
        next = end;
        if (line_.size() > MaxSentenceLength) {
            line_.clear();
        } else if (end != bytes.end()) {
            // Moved out first, since `take` may handle events and so come here again.
            const std::string sentence = std::exchange(line_, {});
            if (*end != '$' || EndsInChecksum(sentence)) take(sentence);
        }
    }
}
