#pragma once

#include "automation/TextCells.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pairsheet::automation {

// A block of texts and empty elements in the compact form it travels in between the program and
// a server: one buffer of entries in row order, each a u32 header (native byte order) that is
//   - a text: its byte count (1 to kMaxTextBytes), followed by the bytes;
//   - with kRunFlag: a run of 1 to kMaxRunCells Empty elements, or with kEmptyTextRunFlag as
//     well, of elements holding the empty text.
// Runs are as long as they can be, so every block has exactly one spelling. An empty cell costs
// nothing beyond its run, a text four bytes beyond its own. A received block keeps the frame's
// buffer instead of copying it.
class TextBlock : public TextCells {
public:
    static constexpr std::uint32_t kRunFlag = 0x80000000;
    static constexpr std::uint32_t kEmptyTextRunFlag = 0x40000000;
    static constexpr std::uint32_t kMaxTextBytes = 0x7FFFFFFF;
    static constexpr std::uint32_t kMaxRunCells = 0x3FFFFFFF;

    // Reads the entries of a rows x columns block from bytes, starting at begin, and keeps the
    // bytes. Throws std::invalid_argument unless the entries are well formed, in their one
    // spelling, and cover exactly the block; entriesEnd() is where they stop.
    TextBlock(std::shared_ptr<const std::string> bytes, std::size_t begin, std::uint32_t rows,
              std::uint32_t columns);
    // The elements of cells in a buffer of their own, spelled once when the cells know the bytes
    // their entries take. Throws std::length_error for a text longer than kMaxTextBytes.
    static std::shared_ptr<const TextBlock> copyOf(const TextCells& cells);

    // Calls visit(header, text) for each entry that spells the elements of cells, in order;
    // text is empty for runs. Texts longer than kMaxTextBytes are the caller's to refuse.
    template <typename Visit> static void forEachEntry(const TextCells& cells, Visit&& visit);

    std::uint32_t rows() const override { return rows_; }
    std::uint32_t columns() const override { return columns_; }
    // Reading the elements in row order costs O(1) each; elsewhere O(log entries). Not for
    // several threads at once: it remembers where the last element was found.
    std::optional<std::string_view> text(std::uint32_t row, std::uint32_t column) const override;
    std::optional<std::size_t> entryBytes() const override { return end_ - begin_; }
    // One walk along the row's entries instead of a lookup per element.
    void rowTexts(std::uint32_t row,
                  std::span<std::optional<std::string_view>> texts) const override;

    // Calls text(view) for each text and emptyCells(count) for each run of Empty elements or
    // of empty texts, in row order: every element in one walk, for readers that take them all.
    template <typename Text, typename EmptyCells>
    void forEachElement(Text&& text, EmptyCells&& emptyCells) const {
        const char* at = bytes_->data() + begin_;
        const char* const end = bytes_->data() + end_;
        while (at != end) {
            std::uint32_t h;
            std::memcpy(&h, at, sizeof h);
            at += sizeof h;
            if ((h & kRunFlag) != 0) {
                emptyCells(h & kMaxRunCells);
            } else {
                text(std::string_view(at, h));
                at += h;
            }
        }
    }

    // The entries as they travel.
    std::string_view entries() const {
        return std::string_view(*bytes_).substr(begin_, end_ - begin_);
    }
    std::size_t entriesEnd() const { return end_; }

private:
    // Where an entry starts, and the first element it spells.
    struct Position {
        std::uint64_t firstCell = 0;
        std::size_t offset = 0;
        std::size_t checkpoint = 0;
    };
    // Every kCheckpointEntries-th entry, so a lookup walks only a few entries.
    static constexpr std::size_t kCheckpointEntries = 64;

    // Entries this program spelled itself need no checking, only their checkpoints.
    TextBlock(std::shared_ptr<const std::string> bytes, std::uint32_t rows, std::uint32_t columns,
              std::vector<Position> checkpoints);

    std::uint32_t header(std::size_t offset) const;
    // The entry that spells the cell (counted in row order from 0), found from where the last
    // lookup stood or from the nearest checkpoint; it becomes where the next lookup starts.
    std::uint32_t seek(std::uint64_t cell, Position& at) const;
    // Moves at to the next entry, keeping its checkpoint in step.
    void advance(Position& at, std::uint32_t h) const;
    std::optional<std::string_view> element(const Position& at, std::uint32_t h) const;

    std::shared_ptr<const std::string> bytes_;
    std::size_t begin_;
    std::size_t end_ = 0;
    std::uint32_t rows_;
    std::uint32_t columns_;
    std::vector<Position> checkpoints_;
    mutable Position last_;
};

template <typename Visit> void TextBlock::forEachEntry(const TextCells& cells, Visit&& visit) {
    std::uint32_t runKind = 0;
    std::uint64_t runCells = 0;
    const auto endRun = [&] {
        while (runCells > 0) {
            const auto count =
                static_cast<std::uint32_t>(std::min<std::uint64_t>(runCells, kMaxRunCells));
            visit(runKind | count, std::string_view());
            runCells -= count;
        }
    };
    const auto element = [&](const std::optional<std::string_view>& text) {
        if (text && !text->empty()) {
            endRun();
            visit(static_cast<std::uint32_t>(text->size()), *text);
            return;
        }
        const std::uint32_t kind = text ? kRunFlag | kEmptyTextRunFlag : kRunFlag;
        if (kind != runKind)
            endRun();
        runKind = kind;
        ++runCells;
    };
    // A block without columns has no elements, however many rows it claims.
    const std::uint32_t columns = cells.columns();
    const std::uint32_t rows = columns == 0 ? 0 : cells.rows();
    // Rows are asked for whole, one call each, while a row fits a small buffer; their views need
    // to stay valid only until the next row is asked for.
    constexpr std::uint32_t kWholeRowColumns = 4096;
    std::vector<std::optional<std::string_view>> row(columns <= kWholeRowColumns ? columns : 0);
    for (std::uint32_t r = 1; r <= rows; ++r) {
        if (row.empty()) {
            for (std::uint32_t column = 1; column <= columns; ++column)
                element(cells.text(r, column));
            continue;
        }
        cells.rowTexts(r, row);
        for (const std::optional<std::string_view>& text : row)
            element(text);
    }
    endRun();
}

} // namespace pairsheet::automation
