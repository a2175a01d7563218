// Text for standard output, handed on in blocks of some kilobytes as it is made: a long document
// is never held whole. Every block is written with write(2), so that the first failure is known
// with its reason (stdio keeps only that one happened): main reports it when the program ends.
#pragma once

#include <string>
#include <string_view>

namespace sortena::cli {

class TextOut {
public:
    TextOut() { text_.reserve(BlockSize + 4096); }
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

    void Flush();

private:
    static constexpr std::size_t BlockSize = 64 << 10;
    std::string text_;
};

// The errno of the first write to standard output that failed, or 0. After one, nothing more is
// written there.
int OutputError();

}  // namespace sortena::cli
