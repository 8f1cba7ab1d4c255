/*
 * Tests the error type, the server registry and the late-bound object wrapper in one process, with
 * a recording object in place of a real spreadsheet server. Tests register a factory under a name,
 * create objects through the registry while a runtime is alive, or wrap the recorder directly in
 * an AutoObject and read back what reached its invoke. The registry outlives a single test, so a
 * test that registers a name also removes it. Expected messages are the German texts, compared
 * word for word.
 */
#include "automation/Dispatch.h"
#include "tests/support/ThrownMessage.h"

#include <gtest/gtest.h>

#include <vector>

using namespace pairsheet::automation;
using pairsheet::test::messageOf;

namespace {

// Records every call and answers Item and Sheet with itself, so chains can be followed.
class RecordingObject : public DispatchObject,
                        public std::enable_shared_from_this<RecordingObject> {
public:
    // One recorded call. The arguments are copied into a vector because the span handed to invoke
    // belongs to the caller and may end with the call.
    struct Call {
        std::string member;
        InvokeKind kind;
        std::vector<Variant> args;
    };
    std::vector<Call> calls;

    Variant invoke(std::string_view member, InvokeKind kind,
                   std::span<const Variant> args) override {
        // Recording comes before the member is looked at, so a call that throws is logged too.
        calls.push_back({std::string(member), kind, {args.begin(), args.end()}});
        if (member == "Fail")
            throw AutomationError(kException, "Die Datei wurde nicht gefunden. ");
        // shared_from_this needs an owning shared_ptr, so the tests build this object with
        // make_shared and never on the stack.
        if (member == "Item" || member == "Sheet")
            return std::shared_ptr<DispatchObject>(shared_from_this());
        // A plain number, used both for reading a property and as the non-object answer that
        // getObject has to refuse.
        if (member == "Row")
            return 25;
        return {};
    }
};

} // namespace

// Trailing blanks and dots go in any mixture, while a dot inside the text stays. If nothing is
// left, as with " ..", the message falls back to the code in eight hex digits, so 0x0000BEEF keeps
// its leading zeros.
TEST(AutomationErrorTest, messageIsTheDescriptionWithoutTrailingBlanksAndDots) {
    struct Case {
        std::uint32_t code;
        std::string description;
        std::string message;
    };
    for (const Case& c : std::vector<Case>{
             {kException, "Datei nicht gefunden.", "Datei nicht gefunden"},
             {kException, "Datei nicht gefunden . .  ", "Datei nicht gefunden"},
             {kException, "Fehler in Zelle A1. Bitte prüfen", "Fehler in Zelle A1. Bitte prüfen"},
             {0x800A03EC, "", "OLE-Fehler 800A03EC"},
             {0x0000BEEF, " ..", "OLE-Fehler 0000BEEF"},
             {kInvalidClassString, "Ungültige Klassenzeichenfolge",
              "Ungültige Klassenzeichenfolge"},
         }) {
        const AutomationError error(c.code, c.description);
        EXPECT_EQ(std::string(error.what()), c.message) << c.description;
        EXPECT_EQ(error.code(), c.code);
    }
}

// The name is registered throughout, so the two failures come from the missing runtime and not
// from an unknown name. The same message is expected before the first runtime and after the last
// one has ended.
TEST(RegistryTest, createObjectNeedsALiveRuntime) {
    registerServer("Test.NeedsRuntime", [] { return std::make_shared<RecordingObject>(); });
    const std::string message =
        messageOf<AutomationError>([] { createObject("Test.NeedsRuntime"); }, kNotInitialized);
    EXPECT_FALSE(message.empty());
    {
        // The runtime lasts for this block only; its destructor brings back the state in which
        // createObject fails.
        AutomationRuntime runtime;
        EXPECT_NE(createObject("Test.NeedsRuntime"), nullptr);
    }
    EXPECT_EQ(
        messageOf<AutomationError>([] { createObject("Test.NeedsRuntime"); }, kNotInitialized),
        message);
    unregisterServer("Test.NeedsRuntime");
}

