/*
 * Writes the buffered text to standard output, going on after short or interrupted writes; the
 * first error is shared by every TextOut and makes later text be dropped.
 */
#include "cli/TextOut.h"

#include <unistd.h>

#include <cerrno>

namespace sortena::cli {

namespace {

int firstError = 0;

}  // namespace

void TextOut::Flush()
{
    std::string_view rest = text_;
    while (!rest.empty() && firstError == 0) {
        const ssize_t n = write(STDOUT_FILENO, rest.data(), rest.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            firstError = n < 0 ? errno : EIO;
            break;
        }
        rest.remove_prefix(static_cast<std::size_t>(n));
    }
    text_.clear();
}

int OutputError()
{
    return firstError;
}

}  // namespace sortena::cli
