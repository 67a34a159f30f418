#pragma once

// A station screen for benchmarks: its own copy of a template database, the library's
// "Data_Base" on a demo user's connection, logged in on line 1 with production started
// and every message answered by script.
//
//   benchsupport::BenchStation::Options o;
//   o.templateName = benchsupport::productionTemplate(n);
//   o.prepare = [](testsupport::TestDatabase& copy) { copy.exec("..."); };  // before login
//   TF_ImpressaoEtiquetas& s = *benchsupport::station(o).screen;
//
//   int main(int argc, char** argv) { return benchsupport::runStationBenchmarks(argc, argv); }

#include "support/TestDatabase.h"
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
        std::function<void(testsupport::TestDatabase&)> prepare;
    };

    BenchStation(db::TDataModule_Library& module, const Options& options);
    ~BenchStation();
    BenchStation(const BenchStation&) = delete;
    BenchStation& operator=(const BenchStation&) = delete;

    std::unique_ptr<testsupport::TestDatabase> copy;
    std::unique_ptr<ui::ScriptedDialogs> dialogs;
    std::unique_ptr<TF_ImpressaoEtiquetasLogin> login;
    std::unique_ptr<TF_ImpressaoEtiquetas> screen;

private:
    db::TDataModule_Library& m_module;
    PGconn* m_conn = nullptr;
};

// The program's one station, kept while the same template is asked for and made anew
// on a copy of another; the data module is the program's (runStationBenchmarks).
BenchStation& station(const BenchStation::Options& options);

// main of a station benchmark program: an offscreen application on the demo terminal
// ESTACAO-SERIAL and the library's data module around the registered benchmarks.
int runStationBenchmarks(int argc, char** argv);

}  // namespace benchsupport
