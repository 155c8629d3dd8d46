#pragma once

#include <functional>
#include <string>
#include <string_view>

/// Finds the sentences in bytes that arrive in pieces of any size, with noise between them.
class TNmeaLineSplitter {
public:
    /// Calls `take` with each sentence that is now whole, from its '$' or '!' and without its line end.
    void Feed(std::string_view bytes, const std::function<void(std::string_view sentence)>& take);
    /// Forgets a sentence that was begun.
    void Clear() { line_.clear(); }

private:
    std::string line_;
};
