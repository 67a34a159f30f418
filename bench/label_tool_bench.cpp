// Wall time of kaldo-label as plant IT runs it, from the program's start to its end:
// the demo box label of layout 1 with its picture (render --box --png), the same
// without the picture (the tool's own part: connection, layout, statement, ZPL), and
// check --all over the demo layouts. Each run is a new process on a copy of the demo
// plant, as the tool's read-only role; a run that does not write its picture, or whose
// bytes are not the box's label, stops the benchmark.
#include "support/BenchFixture.h"
#include "support/TestDatabase.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

std::unique_ptr<testsupport::TestDatabase> g_db;
std::unique_ptr<QTemporaryDir> g_dir;
QString g_box;  // a recorded box of the demo plant

QString program() {
    const QString bin = qEnvironmentVariable("KALDO_BINARY_DIR");
    const QString p = (bin.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/..") : bin) +
                      QStringLiteral("/apps/label-tool/kaldo-label");
    return QFileInfo(p).absoluteFilePath();
}

struct Run {
    int code = -1;
    QByteArray out;
    QByteArray err;
};

Run run(const QStringList& args) {
    const testsupport::ClusterInfo c = testsupport::cluster();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGHOST"), c.host);
    env.insert(QStringLiteral("PGPORT"), c.port);
    env.insert(QStringLiteral("PGDATABASE"), g_db->name());
    env.insert(QStringLiteral("PGUSER"), QStringLiteral("KALDO_ETIQUETA"));
    env.insert(QStringLiteral("PGPASSWORD"), testsupport::setting(QStringLiteral("KALDO_DEMO_PASSWORD")));
    env.remove(QStringLiteral("PGSERVICE"));
    QProcess p;
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(g_dir->path());
    p.start(program(), args);
    if (!p.waitForFinished(60000))
        p.kill();
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(), p.readAllStandardError()};
}

QByteArray contents(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void render(benchmark::State& state, bool picture) {
    const QString zpl = g_dir->filePath(QStringLiteral("label.zpl"));
    const QString png = g_dir->filePath(QStringLiteral("label.png"));
    QStringList args{QStringLiteral("render"), QStringLiteral("--layout"), QStringLiteral("1"), QStringLiteral("--box"), g_box,
                     QStringLiteral("--out"), zpl};
    if (picture)
        args << QStringLiteral("--png") << png;
    int pictures = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(zpl);
        QFile::remove(png);
        state.ResumeTiming();
        const Run r = run(args);
        state.PauseTiming();
        if (r.code != 0) {
            state.SkipWithError(("kaldo-label failed: " + r.err.trimmed()).constData());
            break;
        }
        if (!contents(zpl).contains(("^FD" + g_box + "^FS").toUtf8())) {
            state.SkipWithError("the bytes written are not the box's label");
            break;
        }
        if (picture) {
            if (!contents(png).startsWith("\x89PNG")) {
                state.SkipWithError("no picture was written");
                break;
            }
            ++pictures;
        }
        state.ResumeTiming();
    }
    state.counters["pictures"] = pictures;
    state.counters["load1"] = benchsupport::loadAverage();
}

void RenderBoxWithPicture(benchmark::State& state) { render(state, true); }
void RenderBoxBytesOnly(benchmark::State& state) { render(state, false); }

void CheckAllDemoLayouts(benchmark::State& state) {
    int checked = 0;
    for (auto _ : state) {
        const Run r = run({QStringLiteral("check"), QStringLiteral("--all")});
        state.PauseTiming();
        // The demo plant has no pallet: its pallet layouts fail with "no row", the rest pass.
        const qsizetype at = r.out.lastIndexOf(" checked, ");
        if (r.code < 0 || at < 0) {
            state.SkipWithError(("check --all did not finish: " + r.err.trimmed()).constData());
            break;
        }
        qsizetype start = at;
        while (start > 0 && r.out[start - 1] != '\n')
            --start;
        checked = r.out.mid(start, at - start).toInt();
        if (checked < 6) {
            state.SkipWithError("check --all checked fewer layouts than the demo plant has");
            break;
        }
        state.ResumeTiming();
    }
    state.counters["checked"] = checked;
    state.counters["load1"] = benchsupport::loadAverage();
}

// Whole processes: wall time is what the user waits.
BENCHMARK(RenderBoxWithPicture)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(3);
BENCHMARK(RenderBoxBytesOnly)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(3);
BENCHMARK(CheckAllDemoLayouts)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    try {
        g_dir = std::make_unique<QTemporaryDir>();
        g_db = std::make_unique<testsupport::TestDatabase>();
        // The README's demo box of layout 1.
        g_box = g_db->scalar(QStringLiteral("SELECT numero_caixa FROM kaldo_pcp.lote_entrada WHERE numero_caixa = '000900000006'"));
        if (g_box.isEmpty())
            throw std::runtime_error("the demo plant has no box 000900000006");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "label_tool_bench: %s\n", e.what());
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_db.reset();
    return 0;
}
