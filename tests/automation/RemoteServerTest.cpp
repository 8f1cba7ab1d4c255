/*
 * Runs a real child process, automation_test_server, and checks the proxy that talks to it over
 * pipes. A test gets a proxy from the process factory, makes calls that travel as frames to the
 * child, and compares the echoed values, the error codes and texts, or the state of the process.
 * Further tests cover the descriptors the child inherits, resource limits, sudden death and
 * requests far larger than a pipe holds. After a server has died, later calls are expected to
 * repeat the cause, while Quit stays quiet.
 */
#include "automation/RemoteServer.h"
#include "automation/CallProgress.h"
#include "automation/Dispatch.h"

#include "tests/support/ChildFaults.h"
#include "tests/support/GeneratedTexts.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <sys/types.h>

using namespace pairsheet::automation;

namespace {

// The helper program lies in the build's binary directory, whose path the build passes in as a
// macro.
const std::filesystem::path kServer =
    std::filesystem::path(PAIRSHEET_BIN_DIR) / "automation_test_server";

// Calls the factory directly, so these tests need neither a registered name nor an
// AutomationRuntime. Each call starts a process of its own.
AutoObject startServer(ProcessLimits limits = {}) {
    return AutoObject(processServerFactory(kServer, limits)());
}

// Signal 0 delivers nothing and only asks whether the pid can be signalled. Any error but ESRCH,
// such as a lack of permission, still means that it exists. A dead child that has not been waited
// for also counts as existing, so false shows that the server was reaped too.
bool processExists(pid_t pid) {
    return ::kill(pid, 0) == 0 || errno != ESRCH;
}

// Variants compare by value, except that NaN equals itself and arrays compare element-wise.
bool sameValue(const Variant& a, const Variant& b) {
    if (a.type() != b.type())
        return false;
    // Compares the bits, because NaN is unequal to itself under ==. This also tells 0.0 from -0.0,
    // which == would not.
    if (const double* x = a.get<double>())
        return std::memcmp(x, b.get<double>(), sizeof *x) == 0;
    if (const auto* x = a.get<std::shared_ptr<VariantArray>>()) {
        const auto& y = *b.get<std::shared_ptr<VariantArray>>();
        // Comparing the dimensions first keeps the element loop within both arrays and tells a 0 x
        // 5 block from other blocks without elements.
        if ((*x)->rows() != y->rows() || (*x)->columns() != y->columns())
            return false;
        for (std::size_t i = 0; i < (*x)->values().size(); ++i)
            if (!sameValue((*x)->values()[i], y->values()[i]))
                return false;
        return true;
    }
    return a == b;
}

// Mixes text, number, date, error value and boolean in one array. Element (2, 2) is never
// assigned, so the default element makes the trip as well.
std::shared_ptr<VariantArray> mixedBlock() {
    auto block = std::make_shared<VariantArray>(2, 3);
    block->at(1, 1) = "Spalte 1";
    block->at(1, 2) = 1.5;
    block->at(1, 3) = Date{46371.5};
    block->at(2, 1) = ErrorValue{0x800A07FA};
    block->at(2, 3) = true;
    return block;
}

// A block of texts whose frame is about rows x columns x cellBytes.
std::shared_ptr<VariantArray> textBlock(std::uint32_t rows, std::uint32_t columns,
                                        std::size_t cellBytes) {
    auto block = std::make_shared<VariantArray>(rows, columns);
    for (Variant& cell : block->values())
        cell = std::string(cellBytes, 'w');
    return block;
}

// The process's resident high-water mark is reset, so that the next reading covers what
// happened in between only.
void resetResidentPeak() {
    // On Linux, writing 5 to clear_refs sets VmHWM back to the current resident size.
    std::ofstream clearRefs("/proc/self/clear_refs");
    clearRefs << "5";
    // Closing flushes the buffered write, so a refusal by the kernel shows in the stream state
    // checked next.
    clearRefs.close();
    ASSERT_TRUE(clearRefs) << "cannot reset the resident high-water mark";
}

// Reads the VmHWM line, which the kernel gives in kB. For "VmHWM:    2048 kB" substr(6) drops the
// label, stoul skips the blanks and stops after 2048, and the result is 2097152 bytes.
std::size_t residentPeakBytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmHWM:"))
            return std::stoul(line.substr(6)) * 1024;
    ADD_FAILURE() << "no VmHWM in /proc/self/status";
    return 0;
}

