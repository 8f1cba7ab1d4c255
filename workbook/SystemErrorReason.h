#pragma once

#include "workbook/WorkbookError.h"

#include <string>

namespace pairsheet::workbook {

// Whether a file was being read or written when the system refused: the same code reads
// differently ("Keine Berechtigung, die Datei zu lesen." against "... in diesen Ordner zu
// schreiben.").
enum class FileAccess { Read, Write };

// Why a file could not be read or written, as one German sentence ending in ".", from the errno
// value of the failed call. Every reader, writer and the server take their reasons from here.
// Codes without a sentence of their own keep the system's text.
std::string systemErrorReason(int error, FileAccess access);

// The error every reader raises when its file cannot be opened or read: names the file and gives
// the reason for the errno value after it.
WorkbookError readFailure(const std::string& fileName, int error);

// The error every writer raises when its target file cannot be written: names the file and gives
// the reason for the errno value after it.
WorkbookError writeFailure(const std::string& fileName, int error);

} // namespace pairsheet::workbook
