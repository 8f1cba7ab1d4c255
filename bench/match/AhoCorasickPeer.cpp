// The benchmark's peer for pairsheet-match: a plain Aho-Corasick program that reads two CSV files
// (";" between fields, no quoting), matches column K1 of every line of the first as a substring of
// column K2 of every line of the second, and writes the pair list, one "line1;line2" per pair
// (lines from 1), plus the three counts on standard error. It shares no code with the project.
//
//   match_peer_aho_corasick TABLE1.csv K1 TABLE2.csv K2 PAIRS.txt
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <queue>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

// Ends the process with status 1 if the file can't be opened, so main needs no check of its own.
// Binary mode leaves line ends as they are, and columnOf removes a '\r' itself.
std::string readFile(const char* name) {
    std::ifstream in(name, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", name);
        std::exit(1);
    }
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Field `column` (from 1) of every line.
std::vector<std::string_view> columnOf(std::string_view text, int column) {
    std::vector<std::string_view> fields;
    // A last line without '\n' still counts, because substr and remove_prefix then take the whole
    // rest. A final '\n' adds no empty line: "a\nb\n" gives two fields.
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // Column 3 of "a;b;c" takes two passes, leaving "b;c" and then "c". A line with too few
        // fields becomes empty but is still pushed below, so index i of the result stays line i +
        // 1.
        for (int c = 1; c < column && !line.empty(); ++c) {
            const std::size_t separator = line.find(';');
            line = separator == std::string_view::npos ? std::string_view()
                                                       : line.substr(separator + 1);
        }
        fields.push_back(line.substr(0, line.find(';')));
    }
    return fields;
}

// A trie node, addressed by its index in the node vector; index 0 is the root and stands for the
// empty text.
struct Node {
    std::vector<std::pair<unsigned char, std::int32_t>> children; // sorted by byte
    // The node for the longest proper suffix of this node's text that is also in the trie; 0 if
    // only the empty text fits.
    std::int32_t failure = 0;
    std::int32_t output = -1;     // the key ending here, or -1
    std::int32_t nextOutput = -1; // the nearest node on the failure chain with an output
};

