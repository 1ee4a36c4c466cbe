/*
 * Checks the prepared-statement wrapper on a connection that failed to open and on a working one.
 * A statement takes a pointer to its connection, is prepared from SQL text, then bound, stepped
 * and read column by column. The first test makes each of those calls without a usable handle and
 * compares both the return values and the logged messages, in order; the second reads a real row
 * and then tries SQL that cannot compile. Connections are declared before their statements, so
 * they are destroyed after them.
 */
#include "vyxbase/persistence/vyxpersistencedbimplstatement.h"

#include "vyxbase/persistence/vyxpersistencedbimplobject.h"

#include "tests/base/storetestenv.h"
#include "tests/base/storetestlog.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The engine never compiles this text here, as it is prepared only on the failed connection; it
// serves to identify the statement in the expected messages.
const char* const kSql = "SELECT value FROM persistence WHERE name=?1";

// Every call on a statement that could not be prepared fails with SQLITE_ERROR (1) and says
// which statement it was.
TEST(PersistenceStatement, UnpreparedStatementRefusesEveryCall)
{
    TempFolder dir;
    // All start with the opposite of the expected outcome, success codes, a stale text and true,
    // so a call that returned the wrong thing or never ran is noticed.
    int32_t executed = 0, prepared = 0, reset = 0, text = 0, blob = 0, step = 0;
    std::string column = "stale";
    bool gotBlob = true;
    const LoggedRun run = runWithPersistenceLog([&] {
        VYXPersistenceDBImplObject connection(dir.file("missing/store"));
        executed = connection.Execute("SELECT 1", 6, 2500); // refused at once, unreported
        VYXPersistenceDBImplStatement statement(&connection);
        prepared = statement.Prepare(kSql);
        reset = statement.Reset();
        const std::string key = "k";
        text = statement.BindText(1, key);
        blob = statement.BindBlob(1, 1, "x");
        step = statement.Step();
        column = statement.ColumnText(0);
        char buffer[4];
        int32_t size = 0;
        gotBlob = statement.ColumnBlob(0, buffer, sizeof buffer, size);
        return !connection.IsUsable() && connection.OpenResult() == 14;
    });
    // Execute hands back the code from opening, 14, while the statement calls answer with 1. These
    // checks come before the skip so that they count even where the log cannot be examined.
    EXPECT_EQ(14, executed);
    EXPECT_EQ(1, prepared);
    EXPECT_EQ(1, reset);
    EXPECT_EQ(1, text);
    EXPECT_EQ(1, blob);
    EXPECT_EQ(1, step);
    EXPECT_EQ("", column);
    EXPECT_FALSE(gotBlob);
    if (!run.skipReason.empty())
        GTEST_SKIP() << run.skipReason;
    EXPECT_TRUE(run.result);

    const std::string path = dir.file("missing/store");
    // Nine messages from eight calls, in call order: Step reports twice, once for the closed
    // database and once for the missing handle. Execute has no entry, so a new message from it
    // would break the count.
    const std::string kWant[] = {
        "VYXPersistenceDBImplObject::VYXPersistenceDBImplObject: sqlite> error code: 14 with "
        "message: \"unable to open database file\" when opening DB at: " + path,
        "VYXPersistenceDBImplStatement::Prepare: sqlite> DB handle invalid for path: \"" + path
            + "\", could not prepare statement: " + kSql,
        std::string("VYXPersistenceDBImplStatement::Reset: sqlite> could not reset, statement "
                    "handle invalid for statement: ") + kSql,
        std::string("VYXPersistenceDBImplStatement::BindText: sqlite> could not bind text, "
                    "statement handle invalid for statement: ") + kSql,
        std::string("VYXPersistenceDBImplStatement::BindBlob: sqlite> could not bind blob, "
                    "statement handle invalid for statement: ") + kSql,
        "VYXPersistenceDBImplStatement::Step: sqlite> could not step, DB not opened at: " + path,
        std::string("VYXPersistenceDBImplStatement::Step: sqlite> could not step, statement handle "
                    "invalid for statement: ") + kSql,
        std::string("VYXPersistenceDBImplStatement::ColumnText: sqlite> could not get column "
                    "text, statement handle invalid for statement: ") + kSql,
        std::string("VYXPersistenceDBImplStatement::ColumnBlob: sqlite> could not get column "
                    "blob, statement handle invalid for statement: ") + kSql,
    };
    // Must be an ASSERT: with more messages than expected texts the loop would index past the end
    // of kWant.
    ASSERT_EQ(sizeof kWant / sizeof kWant[0], run.messages.size());
    for (size_t i = 0; i < run.messages.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(3, run.messages[i].severity);
        EXPECT_EQ(kWant[i], run.messages[i].text);
    }
}

TEST(PersistenceStatement, StepRunsAndColumnsRead)
{
    TempFolder dir;
    VYXPersistenceDBImplObject connection(dir.file("store"));
    ASSERT_TRUE(connection.IsUsable());
    ASSERT_EQ(0, connection.Execute("CREATE TABLE t(a, b BLOB)", 6, 2500));
    // NULL tests the text column without a value; the blob begins with a zero byte so that a copy
    // ending at zero would miss the 0xff checked below.
    ASSERT_EQ(0, connection.Execute("INSERT INTO t VALUES (NULL, x'00ff00')", 6, 2500));

    VYXPersistenceDBImplStatement statement(&connection);
    ASSERT_EQ(0, statement.Prepare("SELECT a, b FROM t"));
    // 100 is SQLITE_ROW, a row is ready to be read; 101 further down is SQLITE_DONE, as the table
    // holds just one row.
    ASSERT_EQ(100, statement.Step());
    EXPECT_EQ("", statement.ColumnText(0));
    unsigned char bytes[3] = {};
    int32_t size = 0;
    // Column indexes start at 0, unlike the parameter indexes for binding, which start at 1. A
    // capacity of 3 fits exactly; with 2 the same column of the same row is refused.
    ASSERT_TRUE(statement.ColumnBlob(1, bytes, 3, size));
    EXPECT_EQ(3, size);
    EXPECT_EQ(0xff, bytes[1]);
    EXPECT_FALSE(statement.ColumnBlob(1, bytes, 2, size));
    EXPECT_EQ(101, statement.Step());

    // A statement that cannot compile fails after its attempts with the engine's code.
    VYXPersistenceDBImplStatement broken(&connection);
    EXPECT_EQ(1, broken.Prepare("SELECT nothing FROM nowhere"));
    // The connection is fine here, so this 1 comes from the statement having no handle after the
    // failed Prepare.
    EXPECT_EQ(1, broken.Step());
}

} // namespace
