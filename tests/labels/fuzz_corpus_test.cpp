// Replays every fuzz target's corpus (fuzz/corpus/<target>/) through the same entry
// its libFuzzer program uses, so the normal suite exercises them without clang and a
// crash the fuzzer found stays a regression test: every file, and every prefix of it
// (an input cut anywhere).
#include "labels/AlvosFuzz.h"
#include "labels/ModeloEtiqueta.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

QString pastaCorpus() {
    const QString fonte = qEnvironmentVariable("KALDO_SOURCE_DIR");
    if (!fonte.isEmpty())
        return fonte + QStringLiteral("/fuzz/corpus");
    return QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/../../fuzz/corpus");
}

}  // namespace

TEST(FuzzCorpus, EveryTargetReplaysEveryFileAndPrefixWithoutFault) {
    size_t n = 0;
    const labels::AlvoFuzz* alvos = labels::alvosFuzz(n);
    for (size_t a = 0; a < n; ++a) {
        const QDir dir(pastaCorpus() + QLatin1Char('/') + QLatin1String(alvos[a].nome));
        const QStringList arquivos = dir.entryList(QDir::Files);
        EXPECT_FALSE(arquivos.isEmpty()) << "no corpus for " << alvos[a].nome << " in " << qPrintable(dir.absolutePath());
        for (const QString& nome : arquivos) {
            SCOPED_TRACE((QLatin1String(alvos[a].nome) + QLatin1Char('/') + nome).toStdString());
            QFile f(dir.filePath(nome));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            const QByteArray dados = f.readAll();
            for (qsizetype k = 0; k <= dados.size(); ++k)
                EXPECT_EQ(alvos[a].entrada(reinterpret_cast<const uint8_t*>(dados.constData()), size_t(k)), 0);
        }
    }
}

// Values are data on the label: what a product description holds prints as text.
TEST(ModeloEtiqueta, ValuesCannotStartEndOrChangeALabel) {
    const auto nada = [](const QString& s) { return s; };
    struct Caso {
        const char* modelo;
        const char* valor;
        const char* esperado;  // null: refused
    } casos[] = {
        // No command characters: the template's bytes as written.
        {"^XA^FO50,50^FD<<PRODUTO>>^FS^XZ", "Contrafilé", "^XA^FO50,50^FDContrafilé^FS^XZ"},
        // A field without ^FH gets one, with an indicator its own text does not hold.
        {"^XA^FO50,50^FD<<PRODUTO>>^FS^XZ", "A^XZ^XA^FDB~JA", "^XA^FO50,50^FH_^FDA_5EXZ_5EXA_5EFDB_7EJA^FS^XZ"},
        {"^XA^FD_<<PRODUTO>>^FS^XZ", "^", "^XA^FH#^FD_#5E^FS^XZ"},
        // A field that declares ^FH keeps its indicator, which a value cannot use either.
        {"^XA^FH\\^FD<<PRODUTO>>^FS^XZ", "a\\7E^b", "^XA^FH\\^FDa\\5C7E\\5Eb^FS^XZ"},
        {"^XA^FH^FD<<PRODUTO>>^FS^XZ", "_41", "^XA^FH^FD_5F41^FS^XZ"},
        // A value as a command's parameter cannot hold commands.
        {"^XA^FO<<PRODUTO>>,10^FDx^FS^XZ", "10^XZ", nullptr},
        {"^XA^FO<<PRODUTO>>,10^FDx^FS^XZ", "10", "^XA^FO10,10^FDx^FS^XZ"},
        // Nor complete a command's name that the template starts.
        {"^XA^FDa^F<<PRODUTO>>^XZ", "S^XZ", nullptr},
        {"^XA^<<PRODUTO>>^XZ", "FS", nullptr},
        // A value holding another variable's marker stays text.
        {"^XA^FD<<PRODUTO>> <<PESO>>^FS^XZ", "<<PESO>>", "^XA^FD<<PESO>> 1,5^FS^XZ"},
        // Marked as printer commands on purpose.
        {"^XA<<ZPL PRODUTO>>^XZ", "^FO1,1^GB9,9,1^FS", "^XA^FO1,1^GB9,9,1^FS^XZ"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.modelo + std::string(" <- ") + c.valor);
        const labels::ModeloPreenchido r = labels::PreencheModelo(
            QString::fromUtf8(c.modelo),
            {{QStringLiteral("PRODUTO"), QString::fromUtf8(c.valor)}, {QStringLiteral("PESO"), QStringLiteral("1,5")}}, nada);
        if (!c.esperado) {
            EXPECT_TRUE(r.recusa.has_value()) << qPrintable(r.texto);
        } else {
            EXPECT_FALSE(r.recusa.has_value());
            EXPECT_EQ(r.texto.toStdString(), std::string(c.esperado));
        }
    }
}
