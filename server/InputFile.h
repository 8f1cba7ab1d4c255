#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace pairsheet::server {

// A workbook file opened once for reading: the format check and the reader both read from this
// one opening, so a named pipe, a device or a descriptor the program handed over is read exactly
// once, and a file replaced under its name meanwhile is never read half old, half new.
//   - A regular file with a size stays open for the reader to read where it needs
//     (descriptor()); head() holds its first bytes.
//   - Anything else (a pipe, a terminal, a character device, a file under /proc that shows no
//     size) is a stream: its first bytes are read on opening, so that the format check can refuse
//     what is no table before anything more arrives, and the rest by readToEnd. Waiting for its
//     data is given up when the program asks to give the call up.
class InputFile {
public:
    // How many first bytes head() holds at most.
    static constexpr std::size_t kHeadBytes = std::size_t{64} << 10;

    // Opens fileName for reading, or takes a duplicate of the descriptor the program handed over
    // under that name (handOverInput). Throws workbook::WorkbookError with the German message
    // naming the file: 'Die Datei "x" wurde nicht gefunden' (with the name as given), '"x" ist ein
    // Ordner und keine Arbeitsmappe', a socket, or the system's reason; and
    // automation::OperationCancelled when the program asks to give up while the first bytes of a
    // stream are awaited.
    explicit InputFile(const std::string& fileName);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // The file's name without its folder, as messages name it.
    const std::string& displayName() const { return displayName_; }
    // The first bytes, kHeadBytes of them unless the file is shorter.
    std::string_view head() const { return head_; }
    bool isStream() const { return stream_; }
    // The open regular file, read by pread or through duplicates; it stays this object's.
    int descriptor() const { return fd_; }

    // A stream's whole content, the first bytes included (head() is empty afterwards), read up to
    // its end; each piece read after the first bytes also goes to onPiece. Throws WorkbookError
    // when it does not fit into memory or cannot be read, and OperationCancelled when the program
    // asks to give up.
    std::string readToEnd(const std::function<void(std::string_view)>& onPiece);

    // The whole content of the input, stream or regular file, the first bytes included. Throws as
    // readToEnd.
    std::string readWhole();

private:
    // Reads what the stream has next into buffer, waiting for it; false at the stream's end.
    bool readPiece(std::string& buffer, std::size_t most);

    std::string displayName_;
    int fd_ = -1;
    bool stream_ = false;
    // A stream that has reported its end once; a terminal would wait for more after it.
    bool ended_ = false;
    std::string head_;
};

// The program handed over fd for the input it names `name`, which the server cannot open by that
// name (the program's standard input, or one of its descriptors named as /dev/fd/N): InputFile
// reads from it instead of opening the name.
void handOverInput(const std::string& name, int fd);

} // namespace pairsheet::server