TEST(RegistryTest, progIdsCompareCaseInsensitively) {
    AutomationRuntime runtime;
    // Counts factory runs: two creations must give 2, which shows that each createObject asks the
    // factory anew.
    int created = 0;
    registerServer("Excel.Application", [&] {
        ++created;
        return std::make_shared<RecordingObject>();
    });
    EXPECT_NE(createObject("excel.application"), nullptr);
    EXPECT_NE(createObject("EXCEL.APPLICATION"), nullptr);
    EXPECT_EQ(created, 2);

    // Registering again under another spelling replaces the server.
    registerServer("EXCEL.Application", [] { return std::shared_ptr<DispatchObject>(); });
    // The replacing factory returns a null object, and createObject reports that exactly like an
    // unknown name instead of handing out null.
    EXPECT_EQ(
        messageOf<AutomationError>([] { createObject("Excel.Application"); }, kInvalidClassString),
        "Ungültige Klassenzeichenfolge");

    // Removal ignores case as well, so a third spelling takes out the entry.
    unregisterServer("excel.APPLICATION");
    EXPECT_EQ(
        messageOf<AutomationError>([] { createObject("Excel.Application"); }, kInvalidClassString),
        "Ungültige Klassenzeichenfolge");
}

TEST(RegistryTest, unknownProgIdIsAnInvalidClassString) {
    AutomationRuntime runtime;
    EXPECT_EQ(messageOf<AutomationError>([] { createObject("Kein.Server"); }, kInvalidClassString),
              "Ungültige Klassenzeichenfolge");
}

// Runs each helper once or more and then checks the log. Because Item and Sheet answer with the
// recorder itself, chained calls land in the same log in the order they were made.
TEST(AutoObjectTest, helpersMapToInvokeKinds) {
    auto recorder = std::make_shared<RecordingObject>();
    AutoObject app(recorder);

    app.put("Visible", false);
    app.put("Value", "x", {1, 2});
    app.call("SpecialCells", {11, Variant::missing()});
    EXPECT_EQ(app.get("Row").toInt32(), 25);
    AutoObject cell = app.item(3, 4);
    AutoObject sheet = app.getObject("Sheet").item("Blatt1");
    EXPECT_EQ(cell.object(), recorder);
    EXPECT_EQ(sheet.object(), recorder);

    // Two puts, one method call, one get, one item, then getObject and the item chained to it make
    // seven. The ASSERT guards the indexing below.
    ASSERT_EQ(recorder->calls.size(), 7u);
    const auto& calls = recorder->calls;
    EXPECT_EQ(calls[0].kind, InvokeKind::PropertyPut);
    EXPECT_EQ(calls[0].args, std::vector<Variant>{false});
    // The value to store comes last, after the indexes.
    EXPECT_EQ(calls[1].args, (std::vector<Variant>{1, 2, "x"}));
    EXPECT_EQ(calls[2].kind, InvokeKind::Method);
    EXPECT_TRUE(calls[2].args[1].isMissing());
    EXPECT_EQ(calls[3].kind, InvokeKind::PropertyGet);
    EXPECT_EQ(calls[4].member, "Item");
    EXPECT_EQ(calls[4].args, (std::vector<Variant>{3, 4}));
    EXPECT_EQ(calls[4].kind, InvokeKind::PropertyGet);
    // Entry 5 is the get of Sheet; entry 6 is the Item call made on the object it returned.
    EXPECT_EQ(calls[6].args, std::vector<Variant>{"Blatt1"});
}

TEST(AutoObjectTest, serverErrorsAndNonObjectsSurfaceAsAutomationErrors) {
    AutoObject app(std::make_shared<RecordingObject>());
    EXPECT_EQ(messageOf<AutomationError>([&] { app.call("Fail"); }, kException),
              "Die Datei wurde nicht gefunden");
    // Row answers 25, which is no object, so getObject fails on the client side with a text naming
    // both types.
    EXPECT_EQ(messageOf<AutomationError>([&] { app.getObject("Row"); }, kTypeMismatch),
              "Variante des Typs (Integer) konnte nicht in Typ (Dispatch) konvertiert werden");

    // Releasing a copy empties that copy alone; the original keeps its reference. A call through
    // the emptied wrapper throws an AutomationError.
    AutoObject released = app;
    released.release();
    EXPECT_FALSE(released);
    EXPECT_TRUE(app);
    EXPECT_THROW(released.get("Row"), AutomationError);
}