// One way for a server to die: the member that triggers it, its arguments, the limits to start
// with, and the code and message the pending call must raise.
struct DeathCase {
    const char* name;
    const char* member;
    std::vector<Variant> args;
    ProcessLimits limits;
    std::string message;
    // Cases that name no code expect kServerDied; running out of memory or time has codes of its
    // own.
    std::uint32_t code = kServerDied;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const DeathCase& c, std::ostream* os) {
    *os << c.name;
}

} // namespace

TEST(RemoteServerTest, everyVariantTypeSurvivesTheRoundTrip) {
    AutoObject server = startServer();
    // Favours the edges of each type: the lowest 16-bit integer, the smallest positive double, the
    // lowest Currency, a text with a zero byte inside (8 bytes, so the length must be given), a
    // block without rows and a null object.
    const Variant values[] = {
        Variant(),
        Variant(std::int16_t{-32768}),
        Variant(std::numeric_limits<std::int32_t>::max()),
        Variant(-1234.5),
        Variant(std::numeric_limits<double>::quiet_NaN()),
        Variant(-std::numeric_limits<double>::infinity()),
        Variant(5e-324),
        Variant(Currency{std::numeric_limits<std::int64_t>::min()}),
        Variant(Date{46371.572916666664}),
        Variant(true),
        Variant(false),
        Variant(""),
        Variant("Übereinstimmungen: Größe € 😀 ✓"),
        Variant(std::string("mit\0Null", 8)),
        Variant(std::string(100000, 'z')),
        Variant(ErrorValue{0x800A07FA}),
        Variant::missing(),
        Variant(mixedBlock()),
        Variant(std::make_shared<VariantArray>(0, 5)),
        Variant(std::shared_ptr<DispatchObject>()),
    };
    for (const Variant& value : values) {
        const Variant echoed = server.call("Echo", {value});
        EXPECT_TRUE(sameValue(echoed, value)) << variantTypeName(value.type());
    }
    // Asked once more through isMissing, since the server-side round trip must keep the marker
    // recognisable and not just equal.
    EXPECT_TRUE(server.call("Echo", {Variant::missing()}).isMissing());
}

// Objects stay in the server and the program holds proxies for them. Two children with different
// names show that each proxy reaches its own object.
TEST(RemoteServerTest, objectsTravelAsHandlesAndAreReleased) {
    AutomationRuntime runtime;
    registerServer("Test.Remote", processServerFactory(kServer));
    AutoObject server(createObject("test.remote"));
    // Removing the name does not touch the server already running; the registry is needed only to
    // create it.
    unregisterServer("Test.Remote");

    AutoObject first = server.getObject("Child");
    AutoObject second = server.getObject("Child");
    first.put("Name", "Tabelle1");
    second.put("Name", "Ergebnis");
    EXPECT_EQ(first.get("Name").toStringValue(), "Tabelle1");
    EXPECT_EQ(second.get("Name").toStringValue(), "Ergebnis");
    // Passing a proxy back must reach the server as the object it stands for: a child is
    // recognised as one, while the server's root object is not.
    EXPECT_TRUE(server.call("IsChild", {first.object()}).toBoolean());
    EXPECT_FALSE(server.call("IsChild", {server.object()}).toBoolean());
    EXPECT_EQ(server.get("LiveChildren").toInt32(), 2);

    // A dropped proxy frees the server's object with the next call.
    first.release();
    EXPECT_EQ(server.get("LiveChildren").toInt32(), 1);
    EXPECT_EQ(second.get("Name").toStringValue(), "Ergebnis");
}

