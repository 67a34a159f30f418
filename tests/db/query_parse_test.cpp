/*
 * Checks the parts of the query layer that work on text and names, without a server. parseSql
 * turns :name markers into PostgreSQL's numbered placeholders, and Query uses the resulting names
 * to keep or drop parameter values when its text changes. The remaining tests build a libpq
 * connection string from setting lines and look up Database objects by name.
 */
#include "db/Query.h"

#include <gtest/gtest.h>

using db::parseSql;

struct ParseCase {
    const char* sql;
    const char* text;
    QStringList names;
};

TEST(QueryParse, MarkersBecomeNumberedPlaceholders) {
    const ParseCase cases[] = {
        {"select * from t where a = :a and b = :B", "select * from t where a = $1 and b = $2", {"a", "B"}},
        // one name, any case, is one parameter
        {"where a = :x or b = :X", "where a = $1 or b = $1", {"x"}},
        // doubled colon is a literal colon and makes no parameter
        {"select '10' || '::' || :h, 'a::b' from dual", "select '10' || '::' || $1, 'a::b' from dual", {"h"}},
        {"select to_char(d, 'hh24::mi') x, 12::a from dual", "select to_char(d, 'hh24::mi') x, 12:a from dual", {}},
        // markers in literals, quoted names and comments are text
        {"select ':no', \":nor\" from t /* :c */ where x = :yes -- :d\n and y = :z",
         "select ':no', \":nor\" from t /* :c */ where x = $1 -- :d\n and y = $2", {"yes", "z"}},
        {"select 'it''s :x' from t where a=:a", "select 'it''s :x' from t where a=$1", {"a"}},
        {"do $$ begin x := :y; end $$", "do $$ begin x := :y; end $$", {}},
        {"begin v := :p; end;", "begin v := $1; end;", {"p"}},
        {"select :1 from dual", "select $1 from dual", {"1"}},
        {"a = : b", "a = : b", {}},
        {"x = :", "x = :", {}},
    };
    for (const auto& c : cases) {
        auto p = parseSql(QString::fromUtf8(c.sql));
        EXPECT_EQ(QString::fromUtf8(p.text), QString::fromUtf8(c.text)) << c.sql;
        // A name keeps the spelling of its first marker, and its place in the list gives its
        // number: :x and :X give the single name x and share $1.
        EXPECT_EQ(p.names, c.names) << c.sql;
    }
}

TEST(QueryParse, ValuesSurviveTextChangeWhileNamesStay) {
    db::Query q;
    q.setSql(QStringLiteral("select :a, :b from dual"));
    q.paramByName(QStringLiteral("a")).setAsFloat(1.5);
    q.paramByName(QStringLiteral("b")).setAsString(QStringLiteral("x"));
    // b keeps its value although it is now written :B and has moved from second place to first.
    // Values follow the name regardless of case, not the position.
    q.setSql(QStringList{QStringLiteral("select :B,"), QStringLiteral(":c from dual")});
    EXPECT_EQ(q.paramNames(), (QStringList{"B", "c"}));
    EXPECT_EQ(q.paramByName(QStringLiteral("b")).value().toString(), QStringLiteral("x"));
    EXPECT_TRUE(q.paramByName(QStringLiteral("c")).isNull());
    // findParam answers nullptr for a name the text no longer has, where paramByName throws.
    EXPECT_EQ(q.findParam(QStringLiteral("a")), nullptr);
    EXPECT_THROW(q.paramByName(QStringLiteral("a")), db::DbError);
    q.addLine(QStringLiteral("where :a = 1"));
    // a name that left and came back starts empty
    EXPECT_TRUE(q.paramByName(QStringLiteral("a")).isNull());
}

// SERVER NAME is split as host:port/database. Lines that are no connection setting, such as
// DEFAULT COMPANY or one without an equals sign, are left out. The quote in the password is
// escaped, or it would end the value early.
TEST(QueryParse, ConnectionStringFromParameterLines) {
    QByteArray s = db::Database::connectionString({QStringLiteral("SERVER NAME=plant-db:5433/kaldo"),
                                                   QStringLiteral("USER NAME=OPERADOR"),
                                                   QStringLiteral("PASSWORD=it's"),
                                                   QStringLiteral("DEFAULT COMPANY=1"),
                                                   QStringLiteral("sslmode=require"), QStringLiteral("odd line")});
    EXPECT_EQ(s, QByteArray("host='plant-db' port='5433' dbname='kaldo' user='OPERADOR' password='it\\'s' "
                            "sslmode='require' connect_timeout='10'"));
}

// Names ignore case and may be used twice. The newer object hides the older one until its
// destructor runs at the end of the block, and then the older one is found again.
TEST(QueryParse, NewestDatabaseOfANameAnswersUntilItGoes) {
    db::Database first(QStringLiteral("Alias_X"));
    {
        db::Database second(QStringLiteral("alias_x"));
        EXPECT_EQ(db::Database::find(QStringLiteral("ALIAS_X")), &second);
    }
    EXPECT_EQ(db::Database::find(QStringLiteral("Alias_x")), &first);
    EXPECT_EQ(db::Database::find(QStringLiteral("nenhum")), nullptr);
}
