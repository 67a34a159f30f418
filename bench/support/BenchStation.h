#pragma once

// A station screen for benchmarks: a database of its own, the library's "Data_Base"
// on a demo user's connection, logged in on line 1 with production started and every
// message answered by script. The database is copied from the template once, with the
// options' preparation, and later runs work in it in place (no copy of millions of
// rows per run): what a station writes while it is measured (its session's rows, the
// start of production) does not change what the next run measures.
//
//   benchsupport::BenchStation::Options o;
//   o.templateName = benchsupport::productionTemplate(n);
//   o.name = "entrada"; o.version = "1";      // the station database of this program
//   o.prepare = [](PGconn* superuser) { benchsupport::exec(superuser, "..."); };
//   TF_ImpressaoEtiquetas& s = *benchsupport::station(o).screen;
//
//   int main(int argc, char** argv) { return benchsupport::runStationBenchmarks(argc, argv); }

#include "support/BenchFixture.h"
#include "ui/common/ScriptedDialogs.h"

#include <QString>

#include <functional>
#include <memory>

typedef struct pg_conn PGconn;
class TF_ImpressaoEtiquetasLogin;
class TF_ImpressaoEtiquetas;
namespace db {
class TDataModule_Library;
}

namespace benchsupport {

class BenchStation {
public:
    struct Options {
        QString templateName = QStringLiteral("kaldo_demo_tpl");
        QString user = QStringLiteral("OPERADOR");
        QString clock;               // server clock pinned to this time when not empty
        bool reversalRights = false;  // the login reads the user's reversal rights
        bool adaptScreen = false;     // the login lays the screen out for its terminal
        // The station database: <templateName>_<name>, rebuilt when version (or the
        // template) changes; prepare runs once, as the superuser, when it is built.
        QString name = QStringLiteral("estacao");
        QString version = QStringLiteral("1");
        std::function<void(PGconn*)> prepare;
    };

    BenchStation(db::TDataModule_Library& module, const Options& options);
    ~BenchStation();
    BenchStation(const BenchStation&) = delete;
    BenchStation& operator=(const BenchStation&) = delete;

    std::unique_ptr<InPlace> base;
    std::unique_ptr<ui::ScriptedDialogs> dialogs;
    std::unique_ptr<TF_ImpressaoEtiquetasLogin> login;
    std::unique_ptr<TF_ImpressaoEtiquetas> screen;

private:
    db::TDataModule_Library& m_module;
    PGconn* m_conn = nullptr;
};

// The program's one station, kept while the same template is asked for and made anew
// on the station database of another; the data module is the program's (runStationBenchmarks).
BenchStation& station(const BenchStation::Options& options);

// main of a station benchmark program: an offscreen application on the demo terminal
// ESTACAO-SERIAL and the library's data module around the registered benchmarks.
int runStationBenchmarks(int argc, char** argv);

}  // namespace benchsupport