// Binary search, so it relies on main inserting children in byte order. The root is nobody's
// child, so a negative result is enough to mean "none".
std::int32_t childOf(const std::vector<Node>& nodes, std::int32_t node, unsigned char byte) {
    const auto& children = nodes[static_cast<std::size_t>(node)].children;
    const auto found =
        std::lower_bound(children.begin(), children.end(), byte,
                         [](const auto& child, unsigned char b) { return child.first < b; });
    return found != children.end() && found->first == byte ? found->second : -1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: %s TABLE1.csv K1 TABLE2.csv K2 PAIRS.txt\n", argv[0]);
        return 2;
    }
    // The fields, and the keys of entryOf, are views into these two strings, which must therefore
    // stay unchanged until the counts are printed.
    const std::string text1 = readFile(argv[1]);
    const std::string text2 = readFile(argv[3]);
    const std::vector<std::string_view> keys = columnOf(text1, std::atoi(argv[2]));
    const std::vector<std::string_view> targets = columnOf(text2, std::atoi(argv[4]));

    // Equal keys share one trie entry; the lines of each distinct key are listed together.
    std::unordered_map<std::string_view, std::int32_t> entryOf;
    std::vector<std::vector<std::int32_t>> linesOfEntry;
    std::vector<Node> nodes(1);
    for (std::size_t k = 0; k < keys.size(); ++k) {
        // An empty key is never put in the trie, so its line matches nothing and ends up in rest
        // 1.
        if (keys[k].empty())
            continue;
        // The number offered is the next free entry; for a key already present, emplace keeps the
        // old number and the trie walk is skipped.
        const auto [it, added] =
            entryOf.emplace(keys[k], static_cast<std::int32_t>(linesOfEntry.size()));
        if (added) {
            linesOfEntry.emplace_back();
            std::int32_t node = 0;
            for (const char ch : keys[k]) {
                const auto byte = static_cast<unsigned char>(ch);
                std::int32_t next = childOf(nodes, node, byte);
                if (next < 0) {
                    next = static_cast<std::int32_t>(nodes.size());
                    // This reference is good only until emplace_back below, which may move the
                    // nodes; hence the insert comes first, with the index the new node is about to
                    // get.
                    auto& children = nodes[static_cast<std::size_t>(node)].children;
                    children.insert(
                        std::lower_bound(children.begin(), children.end(), std::make_pair(byte, 0)),
                        {byte, next});
                    nodes.emplace_back();
                }
                node = next;
            }
            nodes[static_cast<std::size_t>(node)].output = it->second;
        }
        linesOfEntry[static_cast<std::size_t>(it->second)].push_back(static_cast<std::int32_t>(k) +
                                                                     1);
    }

    // Breadth first: a failure link leads to a shorter text, so the links followed here are
    // already final. Children of the root keep failure 0; looked up like the others, they would
    // find themselves.
    std::queue<std::int32_t> queue;
    for (const auto& [byte, child] : nodes[0].children)
        queue.push(child);
    while (!queue.empty()) {
        const std::int32_t node = queue.front();
        queue.pop();
        for (const auto& [byte, child] : nodes[static_cast<std::size_t>(node)].children) {
            // With keys "ab" and "b", the node "ab" starts from the failure of "a", the root,
            // finds the root's child "b" and takes it as both failure and nextOutput.
            std::int32_t f = nodes[static_cast<std::size_t>(node)].failure;
            std::int32_t link = childOf(nodes, f, byte);
            while (link < 0 && f != 0) {
                f = nodes[static_cast<std::size_t>(f)].failure;
                link = childOf(nodes, f, byte);
            }
            Node& c = nodes[static_cast<std::size_t>(child)];
            c.failure = link < 0 ? 0 : link;
            const Node& l = nodes[static_cast<std::size_t>(c.failure)];
            // Skips suffix nodes where no key ends, so the matching loop visits only nodes that
            // have an output.
            c.nextOutput = l.output >= 0 ? c.failure : l.nextOutput;
            queue.push(child);
        }
    }

    std::FILE* out = std::fopen(argv[5], "wb");
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", argv[5]);
        return 1;
    }
    // The last target in which an entry was reported. It starts at -1 because 0 is a valid target
    // index.
    std::vector<std::int32_t> seenIn(linesOfEntry.size(), -1);
    // Indexed by line number from 1; slot 0 stays 0 and doesn't disturb the count at the end.
    std::vector<char> keyLineMatched(keys.size() + 1, 0);
    std::uint64_t pairs = 0;
    std::uint64_t rest2 = 0;
    // Pairs are formatted into one buffer and written in large pieces.
    std::string buffer;
    const auto flush = [&] {
        std::fwrite(buffer.data(), 1, buffer.size(), out);
        buffer.clear();
    };
    // The digits come out last first and are appended backwards; do-while makes 0 print as "0". A
    // 64-bit value has at most 20 digits, so 24 are enough.
    const auto appendNumber = [&](std::uint64_t value) {
        char digits[24];
        int n = 0;
        do {
            digits[n++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value != 0);
        while (n > 0)
            buffer += digits[--n];
    };
    for (std::size_t t = 0; t < targets.size(); ++t) {
        const auto stamp = static_cast<std::int32_t>(t);
        bool matched = false;
        std::int32_t state = 0;
        for (const char ch : targets[t]) {
            const auto byte = static_cast<unsigned char>(ch);
            std::int32_t next = childOf(nodes, state, byte);
            // Falls back to shorter suffixes until one can be extended by this byte. The state is
            // thus the longest end of the text read so far that begins some key.
            while (next < 0 && state != 0) {
                state = nodes[static_cast<std::size_t>(state)].failure;
                next = childOf(nodes, state, byte);
            }
            state = next < 0 ? 0 : next;
            // Visits the keys that end at this byte, longest first: with keys "ab" and "b", target
            // "cab" reports "ab" and then "b".
            for (std::int32_t o = nodes[static_cast<std::size_t>(state)].output >= 0
                                      ? state
                                      : nodes[static_cast<std::size_t>(state)].nextOutput;
                 o >= 0; o = nodes[static_cast<std::size_t>(o)].nextOutput) {
                const std::int32_t entry = nodes[static_cast<std::size_t>(o)].output;
                // A key found again in the same target is listed once: key "ab" in "abab" gives
                // one pair.
                if (seenIn[static_cast<std::size_t>(entry)] == stamp)
                    continue;
                seenIn[static_cast<std::size_t>(entry)] = stamp;
                matched = true;
                for (const std::int32_t keyLine : linesOfEntry[static_cast<std::size_t>(entry)]) {
                    keyLineMatched[static_cast<std::size_t>(keyLine)] = 1;
                    appendNumber(static_cast<std::uint64_t>(keyLine));
                    buffer += ';';
                    appendNumber(t + 1);
                    buffer += '\n';
                    if (buffer.size() > (1 << 16))
                        flush();
                    ++pairs;
                }
            }
        }
        rest2 += matched ? 0 : 1;
    }
    // Writes what is left below the 64 KiB limit; it has to come before fclose.
    flush();
    if (std::fclose(out) != 0) {
        std::fprintf(stderr, "cannot write %s\n", argv[5]);
        return 1;
    }
    // Keys without a match, empty ones included, since the subtraction starts from the number of
    // lines.
    const auto rest1 =
        static_cast<std::uint64_t>(keys.size()) -
        static_cast<std::uint64_t>(std::count(keyLineMatched.begin(), keyLineMatched.end(), 1));
    std::fprintf(stderr, "%llu pairs, %llu rest 1, %llu rest 2\n",
                 static_cast<unsigned long long>(pairs), static_cast<unsigned long long>(rest1),
                 static_cast<unsigned long long>(rest2));
    return 0;
}
