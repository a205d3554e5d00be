// Prepared statements kept for reuse on a connection: a reused one starts afresh (no old
// parameters, no open read of the database), and two of one text can run at once.
#include "backend/Database.h"
#include "tests/backend/BackendTestClient.h"

#include <gtest/gtest.h>

#include <string>

namespace BackendTest {
namespace {

using Backend::Database;
using Backend::Statement;

// Two connections to one database file, with a table of three rows.
class DatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string path = (m_dir.Path() / "kept.sqlite").string();
        m_writer.Open(path);
        m_writer.Exec("PRAGMA journal_mode=WAL");
        m_writer.Exec("CREATE TABLE items (id INTEGER PRIMARY KEY, name TEXT)");
        m_writer.Exec("INSERT INTO items (id, name) VALUES (1, 'a'), (2, 'b'), (3, 'c')");
        m_reader.Open(path);
    }

    static std::string NameOf(const Database& db, int id) {
        Statement st(db, "SELECT name FROM items WHERE id = ?1");
        st.Bind(1, id);
        return st.Step() ? st.Text(0) : "none";
    }

    TempDir m_dir;
    Database m_writer;
    Database m_reader;
};

TEST_F(DatabaseTest, AReusedStatementTakesItsNewParameters) {
    EXPECT_EQ(NameOf(m_reader, 1), "a");
    EXPECT_EQ(NameOf(m_reader, 3), "c");
    EXPECT_EQ(m_reader.KeptStatements(), 1u);
}

TEST_F(DatabaseTest, AReusedStatementForgetsTheLastParameters) {
    {
        Statement st(m_reader, "SELECT count(*) FROM items WHERE ?1 IS NULL OR id = ?1");
        st.Bind(1, 2);
        ASSERT_TRUE(st.Step());
        EXPECT_EQ(st.Int(0), 1);
    }
    // Nothing bound this time: the parameter is NULL, not the 2 from before.
    Statement st(m_reader, "SELECT count(*) FROM items WHERE ?1 IS NULL OR id = ?1");
    ASSERT_TRUE(st.Step());
    EXPECT_EQ(st.Int(0), 3);
}

// A statement left after its first row would keep its read open, and the connection would
// go on seeing the database as it was then.
TEST_F(DatabaseTest, AStatementLeftHalfReadHoldsNoOldView) {
    {
        Statement st(m_reader, "SELECT name FROM items ORDER BY id");
        ASSERT_TRUE(st.Step());
        EXPECT_EQ(st.Text(0), "a");
    }
    Statement change(m_writer, "UPDATE items SET name = ?2 WHERE id = ?1");
    change.Bind(1, 2).Bind(2, "changed").Run();
    EXPECT_EQ(NameOf(m_reader, 2), "changed");
}

TEST_F(DatabaseTest, TwoStatementsOfOneTextRunAtOnce) {
    Statement outer(m_reader, "SELECT id FROM items ORDER BY id");
    std::string seen;
    while (outer.Step()) {
        Statement inner(m_reader, "SELECT id FROM items ORDER BY id");
        int rows = 0;
        while (inner.Step())
            ++rows;
        seen += std::to_string(outer.Int(0)) + ":" + std::to_string(rows) + " ";
    }
    EXPECT_EQ(seen, "1:3 2:3 3:3 ");
}

TEST_F(DatabaseTest, ATransactionRollsBackOnKeptStatements) {
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        {
            Backend::Transaction tx(m_writer);
            Statement(m_writer, "DELETE FROM items").Run();
        }  // left without Commit
        EXPECT_EQ(NameOf(m_writer, 1), "a");
    }
    {
        Backend::Transaction tx(m_writer);
        Statement(m_writer, "DELETE FROM items WHERE id = 1").Run();
        tx.Commit();
    }
    EXPECT_EQ(NameOf(m_reader, 1), "none");
}

// A transaction begun inside another (a store call within a request's unit) undoes only its
// own changes when left, and what it commits is kept only with the outer one.
TEST_F(DatabaseTest, ANestedTransactionIsAPartOfTheOuterOne) {
    const auto rename = [&](int id, const char* name) {
        Statement(m_writer, "UPDATE items SET name = ?2 WHERE id = ?1")
            .Bind(1, id)
            .Bind(2, name)
            .Run();
    };
    {
        Backend::Transaction outer(m_writer);
        rename(1, "outer");
        {
            Backend::Transaction inner(m_writer);
            rename(2, "left");
        }  // left without Commit
        {
            Backend::Transaction inner(m_writer);
            rename(3, "kept");
            inner.Commit();
        }
        {
            Backend::Transaction read(m_writer, Backend::Transaction::READ);
            EXPECT_EQ(NameOf(m_writer, 1), "outer");
        }
        EXPECT_EQ(NameOf(m_writer, 2), "b");
        EXPECT_EQ(NameOf(m_writer, 3), "kept");
        EXPECT_EQ(NameOf(m_reader, 3), "c") << "seen before the outer one commits";
    }  // the outer one is left too: nothing stays
    EXPECT_EQ(NameOf(m_reader, 1), "a");
    EXPECT_EQ(NameOf(m_reader, 3), "c");
    {
        Backend::Transaction outer(m_writer);
        {
            Backend::Transaction inner(m_writer);
            rename(3, "kept");
            inner.Commit();
        }
        outer.Commit();
    }
    EXPECT_EQ(NameOf(m_reader, 3), "kept");
}

// A connection made to keep texts without end (texts built from values) would grow for
// ever; past its cap a text is prepared for each use and not kept.
TEST_F(DatabaseTest, KeptTextsAreCapped) {
    for (std::size_t i = 0; i < Database::MAX_KEPT_TEXTS + 20; ++i) {
        Statement st(m_reader, "SELECT " + std::to_string(i));
        ASSERT_TRUE(st.Step());
        EXPECT_EQ(st.Int(0), static_cast<std::int64_t>(i));
    }
    EXPECT_LE(m_reader.KeptStatements(), Database::MAX_KEPT_TEXTS);
}

TEST_F(DatabaseTest, ReopeningDropsTheKeptStatements) {
    EXPECT_EQ(NameOf(m_reader, 1), "a");
    m_reader.Open((m_dir.Path() / "kept.sqlite").string());
    EXPECT_EQ(m_reader.KeptStatements(), 0u);
    EXPECT_EQ(NameOf(m_reader, 1), "a");
}

}  // namespace
}  // namespace BackendTest