// A proxy has meaning only in the process it came from. Handing one server's object to another
// must fail with a type mismatch instead of reaching some object there.
TEST(RemoteServerTest, objectsFromElsewhereCannotBePassed) {
    AutoObject server = startServer();
    AutoObject other = startServer();
    try {
        server.call("IsChild", {other.object()});
        ADD_FAILURE() << "a foreign object was passed";
    } catch (const AutomationError& error) {
        EXPECT_EQ(error.code(), kTypeMismatch);
    }
    // The refused call leaves the connection usable.
    EXPECT_EQ(server.call("Echo", {7}), Variant(7));
}

// An error raised in the child must arrive with its code and text, and the exception then trims
// the message as it does for local errors. With an empty description the code itself makes up the
// text.
TEST(RemoteServerTest, serverErrorsKeepCodeAndDescription) {
    AutoObject server = startServer();
    struct Case {
        // The code travels as a double because 0x800A03EC is 2148140012, beyond a signed 32-bit
        // integer, while a double holds it exactly.
        Variant code;
        std::string description;
        std::uint32_t expectedCode;
        std::string message;
    };
    const Case cases[] = {
        {Variant(double(0x800A03EC)), "Die Datei „Ü.xls“ wurde nicht gefunden. ", 0x800A03EC,
         "Die Datei „Ü.xls“ wurde nicht gefunden"},
        {Variant(double(0x800A03EC)), "", 0x800A03EC, "OLE-Fehler 800A03EC"},
    };
    for (const Case& c : cases) {
        try {
            server.call("Fail", {c.code, c.description});
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const AutomationError& error) {
            EXPECT_EQ(error.code(), c.expectedCode);
            EXPECT_EQ(std::string(error.what()), c.message);
        }
    }
    // An unknown member is an error of that call alone; the Echo after it shows that requests and
    // replies are still in step.
    EXPECT_THROW(server.call("KeinMitglied"), AutomationError);
    EXPECT_EQ(server.call("Echo", {"weiter"}), Variant("weiter"));
}

