// Text for an output stream, handed to it in blocks of some kilobytes as it is made: a long
// document is never held whole.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace sortena::cli {

class TextOut {
public:
    explicit TextOut(std::FILE* file) : file_(file) { text_.reserve(BlockSize + 4096); }
    ~TextOut() { Flush(); }
    TextOut(const TextOut&) = delete;
    TextOut& operator=(const TextOut&) = delete;

    TextOut& operator<<(std::string_view text)
    {
        text_.append(text);
        Settle();
        return *this;
    }
    TextOut& operator<<(char c)
    {
        text_.push_back(c);
        Settle();
        return *this;
    }
    // The text not handed on yet, for writers that append to it directly and then call Settle.
    std::string& Text() { return text_; }
    // Hands on a block that is full.
    void Settle()
    {
        if (text_.size() >= BlockSize)
            Flush();
    }

    void Flush()
    {
        if (!text_.empty())
            std::fwrite(text_.data(), 1, text_.size(), file_);
        text_.clear();
    }

private:
    static constexpr std::size_t BlockSize = 64 << 10;
    std::FILE* file_;
    std::string text_;
};

}  // namespace sortena::cli
