#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace pairsheet {

// The reader of standard output has gone (a closed pipe, as `| head` leaves it): nothing is wrong
// with the run, and the program ends as a writer to a closed pipe does.
class OutputClosed : public std::runtime_error {
public:
    OutputClosed() : std::runtime_error("Die Standardausgabe ist geschlossen") {}
};

// The result of ERGEBNIS "-": the save writes it as a .csv file into a folder of its own under
// TMPDIR (else /tmp), and copyTo hands it on. The folder goes, with all it holds, when this ends,
// on every path.
class StandardOutputResult {
public:
    // Throws std::runtime_error with a German message when the folder cannot be made.
    StandardOutputResult();
    ~StandardOutputResult();
    StandardOutputResult(const StandardOutputResult&) = delete;
    StandardOutputResult& operator=(const StandardOutputResult&) = delete;

    // The name to save the result under.
    std::string fileName() const;

    // Writes the saved file to the descriptor: without its byte-order mark on a pipe, a terminal
    // or a socket, where the next program reads plain UTF-8; with it into a regular file, which
    // then holds what a save as .csv would have written. Throws std::runtime_error with a German
    // message when the file cannot be read or the descriptor refuses its bytes, OutputClosed
    // when the reader has gone; the signal of a closed pipe is held off meanwhile, so that the
    // folder is still removed.
    void copyTo(int descriptor) const;

private:
    std::filesystem::path folder_;
};

} // namespace pairsheet