TEST(RemoteServerTest, progressOfACallReachesTheWaitingThread) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> reports;
    // The scope is a named object so that it lives through the call; an unnamed temporary would
    // stop listening at the end of its own statement. It captures reports by reference, so reports
    // is declared first and outlives it.
    const ProgressScope listening(
        [&](const CallProgress& progress) { reports.emplace_back(progress.done, progress.total); });
    AutoObject server = startServer();
    server.call("Count", {std::int32_t{50'000}});
    ASSERT_FALSE(reports.empty());
    // Only the first report is pinned, at 0 of 50000. How many follow is left open.
    EXPECT_EQ(reports.front(), std::make_pair(0u, 50'000u));
    EXPECT_EQ(server.call("Echo", {"weiter"}), Variant("weiter"));
}

// What descriptors 0 to 6 of a test server lead to, one line each ("-" for a closed one). The
// server is started by a child of this test, which first closes its own 0 to 2 when asked to.
std::string serverDescriptors(bool closeStandardDescriptors, std::vector<HandedInput> inputs) {
    // The work runs in a child process because closing 0 to 2 here would take away the test
    // program's own output. The server's answer comes back as text.
    const pairsheet::test::ChildOutput output = pairsheet::test::textFromChild([&] {
        if (closeStandardDescriptors)
            for (int fd = 0; fd <= 2; ++fd)
                ::close(fd);
        AutoObject server(processServerFactory(kServer, {}, inputs)());
        return server.get("Descriptors").toStringValue();
    });
    EXPECT_TRUE(output.succeeded) << output.text;
    return output.text;
}

// Reads where a descriptor of this process leads. For a pipe the link text carries the pipe's
// inode number, so equal texts mean the same pipe, even when read in another process.
std::string targetOf(int fd) {
    return std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd)).string();
}

// A final line break adds no empty line, so a report on seven descriptors gives seven entries with
// or without it.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The server reads its calls from its own pipes only: standard input is /dev/null, its output
// goes where the program's errors go, and the pipes sit on 3 and 4.
TEST(RemoteServerDescriptors, standardInputIsNullAndOutputGoesToTheProgramsErrors) {
    const auto server = linesOf(serverDescriptors(false, {}));
    ASSERT_EQ(server.size(), 7u);
    EXPECT_EQ(server[0], "/dev/null");
    EXPECT_EQ(server[1], targetOf(2));
    EXPECT_EQ(server[2], targetOf(2));
    EXPECT_TRUE(server[3].starts_with("pipe:")) << server[3];
    EXPECT_TRUE(server[4].starts_with("pipe:")) << server[4];
    // Calls and replies use two different pipes, so the link texts must differ.
    EXPECT_NE(server[3], server[4]);
    // With no inputs handed over, nothing else of the starting program may remain open in the
    // server at 5.
    EXPECT_EQ(server[5], "-");
}

// A program started with 0 to 2 closed makes its pipes there; none of them may become the
// server's standard input or output.
TEST(RemoteServerDescriptors, noPipeLandsOnTheStandardDescriptorsOfAProgramThatClosedThem) {
    // pipe() takes the lowest free descriptors, so with 0 to 2 closed the first pipes land right
    // there and have to be moved before the server's standard descriptors are set up.
    const auto server = linesOf(serverDescriptors(true, {}));
    ASSERT_EQ(server.size(), 7u);
    EXPECT_EQ(server[0], "/dev/null");
    // There is no error output to inherit in this case, so output and errors lead to /dev/null
    // too.
    EXPECT_EQ(server[1], "/dev/null");
    EXPECT_EQ(server[2], "/dev/null");
    EXPECT_TRUE(server[3].starts_with("pipe:")) << server[3];
    EXPECT_TRUE(server[4].starts_with("pipe:")) << server[4];
}

// Combines the two hard cases: the program's 0 to 2 are closed and it hands over read ends of its
// own. They must arrive in list order from kFirstHandedInputFd on, and even an input named
// /dev/stdin leaves the server's descriptor 0 at /dev/null.
TEST(RemoteServerDescriptors, handedInputsFollowTheReplyPipeInTheirOrder) {
    int first[2];
    int second[2];
    ASSERT_EQ(::pipe(first), 0);
    ASSERT_EQ(::pipe(second), 0);
    const auto server =
        linesOf(serverDescriptors(true, {{"/dev/stdin", first[0]}, {"/dev/fd/9", second[0]}}));
    ASSERT_EQ(server.size(), 7u);
    EXPECT_EQ(server[0], "/dev/null");
    EXPECT_EQ(server[kFirstHandedInputFd], targetOf(first[0]));
    EXPECT_EQ(server[kFirstHandedInputFd + 1], targetOf(second[0]));
    // The starting ran in a child process with copies of these descriptors, so this process still
    // owns all four ends and closes them.
    for (int fd : {first[0], first[1], second[0], second[1]})
        ::close(fd);
}

TEST(RemoteServerTest, quitEndsTheProcessAndLaterCallsFail) {
    AutoObject server = startServer();
    const pid_t pid = server.get("ProcessId").toInt32();
    EXPECT_TRUE(server.call("Quit").type() == VariantType::Empty);
    // Quit returns only after the process has ended and been waited for; otherwise the pid would
    // still be found here.
    EXPECT_FALSE(processExists(pid));
    try {
        server.call("Echo", {1});
        ADD_FAILURE() << "a call after Quit succeeded";
    } catch (const AutomationError& error) {
        // The code is the same as for a crash, but the text says that the server had already been
        // ended.
        EXPECT_EQ(error.code(), kServerDied);
        EXPECT_STREQ(error.what(), "Der Tabellenserver wurde bereits beendet");
    }
    // A second Quit does nothing and throws nothing, and the member name is matched without regard
    // to case.
    EXPECT_NO_THROW(server.call("quit"));
}

// Each proxy shares ownership of the connection, so the process lives until the last one is gone,
// whichever that is. No Quit is sent here; dropping the last proxy has to end the process and reap
// it before release returns.
TEST(RemoteServerTest, droppingTheLastProxyKillsARunningServer) {
    AutoObject server = startServer();
    const pid_t pid = server.get("ProcessId").toInt32();
    AutoObject child = server.getObject("Child");
    server.release();
    EXPECT_TRUE(processExists(pid)) << "a child proxy still holds the server";
    child.release();
    EXPECT_FALSE(processExists(pid));
}

// The failed start has to show in the factory call itself, with the path in the message, and not
// in the first call made later.
TEST(RemoteServerTest, missingExecutableCannotStart) {
    const auto missing = std::filesystem::path(PAIRSHEET_BIN_DIR) / "kein_server";
    try {
        processServerFactory(missing)();
        ADD_FAILURE() << "a missing server started";
    } catch (const AutomationError& error) {
        EXPECT_EQ(error.code(), kServerExecFailure);
        EXPECT_EQ(std::string(error.what()),
                  "Der Tabellenserver \"" + missing.string() + "\" konnte nicht gestartet werden");
    }
}

// Carries no state of its own; it just lets one test body run for each DeathCase.
class RemoteServerDeathTest : public testing::TestWithParam<DeathCase> {};

TEST_P(RemoteServerDeathTest, pendingCallFailsWithTheCause) {
    const DeathCase& c = GetParam();
    // Only the memory case depends on the address-space limit, so the other cases still run in
    // such a build.
    if (c.code == kServerOutOfMemory && !kAddressSpaceLimitApplies)
        GTEST_SKIP() << "this build runs the server without an address-space limit";
    AutoObject server = startServer(c.limits);
    // The pid is fetched while the server still answers, because it cannot be asked for after its
    // death.
    const pid_t pid = server.get("ProcessId").toInt32();
    const auto started = std::chrono::steady_clock::now();
    try {
        // The arguments already sit in a vector, so this goes to the object's invoke directly
        // instead of through the call helper.
        server.object()->invoke(c.member, InvokeKind::Method, c.args);
        ADD_FAILURE() << "the call returned";
    } catch (const AutomationError& error) {
        EXPECT_EQ(error.code(), c.code);
        EXPECT_EQ(std::string(error.what()), c.message);
    }
    // Twenty seconds leave room for a slow machine yet stay below the 30 seconds of the Sleep case
    // and the unused limits of 120 and 300, so the call must have ended for the reason under test.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
    EXPECT_FALSE(processExists(pid));

    // Every later call repeats the cause; Quit in a cleanup path stays quiet.
    try {
        server.call("Echo", {1});
        ADD_FAILURE() << "a call on the dead server returned";
    } catch (const AutomationError& error) {
        EXPECT_EQ(std::string(error.what()), c.message);
    }
    EXPECT_NO_THROW(server.call("Quit"));
}

// The limits are address space in bytes, processor seconds and seconds to wait for an answer. Each
// limit case tightens one and leaves the others wide: 256 << 20 is 256 MiB, 4 << 30 is 4 GiB, and
// the wait drops to 0.5 seconds against a Sleep of 30. The name becomes part of the test's name,
// so it may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Causes, RemoteServerDeathTest,
    testing::Values(
        DeathCase{"crash", "Crash", {}, {}, "Der Tabellenserver ist abgestürzt (Signal 11)"},
        DeathCase{"abort", "Abort", {}, {}, "Der Tabellenserver ist abgestürzt (Signal 6)"},
        DeathCase{
            "exit", "Exit", {3}, {}, "Der Tabellenserver wurde unerwartet beendet (Exitcode 3)"},
        DeathCase{"memoryLimit",
                  "Allocate",
                  {},
                  {std::uint64_t{256} << 20, 120, 300},
                  "Der Tabellenserver hat sein Speicherlimit überschritten",
                  kServerOutOfMemory},
        DeathCase{"cpuLimit",
                  "Spin",
                  {},
                  {std::uint64_t{4} << 30, 1, 300},
                  "Der Tabellenserver hat sein Rechenzeitlimit überschritten",
                  kServerTimedOut},
        DeathCase{"wallTimeout",
                  "Sleep",
                  {30.0},
                  {std::uint64_t{4} << 30, 120, 0.5},
                  "Der Tabellenserver hat nicht rechtzeitig geantwortet",
                  kServerTimedOut},
        DeathCase{"garbageReply",
                  "Garbage",
                  {},
                  {},
                  "Der Tabellenserver hat eine ungültige Antwort gesendet"}),
    [](const testing::TestParamInfo<DeathCase>& info) { return info.param.name; });

// Far larger than a pipe's buffer, so both sides must keep the other going.
TEST(RemoteServerTest, largeTextBlockTravelsWhole) {
    // 200000 x 12 gives 2.4 million elements. Numbering starts at 0, so the last one reads "Zelle
    // 2399999 äöü".
    constexpr std::uint32_t rows = 200'000;
    constexpr std::uint32_t columns = 12;
    auto block = std::make_shared<VariantArray>(rows, columns);
    std::uint32_t n = 0;
    for (Variant& cell : block->values())
        cell = "Zelle " + std::to_string(n++) + " äöü";

    AutoObject server = startServer();
    const Variant echoed = server.call("Echo", {block});
    const auto& back = echoed.toArray();
    ASSERT_EQ(back->rows(), rows);
    ASSERT_EQ(back->columns(), columns);
    EXPECT_EQ(back->at(1, 1), Variant("Zelle 0 äöü"));
    EXPECT_EQ(back->at(rows, columns), Variant("Zelle 2399999 äöü"));
    // The dimensions were asserted above, so both ranges have the same length, which this form of
    // std::equal relies on.
    EXPECT_TRUE(std::equal(back->values().begin(), back->values().end(), block->values().begin()));
}

// A block of texts goes out lending the program's texts and comes back in its compact form,
// with the empty texts and Empty elements where they were.
TEST(RemoteServerTest, largeBlockOfTextsTravelsCompactly) {
    constexpr std::uint32_t rows = 200'000;
    constexpr std::uint32_t columns = 12;
    // Column 12 alternates between the two kinds of nothing: rows 7, 14 and so on hold Empty, the
    // others an empty text. The trip must not turn one into the other.
    const auto element = [](std::uint32_t row, std::uint32_t column) -> std::optional<std::string> {
        if (column == 12)
            return row % 7 == 0 ? std::nullopt : std::optional<std::string>("");
        return "Zelle " + std::to_string(row) + "-" + std::to_string(column) + " äöü";
    };
    // The array is built over a source that makes its texts on demand, so this takes the path for
    // text blocks and not the one for single Variants.
    const auto block = std::make_shared<VariantArray>(
        std::make_shared<pairsheet::test::GeneratedTexts>(rows, columns, element));

    AutoObject server = startServer();
    const Variant echoed = server.call("Echo", {block});
    const auto& back = echoed.toArray();
    // A non-null texts() shows that the reply was kept in compact form and not unpacked into
    // single elements.
    ASSERT_NE(back->texts(), nullptr);
    ASSERT_EQ(back->rows(), rows);
    ASSERT_EQ(back->columns(), columns);
    for (std::uint32_t r = 1; r <= rows; ++r)
        for (std::uint32_t c = 1; c <= columns; ++c) {
            const auto expected = element(r, c);
            const auto got = back->text(r, c);
            ASSERT_EQ(got.has_value(), expected.has_value()) << r << "," << c;
            if (got) {
                ASSERT_EQ(*got, *expected) << r << "," << c;
            }
        }
    // Sends the generated block and then the received one, so the compact form is also tested as
    // the source of a request; the server must count the same bytes for both.
    EXPECT_EQ(server.call("TextBytes", {block}).toDouble(),
              server.call("TextBytes", {back}).toDouble());
}

// A block whose frame is a hundred megabytes goes into the pipe in pieces as it is encoded:
// the program holds the block, but never a second copy of it as one frame.
TEST(RemoteServerTest, largeBlockIsSentWithoutAWholeFrameInMemory) {
    // 50000 x 10 x 200 makes 100,000,000 bytes of text, far above the 16 MiB allowed below.
    constexpr std::uint32_t rows = 50'000;
    constexpr std::uint32_t columns = 10;
    constexpr std::size_t cellBytes = 200;
    const auto block = textBlock(rows, columns, cellBytes);
    AutoObject server = startServer();
    // One finished call beforehand keeps the cost of starting and first use out of the
    // measurement.
    server.call("ProcessId");

    resetResidentPeak();
    // Taken after the block exists, so its own memory is part of the starting value and only what
    // sending adds counts as growth.
    const std::size_t before = residentPeakBytes();
    const Variant bytes = server.call("TextBytes", {block});
    const std::size_t growth = residentPeakBytes() - before;

    EXPECT_EQ(bytes.toDouble(), static_cast<double>(rows * columns * cellBytes));
    EXPECT_LT(growth, std::size_t{16} << 20) << "a frame of about 100 MB was built whole";
}

// A server that stops reading in the middle of a large request, or dies there, ends the call
// with the same messages as one that hangs or dies while working on a small one.
TEST(RemoteServerTest, serverThatStopsReadingMidRequestTimesOut) {
    // 20000 x 10 x 100 is 20 MB, more than the pipe buffers, so the program's write stalls as soon
    // as the server stops reading. The time limit has to cover writing the request as well as
    // waiting for the reply.
    const auto block = textBlock(20'000, 10, 100);
    AutoObject server = startServer({std::uint64_t{4} << 30, 120, 1.0});
    const pid_t pid = server.get("ProcessId").toInt32();
    // This call still gets its answer; the server stops reading afterwards, so the stall falls
    // into the next request.
    server.call("Freeze");
    const auto started = std::chrono::steady_clock::now();
    try {
        server.call("Echo", {block});
        ADD_FAILURE() << "the call returned";
    } catch (const AutomationError& error) {
        EXPECT_EQ(error.code(), kServerTimedOut);
        EXPECT_EQ(std::string(error.what()),
                  "Der Tabellenserver hat nicht rechtzeitig geantwortet");
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
    EXPECT_FALSE(processExists(pid));
}

TEST(RemoteServerTest, serverThatDiesMidRequestNamesTheCause) {
    if (!kAddressSpaceLimitApplies)
        GTEST_SKIP() << "this build runs the server without an address-space limit";
    // About 100 MB of text against an address space of 64 MiB: the server cannot hold the request
    // and dies while the program is still writing. The broken pipe must not hide the real cause,
    // which is what the message has to name.
    const auto block = textBlock(50'000, 10, 200);
    AutoObject server = startServer({std::uint64_t{64} << 20, 120, 300});
    const pid_t pid = server.get("ProcessId").toInt32();
    try {
        server.call("TextBytes", {block});
        ADD_FAILURE() << "the call returned";
    } catch (const AutomationError& error) {
        EXPECT_EQ(error.code(), kServerOutOfMemory);
        EXPECT_EQ(std::string(error.what()),
                  "Der Tabellenserver hat sein Speicherlimit überschritten");
    }
    EXPECT_FALSE(processExists(pid));
    EXPECT_THROW(server.call("Echo", {1}), AutomationError);
}
