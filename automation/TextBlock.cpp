/*
 * Checks, builds and reads a buffer of length-prefixed texts and runs of empty elements. A
 * received buffer is checked entry by entry in the constructor, while copyOf() spells a new one;
 * both note a checkpoint at every 64th entry. Lookups go through seek(), which starts at the last
 * position or at a checkpoint and walks forward by header. The readers then store where they
 * stopped in last_, which is why even const reads change shared state.
 */
#include "automation/TextBlock.h"

#include <algorithm>
#include <stdexcept>

namespace pairsheet::automation {

namespace {

constexpr std::uint32_t kRunKindMask = TextBlock::kRunFlag | TextBlock::kEmptyTextRunFlag;

bool isRun(std::uint32_t header) {
    return (header & TextBlock::kRunFlag) != 0;
}

// The elements an entry covers: 0xC0000005 is a run of five empty texts, while a text header such
// as 12 covers one element.
std::uint64_t cellsOf(std::uint32_t header) {
    return isRun(header) ? header & TextBlock::kMaxRunCells : 1;
}

// A run is its header alone; a text of 12 bytes takes 16.
std::size_t bytesOf(std::uint32_t header) {
    return 4 + (isRun(header) ? 0 : std::size_t{header});
}

} // namespace

TextBlock::TextBlock(std::shared_ptr<const std::string> bytes, std::size_t begin,
                     std::uint32_t rows, std::uint32_t columns)
    : bytes_(std::move(bytes)), begin_(begin), rows_(rows), columns_(columns) {
    const std::uint64_t cells = std::uint64_t{rows} * columns;
    Position at{0, begin, 0};
    std::uint32_t previous = 0;
    std::size_t entries = 0;
    while (at.firstCell < cells) {
        // begin may lie beyond the buffer, so the offset is compared first; otherwise the unsigned
        // subtraction would wrap and let the read through.
        if (at.offset > bytes_->size() || bytes_->size() - at.offset < 4)
            throw std::invalid_argument("text block ends early");
        const std::uint32_t h = header(at.offset);
        if (isRun(h)) {
            // A run must not reach past the block's last element, and an empty one would never
            // move the walk forward.
            const std::uint64_t count = cellsOf(h);
            if (count == 0 || count > cells - at.firstCell)
                throw std::invalid_argument("bad run of empty elements");
            // Two runs of one kind side by side are one run spelled twice.
            if (isRun(previous) && (previous & kRunKindMask) == (h & kRunKindMask) &&
                cellsOf(previous) != kMaxRunCells)
                throw std::invalid_argument("run not as long as it can be");
        } else if (h == 0 || h > bytes_->size() - at.offset - 4) {
            throw std::invalid_argument("bad text length");
        }
        // Entries 0, 64, 128 and so on become checkpoints, each holding its own index so that a
        // position copied from it knows which checkpoint comes next.
        if (entries % kCheckpointEntries == 0) {
            at.checkpoint = checkpoints_.size();
            checkpoints_.push_back(at);
        }
        ++entries;
        previous = h;
        at.firstCell += cellsOf(h);
        at.offset += bytesOf(h);
    }
    // Bytes after the last entry are left alone; the caller can go on reading from here.
    end_ = at.offset;
    if (!checkpoints_.empty())
        last_ = checkpoints_.front();
}

// end_ is taken from the member bytes_, which is declared earlier and so already holds the buffer
// moved out of the parameter.
TextBlock::TextBlock(std::shared_ptr<const std::string> bytes, std::uint32_t rows,
                     std::uint32_t columns, std::vector<Position> checkpoints)
    : bytes_(std::move(bytes)), begin_(0), end_(bytes_->size()), rows_(rows), columns_(columns),
      checkpoints_(std::move(checkpoints)) {
    if (!checkpoints_.empty())
        last_ = checkpoints_.front();
}

std::shared_ptr<const TextBlock> TextBlock::copyOf(const TextCells& cells) {
    std::size_t entryBytes = 0;
    // The size only serves to reserve the buffer once. Without a known size the entries are walked
    // twice, first to count and then to write.
    if (const auto known = cells.entryBytes())
        entryBytes = *known;
    else
        forEachEntry(cells,
                     [&](std::uint32_t, std::string_view text) { entryBytes += 4 + text.size(); });
    auto bytes = std::make_shared<std::string>();
    bytes->reserve(entryBytes);
    std::vector<Position> checkpoints;
    Position at;
    std::size_t entries = 0;
    forEachEntry(cells, [&](std::uint32_t h, std::string_view text) {
        // Checked before the header is used, since a longer text would set the run flag in it or
        // lose high bits.
        if (text.size() > kMaxTextBytes)
            throw std::length_error("text too long for a text block");
        if (entries++ % kCheckpointEntries == 0) {
            at.checkpoint = checkpoints.size();
            checkpoints.push_back(at);
        }
        bytes->append(reinterpret_cast<const char*>(&h), sizeof h);
        bytes->append(text);
        at.firstCell += cellsOf(h);
        at.offset += bytesOf(h);
    });
    return std::shared_ptr<const TextBlock>(
        new TextBlock(std::move(bytes), cells.rows(), cells.columns(), std::move(checkpoints)));
}

std::uint32_t TextBlock::header(std::size_t offset) const {
    std::uint32_t h;
    std::memcpy(&h, bytes_->data() + offset, sizeof h);
    return h;
}

// Expects a cell within the block, so at least one checkpoint exists. The last position serves
// only if the cell is neither before it nor at or past the next checkpoint.
std::uint32_t TextBlock::seek(std::uint64_t cell, Position& at) const {
    at = last_;
    const bool nextCheckpointBeyond = at.checkpoint + 1 == checkpoints_.size() ||
                                      cell < checkpoints_[at.checkpoint + 1].firstCell;
    // Takes the last checkpoint that starts at or before the cell: with first cells 0, 500 and
    // 900, cell 600 gives 500. The first checkpoint starts at cell 0, so there is one to step back
    // to.
    if (cell < at.firstCell || !nextCheckpointBeyond)
        at = *std::prev(
            std::upper_bound(checkpoints_.begin(), checkpoints_.end(), cell,
                             [](std::uint64_t c, const Position& p) { return c < p.firstCell; }));
    std::uint32_t h = header(at.offset);
    while (cell >= at.firstCell + cellsOf(h)) {
        advance(at, h);
        h = header(at.offset);
    }
    return h;
}

// h must be the header of the entry at stands on.
void TextBlock::advance(Position& at, std::uint32_t h) const {
    at.firstCell += cellsOf(h);
    at.offset += bytesOf(h);
    if (at.checkpoint + 1 < checkpoints_.size() &&
        checkpoints_[at.checkpoint + 1].offset == at.offset)
        ++at.checkpoint;
}

std::optional<std::string_view> TextBlock::element(const Position& at, std::uint32_t h) const {
    if (!isRun(h))
        return std::string_view(*bytes_).substr(at.offset + 4, h);
    if ((h & kEmptyTextRunFlag) != 0)
        return std::string_view();
    return std::nullopt;
}

// Row and column count from 1: with 4 columns, [3, 2] is cell 2 * 4 + 1 = 9.
std::optional<std::string_view> TextBlock::text(std::uint32_t row, std::uint32_t column) const {
    Position at;
    const std::uint32_t h = seek(std::uint64_t{row - 1} * columns_ + (column - 1), at);
    last_ = at;
    return element(at, h);
}

void TextBlock::rowTexts(std::uint32_t row,
                         std::span<std::optional<std::string_view>> texts) const {
    // A block without columns has no checkpoints, so seek() must not be reached for it.
    if (texts.empty())
        return;
    const std::uint64_t first = std::uint64_t{row - 1} * columns_;
    Position at;
    std::uint32_t h = seek(first, at);
    for (std::uint64_t cell = first; cell < first + texts.size(); ++cell) {
        // One step is enough, because the cell rises by one and an entry covers at least one.
        // Moving only when a further cell is needed also keeps the header read from passing the
        // last entry.
        if (cell >= at.firstCell + cellsOf(h)) {
            advance(at, h);
            h = header(at.offset);
        }
        texts[cell - first] = element(at, h);
    }
    last_ = at;
}

} // namespace pairsheet::automation
